#pragma once
// Starting file operations: handing the work list to the progress window, the common start
// of copy and move, the variant that asks for a new name per row, and the copying and moving
// commands. Everything acts on the active side; the other side is the destination.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
class ProgressWindow;
class FormCopy;

// While it lives, the other side shows the directory a command's argument names instead of
// its own (made with its parents when it is missing); afterwards its own one again.
class DestinationArgument {
public:
    explicit DestinationArgument(App& app);
    ~DestinationArgument();
    DestinationArgument(const DestinationArgument&) = delete;
    DestinationArgument& operator=(const DestinationArgument&) = delete;
    const std::string& PathAtStart() const { return saved_; }

private:
    App& app_;
    std::string saved_;
    bool active_ = false;
};

// Names the operation that `ShowCopyForm` runs next ("Copy", "Move", "ISOCopy" ...).
void SetCopyCommand(App& app, std::string_view operation);

// Runs the operation named by `CopyCommand` over a copy of the work list in the window.
void ShowCopyForm(App& app, ProgressWindow& window);

// Stops the operation that runs as its Cancel button does, without the question: the file
// being written is given up as a cancelled one is. Nothing runs: nothing happens.
void CancelRunningOperation(App& app);
// Runs an operation that works in the active directory without a list: the list it is
// given is two empty entries.
void RunInActiveDirectory(App& app, std::string_view operation);
// The start of such an operation in the window: the progress from nothing, and the path of
// the named file in the directory that was active when the operation started.
std::string StartInActiveDirectory(FormCopy& window, std::string_view name);

// The common start of "Copy", "Move", "Join", "Encode", "CompareDelete", "CompareCopy".
void StartFileOperation(App& app);
// "Copy" or "Move" (set by the caller) with a new name asked for each selected row.
void CopyOrMoveAs(App& app);

void InternalCopy(App& app);       // "*!Copy" between plain directories
void InternalMove(App& app);       // "*!Move": renames in place on one drive
void InternalCopyAs(App& app);     // "*!!CopyAs"
void InternalMoveAs(App& app);     // "*!!MoveAs"
void InternalMultiCopy(App& app);  // "*!MultiCopy": the selections of every stored listing
void InternalClone(App& app);      // "*!Clone": a copy in the same directory under a new name
void CloneFileNamed(App& app);     // "*!Clone" with the new name as argument

}  // namespace zarvik

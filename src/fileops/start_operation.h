#pragma once
// Starting file operations: handing the work list to the progress window, the common start
// of copy and move, the variant that asks for a new name per row, and the copying and moving
// commands. Everything acts on the active side; the other side is the destination.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/fileops_state.h"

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

// An operation named `name` over the entries, from the active side to the other as they
// are now, with the command's answers and cancel so far: the handler adds what else the
// command gives it and hands it to `RunFileOperation`.
FileOperation NewOperation(const App& app, std::string_view name, std::vector<CopyListEntry> entries);
// The same for an operation already named and given its entries (exactly those, in
// `RunningCopyList`) and whatever else its command gives it.
void PrepareOperation(const App& app, FileOperation& op);

// The source as the user knows it: a member of an archive extracted for the command named
// by its place in the archive, any other path as it stands.
std::string SourceAsShown(const FileOperation& op, const std::string& source);
// The same where the members lie below `folder` and the archive's folder is `shownAs`.
std::string SourceAsShown(std::string_view folder, std::string_view shownAs, const std::string& source);

// Runs the operation in the progress window and returns its outcome: a modal run once it has
// ended; a modeless one at once (`Running`, the entries as handed over), reporting its own
// failures when its window ends. Refused with a message while another operation runs, and
// nothing runs without a progress window: the outcome then holds the entries as handed over.
OperationOutcome RunFileOperation(App& app, ProgressWindow& window, FileOperation operation);
OperationOutcome RunFileOperation(App& app, FileOperation operation);

// Stops the operation that runs as its Cancel button does, without the question: the file
// being written is given up as a cancelled one is. Nothing runs: nothing happens.
void CancelRunningOperation(App& app);
// Runs an operation that works in the active directory without a list: the list it is
// given is two empty entries.
OperationOutcome RunInActiveDirectory(App& app, std::string_view operation);
// The start of such an operation in the window: the progress from nothing, and the path of
// the named file in the directory that was active when the operation started.
std::string StartInActiveDirectory(FormCopy& window, std::string_view name);

// What a command hands the common start besides the selection.
struct OperationRequest {
    std::string_view Name{};      // "Copy", "Move", "Join", "Encode", "CompareDelete", "CompareCopy"
    std::string JoinedName{};     // "Join": the joined file's name in the other directory
    std::string EncodeKey{};      // "Encode": the key of this run
};
// The common start: the selection becomes the operation's work list, the operation runs,
// its failures are reported and the active listing shows what is left to do.
void StartFileOperation(App& app, const OperationRequest& request);
// "Copy" or "Move" with a new name asked for each selected row.
void CopyOrMoveAs(App& app, std::string_view operation);

void InternalCopy(App& app);       // "*!Copy" between plain directories
void InternalMove(App& app);       // "*!Move": renames in place on one drive
void InternalCopyAs(App& app);     // "*!!CopyAs"
void InternalMoveAs(App& app);     // "*!!MoveAs"
void InternalMultiCopy(App& app);  // "*!MultiCopy": the selections of every stored listing
void InternalClone(App& app);      // "*!Clone": a copy in the same directory under a new name
void CloneFileNamed(App& app);     // "*!Clone" with the new name as argument

}  // namespace zarvik

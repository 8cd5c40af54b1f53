#pragma once
// What the attribute and touch commands share: they change the selected rows where they
// are, asking before each row until the user answers "All", and may hand each selected
// directory with everything below it to the progress window as an operation of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
class FormCopy;
struct CopyListEntry;
struct FileOperation;

// What the user answered before a row: change this one, every one from here on without
// asking again, or none (the command ends).
enum class RowAnswer { One, All, Cancel };

struct RowChange {
    // The operation that walks a selected directory ("Attrib", "Touch").
    std::string_view Operation;
    // Asked before every row until it is answered with All.
    std::function<RowAnswer()> Ask;
    // Changes one row (a file, or a directory that is not walked) where it is.
    std::function<void(int32_t row, const std::string& path)> Change;
    // Gives the operation that walks a directory what the command's answers set.
    std::function<void(FileOperation& op)> Give;
};

// The refusal of a CD-ROM without write access: true (after the message of language text
// `text`) when the active side's drive is one.
bool RefusedOnCdRom(App& app, int text);

// Walks the selected rows of the active side in listing order until the user cancels (an
// answer, or the operation that walks a directory). At the first row it reaches, and only
// there, a directory asks whether to recurse; Yes has every selected directory walked by the
// operation, a file at the first row changes every later one in place. The active window is
// read again unless the command was cancelled, which is left for the rest of the command.
void ChangeSelectedRows(App& app, const RowChange& command);

// The frame of the progress window's operations that work on each entry of the running list
// by itself, once the caller has reset the progress: `work` gets the entries one after
// another until the operation is cancelled (the rest are marked skipped), each entry is
// reported as finished, a skipped entry keeps state 1, and the window is hidden at the end.
void WalkRunningList(FormCopy& window, const std::function<void(int32_t index, CopyListEntry& entry)>& work);

// Runs a change of the current entry of an in-place operation until it works or the user
// gives it up through the error handler; false then, with the entry skipped. The change
// leaves errno set when it fails.
bool ChangeWithRetries(FormCopy& window, const std::function<bool()>& change);

}  // namespace zarvik

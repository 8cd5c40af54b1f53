#pragma once
// Settling what goes wrong between a file operation and the disk: an existing target, a
// failed file call, a member name Windows would refuse.
#include <cstdint>
#include <string>
#include <string_view>

#include "fileops/fileops_state.h"
#include "platform/filesystem.h"

namespace zarvik {

// The requester that asks whether a read-only file may be changed.
inline constexpr int16_t kRequestReadOnly = 23;

struct App;
class FormCopy;

// A failed file call as the handler classifies it: the classic error number and its text.
struct RunTimeError {
    int16_t Number = 0;
    std::string Description;
};
// The error class of a failed host call.
RunTimeError ErrorFromErrno(int error);

// The answers and the kind of work a question belongs to. A running operation passes its own;
// a command outside any operation passes this neutral one, so that nothing of an earlier
// operation (its name, the kind of listing it ran over) decides what happens to a file.
FileOperation CommandContext(const App& app);
// The remembered answers of a neutral context go back to the command, and with them its
// cancel.
void KeepAnswers(App& app, const FileOperation& context);
// What the user answered while an operation ran holds for the rest of the command; a
// cancelled operation leaves the rest of the command undone.
void KeepAnswers(App& app, const OperationOutcome& outcome);
// A command starts: the answers, the error count and the work list's figures of the one
// before go. The "*!" lines inside one external command share one delete confirmation, so
// that one is kept while `keepDeleteConfirmation`.
void ForgetCommandAnswers(App& app, bool keepDeleteConfirmation);
// The next existing target is asked about again, also after "overwrite all" was answered.
void ForgetOverwriteAll(App& app);

// How an existing target is found. A path the user typed finds a name that is not there as
// written without case; the target of a copy, move or extraction is only the entry of its own
// name, and one that differs from it only in case is another file, which stays beside it.
enum class TargetLookup { AsTyped, AsWritten };
// Settles an existing target before something is written under its name: 0 go on (target may
// have been renamed by the user), -1 skip this item. With `replacing`, a file or link the user
// gives up is asked about as its removal asks (the read-only question too) but not removed:
// `*replacing` comes back true, and the caller puts the new entry in its place by one rename
// (platform::MoveFile), so that the name never stands empty.
int16_t CheckOverwrite(App& app, FileOperation& context, std::string& target, std::string_view source,
                       bool skipSelf, FormCopy* window = nullptr, TargetLookup lookup = TargetLookup::AsTyped,
                       bool* replacing = nullptr);
// What a deletion needs to know of a file.
struct KillFacts {
    bool Link = false;
    bool ReadOnly = false;
    double Size = 0;
};
// What `KillFile` did.
inline constexpr int16_t kKillDeleted = 1;
inline constexpr int16_t kKillKeptReadOnly = 0;
inline constexpr int16_t kKillNotFound = 999;
inline constexpr int16_t kKillFailed = -1;  // the file is still there; the error was handled
inline constexpr int16_t kKillChanged = 2;  // not the file taken, or changed since: left in place
// Zeros went over the file (a secure delete), and then its removal failed; the error was handled.
inline constexpr int16_t kKillOverwrittenKept = 3;
// Deletes one file, asking about a read-only one; in the secure-delete operations it is
// overwritten with zeros first, where its removal can then succeed (a file that would stay is
// left whole, and its removal's error handled). A symbolic link is removed as a link. The file
// is gone only with kKillDeleted; kKillFailed and kKillOverwrittenKept leave the error of the
// removal in errno. It is looked at and removed through its folder's descriptor, and its
// mode is never changed: a file that stays keeps its own. With `below`, the file is reached
// from that directory without passing a link (see platform::EntryBelow): a directory on the
// way that is no longer one leaves nothing to delete there; without, its folder is the one
// its path finds. A way, when given, keeps the directory reached open for the
// next file of the run that lies in it. What the walk that listed the file found of it,
// when given with `below`, is taken instead of looking at the file again.
// With `taken`, the file goes only while it is as an operation took it (copied or compared it),
// through `guard`, which the operation's removals share; anything else stays (kKillChanged).
int16_t KillFile(App& app, FileOperation& context, std::string& path, FormCopy* window = nullptr,
                 std::string_view below = {}, platform::EntryBelow::Way* way = nullptr,
                 const KillFacts* found = nullptr, const platform::TakenEntry* taken = nullptr,
                 platform::RemovalGuard* guard = nullptr);

// The error handler of the progress window's routines: asks, and leaves its decision in
// `SkipCurrent`, the operation's `CancelAll` and the window's `RetryRequested`.
void HandleFileError(FormCopy& window, const RunTimeError& error);

// After HandleFileError: whether the failed step is to run again. The user answered Yes to
// the question that offers a retry (whichever error brought it: a permission the host denies
// may be granted meanwhile), or a drive that was not ready may be ready now.
bool RepeatFailedStep(FormCopy& window, const RunTimeError& error);

// A name Windows would accept: device names get a leading "_", forbidden characters "#".
std::string MakeValidDosName(App& app, std::string_view name);

}  // namespace zarvik

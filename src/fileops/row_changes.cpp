/*
 * Applies one change to the selected rows of the active listing, or to the entries of a running
 * operation. ChangeSelectedRows asks, then either calls the command's Change on the row itself or
 * passes a directory to RunOnDirectory, which collects its contents and runs them as a separate
 * operation. Inside such an operation, WalkRunningList steps through the entries and
 * ChangeWithRetries repeats a failing step. The two halves meet in SkipCurrent, which
 * ChangeWithRetries sets and WalkRunningList turns into an entry state.
 */
#include "fileops/row_changes.h"

#include <algorithm>
#include <cerrno>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestRecursive = 7;

// One selected directory and everything below it, run as the command's operation: false
// when the user cancelled it.
bool RunOnDirectory(App& app, const RowChange& command, const std::string& path) {
    CollectDirectoryForOperation(app, path);
    CancelAllOnUserAbort(app);
    FileOperation op = NewOperation(app, command.Operation, TakeWorkList(app));
    // Give has to fill in the operation here, because the next statement moves it away.
    if (command.Give) command.Give(op);
    OperationOutcome outcome = RunFileOperation(app, std::move(op));
    KeepAnswers(app, outcome);
    ShowOperationErrors(app, outcome);
    return !outcome.Cancelled;
}

}  // namespace

// Only the option value 1 lifts the refusal; any other value shows the message and returns true.
bool RefusedOnCdRom(App& app, int text) {
    if (Active(app).DriveType != kDriveCdRom || app.Opt.AllowWriteAccessOnCD == 1) return false;
    MessageBox(app, app.Language.Text(text), ui::mb::Critical, app.Language.Text(8));
    return true;
}

void ChangeSelectedRows(App& app, const RowChange& command) {
    bool askedRecursion = false;
    bool recursive = false;
    bool applyToAll = false;
    bool cancelled = false;
    for (int32_t i = 0; i <= LastRow(app) && !cancelled; ++i) {
        if (!IsSet(Active(app).DirEntries[static_cast<size_t>(i)].Selected)) continue;
        if (!applyToAll) {
            const RowAnswer answer = command.Ask();
            if (answer == RowAnswer::Cancel) {
                cancelled = true;
                break;
            }
            applyToAll = answer == RowAnswer::All;
        }
        const std::string path = JoinPath(Active(app).CurrentPath, EntryName(app, i));
        // A link to a directory is an entry of its own, never walked into.
        const bool directory =
            IsSet(Active(app).DirEntries[static_cast<size_t>(i)].IsDir) && !platform::IsSymbolicLink(path);
        if (!askedRecursion) {
            askedRecursion = true;
            if (directory) {
                const int32_t answer = AskRequester(app, kRequestRecursive, "").Result;
                // Any answer besides Yes and No ends the command before this first row is changed.
                if (answer != kRequestYes && answer != kRequestNo) {
                    cancelled = true;
                    break;
                }
                recursive = answer == kRequestYes;
            }
        }
        if (recursive && directory) {
            cancelled = !RunOnDirectory(app, command, path);
        } else {
            command.Change(i, path);
        }
    }
    if (cancelled) {
        SetCancelAll(app, kTrue);
        // Rows changed before the cancel stay changed; only the re-read is left out.
        return;
    }
    ReReadCurrentWindow(app);
}

void WalkRunningList(FormCopy& window, const std::function<void(int32_t index, CopyListEntry& entry)>& work) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    // The last index is inclusive, so -1 means an empty list and no pass. Cancelling does not
    // leave the loop: with five entries and a cancel during index 1, entries 2 to 4 are still
    // visited, marked skipped and counted as errors.
    for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
        window.CopyIndex = i;
        CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
        if (IsSet(window.OperationCancelled)) {
            e.State = kStateSkipped;
        } else {
            // Cleared for each entry, or one skip would carry over to all that follow.
            app.SkipCurrent = kFalse;
            window.LabelCopy[0].SetCaption(ui::ControlPictures(e.Source.Path()));
            work(i, e);
            // A state that `work` set itself is more specific and is kept.
            if (IsSet(app.SkipCurrent) && e.State == 0) e.State = kStateSkipped;
            // The progress lets events run: a Cancel clicked there comes when the entry is
            // settled, and stops only what follows.
            window.ShowTotalProgress(-6);
            if (IsSet(op.CancelAll)) window.OperationCancelled = kTrue;
        }
        if (e.State != 0) ++op.ErrorCount;
    }
    if (window.Visible()) window.Hide();
}

bool ChangeWithRetries(FormCopy& window, const std::function<bool()>& change) {
    App& app = window.Application();
    for (;;) {
        window.RetryRequested = kFalse;
        // Cleared so that an errno left by an earlier call is not reported as this failure; a
        // change that fails without setting it counts as EACCES.
        errno = 0;
        if (change()) return true;
        const RunTimeError error = ErrorFromErrno(errno != 0 ? errno : EACCES);
        HandleFileError(window, error);
        // An answer that skips or cancels leaves the entry.
        if (!RepeatFailedStep(window, error)) {
            app.SkipCurrent = kTrue;
            return false;
        }
    }
}

}  // namespace zarvik

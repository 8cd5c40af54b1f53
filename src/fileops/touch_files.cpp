#include "fileops/touch_files.h"

#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "fileops/anchors.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/row_changes.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "platform/tree_walk.h"
#include "shared/fileinfo.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestDate = 20;
constexpr int kTextNoDateOnCd = 18;
constexpr int kTextError = 8;

// The time of a typed date: nullopt for a text that is no date, or a date no file can have.
std::optional<platform::FileTime> TouchTimeOf(std::string_view text) {
    const std::optional<OleDate> date = ParseDateText(text);
    if (!date) return std::nullopt;
    const platform::FileTime time = DateToFileTime(*date);
    if (time == 0) return std::nullopt;
    return time;
}

// The date requester, preset with now, until the user types a date or cancels. A text that
// is no date is refused and offered again for correction.
RowAnswer AskTouchDate(App& app, platform::FileTime& time) {
    std::string text = DateTimeText(app.Clock->LocalNow());
    for (;;) {
        const RequestReply reply = AskRequester(app, kRequestDate, text);
        if (reply.Result != kRequestOk && reply.Result != kRequestAll) return RowAnswer::Cancel;
        if (const std::optional<platform::FileTime> typed = TouchTimeOf(reply.Text)) {
            time = *typed;
            return reply.Result == kRequestAll ? RowAnswer::All : RowAnswer::One;
        }
        MessageBox(app, "\"" + reply.Text + "\" is no date and time: type it as YYYY-MM-DD hh:mm:ss.",
                   ui::mb::Exclamation, app.Language.Text(kTextError));
        text = reply.Text;
    }
}

// Every time the host lets a program set: the last access and the last write. A directory
// keeps its times, as one that cannot be opened for writing does, and a link is an entry of
// its own: what it names is not touched. Reached from the folder it lies in, never through a
// link there (a file swapped for a link meanwhile leads nowhere else).
void Touch(const std::string& path, platform::FileTime time) {
    platform::EntryBelow entry;
    if (entry.Open(ParentPath(path), path)) {
        const auto facts = entry.Look();
        if (facts && !facts->Directory && !facts->Link) entry.SetTimes(time, time);
        return;
    }
    if (platform::IsDirectory(path) || platform::IsSymbolicLink(path)) return;
    platform::SetFileTimes(path, time, time, time);
}

}  // namespace

void InternalTouch(App& app) {
    SetCancelAll(app, kFalse);
    if (RefusedOnCdRom(app, kTextNoDateOnCd)) return;
    if (FirstSelected(app, 0) < 0) return;
    platform::FileTime time = 0;
    const RowChange change{
        .Operation = "Touch",
        .Ask = [&] { return AskTouchDate(app, time); },
        .Change = [&](int32_t /*row*/, const std::string& path) { Touch(path, time); },
        .Give = [&](FileOperation& op) { op.TouchTime = time; },
    };
    ChangeSelectedRows(app, change);
}

void TouchFiles(FormCopy& window) {
    FileOperation& op = window.Operation();
    const platform::FileTime time = op.TouchTime;
    window.ResetProgress();
    // What the walk listed below a selected folder is reached from the folder its row lies in,
    // each folder from the one the last entry's way shares with it, never through a link.
    const Anchors anchors(ListedEntries(op.RunningCopyList, op.RunningCopyListLast));
    platform::EntryBelow::Way way;
    WalkRunningList(window, [&](int32_t index, CopyListEntry& entry) {
        // No date was typed: nothing may be given the start of the calendar.
        if (time == 0) {
            entry.State = kStateSkipped;
            return;
        }
        // A folder the list could not look into keeps the state that says so.
        if (entry.Size == kLeftOutSize) return;
        const std::string_view anchor = anchors.Of(index);
        if (anchor.empty()) {
            // A link found below the directory is an entry of its own: what it names is not
            // part of the walk.
            if (!platform::IsSymbolicLink(entry.Source.Path())) Touch(entry.Source.Path(), time);
            return;
        }
        // What is no longer the entry the walk listed (gone, another kind, another entry put
        // in its place, or its way changed) is named and not touched.
        if (const int16_t stands = ListedEntryStands(anchor, entry, &way)) {
            entry.State = stands;
            return;
        }
        // A directory keeps its times, and a link is an entry of its own.
        if (entry.Size == kDirectorySize || entry.Found == kFoundLink) return;
        platform::EntryBelow below;
        if (!below.Open(anchor, entry.Source.Path(), &way)) {
            entry.State = WayNotTaken(errno);
            return;
        }
        const auto facts = below.Look();
        if (!facts) {
            entry.State = kStateSourceMissing;
        } else if (!facts->Directory && !facts->Link && !below.SetTimes(time, time)) {
            entry.State = kStateSkipped;
        }
    });
}

void InternalReadFiles(App& app) {
    SetCancelAll(app, kFalse);
    CollectSelectionForOperation(app);
    if (app.CopyListLast < 0 || IsSet(app.UserAbort)) return;
    OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "READONLY", TakeWorkList(app)));
    KeepAnswers(app, outcome);
    ShowOperationErrors(app, outcome);
    ReselectUnprocessed(app, outcome.Entries);
}

void ReadFiles(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.ResetProgress();
    // A file the walk listed below a selected folder is opened in its folder, which is reached
    // from the folder its row lies in through the folders the last file's way shares with it.
    ListedFolders folders(ListedEntries(op.RunningCopyList, op.RunningCopyListLast));
    WalkRunningList(window, [&](int32_t index, CopyListEntry& entry) {
        // Directories, left-out entries and empty files have nothing to read.
        if (entry.Size <= 0) return;
        // A link listed as one is read as the path reads it.
        const bool byPath = entry.Found == kFoundLink || !folders.Anchored(index);
        const std::string source = entry.Source;
        const platform::HeldDirectory* folder = byPath ? nullptr : folders.Hold(index, source);
        if (!byPath && folder == nullptr) {
            // A folder on its way that is gone or of another kind now is named, not followed.
            entry.State = WayNotTaken(errno);
            return;
        }
        const FileToOpen where =
            byPath ? FileToOpen(source) : FileToOpen(source, *folder, ListedFolders::NameOf(source));
        std::unique_ptr<BlockFile> file = window.OpenFile(where, platform::File::Mode::Read);
        if (file == nullptr) window.HandleRes(-1, index, kStateSourceNotOpened, app.SkipCurrent);
        if (file == nullptr || IsSet(app.SkipCurrent)) return;
        const int32_t result = ReadBlocksDLL(window, entry.Size, *file);
        window.HandleRes(result, index, result, app.SkipCurrent);
    });
}

}  // namespace zarvik

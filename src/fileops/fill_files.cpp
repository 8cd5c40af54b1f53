#include "fileops/fill_files.h"

#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "dirwindows/navigation.h"
#include "fileops/anchors.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/row_changes.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/ports/main_view.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestInflate = 35;
constexpr int32_t kStateNotOpened = 20;
constexpr int32_t kStateNotPositioned = 21;

using Mode = platform::File::Mode;

double FoundSize(const std::string& path) {
    const std::optional<platform::FindData> found = platform::GetFileInfo(path);
    return found ? static_cast<double>(found->Size) : 0;
}

// The plain file statements: a failed open goes to the error handler and is tried again
// where it says so; nullptr with the entry skipped.
std::unique_ptr<BlockFile> OpenOrAsk(FormCopy& window, const std::string& path, Mode mode) {
    std::unique_ptr<BlockFile> file;
    ChangeWithRetries(window, [&] {
        file = window.OpenFile(path, mode);
        return file != nullptr;
    });
    return file;
}

// The end of the two operations on one job: a job that did not get done counts as failed.
void EndJob(FormCopy& window, CopyListEntry& job) {
    FileOperation& op = window.Operation();
    if (IsSet(window.Application().SkipCurrent) && job.State == 0) job.State = kStateSkipped;
    if (job.State != 0) ++op.ErrorCount;
    if (window.Visible()) window.Hide();
}

}  // namespace

void FillFileRange(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    CopyListEntry& job = op.RunningCopyList[0];
    const CopyListEntry& parameters = op.RunningCopyList[1];
    const double offset = parameters.Size;
    window.CopyIndex = 0;
    window.LabelCopy[1].SetCaption(ui::ControlPictures(parameters.Target.Path()));
    window.LabelCopy[0].SetCaption(ui::ControlPictures(job.Source.Path()));
    app.SkipCurrent = kFalse;
    // A value that is no byte is refused before the file is touched.
    const double value = std::nearbyint(NumberValue(parameters.Target.Path()));
    if (value < 0 || value > 255) {
        HandleFileError(window, RunTimeError{6, "Overflow (the fill value must be 0 to 255)"});
        app.SkipCurrent = kTrue;
        job.State = kStateSkipped;
    }
    std::unique_ptr<BlockFile> file;
    if (!IsSet(app.SkipCurrent)) {
        // A file that is not there is not made: there is nothing in it to fill.
        file = window.OpenFile(job.Source.Path(), Mode::ReadWrite);
        if (file == nullptr) window.HandleRes(-1, 0, kStateNotOpened, app.SkipCurrent);
    }
    if (!IsSet(app.SkipCurrent)) {
        const double length = FoundSize(job.Source);
        if (job.Size == -1 || offset + job.Size > length) job.Size = length - offset;
        if (offset < 0 || !file->Seek(static_cast<int64_t>(offset))) {
            window.HandleRes(-1, 0, kStateNotPositioned, app.SkipCurrent);
        }
    }
    if (!IsSet(app.SkipCurrent)) {
        const int32_t result = WritePatternBlocksDLL(window, job.Size, *file, static_cast<uint8_t>(value));
        window.HandleRes(result, 0, result, app.SkipCurrent);
    }
    file.reset();
    EndJob(window, job);
}

void InsertFileData(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    CopyListEntry& job = op.RunningCopyList[0];
    const double offset = op.RunningCopyList[1].Size;
    window.CopyIndex = 0;
    window.LabelCopy[0].SetCaption(ui::ControlPictures(job.Source.Path()));
    window.LabelCopy[1].SetCaption(ui::ControlPictures(job.Target.Path()));
    app.SkipCurrent = kFalse;
    std::unique_ptr<BlockFile> source = OpenOrAsk(window, job.Source, Mode::Read);
    std::unique_ptr<BlockFile> target;
    if (!IsSet(app.SkipCurrent)) target = OpenOrAsk(window, job.Target, Mode::ReadWrite);
    if (!IsSet(app.SkipCurrent)) {
        ChangeWithRetries(window, [&] {
            if (offset >= 0) return target->Seek(static_cast<int64_t>(offset));
            errno = EINVAL;
            return false;
        });
    }
    if (!IsSet(app.SkipCurrent)) {
        if (const std::optional<RunTimeError> error = CopyBlocks(window, job.Size, *source, *target)) {
            HandleFileError(window, *error);
            app.SkipCurrent = kTrue;
        }
    }
    source.reset();
    target.reset();
    EndJob(window, job);
}

void InternalInflate(App& app) {
    SetCancelAll(app, kFalse);
    CollectSelectionForOperation(app);
    if (app.CopyListLast < 0 || IsSet(app.UserAbort)) return;
    const RequestReply reply = AskRequester(app, kRequestInflate, "");
    if (reply.Result != kRequestOk) return;
    std::vector<CopyListEntry> entries = TakeWorkList(app);
    for (CopyListEntry& entry : entries) entry.Target = reply.Text;
    OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "INFLATE", std::move(entries)));
    KeepAnswers(app, outcome);
    ShowOperationErrors(app, outcome);
    ReReadCurrentWindow(app);
}

void InflateFiles(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.ResetProgress();
    // A file the walk listed below a selected folder is reached from the folder its row lies
    // in, each folder from the one the last file's way shares with it, and written through its
    // folder's descriptor, never through a link.
    const Anchors anchors(ListedEntries(op.RunningCopyList, op.RunningCopyListLast));
    platform::EntryBelow::Way way;
    WalkRunningList(window, [&](int32_t index, CopyListEntry& entry) {
        if (entry.Size == -2) return;
        window.LabelCopy[1].SetCaption(ui::ControlPictures(entry.Target.Path()));
        if (entry.Size == kDirectorySize) return;
        std::unique_ptr<BlockFile> file;
        const std::string_view anchor = IsSet(entry.TopLevel) ? std::string_view{} : anchors.Of(index);
        if (anchor.empty()) {
            entry.Size = FoundSize(entry.Source);
            file = window.OpenFile(entry.Source.Path(), Mode::ReadWrite);
        } else {
            platform::EntryBelow below;
            errno = 0;
            if (!below.Open(anchor, entry.Source.Path(), &way)) {
                entry.State = WayNotTaken(errno);
                return;
            }
            const auto facts = below.Look();
            // A link found below the directory is an entry of its own: what it names is not
            // part of the walk. Anything else that is not what the list saw is named.
            if (entry.Found == kFoundLink) return;
            if (facts && !AsListed(entry, NowOf(*facts))) {
                entry.State = kStateChangedKind;
                return;
            }
            entry.Size = facts ? static_cast<double>(facts->Size) : 0;
            file = window.OpenFileBelow(below);
        }
        if (file == nullptr) window.HandleRes(-1, index, kStateNotOpened, app.SkipCurrent);
        if (file == nullptr) return;
        if (!IsSet(app.SkipCurrent) && !file->Seek(static_cast<int64_t>(entry.Size))) {
            window.HandleRes(-1, index, kStateNotPositioned, app.SkipCurrent);
        }
        // A text that is no number is 0: no file is that small.
        const double wanted = std::floor(NumberValue(entry.Target.Path()));
        if (IsSet(app.SkipCurrent) || wanted <= entry.Size) return;
        // A drive that fills up leaves the file short of its size: that is a failure.
        const int32_t result = FillBlocksDLL(window, wanted - entry.Size, *file);
        window.HandleRes(result, index, result, app.SkipCurrent);
    });
}

void InternalClearHD(App& app) { RunInActiveDirectory(app, "FILLHD"); }

void FillFreeSpace(FormCopy& window) {
    FileOperation& op = window.Operation();
    std::string path = StartInActiveDirectory(window, kFillFileName);
    while (platform::GetFileInfo(path)) path += "_";
    const double size = op.SourceFreeBytes;
    op.CopyTotalBytes = size;
    // A new file only: whatever was made meanwhile under the name is not written over.
    if (std::unique_ptr<BlockFile> file = window.OpenFile(path, Mode::CreateNew)) FillBlocksDLL(window, size, *file);
    if (window.Visible()) window.Hide();
}

}  // namespace zarvik

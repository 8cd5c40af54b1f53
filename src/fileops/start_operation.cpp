#include "fileops/start_operation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/drive_info.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/progress_window.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kDriveCdRom = 5;
constexpr int16_t kRequestError = 19;
constexpr int16_t kRequestNewName = 12;
constexpr int16_t kRequestClone = 6;

SideState& Side(App& app, int side) { return app.Sides[static_cast<size_t>(side)]; }
SideState& Active(App& app) { return Side(app, app.ActiveSide); }
int Other(const App& app) { return 1 - app.ActiveSide; }
SideState& OtherSide(App& app) { return Side(app, Other(app)); }

bool Named(const App& app, std::string_view operation) { return EqualsNoCase(app.CopyCommand, operation); }

int32_t LastRow(App& app) {
    const SideState& s = Active(app);
    return IsSet(s.SideEmpty) ? -1 : std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
}

const DirEntry& Row(App& app, int32_t i) { return Active(app).DirEntries[static_cast<size_t>(i)]; }

// The row's job is a directory with contents (a link to one is a job of its own).
bool RowIsDirectoryJob(App& app, int32_t i) {
    return IsSet(Row(app, i).IsDir) && !platform::IsSymbolicLink(JoinPath(Active(app).CurrentPath, EntryName(app, i)));
}

std::span<const CopyListEntry> WorkList(const App& app) {
    const auto n = static_cast<size_t>(std::max(app.CopyListLast + 1, 0));
    return {app.CopyList.data(), std::min(n, app.CopyList.size())};
}

void RefuseCdRom(App& app, int text) {
    MessageBox(app, app.Language.Text(text), ui::mb::Critical, app.Language.Text(8));
}

// The destination refuses writing: a CD-ROM without the option that allows it.
bool DestinationIsReadOnlyCd(App& app, bool allowExceptions) {
    if (OtherSide(app).DriveType != kDriveCdRom || app.Opt.AllowWriteAccessOnCD == 1) return false;
    if (allowExceptions && (IsSet(app.CommandHasArgument) || Named(app, "CompareDelete"))) return false;
    return true;
}

void CheckSpace(App& app) {
    SetOperationFailed(app, kFalse);
    zarvik::CheckDestinationSpace(app, app.ActiveSide, Other(app), OtherSide(app).CurrentPath);
}

// Renames every selected row into the other directory ("MoveAs": asking for each name).
void RenameSelectionInPlace(App& app, const std::string& otherPathAtStart) {
    SetBusyPointer(app, true);
    bool askNames = Named(app, "MoveAs");
    bool ignoreErrors = false;
    const std::string activePath = Active(app).CurrentPath;
    const std::string otherPath = OtherSide(app).CurrentPath;
    for (int32_t i = 0; i <= LastRow(app) && !IsSet(app.CancelAll); ++i) {
        if (!IsSet(Row(app, i).Selected)) continue;
        const std::string name = EntryName(app, i);
        const std::string source = JoinPath(activePath, name);
        std::string newName = name;
        if (askNames) {
            const RequestReply reply = AskRequester(app, kRequestNewName, name);
            if (reply.Result != kRequestOk && reply.Result != kRequestAll) {
                // Cancel moves nothing more, this row included.
                SetCancelAll(app, kTrue);
                break;
            }
            if (reply.Result == kRequestAll) askNames = false;
            newName = reply.Text;
        }
        std::string destination = JoinPath(otherPath, newName);
        // An existing destination is asked about (a directory is never replaced); a row
        // the user keeps stays where it is.
        FileOperation context = CommandContext(app);
        const int16_t settled = CheckOverwrite(app, context, destination, source, true);
        KeepAnswers(app, context);
        if (settled != 0) continue;
        if (platform::MoveFile(source, destination)) continue;
        const int error = errno;
        if (ignoreErrors) continue;
        const RequestedError asked{75, std::string("Path/File access error (") + std::strerror(error) + ")"};
        const int32_t answer = AskAboutError(app, kRequestError, asked, source).Result;
        if (answer == kRequestAll) ignoreErrors = true;
        if (answer == kRequestCancel) SetCancelAll(app, kTrue);
    }
    SetBusyPointer(app, false);
    ReReadCurrentWindow(app);
    if (EqualsNoCase(OtherSide(app).CurrentPath, otherPathAtStart)) ReReadOtherWindow(app);
}

// One clone: the row copied into its own directory under the new name.
void CloneRow(App& app, int32_t i, const std::string& newName) {
    const int active = app.ActiveSide;
    const SideState& a = Side(app, active);
    SetCancelAll(app, kFalse);
    StartCopyList(app);
    SetSelectedBytes(app, active, Row(app, i).Size);
    const std::string source = JoinPath(a.CurrentPath, EntryName(app, i));
    const std::string target = JoinPath(a.CurrentPath, newName);
    app.CopyList[0] = CopyListEntry{
        .Source = source, .Target = target, .Size = 0, .State = 0, .Spare = {}, .TopLevel = kTrue, .WindowIndex = i};
    if (RowIsDirectoryJob(app, i)) {
        app.CopyList[0].Size = kDirectorySize;
        app.CollectIntoCopyList = kTrue;
        app.CopyListLast = 1;
        SetSelectedBytes(app, active, CountDirectory(app, source, i));
        CancelAllOnUserAbort(app);
        --app.CopyListLast;
        for (int32_t e = 0; e <= app.CopyListLast; ++e) {
            CopyListEntry& entry = app.CopyList[static_cast<size_t>(e)];
            entry.Target = target + entry.Source.substr(std::min(source.size(), entry.Source.size()));
        }
    } else {
        const double size = IsSet(Row(app, i).IsDir) ? 0 : Row(app, i).Size;
        app.CopyList[0].Size = size;
        for (int side = 0; side < 2; ++side) {
            const int32_t cluster = std::max(Side(app, side).ClusterSize, 1);
            app.ClustersNeeded[static_cast<size_t>(side)] += std::floor((size - 1) / cluster) + 1;
        }
    }
    UpdateDriveInfo(app, app.ActiveSide);
    SetOperationFailed(app, kFalse);
    zarvik::CheckDestinationSpace(app, app.ActiveSide, app.ActiveSide, a.CurrentPath);
    if (IsSet(app.OperationFailed)) return;
    app.CopyCommand = "Copy";
    app.FileOps->ShowCopyForm();
    app.FileOps->ShowOperationErrors();
}

}  // namespace

namespace {

template <class F>
void WithOtherSideActive(App& app, F f) {
    const int16_t before = app.ActiveSide;
    SetActiveSide(app, 1 - before);
    f();
    SetActiveSide(app, before);
}

void MakeDirectories(const std::string& path) {
    if (path.empty() || platform::IsDirectory(path)) return;
    const std::string parent = ParentPath(path);
    if (parent != path) MakeDirectories(parent);
    platform::CreateDirectory(path);
}

}  // namespace

DestinationArgument::DestinationArgument(App& app) : app_(app), saved_(OtherSide(app).CurrentPath) {
    if (!IsSet(app.CommandHasArgument)) return;
    active_ = true;
    WithOtherSideActive(app_, [&] { StoreDirBuffer(app_); });
    SetCurrentPath(app, Other(app), app.CommandArgument);
    MakeDirectories(app.CommandArgument);
}

DestinationArgument::~DestinationArgument() {
    SetCurrentPath(app_, Other(app_), saved_);
    if (active_) WithOtherSideActive(app_, [&] { DirBufferChange(app_); });
}

void ProgressWindowStandIn::Show(std::shared_ptr<FileOperation> /*operation*/) {
    app_.FileOps->NotConnected(app_, "The progress window");
    SetOperationFailed(app_, kTrue);
}

void SetCopyCommand(App& app, std::string_view operation) { app.CopyCommand = operation; }

void RunInActiveDirectory(App& app, std::string_view operation) {
    SetCopyCommand(app, operation);
    StartJobList(app);
    app.FileOps->ShowCopyForm();
}

std::string StartInActiveDirectory(FormCopy& window, std::string_view name) {
    window.ResetProgress();
    window.Application().SkipCurrent = kFalse;
    window.CopyBytesDone = 0;
    return JoinPath(window.Operation().CopySourcePath, name);
}

void ShowCopyForm(App& app, ProgressWindow& window) {
    if (IsSet(app.CopyRunning)) {
        MessageBox(app, app.Language.Text(499));
        return;
    }
    auto op = std::make_shared<FileOperation>();
    op->CopyCommand = app.CopyCommand;
    op->RunningCopyListLast = app.CopyListLast;
    const std::span<const CopyListEntry> list = WorkList(app);
    const size_t count = list.size();
    // Room for the empty entries past the end at once: growing afterwards would move every
    // entry of a long list a second time.
    op->RunningCopyList.reserve(count + 5);
    op->RunningCopyList.assign(list.begin(), list.end());
    op->RunningCopyList.resize(count + 5);

    const SideState& a = Active(app);
    const ArchiveListing& image = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    op->CopyImagePath = image.ArchiveFile;
    op->CopyImageType = image.ArchiveType;
    op->CopyImageRaw = image.SectorSize > 2048 ? kTrue : kFalse;
    op->CopyImageSectorSize = image.SectorSize;
    op->CopyDirType = {a.DirType, a.DirType};
    op->CopySourcePath = a.CurrentPath;
    op->CopyDestPath = OtherSide(app).CurrentPath;
    op->CopyTotalBytes = a.SelectedBytes;
    op->EncodeKey = app.EncodeKey;
    op->TouchTime = app.TouchTime;
    op->SourceFreeBytes = a.FreeBytes;
    op->AttribModes = app.AttribModes;
    op->CancelAll = app.CancelAll;
    op->OverwriteAll = app.OverwriteAll;
    op->DeleteAllReadOnly = app.DeleteAllReadOnly;
    op->SkipAllReadOnly = app.SkipAllReadOnly;
    op->DeleteConfirmed = app.DeleteConfirmed;
    op->BatchMode = app.BatchMode;
    op->ErrorCount = app.ErrorCount;

    const bool timerWasOn = app.Main->SetTimerEnabled(false);
    op->CopyModalChoice = app.Switches.Modal ? 1 : 0;
    op->CopyMultitasking = op->CopyModalChoice == 1 ? kTrue : kFalse;
    if (Named(app, "Split") || Named(app, "CopyToISO") || IsSet(app.ExternalCommandRunning)) {
        op->CopyMultitasking = kFalse;
    }
    op->CopyFormActivated = kFalse;
    app.RunningOperation = op;

    window.Show(op);

    if (!IsSet(op->CopyMultitasking)) {
        // The modal run is over: its results and answers belong to the command again.
        for (size_t i = 0; i < count && i < app.CopyList.size(); ++i) app.CopyList[i] = op->RunningCopyList[i];
        SetCancelAll(app, op->CancelAll);
        app.OverwriteAll = op->OverwriteAll;
        app.DeleteAllReadOnly = op->DeleteAllReadOnly;
        app.SkipAllReadOnly = op->SkipAllReadOnly;
        app.DeleteConfirmed = op->DeleteConfirmed;
        app.ErrorCount = op->ErrorCount;
        if (app.Windows != nullptr) app.Windows->DoEvents();
        app.CopyRunning = kFalse;
        app.RunningOperation.reset();
    }
    app.Main->SetTimerEnabled(timerWasOn);
}

void CancelRunningOperation(App& app) {
    if (app.RunningOperation == nullptr) return;
    app.RunningOperation->CancelAll = kTrue;
    app.SkipCurrent = kTrue;
}

void StartFileOperation(App& app) {
    if (OtherSide(app).PathShown.empty()) return;
    SetCancelAll(app, kFalse);
    if (DestinationIsReadOnlyCd(app, true)) {
        RefuseCdRom(app, 7);
        return;
    }
    CollectSelectionForOperation(app);
    CancelAllOnUserAbort(app);
    if (Named(app, "CompareDelete")) {
        SetOperationFailed(app, kFalse);
    } else {
        CheckSpace(app);
    }
    if (app.CopyListLast < 0 || IsSet(app.OperationFailed)) return;
    if (Named(app, "Join")) app.CopyList[0].Target = JoinPath(OtherSide(app).CurrentPath, app.RequestText);

    app.FileOps->ShowCopyForm();
    app.FileOps->ShowOperationErrors();
    ReReadOtherWindow(app);
    if (Named(app, "Move") && IsSet(app.OperationFailed)) {
        ReReadCurrentWindow(app);
        return;
    }
    // "Copy", "Join" and "Encode" leave their sources: what was not done is selected again.
    // Every other operation takes its finished rows out.
    if (Named(app, "Copy") || Named(app, "Join") || Named(app, "Encode")) {
        ReselectUnprocessed(app);
    } else {
        ReBuildSource(app, WorkList(app));
    }
}

void CopyOrMoveAs(App& app) {
    if (OtherSide(app).PathShown.empty()) return;
    SetCancelAll(app, kFalse);
    if (DestinationIsReadOnlyCd(app, false)) {
        RefuseCdRom(app, 7);
        return;
    }
    CollectSelectionForOperation(app);
    CheckSpace(app);
    if (IsSet(app.UserAbort)) {
        SetCancelAll(app, kTrue);
        return;
    }
    if (app.CopyListLast < 0 || IsSet(app.OperationFailed)) return;

    const std::string otherPath = OtherSide(app).CurrentPath;
    for (int32_t i = 0; i <= LastRow(app); ++i) {
        if (!IsSet(Row(app, i).Selected)) continue;
        std::string name = EntryName(app, i);
        if (Active(app).DirType == kDirTypeExplorerTree) name = FileNamePart(name);
        const std::string oldTarget = JoinPath(otherPath, name);
        const RequestReply reply = AskRequester(app, kRequestNewName, name);
        if (reply.Result != kRequestOk && reply.Result != kRequestAll) return;  // nothing runs
        const std::string newTarget = JoinPath(otherPath, reply.Text);
        const bool directory = RowIsDirectoryJob(app, i);
        int32_t e = 0;
        for (; e <= app.CopyListLast; ++e) {
            CopyListEntry& entry = app.CopyList[static_cast<size_t>(e)];
            if (entry.Target == oldTarget && (entry.Size == kDirectorySize) == directory) {
                entry.Target = newTarget;
                break;
            }
        }
        if (directory) {
            const std::string below = oldTarget + "\\";
            for (++e; e <= app.CopyListLast; ++e) {
                CopyListEntry& entry = app.CopyList[static_cast<size_t>(e)];
                if (entry.Target.starts_with(below)) entry.Target = newTarget + entry.Target.substr(oldTarget.size());
            }
        }
        if (reply.Result == kRequestAll) break;  // the remaining rows keep their names
    }

    app.FileOps->ShowCopyForm();
    app.FileOps->ShowOperationErrors();
    ReReadOtherWindow(app);
    if (IsSet(app.OperationFailed)) return;
    if (Named(app, "Move")) {
        ReReadCurrentWindow(app);
    } else if (Named(app, "Copy")) {
        SetEntriesSelected(app, app.ActiveSide, 0, LastRow(app), kFalse);
        MarkSelectionChanged(app);
    }
}

void InternalCopy(App& app) {
    DestinationArgument destination(app);
    app.CopyCommand = "Copy";
    StartFileOperation(app);
}

void InternalMove(App& app) {
    DestinationArgument destination(app);
    SetCancelAll(app, kFalse);
    const SideState& a = Active(app);
    const SideState& o = OtherSide(app);
    const auto firstUpper = [](const std::string& p) { return p.empty() ? '\0' : UpperCase(p.substr(0, 1)).front(); };
    const bool copyAndDelete =
        firstUpper(a.CurrentPath) != firstUpper(o.CurrentPath) || app.Opt.RenameToMove == 0 ||
        a.DirType == kDirTypeExplorerTree ||
        (IsSet(IsUncPath(a.CurrentPath)) && IsSet(IsUncPath(o.CurrentPath)) &&
         !EqualsNoCase(NetworkShare(a.CurrentPath), NetworkShare(o.CurrentPath)));
    if (copyAndDelete) {
        if (a.DriveType != kDriveCdRom || app.Opt.AllowWriteAccessOnCD != 0) {
            const bool asking = Named(app, "MoveAs");
            app.CopyCommand = "Move";
            if (asking) {
                CopyOrMoveAs(app);
            } else {
                StartFileOperation(app);
            }
        } else {
            app.CopyCommand = "Copy";  // files on a CD-ROM are copied, not moved
            StartFileOperation(app);
        }
        return;
    }
    if (a.DriveType == kDriveCdRom && app.Opt.AllowWriteAccessOnCD != 1) {
        RefuseCdRom(app, 25);
        return;
    }
    RenameSelectionInPlace(app, destination.PathAtStart());
}

void InternalCopyAs(App& app) {
    app.CopyCommand = "Copy";
    CopyOrMoveAs(app);
}

void InternalMoveAs(App& app) {
    const SideState& a = Active(app);
    const SideState& o = OtherSide(app);
    app.CopyCommand = a.DriveType == kDriveCdRom && app.Opt.AllowWriteAccessOnCD == 0 ? "Copy" : "Move";
    const bool sameDrive = !a.CurrentPath.empty() && !o.CurrentPath.empty() &&
                           EqualsNoCase(a.CurrentPath.substr(0, 1), o.CurrentPath.substr(0, 1));
    if (sameDrive && Named(app, "Move") && a.DirType != kDirTypeExplorerTree && app.Opt.RenameToMove == 1) {
        app.CopyCommand = "MoveAs";
        InternalMove(app);
    } else {
        CopyOrMoveAs(app);
    }
}

void InternalMultiCopy(App& app) {
    if (OtherSide(app).PathShown.empty() || app.Opt.DisableDirectoryBuffering == 1) return;
    SetCancelAll(app, kFalse);
    const int16_t remembered = Active(app).CurrentBuffer;
    if (DestinationIsReadOnlyCd(app, false)) {
        RefuseCdRom(app, 7);
        return;
    }
    StartCopyList(app);
    app.CollectIntoCopyList = kTrue;
    std::vector<std::string> lines;  // the output list, filled anew
    StoreDirBuffer(app);

    double total = 0;
    for (int16_t slot = 0; slot <= app.Opt.BufferCount; ++slot) {
        SetOperationFailed(app, kFalse);
        RestoreDirBuffer(app, slot);
        if (IsSet(app.OperationFailed) || !IsSet(CheckPathAccess(app, Active(app).CurrentPath, kTrue))) continue;
        AddSelectionToCopyList(app);
        MarkSelectionChanged(app);
        const double bytes = Active(app).SelectedBytes;
        lines.push_back(Active(app).CurrentPath + " : " + FormatThousands(NumberText(bytes)) + " Bytes");
        total += bytes;
    }
    --app.CopyListLast;

    app.Main->ShowOutputList(lines);
    const SideState& o = OtherSide(app);
    const char* unit = app.Opt.ByteDisplay == 2 ? "Mega-" : app.Opt.ByteDisplay == 1 ? "Kilo-" : "";
    const int answer = MessageBox(app,
                                  app.Language.Text(11) + "\r" + FormatThousands(NumberText(total)) +
                                      app.Language.Text(12) + o.CurrentPath + "\r" +
                                      FormatThousands(NumberText(o.FreeBytes)) + "  " + unit + app.Language.Text(13),
                                  ui::mb::OKCancel | ui::mb::Question, "Multi Copy");
    SetRequestResult(app, answer);
    app.Main->HideOutputList();
    SetOperationFailed(app, kFalse);
    RestoreDirBuffer(app, remembered);
    if (app.CopyListLast < 0 || answer != ui::mb::OK) return;

    SetSelectedBytes(app, app.ActiveSide, total);
    app.CopyCommand = "Copy";
    app.FileOps->ShowCopyForm();
    app.FileOps->ShowOperationErrors();
    ReReadOtherWindow(app);
}

void InternalClone(App& app) {
    if (IsSet(app.CommandHasArgument)) {
        CloneFileNamed(app);
        return;
    }
    for (int32_t i = 0; i <= LastRow(app); ++i) {
        if (!IsSet(Row(app, i).Selected)) continue;
        const RequestReply reply = AskRequester(app, kRequestClone, EntryName(app, i));
        if (reply.Result != kRequestOk) break;
        CloneRow(app, i, reply.Text);
    }
    ReReadCurrentWindow(app);
}

void CloneFileNamed(App& app) {
    const int32_t first = FirstSelected(app, 0);
    if (first < 0) return;
    CloneRow(app, first, app.CommandArgument);
    ReReadCurrentWindow(app);
}

}  // namespace zarvik

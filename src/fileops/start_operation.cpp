#include "fileops/start_operation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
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
#include "platform/move_set.h"
#include "shared/into_itself.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/types.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestMoveError = 19;
constexpr int16_t kRequestNewName = 12;
constexpr int16_t kRequestClone = 6;


bool Named(const FileOperation& op, std::string_view operation) { return EqualsNoCase(op.CopyCommand, operation); }

const DirEntry& Row(App& app, int32_t i) { return Active(app).DirEntries[static_cast<size_t>(i)]; }

// The row's job is a directory with contents (a link to one is a job of its own).
bool RowIsDirectoryJob(App& app, int32_t i) {
    return IsSet(Row(app, i).IsDir) && !platform::IsSymbolicLink(JoinPath(Active(app).CurrentPath, EntryName(app, i)));
}

// What the row's entry is as the rows are chosen for a move: a folder (a link to one is a
// link), a file, a link or anything else; Any where nothing is there or the listing is out
// of date (the row shows a file where a folder stands).
platform::MoveSet::Kind ChosenKind(App& app, int32_t i) {
    using Kind = platform::MoveSet::Kind;
    if (RowIsDirectoryJob(app, i)) return Kind::Directory;
    const platform::SourceFacts facts = platform::LookAtSource(JoinPath(Active(app).CurrentPath, EntryName(app, i)));
    if (!facts.Info) return Kind::Any;
    if (facts.Link) return Kind::Link;
    if ((facts.Info->Attributes & platform::kAttrDirectory) != 0) return Kind::Any;
    return facts.Special ? Kind::Special : Kind::File;
}

// The other side shows no directory (the top of the network): there is nowhere to write to.
bool NoDestination(App& app) { return OtherSide(app).CurrentPath.empty(); }

void RefuseCdRom(App& app, int text) {
    MessageBox(app, app.Language.Text(text), ui::mb::Critical, app.Language.Text(8));
}

// The destination refuses writing: a CD-ROM without the option that allows it.
bool DestinationIsReadOnlyCd(App& app, bool allowExceptions, std::string_view operation) {
    if (OtherSide(app).DriveType != kDriveCdRom || app.Opt.AllowWriteAccessOnCD == 1) return false;
    if (allowExceptions && (IsSet(app.CommandHasArgument) || EqualsNoCase(operation, "CompareDelete"))) return false;
    return true;
}

bool CheckSpace(App& app) {
    return zarvik::CheckDestinationSpace(app, app.ActiveSide, Other(app), OtherSide(app).CurrentPath);
}

// What the user answered while the operation ran holds for the rest of the command, and a
// cancelled operation leaves the rest of the command undone.
OperationOutcome RunForCommand(App& app, FileOperation operation) {
    OperationOutcome outcome = RunFileOperation(app, std::move(operation));
    KeepAnswers(app, outcome);
    return outcome;
}

// The outcome of an operation that has ended, or that never started: its entries as the run
// left them.
OperationOutcome OutcomeOf(FileOperation& op) {
    OperationOutcome outcome;
    outcome.Failed = IsSet(op.NotRun);
    outcome.Cancelled = IsSet(op.CancelAll);
    const auto last = static_cast<size_t>(std::max(op.RunningCopyListLast + 1, 0));
    op.RunningCopyList.resize(std::min(last, op.RunningCopyList.size()));
    outcome.Entries = std::move(op.RunningCopyList);
    outcome.ErrorCount = op.ErrorCount;
    outcome.Answers = op.Answers;
    outcome.Statistics = std::move(op.Statistics);
    outcome.ExtractedMembersFolder = op.ExtractedMembersFolder;
    outcome.ExtractedMembersShownAs = op.ExtractedMembersShownAs;
    return outcome;
}

// A modeless run is over: it says which entries failed, and another operation may start.
void ReportModelessEnd(App& app, const FileOperation& op) {
    std::string failed;
    int listed = 0;
    for (int32_t i = 0; i <= op.RunningCopyListLast && listed < 50; ++i) {
        const CopyListEntry& entry = op.RunningCopyList[static_cast<size_t>(i)];
        if (entry.State == 0) continue;
        failed += ui::ControlPictures(SourceAsShown(op, entry.Source)) + "\r";
        ++listed;
    }
    if (listed > 0) MessageBox(app, "Errors:\r" + failed);
    app.CopyRunning = kFalse;
}

// Renames every selected row into the other directory (`askNames`: asking for each name).
// Each row ends moved or listed with why it stayed (refused, failed, or left by a Cancel),
// counted as the copy and delete of a move across drives count theirs.
void RenameSelectionInPlace(App& app, const std::string& otherPathAtStart, bool askNames) {
    SetBusyPointer(app, true);
    const double started = app.Clock->Seconds();
    bool ignoreErrors = false;
    bool cancelled = false;
    const std::string activePath = Active(app).CurrentPath;
    const std::string otherPath = OtherSide(app).CurrentPath;
    // A folder copied where one drive letter spans two file systems shows on the status line
    // and lets the window be drawn meanwhile, as a quick delete does; the user's abort ends
    // the move of that row, which then stays where it was.
    platform::MoveSet moves([&app](const std::string& folder) {
        app.Main->SetStatusText(folder);
        if (app.Windows != nullptr) app.Windows->DoEventsWhileWorking();
        return IsSet(app.UserAbort);
    });
    OperationOutcome outcome;
    double bytes = 0;
    int32_t moved = 0;
    // What each row is, looked at before any of them moves (a copy across file systems lets
    // events run): a row that is another kind at its turn, a folder swapped for a link
    // meanwhile, is named and stays where it is.
    std::vector<std::pair<int32_t, platform::MoveSet::Kind>> rows;
    for (int32_t i = 0; i <= LastRow(app); ++i)
        if (IsSet(Row(app, i).Selected)) rows.emplace_back(i, ChosenKind(app, i));
    for (const auto& [i, kind] : rows) {
        const std::string name = EntryName(app, i);
        const bool directory = kind == platform::MoveSet::Kind::Directory;
        CopyListEntry& entry = outcome.Entries.emplace_back(CopyListEntry{.Source = JoinPath(activePath, name),
                                                                          .Target = JoinPath(otherPath, name),
                                                                          .Size = directory ? kDirectorySize : Row(app, i).Size,
                                                                          .State = kStateSkipped,
                                                                          .Spare = {},
                                                                          .TopLevel = kTrue,
                                                                          .WindowIndex = i});
        const size_t rowAt = outcome.Entries.size() - 1;
        if (cancelled) continue;
        if (askNames) {
            const RequestReply reply = AskRequester(app, kRequestNewName, name);
            if (reply.Result != kRequestOk && reply.Result != kRequestAll) {
                // Cancel moves nothing more, this row included.
                cancelled = true;
                continue;
            }
            if (reply.Result == kRequestAll) askNames = false;
            entry.Target = JoinPath(otherPath, reply.Text);
        }
        // A folder renamed into itself has nowhere to go; where a folder of its tree is
        // mounted elsewhere, the rename would fail and the move copy the tree into itself.
        if (directory && RefuseIntoItself(app, entry.Source.Path(), entry.Target.Path())) continue;
        // An existing destination is asked about (a directory is never replaced); a row
        // the user keeps stays where it is. The destination is the row's own name: one that
        // differs from it only in case is another entry, and the row goes beside it, as mv
        // puts it. One the user gives up is replaced by the rename itself: its name never
        // stands empty, and a rename that fails leaves it there.
        bool replacing = false;
        if (platform::GetFileInfoAsWritten(entry.Target.Path())) {
            FileOperation context = CommandContext(app);
            std::string target = entry.Target;
            const int16_t settled = CheckOverwrite(app, context, target, entry.Source.Path(), true, nullptr,
                                                   TargetLookup::AsWritten, &replacing);
            entry.Target = target;
            KeepAnswers(app, context);
            cancelled = IsSet(context.CancelAll);
            if (settled != 0) continue;
        }
        if (moves.Move(entry.Source.Path(), entry.Target.Path(), kind, true, replacing)) {
            entry.State = 0;
            ++moved;
            if (entry.Size > 0) bytes += entry.Size;
            // What took the place of an entry the copy took stays in the source: named. (The
            // row's entry moves in memory as entries are added.)
            const std::string source = entry.Source;
            const std::string target = entry.Target;
            // The row itself changed since its copy: it stays, and its copy stays at the target
            // beside it, written and counted; both are named.
            if (const auto& left = moves.LeftInPlace(); left.size() == 1 && left.front().Path == source) {
                entry.State = static_cast<int16_t>(MissedState(left.front()) | kStateCopyStaysBit);
                continue;
            }
            for (const platform::WalkMiss& left : moves.LeftInPlace()) {
                const std::string_view below = std::string_view(left.Path).substr(std::min(left.Path.size(), source.size()));
                outcome.Entries.push_back(CopyListEntry{.Source = left.Path,
                                                        .Target = target + std::string(below),
                                                        .Size = 0,
                                                        .State = static_cast<int16_t>(MissedState(left) | kStateCopyStaysBit),
                                                        .Spare = {},
                                                        .TopLevel = kFalse,
                                                        .WindowIndex = i});
            }
            continue;
        }
        const int error = errno;
        // What another program put where the copy wrote stays when the copy is taken back:
        // named with the entry of the row it would have been part of. (The row's entry moves
        // in memory as entries are added.)
        const std::string source = entry.Source;
        const std::string target = entry.Target;
        for (const platform::WalkMiss& left : moves.LeftAtTarget()) {
            const std::string_view below = std::string_view(left.Path).substr(std::min(left.Path.size(), target.size()));
            outcome.Entries.push_back(CopyListEntry{.Source = source + std::string(below),
                                                    .Target = left.Path,
                                                    .Size = 0,
                                                    .State = kStateSkipped | kStateNotOwnLeftBit,
                                                    .Spare = {},
                                                    .TopLevel = kFalse,
                                                    .WindowIndex = i});
        }
        CopyListEntry& row = outcome.Entries[rowAt];
        if (moves.ChangedKind()) {
            row.State = kStateChangedKind;
            continue;
        }
        if (const auto& missed = moves.NotEntered()) {
            // An entry below the row that its copy did not enter or could not copy (swapped
            // for a link since its folder was read, a loop, one that could not be opened) is
            // named; the row stays where it was, nothing of it copied.
            const std::string_view below = std::string_view(missed->Path).substr(std::min(missed->Path.size(), source.size()));
            outcome.Entries.push_back(CopyListEntry{.Source = missed->Path,
                                                    .Target = target + std::string(below),
                                                    .Size = 0,
                                                    .State = MissedState(*missed),
                                                    .Spare = {},
                                                    .TopLevel = kFalse,
                                                    .WindowIndex = i});
            continue;
        }
        if (error == ECANCELED && IsSet(app.UserAbort)) {
            cancelled = true;
            continue;
        }
        if (ignoreErrors) continue;
        const RequestedError asked{75, std::string("Path/File access error (") + std::strerror(error) + ")"};
        const int32_t answer = AskAboutError(app, kRequestMoveError, asked, source).Result;
        if (answer == kRequestAll) ignoreErrors = true;
        if (answer == kRequestCancel) cancelled = true;
    }
    if (cancelled) SetCancelAll(app, kTrue);
    SetBusyPointer(app, false);
    outcome.Cancelled = cancelled;
    outcome.ErrorCount = static_cast<int32_t>(
        std::count_if(outcome.Entries.begin(), outcome.Entries.end(), [](const CopyListEntry& e) { return e.State != 0; }));
    const std::string line = StatisticsLine(bytes, moved, app.Clock->Seconds() - started, -1, 0);
    outcome.Statistics = cancelled ? std::string(kCancelledLine) + line : line;
    SetRequestText2(app, outcome.Statistics);
    ShowOperationErrors(app, outcome);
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
    if (!zarvik::CheckDestinationSpace(app, app.ActiveSide, app.ActiveSide, a.CurrentPath)) return;
    OperationOutcome outcome = RunForCommand(app, NewOperation(app, "Copy", TakeWorkList(app)));
    ShowOperationErrors(app, outcome);
}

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

// "*!Move" and "*!!MoveAs" (`asking`).
void MoveSelection(App& app, bool asking) {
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
            if (asking) {
                CopyOrMoveAs(app, "Move");
            } else {
                StartFileOperation(app, {.Name = "Move"});
            }
        } else {
            // Files on a CD-ROM are copied, not moved.
            StartFileOperation(app, {.Name = "Copy"});
        }
        return;
    }
    if (a.DriveType == kDriveCdRom && app.Opt.AllowWriteAccessOnCD != 1) {
        RefuseCdRom(app, 25);
        return;
    }
    RenameSelectionInPlace(app, destination.PathAtStart(), asking);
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

FileOperation NewOperation(const App& app, std::string_view name, std::vector<CopyListEntry> entries) {
    FileOperation op;
    op.CopyCommand = name;
    op.RunningCopyList = std::move(entries);
    PrepareOperation(app, op);
    return op;
}

void PrepareOperation(const App& app, FileOperation& op) {
    const size_t count = op.RunningCopyList.size();
    op.RunningCopyListLast = static_cast<int32_t>(count) - 1;
    // Room for the empty entries past the end at once: growing afterwards would move every
    // entry of a long list a second time.
    op.RunningCopyList.reserve(count + 5);
    op.RunningCopyList.resize(count + 5);

    const SideState& a = Side(app, app.ActiveSide);
    const ArchiveListing& image = app.ArchiveListings[static_cast<size_t>(app.ActiveSide)];
    op.CopyImagePath = image.ArchiveFile;
    op.CopyImageRaw = image.SectorSize > 2048 ? kTrue : kFalse;
    op.CopyImageSectorSize = image.SectorSize;
    op.CopyDirType = {a.DirType, a.DirType};
    op.CopySourcePath = a.CurrentPath;
    if (a.DirType == kDirTypeArchive && IsSet(app.ArchiveMembersExtracted)) {
        // The side points at the extracted copy of the archive's folder it shows.
        op.ExtractedMembersFolder = a.CurrentPath;
        op.ExtractedMembersShownAs = image.ArchivePath.empty()
                                         ? image.ArchiveFile
                                         : JoinPath(image.ArchiveFile, SlashToBackslash(image.ArchivePath));
        op.ExtractedMembersModes = app.ExtractedMemberModes;
        op.ExtractedMembersFiles = app.ExtractedMemberFiles;
    }
    op.CopyDestPath = Side(app, Other(app)).CurrentPath;
    op.CopyTotalBytes = a.SelectedBytes;
    op.SourceFreeBytes = a.FreeBytes;
    op.CancelAll = app.CancelAll;
    op.Answers = app.Answers;
    op.BatchMode = app.BatchMode;
}

std::string SourceAsShown(std::string_view extracted, std::string_view shownAs, const std::string& source) {
    if (extracted.empty()) return source;
    std::string folder(extracted);
    if (!folder.ends_with('\\')) folder += '\\';
    if (source.size() <= folder.size() || !EqualsNoCase(std::string_view(source).substr(0, folder.size()), folder))
        return source;
    return JoinPath(shownAs, std::string_view(source).substr(folder.size()));
}

std::string SourceAsShown(const FileOperation& op, const std::string& source) {
    return SourceAsShown(op.ExtractedMembersFolder, op.ExtractedMembersShownAs, source);
}

OperationOutcome RunFileOperation(App& app, ProgressWindow& window, FileOperation operation) {
    if (IsSet(app.CopyRunning)) {
        MessageBox(app, app.Language.Text(499));
        OperationOutcome refused = OutcomeOf(operation);
        refused.Refused = true;
        return refused;
    }
    auto op = std::make_shared<FileOperation>(std::move(operation));
    const bool timerWasOn = app.Main->SetTimerEnabled(false);
    op->CopyModalChoice = app.Switches.Modal ? 1 : 0;
    op->CopyMultitasking = op->CopyModalChoice == 1 ? kTrue : kFalse;
    if (Named(*op, "Split") || Named(*op, "CopyToISO") || IsSet(app.ExternalCommandRunning)) {
        op->CopyMultitasking = kFalse;
    }
    op->CopyFormActivated = kFalse;
    app.RunningOperation = op;

    OperationOutcome outcome;
    if (IsSet(op->CopyMultitasking)) {
        // The handler goes on at once with the list as it handed it over; the window keeps
        // the operation and says at its end what failed.
        FileOperation handedOver;
        handedOver.RunningCopyListLast = op->RunningCopyListLast;
        handedOver.RunningCopyList = op->RunningCopyList;
        handedOver.CancelAll = op->CancelAll;
        handedOver.Answers = op->Answers;
        window.Show(op, [&app](FileOperation& ended) { ReportModelessEnd(app, ended); });
        outcome = OutcomeOf(handedOver);
        outcome.Running = true;
        outcome.Failed = IsSet(op->NotRun);
    } else {
        window.Show(op, {});
        outcome = OutcomeOf(*op);
        if (app.Windows != nullptr) app.Windows->DoEvents();
        app.CopyRunning = kFalse;
        app.RunningOperation.reset();
    }
    app.Main->SetTimerEnabled(timerWasOn);
    return outcome;
}

OperationOutcome RunFileOperation(App& app, FileOperation operation) {
    if (app.OperationWindow == nullptr) {
        operation.NotRun = kTrue;
        return OutcomeOf(operation);
    }
    return RunFileOperation(app, *app.OperationWindow, std::move(operation));
}

OperationOutcome RunInActiveDirectory(App& app, std::string_view operation) {
    return RunForCommand(app, NewOperation(app, operation, JobList()));
}

std::string StartInActiveDirectory(FormCopy& window, std::string_view name) {
    window.ResetProgress();
    window.Application().SkipCurrent = kFalse;
    window.CopyBytesDone = 0;
    return JoinPath(window.Operation().CopySourcePath, name);
}

void CancelRunningOperation(App& app) {
    if (app.RunningOperation == nullptr) return;
    app.RunningOperation->CancelAll = kTrue;
    app.SkipCurrent = kTrue;
}

void StartFileOperation(App& app, const OperationRequest& request) {
    if (NoDestination(app)) return;
    SetCancelAll(app, kFalse);
    if (DestinationIsReadOnlyCd(app, true, request.Name)) {
        RefuseCdRom(app, 7);
        return;
    }
    CollectSelectionForOperation(app);
    CancelAllOnUserAbort(app);
    const bool goOn = EqualsNoCase(request.Name, "CompareDelete") || CheckSpace(app);
    if (app.CopyListLast < 0 || !goOn) return;
    FileOperation op = NewOperation(app, request.Name, TakeWorkList(app));
    if (Named(op, "Join")) op.RunningCopyList[0].Target = JoinPath(OtherSide(app).CurrentPath, request.JoinedName);
    op.EncodeKey = request.EncodeKey;

    OperationOutcome outcome = RunForCommand(app, std::move(op));
    ShowOperationErrors(app, outcome);
    ReReadOtherWindow(app);
    const std::string_view operation = request.Name;
    if (EqualsNoCase(operation, "Move") && outcome.Failed) {
        ReReadCurrentWindow(app);
        return;
    }
    // "Copy", "Join" and "Encode" leave their sources: what was not done is selected again.
    // Every other operation takes its finished rows out.
    if (EqualsNoCase(operation, "Copy") || EqualsNoCase(operation, "Join") || EqualsNoCase(operation, "Encode")) {
        ReselectUnprocessed(app, outcome.Entries);
    } else {
        ReBuildSource(app, outcome.Entries, outcome.Failed);
    }
}

void CopyOrMoveAs(App& app, std::string_view operation) {
    if (NoDestination(app)) return;
    SetCancelAll(app, kFalse);
    if (DestinationIsReadOnlyCd(app, false, operation)) {
        RefuseCdRom(app, 7);
        return;
    }
    CollectSelectionForOperation(app);
    const bool goOn = CheckSpace(app);
    if (IsSet(app.UserAbort)) {
        SetCancelAll(app, kTrue);
        return;
    }
    if (app.CopyListLast < 0 || !goOn) return;

    std::vector<CopyListEntry> entries = TakeWorkList(app);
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
        size_t e = 0;
        for (; e < entries.size(); ++e) {
            CopyListEntry& entry = entries[e];
            if (entry.Target == oldTarget && (entry.Size == kDirectorySize) == directory) {
                entry.Target = newTarget;
                break;
            }
        }
        if (directory) {
            const std::string below = oldTarget + "\\";
            for (++e; e < entries.size(); ++e) {
                CopyListEntry& entry = entries[e];
                if (entry.Target.starts_with(below)) entry.Target = newTarget + entry.Target.substr(oldTarget.size());
            }
        }
        if (reply.Result == kRequestAll) break;  // the remaining rows keep their names
    }

    OperationOutcome outcome = RunForCommand(app, NewOperation(app, operation, std::move(entries)));
    ShowOperationErrors(app, outcome);
    ReReadOtherWindow(app);
    if (outcome.Failed) return;
    if (EqualsNoCase(operation, "Move")) {
        ReReadCurrentWindow(app);
    } else if (EqualsNoCase(operation, "Copy")) {
        SetEntriesSelected(app, app.ActiveSide, 0, LastRow(app), kFalse);
        MarkSelectionChanged(app);
    }
}

void InternalCopy(App& app) {
    DestinationArgument destination(app);
    StartFileOperation(app, {.Name = "Copy"});
}

void InternalMove(App& app) { MoveSelection(app, false); }

void InternalCopyAs(App& app) { CopyOrMoveAs(app, "Copy"); }

void InternalMoveAs(App& app) {
    const SideState& a = Active(app);
    const SideState& o = OtherSide(app);
    const bool copying = a.DriveType == kDriveCdRom && app.Opt.AllowWriteAccessOnCD == 0;
    const bool sameDrive = !a.CurrentPath.empty() && !o.CurrentPath.empty() &&
                           EqualsNoCase(a.CurrentPath.substr(0, 1), o.CurrentPath.substr(0, 1));
    if (sameDrive && !copying && a.DirType != kDirTypeExplorerTree && app.Opt.RenameToMove == 1) {
        MoveSelection(app, true);
    } else {
        CopyOrMoveAs(app, copying ? "Copy" : "Move");
    }
}

void InternalMultiCopy(App& app) {
    if (NoDestination(app) || app.Opt.DisableDirectoryBuffering == 1) return;
    SetCancelAll(app, kFalse);
    const int16_t remembered = Active(app).CurrentBuffer;
    if (DestinationIsReadOnlyCd(app, false, "Copy")) {
        RefuseCdRom(app, 7);
        return;
    }
    StartCopyList(app);
    app.CollectIntoCopyList = kTrue;
    std::vector<std::string> lines;  // the output list, filled anew
    StoreDirBuffer(app);

    double total = 0;
    for (int16_t slot = 0; slot <= app.Opt.BufferCount; ++slot) {
        if (!RestoreDirBuffer(app, slot) || !IsSet(CheckPathAccess(app, Active(app).CurrentPath, kTrue))) continue;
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
    RestoreDirBuffer(app, remembered);
    if (app.CopyListLast < 0 || answer != ui::mb::OK) return;

    SetSelectedBytes(app, app.ActiveSide, total);
    OperationOutcome outcome = RunForCommand(app, NewOperation(app, "Copy", TakeWorkList(app)));
    ShowOperationErrors(app, outcome);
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

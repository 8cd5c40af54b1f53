#include "fileops/delete_files.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "fileops/anchors.h"
#include "fileops/conflicts.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/filesystem.h"
#include "platform/helper_threads.h"
#include "platform/host_names.h"
#include "platform/removals_ahead.h"
#include "platform/tree_walk.h"
#include "shared/clock.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestNotEmpty = 22;
constexpr int16_t kRequestConfirm = 27;

// The confirmation of every delete: OK goes on, All also for the rest of the command.
int32_t ConfirmDelete(App& app) {
    const SideState& s = Active(app);
    return AskRequester(app, kRequestConfirm,
                        app.Language.Text(20) + "\r" + app.Language.Text(21) + NumberText(s.SelectedCount) +
                            app.Language.Text(22) + FormatThousands(NumberText(s.SelectedBytes)) + " Bytes)")
        .Result;
}

// Selected directories that are not empty are asked about; the contents of one the user
// keeps are marked, and with them the directory, which cannot go while it holds anything.
// False when the user cancels.
bool AskAboutNonEmptyDirectories(App& app, std::span<CopyListEntry> list) {
    const std::string path = Active(app).CurrentPath;
    size_t from = 0;
    bool keepAll = false;
    bool deleteAll = false;
    bool cancelled = false;
    for (int32_t i = 0; i <= LastRow(app) && !cancelled; ++i) {
        const DirEntry& row = Active(app).DirEntries[static_cast<size_t>(i)];
        if (!IsSet(row.Selected) || !IsSet(row.IsDir)) continue;
        const std::string directory = JoinPath(path, EntryName(app, i));
        if (platform::IsSymbolicLink(directory)) continue;  // a link goes as a link
        const std::string prefix = directory + "\\";
        const auto found = std::find_if(list.begin() + static_cast<std::ptrdiff_t>(from), list.end(),
                                        [&](const CopyListEntry& e) { return e.Source.starts_with(prefix); });
        if (found == list.end()) continue;
        int32_t answer = kRequestYes;
        if (!keepAll && !deleteAll) {
            answer = AskRequester(app, kRequestNotEmpty, row.Name).Result;
            if (answer == kRequestCancel) cancelled = true;
            if (answer == kRequestNone) keepAll = true;
            if (answer == kRequestAll) deleteAll = true;
        }
        // A closed window keeps the directory, as No does.
        const bool keep = !deleteAll && (keepAll || answer == kRequestNo || answer == 0);
        if (keep) {
            for (CopyListEntry& e : list) {
                if (e.Source.starts_with(prefix)) e.State = kStateDestinationDeleted;
            }
        }
        from = static_cast<size_t>(found - list.begin());
    }
    return !cancelled;
}

// A secure delete that wrote no zeros over a file (another name keeps its data) has not
// destroyed that data: the user is told, file by file, a screenful at most.
void TellKeptByOtherNames(App& app, const std::vector<std::string>& files) {
    if (files.empty()) return;
    constexpr size_t kShown = 10;
    std::string text = "Not overwritten with zeros: another name (a hard link) keeps the data of each file below, "
                       "which stays readable there:";
    for (size_t i = 0; i < files.size() && i < kShown; ++i) text += "\r" + ui::ControlPictures(files[i]);
    if (files.size() > kShown) text += "\r... and " + std::to_string(files.size() - kShown) + " more";
    MessageBox(app, text, ui::mb::Exclamation);
}

// The read-only question of the quick delete: true when the file may go.
bool MayDeleteReadOnly(App& app, const std::string& path) {
    if (IsSet(app.Answers.DeleteAllReadOnly)) return true;
    if (IsSet(app.Answers.SkipAllReadOnly)) return false;
    const std::string shown = ui::ControlPictures(path);
    AskRequester(app, kRequestReadOnly, app.Windows != nullptr ? ShortenForRequester(*app.Windows, shown) : shown);
    if (app.RequestResult == kRequestAll) app.Answers.DeleteAllReadOnly = kTrue;
    if (app.RequestResult == kRequestNone) app.Answers.SkipAllReadOnly = kTrue;
    return app.RequestResult == kRequestYes || app.RequestResult == kRequestAll;
}

// A directory of the list: reached from the directory its selected row lies in and never
// through a link; a link that took its place goes as a link. Its own permissions play no
// part in its removal, so they stay as they are, also when it cannot go. False when it stays.
// The way keeps the parent open for the next directory of the run that lies in it too.
bool RemoveDirectory(const std::string& path, std::string_view below, platform::EntryBelow::Way& way) {
    if (below.empty()) return platform::RemoveDirectory(path) || !platform::PathExists(path);
    platform::EntryBelow entry;
    if (!entry.Open(below, path, &way)) return !platform::PathExists(path);
    return entry.RemoveDirectory() || !entry.Look();
}

// What the walk that made the list saw of a file, so that it is not looked at again: a file
// it found read-only is asked about as one. A special file is looked at again.
std::optional<KillFacts> FoundByTheWalk(const CopyListEntry& e) {
    if (e.Found == 0 || e.Found == kFoundSpecial) return std::nullopt;
    const bool readOnly = e.Found == kFoundReadOnly;
    return KillFacts{e.Found == kFoundLink, readOnly, e.Size};
}

// The plain delete's removals of files, handed over ahead of its walk through the list: the
// files of one folder go in batches, a few folders side by side, while the walk settles each
// entry in its order with the result of its unlink. Only what the walk's facts let go without a
// question goes ahead (a file its owner may write to, a link, a read-only file where the
// answers or the options say it goes); the rest, and every unlink that failed, takes the
// one-at-a-time road with its questions and its reports. A folder of a few files goes that road
// too: handing them over reaches the folder a second time, through a way of its own and a
// descriptor taken again, which made the delete of a chain of folders of one file each take
// half as much CPU time again to save a tenth of its time on a disk, and nothing in memory.
class FilesAhead {
public:
    FilesAhead(App& app, FileOperation& op, const Anchors& anchors, bool on)
        : app_(app), op_(op), anchors_(anchors), removals_(on ? Threads() : 0), on_(on),
          ticket_(on ? static_cast<size_t>(op.RunningCopyListLast + 1) : 0, kNone), cursor_(op.RunningCopyListLast) {}

    // Hands over what may go of the entries up to a window below `current`.
    void HandUpTo(int32_t current) {
        if (!on_) return;
        // The batches of entries past `current` are settled, their folders' descriptors closed.
        while (!held_.empty() && held_.front() > current) held_.pop_front();
        const int32_t stop = std::max<int32_t>(current - kWindow, -1);
        std::vector<std::string> names;
        while (cursor_ > stop && held_.size() < kHeldBatches) {
            const CopyListEntry& first = op_.RunningCopyList[static_cast<size_t>(cursor_)];
            const auto& folder = first.Source.Folder();
            int32_t end = cursor_;
            while (end > cursor_ - kBatch && end >= 0 && MayGo(op_.RunningCopyList[static_cast<size_t>(end)]) &&
                   folder != nullptr && op_.RunningCopyList[static_cast<size_t>(end)].Source.Folder() == folder)
                --end;
            if (end == cursor_) {
                --cursor_;
                continue;
            }
            if (cursor_ - end >= kFewest && Hand(cursor_, end, names)) held_.push_back(end + 1);
            cursor_ = end;
        }
    }
    // The unlink's result for the entry: 0 gone, an errno, or kNotAhead where it was not handed over.
    static constexpr int kNotAhead = -1;
    int Result(int32_t entry) {
        if (!on_ || ticket_[static_cast<size_t>(entry)] == kNone) return kNotAhead;
        return removals_.Result(ticket_[static_cast<size_t>(entry)]);
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr int32_t kWindow = 512;
    // A folder of up to this many files goes whole to one thread: two threads removing names
    // of one folder wait on each other for its lock.
    static constexpr int32_t kBatch = 128;
    static constexpr int32_t kFewest = 8;
    // The batches in flight at most, each holding its folder's descriptor: folders of a few
    // more than kFewest files each would otherwise hold dozens within the window.
    static constexpr size_t kHeldBatches = 16;
    // Two at least: the walk mostly waits for the results, and a single thread unlinking left
    // the second processor of a two-processor machine idle.
    static size_t Threads() { return platform::HelperCount(2, 4); }

    bool MayGo(const CopyListEntry& e) const {
        if (e.State != 0 || e.Size < 0) return false;
        if (e.Found == kFoundWritable || e.Found == kFoundLink) return true;
        if (e.Found != kFoundReadOnly) return false;
        // As the read-only question of the removal would settle it without asking.
        if (op_.CopyDirType[0] == 1) return true;
        return !IsSet(op_.Answers.SkipAllReadOnly) &&
               (IsSet(op_.Answers.DeleteAllReadOnly) || app_.Opt.AlwaysIgnoreReadOnly == 1);
    }
    // Entries `from` down to `end` (not included), all of one folder. True when they were
    // handed over.
    bool Hand(int32_t from, int32_t end, std::vector<std::string>& names) {
        const std::string_view below = anchors_.Of(from);
        if (below.empty()) return false;
        if (way_.Top() != below && !way_.Start(below)) return false;
        const std::string path = op_.RunningCopyList[static_cast<size_t>(from)].Source.Path();
        const size_t slash = path.rfind('\\');
        if (slash == std::string::npos) return false;
        std::string_view directory = std::string_view(path).substr(0, slash);
        if (directory.size() < below.size()) directory = below;  // the anchor is a root ("C:\\")
        const int fd = way_.Reach(directory);
        if (fd < 0) return false;
        names.clear();
        for (int32_t i = from; i > end; --i) {
            names.push_back(platform::ProgramNameToHost(op_.RunningCopyList[static_cast<size_t>(i)].Source.Text()));
        }
        size_t first = 0;
        if (!removals_.Hand(fd, std::move(names), first)) return false;
        for (int32_t i = from; i > end; --i) ticket_[static_cast<size_t>(i)] = first++;
        return true;
    }

    App& app_;
    FileOperation& op_;
    const Anchors& anchors_;
    platform::RemovalsAhead removals_;
    platform::FolderWay way_;
    bool on_;
    std::vector<size_t> ticket_;  // by entry
    int32_t cursor_;              // the next entry to look at
    std::deque<int32_t> held_;    // the lowest entry of each batch in flight, in the order handed
};

}  // namespace

void StartDeleteOperation(App& app, std::string_view operation) {
    if (FirstSelected(app, 0) < 0) return;
    const bool archiveListing = Active(app).DirType == kDirTypeArchive;
    if (!archiveListing && !IsSet(app.Answers.DeleteConfirmed)) {
        const int32_t answer = ConfirmDelete(app);
        if (answer == kRequestAll) app.Answers.DeleteConfirmed = kTrue;
        if (answer != kRequestOk && answer != kRequestAll) return;
    }
    SetCancelAll(app, kFalse);
    if (!archiveListing && Active(app).DriveType == kDriveCdRom && app.Opt.AllowWriteAccessOnCD != 1) {
        MessageBox(app, app.Language.Text(23), ui::mb::Critical, app.Language.Text(8));
        return;
    }
    CollectSelectionForOperation(app, ListTargets::None);
    CancelAllOnUserAbort(app);
    std::vector<CopyListEntry> list = TakeWorkList(app);
    if (!IsSet(app.CancelAll) && !archiveListing && app.Opt.DeleteNotEmptyDirs != 1 &&
        !AskAboutNonEmptyDirectories(app, list)) {
        SetCancelAll(app, kTrue);
    }
    if (IsSet(app.CancelAll)) return;
    OperationOutcome outcome = RunFileOperation(app, NewOperation(app, operation, std::move(list)));
    KeepAnswers(app, outcome);
    if (archiveListing) return;
    ShowOperationErrors(app, outcome);
    // What a delete left is read from the disk, whatever it reports.
    ReBuildSource(app, outcome.Entries, true);
}

namespace {

// The delete operations' walk over the list (`asTaken` false), and the removal of what an
// operation copied or compared (`asTaken`): that takes each entry only while it is the one
// taken, as it was taken (a file by its device, inode, size and times; a folder by its device
// and inode), looked at from its folder's descriptor now. Another put in its place, or one
// changed since, stays where it is, and is named.
void RemoveListed(FormCopy& window, bool asTaken, const std::function<bool(int32_t entry)>* copyStands = nullptr) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    window.ResetProgress();
    window.WalksBackwards = true;
    window.BarsCountEntries = true;
    window.SkipDisabled = kTrue;
    if (IsSet(op.CancelAll)) window.OperationCancelled = kTrue;
    const bool filtered = app.Switches.Filter;
    const bool deleting = !asTaken;
    platform::RemovalGuard guard;
    // Zeros go over the file as long as it is now, not as the walk found it.
    const bool overwriting = op.CopyCommand == "SecureDeleteI" || op.CopyCommand == "SecureDeleteII";
    const Anchors anchors(ListedEntries(op.RunningCopyList, op.RunningCopyListLast));
    platform::EntryBelow::Way way;
    // Each entry's path is made from the last one's (the list read backwards walks up a tree).
    WholePaths paths;
    std::string source;
    // The plain delete's files go ahead; a secure delete's and a taken entry's are looked at
    // first, one at a time.
    FilesAhead ahead(app, op, anchors, deleting && !overwriting);
    for (int32_t i = op.RunningCopyListLast; i >= 0; --i) {
        const std::string_view below = anchors.Of(i);
        window.CopyIndex = i;
        CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
        if (!IsSet(window.OperationCancelled)) ahead.HandUpTo(i);
        const int went = e.Size >= 0 ? ahead.Result(i) : FilesAhead::kNotAhead;
        // A folder the list could not read (closed to its owner: `mkdir -m0`) goes where it is
        // empty, as rm -rf removes it: an empty folder's removal asks nothing of its own mode.
        if (deleting && !filtered && e.Size == kLeftOutSize && e.State == kStateSourceNotOpened &&
            !IsSet(window.OperationCancelled) && RemoveDirectory(e.Source, below, way)) {
            e.State = 0;
            continue;
        }
        if (e.State == 0 && e.Size != kLeftOutSize && !IsSet(window.OperationCancelled)) {
            app.SkipCurrent = kFalse;
            source = paths.Of(e.Source);
            window.ShowPaths(e.Source);
            // A file taken as it was is looked at by the guard as it goes; anything else is
            // looked at here. Gone, or its way gone, the removal finds out and says so as ever.
            const platform::TakenEntry* taken = asTaken && e.Size != kDirectorySize ? op.TakenAt(i) : nullptr;
            const bool guarded = taken != nullptr;
            if (asTaken && !guarded && ListedEntryStands(below, e, source, &way) == kStateChangedKind) {
                e.State = kStateChangedSinceCopied;
            } else if (copyStands != nullptr && !(*copyStands)(i)) {
                e.State = kStateCopyReplaced;
            } else if (e.Size == kDirectorySize) {
                // A filtered delete takes only the files that passed the filter. One that
                // stays (something in it stayed) is listed, so that no delete looks complete
                // while anything is left.
                if (!filtered && !RemoveDirectory(source, below, way)) app.SkipCurrent = kTrue;
            } else {
                const std::optional<KillFacts> found = overwriting ? std::nullopt : FoundByTheWalk(e);
                // An unlink that went ahead settles the entry as the removal here would have;
                // one that failed is tried again here, where its error is asked about.
                const int16_t killed = went == 0        ? kKillDeleted
                                       : went == ENOENT ? kKillNotFound
                                                        : KillFile(app, op, source, &window, below, &way,
                                                                   found ? &*found : nullptr, taken, &guard);
                if (killed == kKillKeptReadOnly && !IsSet(app.SkipCurrent)) e.State = kStateReadOnlySkipped;
                if (killed == kKillChanged) e.State = kStateChangedSinceCopied;
                if (killed == kKillNotFound) e.State = kStateSourceMissing;
                if (killed == kKillFailed) app.SkipCurrent = kTrue;
                // What a secure delete left is said as it is: whole, or without its bytes.
                if (overwriting && (killed == kKillFailed || killed == kKillOverwrittenKept)) {
                    e.Target = ErrorFromErrno(errno).Description;
                    e.State = killed == kKillFailed ? kStateNotRemoved : kStateOverwrittenNotRemoved;
                }
                // A Cancel clicked while zeros go over the file stops them, and the file still
                // goes: it is deleted, not skipped.
                if (killed == kKillDeleted && IsSet(op.CancelAll)) app.SkipCurrent = kFalse;
            }
            if (IsSet(app.SkipCurrent) && e.State == 0) e.State = kStateSkipped;
            // The progress lets events run: a Cancel clicked there comes when the entry is
            // settled (its source gone or listed), and stops only what follows.
            window.ShowTotalProgress(-6);
            if (IsSet(op.CancelAll)) window.OperationCancelled = kTrue;
        } else if (went == 0) {
            // Gone ahead of a Cancel that came meanwhile: it is done.
        } else if (e.State == 0 || (deleting && e.State == kStateDestinationDeleted)) {
            // Kept contents and everything after a cancel are reported as skipped. A state
            // the copy of a move wrote stays: it says why the source was kept.
            e.State = e.Size == kLeftOutSize ? kStateSourceMissing : kStateSkipped;
        }
        if (e.State != 0) ++op.ErrorCount;
    }
    if (window.Visible()) window.Hide();
    TellKeptByOtherNames(app, op.KeptByOtherNames);
}

}  // namespace

void DeleteFiles(FormCopy& window) { RemoveListed(window, false); }

void RemoveTaken(FormCopy& window) { RemoveListed(window, true); }

void RemoveTaken(FormCopy& window, const std::function<bool(int32_t entry)>& copyStands) {
    RemoveListed(window, true, &copyStands);
}

void InternalDelete(App& app) {
    StartDeleteOperation(app, "Delete");
}

void InternalDeleteSecure(App& app) {
    StartDeleteOperation(app, "SecureDeleteI");
}

void InternalDeleteSecureFast(App& app) {
    StartDeleteOperation(app, "SecureDeleteII");
}

void InternalDeleteQuick(App& app) {
    app.Answers.DeleteAllReadOnly = app.Opt.AlwaysIgnoreReadOnly != 0 ? kTrue : kFalse;
    app.Answers.SkipAllReadOnly = kFalse;
    if (FirstSelected(app, 0) < 0) return;
    const int32_t answer = ConfirmDelete(app);
    if (answer != kRequestOk && answer != kRequestAll) return;
    SetBusyPointer(app, true);
    const double started = app.Clock->Seconds();
    const std::string path = Active(app).CurrentPath;
    OperationOutcome outcome;
    int32_t deleted = 0;
    for (int32_t i = 0; i <= LastRow(app); ++i) {
        if (IsSet(Active(app).DirEntries[static_cast<size_t>(i)].Selected)) {
            const size_t before = outcome.Entries.size();
            InternalDeleteQuickSub(app, JoinPath(path, Active(app).DirEntries[static_cast<size_t>(i)].Name), &outcome.Entries);
            if (outcome.Entries.size() == before) ++deleted;
            for (size_t k = before; k < outcome.Entries.size(); ++k) outcome.Entries[k].WindowIndex = i;
        }
    }
    SetBusyPointer(app, false);
    // What could not be removed is named, as the delete names it.
    if (!outcome.Entries.empty()) {
        outcome.ErrorCount = static_cast<int32_t>(outcome.Entries.size());
        outcome.Cancelled = IsSet(app.UserAbort);
        const std::string line = StatisticsLine(0, deleted, app.Clock->Seconds() - started, -1, 0);
        outcome.Statistics = outcome.Cancelled ? std::string(kCancelledLine) + line : line;
        ShowOperationErrors(app, outcome);
    }
    ReReadCurrentWindow(app);
}

void InternalDeleteQuickSub(App& app, std::string_view pathView, std::vector<CopyListEntry>* stayed) {
    const std::string path(pathView);
    app.Main->SetStatusText(path);
    if (app.Windows != nullptr) app.Windows->DoEvents();
    if (IsSet(app.UserAbort)) return;
    // One walk over descriptors: a link goes as a link, and a directory swapped for one while
    // the walk runs leads it nowhere else.
    platform::TreeDeletion asks;
    asks.Stop = [&app](const std::string& entry, bool directory) {
        if (directory) {
            app.Main->SetStatusText(entry);
            if (app.Windows != nullptr) app.Windows->DoEventsWhileWorking();
        }
        return IsSet(app.UserAbort);
    };
    asks.MayDeleteReadOnly = [&app](const std::string& file) { return MayDeleteReadOnly(app, file); };
    const size_t before = stayed != nullptr ? stayed->size() : 0;
    if (stayed != nullptr) {
        asks.Stayed = [&](const platform::WalkMiss& miss) {
            const int16_t state = miss.Why == platform::WalkMissReason::Kept       ? kStateReadOnlySkipped
                                  : miss.Why == platform::WalkMissReason::NotActed ? kStateSkipped
                                                                                   : MissedState(miss);
            stayed->push_back(CopyListEntry{.Source = miss.Path, .Target = {}, .Size = 0, .State = state, .Spare = {},
                                            .TopLevel = miss.Path == path ? kTrue : kFalse});
        };
    }
    const bool gone = platform::DeleteTree(path, asks);
    // A stop the user asked for leaves the rest as it is, unnamed, as a cancelled delete does.
    if (gone || stayed == nullptr || IsSet(app.UserAbort) || stayed->size() != before) return;
    stayed->push_back(CopyListEntry{.Source = path, .Target = {}, .Size = 0, .State = kStateSkipped, .Spare = {}, .TopLevel = kTrue});
}

}  // namespace zarvik

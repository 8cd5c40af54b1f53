#include "fileops/copy_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "fileops/anchors.h"
#include "fileops/block_transfer.h"
#include "fileops/conflicts.h"
#include "fileops/delete_files.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/raw_sectors.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "platform/copies_ahead.h"
#include "platform/filesystem.h"
#include "platform/helper_threads.h"
#include "platform/taken_entry.h"
#include "platform/tree_walk.h"
#include "requesters/requester_reader.h"
#include "shared/fileinfo.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestFileExists = 3;
constexpr int16_t kDriveRemovable = 2;
constexpr int kTextFileFromImage = 489;

// One run of the walk over the running list.
class CopyWalk {
public:
    // A move (`moving`) takes back what its copy made when it is cancelled: its sources all
    // stay, and the target is to hold no second, partial set of them.
    CopyWalk(FormCopy& window, bool companion, bool moving = false)
        : w_(window),
          app_(window.Application()),
          op_(window.Operation()),
          companion_(companion),
          encoding_(EqualsNoCase(op_.CopyCommand, "Encode")),
          image_(EqualsNoCase(op_.CopyCommand, "ISOCopy")),
          moving_(moving) {}

    void Run() {
        w_.ResetProgress();
        if (companion_) SetCacheRoot();
        if (!image_) LeaveOutCopiesIntoThemselves(app_, ListedEntries(op_.RunningCopyList, op_.RunningCopyListLast));
        FindSameTargets();
        StartAhead();
        for (int32_t i = 0; i <= op_.RunningCopyListLast; ++i) {
            if (ahead_ != nullptr && IsSet(w_.OperationCancelled)) ahead_->Copies->Stop();
            if (ahead_ != nullptr && !IsSet(w_.OperationCancelled)) HandUpTo(i);
            w_.CopyIndex = i;
            targetWasThere_ = true;
            ended_ = false;
            Entry(i);
            if (Item(i).State != 0) ++op_.ErrorCount;
            if (Item(i).State == 0 && !Skipping() && !targetWasThere_) madeEntries_.push_back(i);
            // The progress lets events run: a Cancel or Skip clicked there comes when the
            // entry is settled and what it made is on record, and stops only what follows.
            if (ended_) {
                w_.ShowTotalProgress(-5);
                if (IsSet(op_.CancelAll)) w_.OperationCancelled = kTrue;
            }
        }
        if (ahead_ != nullptr) WithdrawAhead();
        if (moving_ && (IsSet(op_.CancelAll) || IsSet(w_.OperationCancelled))) {
            TakeBack(madeEntries_);
            madeEntries_.clear();
            return;
        }
        // The directories were made their owner's alone, and get their sources' permissions
        // last, as the list read them (an image's, which has none, what the umask leaves): a
        // read-only one would have kept its contents out, a wider one would have shown them
        // half copied. Folders of extracted members keep the times the extraction gave them
        // from the archive.
        const bool keepTimes = IsSet(app_.ArchiveMembersExtracted) && !image_;
        // Each pair is reached from the folders of the pair before (deepest first): a tree of
        // any depth costs a few calls per folder.
        // The ways the copy took serve again: each more would hold as many levels as the
        // tree is deep.
        platform::FolderWay& sources = sourceWay_;
        platform::FolderWay& targets = targetWay_;
        const uint32_t umasksMode = 0777 & ~platform::CurrentUmask();
        for (auto made = madeDirectories_.rbegin(); made != madeDirectories_.rend(); ++made) {
            CopyListEntry& e = Item(made->Entry);
            const std::string& source = sourcePaths_.Of(e.Source);
            const std::string& target = targetPaths_.Of(e.Target);
            // An entry without an anchor is reached from its own path.
            std::string_view to = targetAnchors_.Of(made->Entry);
            if (to.empty()) to = target;
            const platform::MadeFolder copy{to, target, made->Identity};
            bool given = false;
            if (image_) {
                given = platform::GiveMadeFolderItsMode(targets, copy, umasksMode);
            } else {
                std::string_view from = anchors_.Of(made->Entry);
                if (from.empty()) from = source;
                // A member extracted to be copied on takes the archive's mode, not the one
                // it was left open to its owner with.
                std::optional<uint32_t> mode = MemberMode(e);
                if (!mode && (e.Mode & kModeListed) != 0) mode = e.Mode & 07777u;
                given = platform::CopyFolderFacts(sources, {from, source, e.Id, mode, keepTimes}, targets, copy);
                // A source its owner may not open (mode 0) keeps its facts for a look by its
                // path, given to the folder made while its path still leads to it.
                if (!given && errno != ESTALE && platform::EntryIdentityOf(target) == std::optional(made->Identity)) {
                    platform::CopyPermissions(source, target);
                    given = !mode || platform::GiveMadeFolderItsMode(targets, copy, *mode);
                }
            }
            // Another folder put in the place of one made is left as it stands, and named.
            if (!given && errno == ESTALE && e.State == 0) {
                e.State = kStateTargetReplaced;
                ++op_.ErrorCount;
            }
        }
        // An image's folders take their recorded times once nothing more is written into them.
        for (auto made = memberFolderTimes_.rbegin(); made != memberFolderTimes_.rend(); ++made) {
            platform::SetFileTimes(made->first, std::nullopt, made->second, made->second);
        }
        if (!cacheRoot_.empty()) {
            platform::SyncFileSystem(cacheRoot_);
            w_.System().DoEvents();
        }
    }

    // A move cancelled after its copy (as the copy's last events ran, or while it deleted
    // its sources): the copies of the sources that stay go again, so that each entry is
    // moved or left where it was. A source the deletion found gone already keeps its copy,
    // which is then the only one.
    void TakeBackWhatStayed() {
        std::vector<int32_t> stayed;
        for (const int32_t i : madeEntries_) {
            if ((Item(i).State & kStateCodeMask) == kStateSkipped && platform::PathExists(Item(i).Source.Path()))
                stayed.push_back(i);
        }
        TakeBack(stayed);
    }

    // True while the entry's copy stands at its target as this walk wrote it (a file as its
    // write, or the last further name made of it, left it; a folder the one made), with one
    // look through the target's folder, held for the next entries there: only then may a
    // move remove the source. A folder that stood at the target before has its contents
    // settle whether its source goes. The look goes into the folder the copy wrote into,
    // whatever was put at that folder's name since: a copy set aside with its folder still
    // stands, and one another program put in its place is none of the move's.
    bool CopyStands(int32_t i) {
        const CopyListEntry& e = Item(i);
        const bool folder = e.Size == kDirectorySize;
        platform::TakenEntry written;
        if (folder) {
            if (madeFolders_.empty()) {
                for (const MadeEntry& made : madeDirectories_) madeFolders_.emplace(made.Entry, made.Identity);
            }
            const auto made = madeFolders_.find(i);
            if (made == madeFolders_.end()) return true;
            written = platform::TakenEntry::OfFolder(made->second);
        } else {
            // The same file given twice stands as the copy its first entry wrote.
            auto file = writtenFiles_.find(i);
            if (const auto same = sameTarget_.find(i); file == writtenFiles_.end() && same != sameTarget_.end())
                file = writtenFiles_.find(same->second);
            const auto now = file != writtenFiles_.end() ? writtenNow_.find(file->second) : writtenNow_.end();
            // Never looked at when it was written: nothing tells it from another program's.
            if (now == writtenNow_.end()) return false;
            written = now->second;
        }
        const std::string& path = targetPaths_.Of(e.Target);
        const std::string_view directory = DirectoryOf(path);
        const std::string_view anchor = targetAnchors_.Of(i);
        FileToOpen place(path);
        if ((targetDir_.IsOpen() && targetDir_.Path() == directory) ||
            (!anchor.empty() && targetDir_.OpenThrough(anchor, directory, targetWay_))) {
            place = FileToOpen(path, targetDir_, std::string_view(path).substr(path.rfind('\\') + 1));
        } else {
            place = InDirectory(targetDir_, path, true);
        }
        const auto standing =
            place.Directory != nullptr ? place.Directory->TakenAt(place.Name) : platform::WrittenEntryAt(path);
        return standing && platform::StillTheOne(*standing, written, folder);
    }

    // The folders held open for the copy are let go: a folder held open stays in the system's
    // cache of names with everything below it that is held too, and the removal of each
    // folder above it would walk all of that again.
    void LetGoOfFolders() {
        sourceDir_.Close();
        targetDir_.Close();
        sourceWay_.Close();
        targetWay_.Close();
        listedWay_.Close();
    }

private:
    // The mode an extracted member is to have where its extracted copy, kept open to its
    // owner to be read back, has another; nullopt for every other source.
    std::optional<uint32_t> MemberMode(const CopyListEntry& e) const {
        if (op_.ExtractedMembersModes.empty() || !e.Id.Known()) return std::nullopt;
        const auto it = op_.ExtractedMembersModes.find(e.Id);
        return it != op_.ExtractedMembersModes.end() ? std::optional<uint32_t>(it->second) : std::nullopt;
    }

    // Removes the targets of the entries, the last first, so that a directory is empty when
    // its turn comes: each only while it is what this walk wrote (a file as its write left
    // it, a folder the one made, and empty), as an interrupted mv removes nothing another
    // program put at the target. What stands there else stays and is named; so is a copy
    // that could not go. A directory that holds anything else stays.
    void TakeBack(const std::vector<int32_t>& entries) {
        platform::RemovalGuard guard;
        std::unordered_map<int32_t, platform::TakenEntry> folders;
        for (const MadeEntry& made : madeDirectories_)
            folders[made.Entry] = platform::TakenEntry::OfFolder(made.Identity);
        for (auto i = entries.rbegin(); i != entries.rend(); ++i) {
            CopyListEntry& e = Item(*i);
            const bool folder = e.Size == kDirectorySize;
            platform::TakenEntry written;
            if (folder) {
                if (const auto made = folders.find(*i); made != folders.end()) written = made->second;
            } else if (const auto file = writtenFiles_.find(*i); file != writtenFiles_.end()) {
                if (const auto now = writtenNow_.find(file->second); now != writtenNow_.end()) written = now->second;
            }
            const platform::OwnRemoval removed = platform::RemoveOwnWriting(e.Target.Path(), written, folder, guard);
            if (removed == platform::OwnRemoval::NotOwn) {
                e.State = kStateSkipped | kStateNotOwnLeftBit;
            } else if (removed == platform::OwnRemoval::Failed && !folder) {
                e.State = kStateSkipped | kStateCopyStaysBit;
            }
        }
    }

    // The entry's target as this walk's write of it ended (a further name made of a file
    // changes what every name of it shows), kept for a move's take-back.
    void Wrote(int32_t i, const std::optional<platform::TakenEntry>& now) {
        if (!now) return;
        const platform::EntryId file = now->Id();
        writtenFiles_[i] = file;
        writtenNow_[file] = *now;
    }

    CopyListEntry& Item(int32_t i) { return op_.RunningCopyList[static_cast<size_t>(i)]; }
    const CopyListEntry& Item(int32_t i) const { return op_.RunningCopyList[static_cast<size_t>(i)]; }
    bool Skipping() const { return IsSet(app_.SkipCurrent); }
    void Skip() { app_.SkipCurrent = kTrue; }
    const std::string& Text(int number) const { return app_.Language.Text(number); }

    // A removable destination drive has its cache written out while the copy runs.
    void SetCacheRoot() {
        if (op_.RunningCopyListLast < 0) return;
        const CopyListEntry& first = Item(0);
        const SideState& active = app_.Sides[static_cast<size_t>(app_.ActiveSide)];
        const SideState& other = app_.Sides[static_cast<size_t>(1 - app_.ActiveSide)];
        if (other.DriveType != kDriveRemovable || first.Target.size() <= 2 || first.Source.size() <= 2 ||
            first.Target.Path()[1] != ':')
            return;
        if (first.Target.substr(0, 2) != first.Source.substr(0, 2) || active.DriveType == kDriveRemovable) {
            cacheRoot_ = first.Target.substr(0, 1) + ":\\";
        }
    }

    void Entry(int32_t i) {
        CopyListEntry& e = Item(i);
        if (IsSet(w_.OperationCancelled)) {
            e.State = kStateSkipped;
            return;
        }
        w_.UserSkipped = kFalse;
        if (e.Size == kLeftOutSize) {
            // A directory the list could not look into keeps the state that says so.
            if (e.State == 0) e.State = IsSet(e.TopLevel) ? kStateSourceMissing : kStateSkipped;
            return;
        }
        app_.SkipCurrent = kFalse;
        w_.ShowPaths(e.Source, &e.Target);
        // The same file given twice (a listing that holds a name more than once): this walk
        // has copied it already, and what stands at the target is that copy, no file that was
        // there before to be asked about.
        if (const auto same = sameTarget_.find(i); same != sameTarget_.end() && e.Size != kDirectorySize &&
                                                   Item(same->second).Source == e.Source && Item(same->second).State == 0)
            return;
        // Looked up once: finding that a name is missing reads its whole directory. In a
        // directory this copy made nothing stands but what the copy put there (which the
        // targets above tell), so the file is made there as new instead (see Transfer).
        std::optional<platform::FindData> target;
        const bool asNew = e.Size != kDirectorySize && !image_ && InMadeDirectory(e.Target);
        // A file in a folder made with its parents goes by its path: the folder must be the
        // one made.
        if (e.Size != kDirectorySize && !asNew && !MadeFolderStands(i)) return;
        if (e.Size != kDirectorySize && !asNew) target = TargetInfo(e.Target);
        // The same file under two names counts as itself too: copying it would truncate the
        // source, and a move would then delete the only copy. Two spellings of a path are one
        // file only where the host finds one under both.
        if (e.Size != kDirectorySize && !image_ &&
            (e.Target == e.Source || (target && platform::SameFile(e.Target.Path(), e.Source.Path())))) {
            if (MessageBox(app_, Text(33), ui::mb::YesNo | ui::mb::Critical, Text(8)) == ui::mb::Yes) {
                op_.CancelAll = kTrue;
            }
            Skip();
            e.State = kStateSkipped;
        }
        if (!Skipping()) {
            if (e.Size == kDirectorySize) {
                Directory(i);
            } else {
                fresh_ = asNew;
                targetWasThere_ = target.has_value();
                File(i, target);
            }
        }
        if (Skipping() && e.State == 0) e.State = kStateSkipped;
        if (IsSet(op_.CancelAll)) w_.OperationCancelled = kTrue;
    }

    // -- directories

    void Directory(int32_t i) {
        // A folder that is no longer one where the list saw it (a link now) is named and not
        // followed, and nothing below it is read.
        const int16_t changed =
            image_ ? 0 : ListedEntryStands(anchors_.Of(i), Item(i), folderSources_.Of(Item(i).Source), &listedWay_);
        if (changed != 0) {
            LeaveOut(i);
            Item(i).State = changed;
            return;
        }
        if (MakeInMadeDirectory(i) || (!image_ && !MadeFolderStands(i))) return;
        CopyListEntry& e = Item(i);
        const auto existing = TargetInfo(e.Target);
        if (!existing) {
            MakeDirectory(i);
            return;
        }
        // A link standing at the place is not the folder: its contents would land wherever it
        // points (cp refuses the same). It is a file in the way, asked about as one.
        if ((existing->Attributes & platform::kAttrDirectory) != 0 && !platform::IsSymbolicLink(e.Target.Path())) return;
        const int answer = MessageBox(app_, Text(34), ui::mb::YesNoCancel | ui::mb::Critical, Text(8));
        if (answer == ui::mb::Cancel) {
            op_.CancelAll = kTrue;
            return;
        }
        std::string target = e.Target;
        if (answer == ui::mb::Yes && KillFile(app_, op_, target, &w_) == kKillDeleted) {
            // The file is gone: the directory takes its place, so that its contents have one.
            MakeDirectory(i);
            return;
        }
        LeaveOut(i);
    }

    // The folders of an image come without their parents when only a folder was selected.
    bool WithParents() const {
        const int16_t mode = op_.CopyDirType[0];
        return mode == kDirTypeTreeList || mode == kDirTypeExplorerTree || (image_ && mode == kDirTypeArchive);
    }

    void MakeDirectory(int32_t i) {
        const std::string path = Item(i).Target;
        targetWasThere_ = false;
        const bool withParents = WithParents();
        platform::DirectoryStamp stamp;
        // Made as written, its parents as ever: a folder whose name differs from it only in
        // case, which the path would find, is not this one.
        const bool made = (!withParents || requesters::MakeSureDirectoryPathExists(path)) &&
                          platform::CreateDirectory(path, stamp, true);
        if (made) {
            // Made with its parents, it may have been there already.
            Made(i, stamp, !withParents);
            return;
        }
        // Nothing below it could be written: it is reported once, its contents left out.
        LeaveOut(i);
        Item(i).State = kStateTargetNotOpened;
    }

    // A directory in one this copy made is made there through the held parent, the folder
    // made, with none of the looks a directory gets elsewhere: its exclusive make finds the
    // name free as written, as the look at the target would. A chain's folders each come
    // after their file, made as written, so that by their paths each had walked every folder
    // above it. False where it is made as any other: something stands at the name, or the
    // making failed, which the path then tells.
    bool MakeInMadeDirectory(int32_t i) {
        if (image_ || WithParents() || !InMadeDirectory(Item(i).Target)) return false;
        const std::string& path = targetPaths_.Of(Item(i).Target);
        targetReplaced_ = false;
        const FileToOpen place = InTargetDirectory(i, path);
        if (targetReplaced_) {
            TargetReplaced(i);
            return true;
        }
        if (place.Directory == nullptr) return false;
        const auto made = targetDir_.MakeDirectory(place.Name);
        if (!made) return false;
        targetWasThere_ = false;
        Made(i, *made, true);
        return true;
    }

    // The entry's directory was made, `stamp` as it was made; `asNew` where nothing stood
    // in it before (not made with its parents).
    void Made(int32_t i, const platform::DirectoryStamp& stamp, bool asNew) {
        madeDirectories_.push_back({i, stamp.Id});
        if (Item(i).MemberTime != 0) memberFolderTimes_.emplace_back(Item(i).Target.Path(), Item(i).MemberTime);
        // Known by the hash of its path as a folder of the list writes it, with the separator.
        made_.emplace(ListedPathHash("\\", Item(i).Target.Hash()), MadeDirectory{i, stamp, asNew});
    }

    // A target is looked up and made exactly as written: a name that differs from it only in
    // case (Dir beside DIR, a.txt beside A.TXT, there before or copied by this walk) is another
    // file, which stays, as cp leaves it. A target given again as written is noted with the
    // entry that had it first.
    void FindSameTargets() {
        // By the hash of each whole path, made from its folder's and its name and compared
        // where the list keeps it: a map of whole paths would add up to the square of a
        // chain's depth, and so would hashing each.
        std::unordered_multimap<uint64_t, int32_t> seen;
        for (int32_t i = 0; i <= op_.RunningCopyListLast; ++i) {
            const uint64_t hash = Item(i).Target.Hash();
            const auto [from, to] = seen.equal_range(hash);
            const auto first =
                std::find_if(from, to, [&](const auto& at) { return Item(at.second).Target == Item(i).Target; });
            if (first != to) {
                sameTarget_.emplace(i, first->second);
            } else {
                seen.emplace(hash, i);
            }
        }
    }
    static std::optional<platform::FindData> TargetInfo(const std::string& target) {
        return platform::GetFileInfoAsWritten(target);
    }

    // The directory and everything below it stay where they are. The members of an image are
    // named by their offsets there: what lies below the folder is told by the targets.
    void LeaveOut(int32_t i) {
        const auto path = [this](const CopyListEntry& e) { return image_ ? e.Target.Path() : e.Source.Path(); };
        const std::string dir = path(Item(i));
        const std::string below = dir + "\\";
        for (int32_t k = i; k <= op_.RunningCopyListLast; ++k) {
            CopyListEntry& e = Item(k);
            if (path(e) != dir && !path(e).starts_with(below)) continue;
            e.Size = kLeftOutSize;
            e.State = kStateSkipped;
        }
    }

    // -- files copied ahead

    // The copies of small files are handed over ahead of the walk (platform::CopiesAhead) on
    // the plain road of a copy or a move: only a regular file as the list saw it, copied into a
    // folder this walk made new, where nothing can stand at its name and so no question can
    // arise. The walk settles each in its turn as it settles any file; one whose copy ahead did
    // not come about, and every other entry, takes the road here with its questions and reports.
    void StartAhead() {
        // Two at least: on two processors one thread copying held the walk to its pace.
        const int32_t asked = app_.CopiesAheadThreads;
        const size_t threads = asked >= 0 ? static_cast<size_t>(asked) : platform::HelperCount(2, 3);
        // An image's members, encoded blocks, a removable drive's cache written out as the copy
        // goes, the archive bit set on each copy, a limited speed, members extracted to be
        // copied on and files opened by another opener (a test's) keep the road here.
        const auto* opener = w_.OpenFile.target<std::unique_ptr<BlockFile> (*)(const FileToOpen&, platform::File::Mode)>();
        if (threads == 0 || image_ || encoding_ || !cacheRoot_.empty() || app_.Opt.SetAFlag == 1 ||
            (app_.Opt.SpeedLimit > 0 && IsSet(app_.Opt.ShowDynamicRate)) || op_.ExtractedMembersFiles ||
            !op_.ExtractedMembersModes.empty() || opener == nullptr || *opener != &OpenPlatformFileIn)
            return;
        ahead_ = std::make_unique<Ahead>(threads, static_cast<size_t>(op_.RunningCopyListLast + 1));
    }

    bool MayGoAhead(int32_t i) const {
        const CopyListEntry& e = Item(i);
        return e.State == 0 && e.Size >= 0 && e.Size <= static_cast<double>(platform::CopiesAhead::kLongest) &&
               (e.Found == kFoundWritable || e.Found == kFoundReadOnly) && e.Source.Folder() != nullptr &&
               e.Target.Folder() != nullptr && !anchors_.Of(i).empty() && !sameTarget_.contains(i);
    }

    // Hands over what may go of the entries up to a window past `current`. A file whose folder
    // the walk is yet to make waits for it; one in a folder it did not make new goes its road.
    void HandUpTo(int32_t current) {
        Ahead& a = *ahead_;
        std::erase_if(a.Folders, [current](int32_t f) { return f < current; });
        a.Cursor = std::max(a.Cursor, current);
        const int32_t last = std::min(current + kAheadWindow, op_.RunningCopyListLast);
        while (a.Cursor <= last && a.Copies->FoldersHeld() < kAheadFolders) {
            const CopyListEntry& e = Item(a.Cursor);
            if (e.Size == kDirectorySize) {
                a.Folders.push_back(a.Cursor++);
                continue;
            }
            const MadeDirectory* made = MayGoAhead(a.Cursor) ? MadeAbove(e.Target) : nullptr;
            if (made == nullptr && MayGoAhead(a.Cursor) && std::ranges::any_of(a.Folders, [&](int32_t f) {
                    return Item(f).Target.Names(*e.Target.Folder());
                }))
                return;
            if (made == nullptr || !made->AsNew) {
                ++a.Cursor;
                continue;
            }
            a.Cursor = HandRun(a.Cursor, made->Stamp.Id);
        }
    }

    // Hands over the files of the run of entries from `from` on that lie in its folder, a batch
    // at most: the entry after what was looked at. A folder of a few files takes the road here:
    // holding its folders for them would cost more than it saves.
    int32_t HandRun(int32_t from, const platform::DirectoryIdentity& made) {
        Ahead& a = *ahead_;
        const ListedFolder* source = Item(from).Source.Folder().get();
        const ListedFolder* target = Item(from).Target.Folder().get();
        a.Picks.clear();
        int32_t k = from;
        for (; k <= op_.RunningCopyListLast && a.Picks.size() < kAheadBatch; ++k) {
            const CopyListEntry& e = Item(k);
            if (e.Source.Folder().get() != source) break;
            if (e.Size == kDirectorySize) {
                a.Folders.push_back(k);
            } else if (MayGoAhead(k) && e.Target.Folder().get() == target) {
                a.Picks.push_back(k);
            }
        }
        const bool runEnds = k > op_.RunningCopyListLast || Item(k).Source.Folder().get() != source;
        if (a.Picks.empty() || (a.Picks.size() < kAheadFewest && runEnds && a.LastFrom != source)) return k;
        a.LastFrom = source;
        Hand(made);
        return k;
    }

    // The picked files, from their source folder reached as the walk reaches it (from their
    // anchor, never through a link) into the folder made, while it is the one made.
    void Hand(const platform::DirectoryIdentity& made) {
        Ahead& a = *ahead_;
        const int32_t first = a.Picks.front();
        const std::string_view anchor = anchors_.Of(first);
        std::string_view directory = DirectoryOf(a.FromPaths.Of(Item(first).Source));
        if (directory.size() < anchor.size()) directory = anchor;  // the anchor is a root ("C:\")
        if ((!a.From.IsOpen() || a.From.Path() != directory || a.From.Base() != anchor) &&
            !a.From.OpenBelow(anchor, directory, a.FromWay))
            return;
        const std::string_view into = DirectoryOf(a.ToPaths.Of(Item(first).Target));
        const std::string_view top = targetAnchors_.Of(first);
        if ((!a.To.IsOpen() || a.To.Path() != into) &&
            !(!top.empty() && a.To.OpenThrough(top, into, a.ToWay)) && !a.To.Open(into, true))
            return;
        // Another folder put in the place of the one made: the walk names its files.
        if (!a.To.Is(made)) return;
        a.Jobs.clear();
        for (const int32_t k : a.Picks) {
            const CopyListEntry& e = Item(k);
            a.Jobs.push_back({std::string(e.Source.Text()), std::string(e.Target.Text()), e.Id});
        }
        size_t ticket = 0;
        if (!a.Copies->Hand(a.From, a.To, a.Jobs, ticket)) return;
        for (const int32_t k : a.Picks) a.Ticket[static_cast<size_t>(k)] = ticket++;
    }

    // A file copied ahead, settled in its turn as its copy here would have ended: taken as its
    // source was opened, its progress shown as the copy's first step shows it (a Skip or a
    // Cancel given there takes the copy back as one that did not end), and its copy on record.
    void CopiedAhead(int32_t i, const platform::CopiesAhead::Copied& copied) {
        CopyListEntry& e = Item(i);
        op_.Take(i, copied.Facts.Taken);
        e.Size = static_cast<double>(copied.Facts.Info->Size);
        if (companion_) w_.OpenDestinationPath = targetPaths_.Of(e.Target);
        w_.RedrawFileBar();
        w_.CopyFileSizeText = " / " + FormatSizeUnit(e.Size);
        if (e.Size > 0) w_.ShowFileProgress(0, e.Size);
        if (Skipping()) {
            Defective(e, false, copied.Written);
        } else if (moving_) {
            Wrote(i, copied.Written);
        }
        ended_ = true;
    }

    // The copies the walk did not settle (it was cancelled, or left the entry out) go again
    // while they are as they were written; one another program changed stays and is named.
    void WithdrawAhead() {
        ahead_->Copies->Stop();
        for (int32_t i = 0; i <= op_.RunningCopyListLast; ++i) {
            size_t& ticket = ahead_->Ticket[static_cast<size_t>(i)];
            if (ticket == kNotHanded) continue;
            const platform::OwnRemoval removed = ahead_->Copies->Withdraw(std::exchange(ticket, kNotHanded));
            CopyListEntry& e = Item(i);
            const int16_t was = e.State;
            if (removed == platform::OwnRemoval::NotOwn) {
                e.State = kStateSkipped | kStateNotOwnLeftBit;
            } else if (removed == platform::OwnRemoval::Failed) {
                e.State = kStateSkipped | kStateCopyStaysBit;
            } else if (removed == platform::OwnRemoval::Removed && e.State == 0) {
                e.State = kStateSkipped;
            }
            if (was == 0 && e.State != 0) ++op_.ErrorCount;
        }
        ahead_.reset();
    }

    // -- files

    void File(int32_t i, std::optional<platform::FindData> target) {
        CopyListEntry& e = Item(i);
        if (image_) {
            ImageMember(i, target);
            return;
        }
        if (ahead_ != nullptr && ahead_->Ticket[static_cast<size_t>(i)] != kNotHanded) {
            const platform::CopiesAhead::Copied copied =
                ahead_->Copies->Result(std::exchange(ahead_->Ticket[static_cast<size_t>(i)], kNotHanded));
            if (copied.Done) {
                CopiedAhead(i, copied);
                return;
            }
        }
        // A file the list found regular is opened at once and looked at through the open
        // file. Anything else, or a file that is no longer one, is looked at by its name
        // first. A link is copied as a link, as cp -r and mv do, selected or found below:
        // what it names may lie outside what the user chose, or be nowhere at all. What is no
        // longer the kind the list saw is named and not followed.
        const FileToOpen place = InSourceDirectory(i);
        if (place.Directory == nullptr && !anchors_.Of(i).empty()) {
            Skip();
            e.State = WayNotTaken(wayError_);
            return;
        }
        platform::SourceFacts facts;
        if (e.Found == kFoundWritable || e.Found == kFoundReadOnly) source_ = OpenListed(place, facts);
        if (source_ == nullptr) facts = place.Directory != nullptr ? place.Directory->Look(place.Name) : platform::LookAtSource(e.Source.Path());
        sourceDosUnread_ = facts.DosUnread;
        const std::optional<platform::FindData>& found = facts.Info;
        if (!found) {
            Skip();
            e.State = kStateSourceMissing;
            return;
        }
        if (!AsListed(e, NowOf(facts))) {
            source_.reset();
            Skip();
            e.State = kStateChangedKind;
            return;
        }
        // The entry as it was before a byte of it was read: all a move's removal may take.
        op_.Take(i, facts.Taken);
        // A member copied on from the program's own folder goes only while it is the file or
        // link the extraction wrote there: a link put at a member's or a folder's place is
        // named, never copied.
        if (op_.ExtractedMembersFiles && !facts.Special && !op_.ExtractedMembersFiles->contains(facts.Taken.Id())) {
            source_.reset();
            Skip();
            e.State = kStateChangedKind;
            return;
        }
        if (facts.Link) {
            if (MadeFolderStands(i)) Link(i, *found, target, place);
            ended_ = true;
            return;
        }
        // A device, a pipe or a socket has no data to copy: it is listed as not copied.
        if (facts.Special) {
            Skip();
            e.State = kStateSourceNotOpened;
            return;
        }
        e.Size = static_cast<double>(found->Size);
        // Another name of a file this walk has copied already becomes another name of the
        // copy, as cp -a and mv keep them.
        const platform::EntryId identity = facts.Identity.Id;
        const bool named = facts.Identity.Names > 1;
        if (named) {
            const auto copied = copiedNames_.find(identity);
            if (copied != copiedNames_.end() && !MadeFolderStands(i)) {
                source_.reset();
                ended_ = true;
                return;
            }
            if (copied != copiedNames_.end() && LinkToCopy(i, copied->second, *found, target)) {
                source_.reset();
                ended_ = true;
                return;
            }
        }
        if (source_ == nullptr) {
            source_ = Open(i, place, platform::File::Mode::Read, kStateSourceNotOpened);
        }
        if (!Skipping()) {
            appendFrom_.reset();
            if (target) SettleExisting(i, *found, *target);
            if (!Skipping()) Transfer(i, *found);
        }
        source_.reset();
        if (named && !Skipping() && e.State == 0) copiedNames_.emplace(identity, e.Target);
        ended_ = true;
    }

    // The entry's target made another name of `copy`; false where the file system cannot, and
    // the file is then copied on its own.
    bool LinkToCopy(int32_t i, const std::string& copy, const platform::FindData& found,
                    std::optional<platform::FindData>& target) {
        CopyListEntry& e = Item(i);
        if (target) SettleExisting(i, found, *target);
        target.reset();  // settled: gone, or kept by a skip
        if (Skipping()) return true;
        if (!platform::CreateHardLink(copy, e.Target.Path())) return false;
        if (moving_) Wrote(i, platform::WrittenEntryAt(e.Target.Path()));
        return true;
    }

    // A member of the image the operation started on: its bytes at the offset in `Source`.
    void ImageMember(int32_t i, const std::optional<platform::FindData>& target) {
        CopyListEntry& e = Item(i);
        const auto found = platform::GetFileInfo(op_.CopyImagePath);
        if (!found) {
            Skip();
            e.State = kStateSourceMissing;
            return;
        }
        source_ = Open(i, op_.CopyImagePath, platform::File::Mode::Read, kStateSourceNotOpened);
        if (!Skipping()) {
            const int64_t offset = std::strtoll(e.Source.Path().c_str(), nullptr, 10);
            if (offset < 0) {
                MessageBox(app_, kEarlierSession);
                Skip();
            } else if (!source_->Seek(offset)) {
                w_.HandleRes(-1, i, kStateSourceNotPositioned, app_.SkipCurrent);
            }
        }
        appendFrom_.reset();
        if (!Skipping() && target) SettleExisting(i, *found, *target);
        if (!Skipping()) Transfer(i, *found);
        source_.reset();
        ended_ = true;
    }

    void Link(int32_t i, const platform::FindData& self, const std::optional<platform::FindData>& target,
              const FileToOpen& place) {
        CopyListEntry& e = Item(i);
        // The link's own bytes are what the listing counted; none of them can be appended.
        e.Size = static_cast<double>(self.Size);
        if (target) {
            const double own = std::exchange(e.Size, 0);
            SettleExisting(i, self, *target);
            e.Size = own;
        }
        const bool copied = Skipping() || (place.Directory != nullptr ? place.Directory->CopyLink(place.Name, e.Target.Path())
                                                                      : platform::CopySymbolicLink(e.Source.Path(), e.Target.Path()));
        if (!copied) {
            Skip();
            e.State = kStateTargetNotOpened;
        }
        if (moving_ && copied && !Skipping()) Wrote(i, platform::WrittenEntryAt(e.Target.Path()));
        ended_ = true;
    }

    // Opens a file of the entry: a companion failure becomes the state given, a plain one
    // goes to the error handler, and is tried again where the user asked for it.
    std::unique_ptr<BlockFile> Open(int32_t i, const FileToOpen& file, platform::File::Mode mode, int32_t state) {
        for (;;) {
            w_.RetryRequested = kFalse;
            errno = 0;
            auto opened = w_.OpenFile(file, mode);
            if (opened != nullptr) return opened;
            if (companion_) {
                w_.HandleRes(-1, i, state, app_.SkipCurrent);
                return nullptr;
            }
            const RunTimeError error = ErrorFromErrno(errno != 0 ? errno : EACCES);
            HandleFileError(w_, error);
            if (!RepeatFailedStep(w_, error)) {
                Skip();
                return nullptr;
            }
        }
    }

    // An existing target: a directory is never written over; a file is replaced, skipped or,
    // with the companion access, appended to, as the user answers.
    void SettleExisting(int32_t i, const platform::FindData& source, const platform::FindData& existing) {
        if ((existing.Attributes & platform::kAttrDirectory) != 0) {
            if (MessageBox(app_, Text(35), ui::mb::YesNo | ui::mb::Critical, Text(8)) == ui::mb::Yes) {
                op_.CancelAll = kTrue;
            }
            Skip();
            return;
        }
        if (IsSet(w_.SkipAllExisting)) {
            Skip();
            return;
        }
        if (IsSet(w_.OverwriteAllExisting)) {
            ReplaceTarget(i);
            return;
        }
        int32_t answer = AskFileExists(i, source, existing);
        if (answer == 0) answer = kRequestNo;
        if (answer == kRequestCancel) {
            Skip();
            op_.CancelAll = kTrue;
        } else if (answer == kRequestAll) {
            w_.OverwriteAllExisting = kTrue;
            answer = kRequestYes;
        } else if (answer == kRequestNone) {
            w_.SkipAllExisting = kTrue;
            Skip();
        }
        if (answer == kRequestYes) ReplaceTarget(i);
        if (answer == kRequestNo) OfferAppend(i);
    }

    void ReplaceTarget(int32_t i) {
        CopyListEntry& e = Item(i);
        std::string target = e.Target;
        const int16_t killed = KillFile(app_, op_, target, &w_);
        if (killed == kKillKeptReadOnly && !Skipping()) {
            Skip();
            e.State = kStateReadOnlySkipped;
        }
        // A target that could not be deleted is not written over either.
        if (killed == kKillFailed) Skip();
    }

    int32_t AskFileExists(int32_t i, const platform::FindData& source, const platform::FindData& existing) {
        const CopyListEntry& e = Item(i);
        if (image_) {
            const std::string text = "\r" + e.Target.Path() + "\r" + Details(existing) + VersionNote(VersionOf(e.Target.Path())) +
                                     "\r" + Text(199) + "\r" + Text(kTextFileFromImage);
            return AskRequester(app_, kRequestFileExists, text).Result;
        }
        const std::string targetVersion = VersionOf(e.Target);
        const std::string sourceVersion = VersionOf(e.Source);
        const std::string targetDetails = Details(existing);
        const std::string sourceDetails = Details(source);
        // The names as every box shows them: a control character in one would break its line.
        std::string text = "\r" + ui::ControlPictures(e.Target.Path()) + "\r" + targetDetails + VersionNote(targetVersion) +
                           "\r" + Text(199) + ui::ControlPictures(SourceAsShown(op_, e.Source)) + "\r" + sourceDetails +
                           VersionNote(sourceVersion);
        if (targetDetails == sourceDetails) text += Text(200);
        if (targetVersion > sourceVersion) text += "\r" + Text(515);
        return AskRequester(app_, kRequestFileExists, text).Result;
    }

    static std::string Details(const platform::FindData& file) {
        return "(" + FormatThousands(std::to_string(file.Size)) + " Bytes, " +
               DateTimeText(FileTimeToLocalDate(file.LastWriteTime)) + ")";
    }
    static std::string VersionOf(const std::string& path) {
        FileVersionResult version;
        GetVersionString(path, version);
        return IsSet(version.Found) ? version.Text : std::string();
    }
    static std::string VersionNote(const std::string& version) {
        return version.empty() ? std::string() : "  (Version " + version + ")";
    }

    // No to "File exists": a shorter target may get the missing tail of the source.
    void OfferAppend(int32_t i) {
        CopyListEntry& e = Item(i);
        const auto existing = platform::GetFileInfo(e.Target.Path());
        const double have = existing ? static_cast<double>(existing->Size) : 0;
        // An encoded file is cut into blocks from its start: a tail encoded on its own
        // would not decode. An image member's tail lies at its offset, not at the length
        // of the target.
        if (!companion_ || encoding_ || image_ || !existing || e.Size - have <= 0 ||
            MessageBox(app_, "Append?", ui::mb::YesNo | ui::mb::Question, "Append") != ui::mb::Yes) {
            Skip();
            return;
        }
        e.Size -= have;
        appendFrom_ = static_cast<int64_t>(have);
        if (!source_->Seek(*appendFrom_)) w_.HandleRes(-1, i, 21, app_.SkipCurrent);
        platform::SetFileAttributes(e.Target.Path(), platform::kAttrArchive);
    }

    // The regular file at its place in its held directory, and `facts` what the open file
    // tells of it; nullptr (no error told) where it is none, or no directory is held.
    std::unique_ptr<BlockFile> OpenListed(FileToOpen file, platform::SourceFacts& facts) {
        if (file.Directory == nullptr) return nullptr;
        file.Looked = &facts;
        auto opened = w_.OpenFile(file, platform::File::Mode::Read);
        return opened != nullptr && facts.Info ? std::move(opened) : nullptr;
    }

    // The source of the entry in its directory, which stays held for the next files there (a
    // tree's files come directory by directory): reached from the entry's anchor, each folder
    // from its parent's descriptor and never through a link, so that a folder swapped for a
    // link since the list was made leads nowhere else. No directory (`wayError_` tells why)
    // where the way is no longer there as listed. An entry below no anchor goes by its path.
    FileToOpen InSourceDirectory(int32_t i) {
        // The place names the path it is given: it is kept while the place is used.
        const std::string& path = sourcePaths_.Of(Item(i).Source);
        const std::string_view anchor = anchors_.Of(i);
        if (anchor.empty()) return InDirectory(sourceDir_, path, false);
        std::string_view directory = DirectoryOf(path);
        if (directory.size() < anchor.size()) directory = anchor;  // the anchor is a root ("C:\\")
        if (!sourceDir_.IsOpen() || sourceDir_.Path() != directory || sourceDir_.Base() != anchor) {
            errno = 0;
            if (!sourceDir_.OpenBelow(anchor, directory, sourceWay_)) {
                wayError_ = errno;
                return FileToOpen(path);
            }
        }
        return FileToOpen(path, sourceDir_, std::string_view(path).substr(path.rfind('\\') + 1));
    }

    // The file at `path` in its directory, which `held` keeps open for the next files there;
    // by its path alone where the directory cannot be opened.
    static FileToOpen InDirectory(platform::HeldDirectory& held, const std::string& path, bool forChange) {
        const size_t slash = path.rfind('\\');
        if (slash == std::string::npos || slash == 0) return FileToOpen(path);
        const std::string_view directory = std::string_view(path).substr(0, slash);
        if ((!held.IsOpen() || held.Path() != directory) && !held.Open(directory, forChange)) return FileToOpen(path);
        return FileToOpen(path, held, std::string_view(path).substr(slash + 1));
    }

    static std::string_view DirectoryOf(std::string_view path) {
        const size_t slash = path.rfind('\\');
        return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    }

    bool InMadeDirectory(const ListedPath& target) const { return MadeStampAbove(target) != nullptr; }

    // InDirectory for a target: a directory this copy made is held as made (HeldDirectory::
    // TakeAsMade) from the stamp it left when made, so that what is made in it needs no look
    // at the names there while nobody else changes it.
    // Below the folder its top entry's target lies in, the directory is reached through the
    // way there: the folders it shares with the last one are not looked up again.
    FileToOpen InTargetDirectory(int32_t i, const std::string& path) {
        const std::string_view directory = DirectoryOf(path);
        const bool opening = !targetDir_.IsOpen() || targetDir_.Path() != directory;
        const std::string_view anchor = targetAnchors_.Of(i);
        FileToOpen file = opening && !anchor.empty() && targetDir_.OpenThrough(anchor, directory, targetWay_)
                              ? FileToOpen(path, targetDir_, std::string_view(path).substr(path.rfind('\\') + 1))
                              : InDirectory(targetDir_, path, true);
        if (opening && file.Directory != nullptr) {
            // A folder this copy made is the one made, or nothing: another put in its place
            // (by its name, or in place of one above it) is not written into.
            const MadeDirectory* made = MadeAbove(Item(i).Target);
            if (made != nullptr && !targetDir_.Is(made->Stamp.Id)) {
                targetDir_.Close();
                targetReplaced_ = true;
                return FileToOpen(path);
            }
            if (made != nullptr && made->AsNew) targetDir_.TakeAsMade(made->Stamp);
        }
        return file;
    }

    void Transfer(int32_t i, const platform::FindData& source) {
        CopyListEntry& e = Item(i);
        std::unique_ptr<BlockFile> destination;
        if (fresh_ && !appendFrom_) {
            // Made as new: a file that someone else put there meanwhile is not written over
            // unasked, but settled as any existing target is.
            errno = 0;
            const std::string& target = targetPaths_.Of(e.Target);
            targetReplaced_ = false;
            FileToOpen place = InTargetDirectory(i, target);
            if (targetReplaced_) {
                TargetReplaced(i);
                return;
            }
            place.PermissionsOf = source_.get();
            destination = w_.OpenFile(place, platform::File::Mode::CreateAsWritten);
            if (destination == nullptr && !image_ && !MadeFolderStands(i)) return;
            if (destination == nullptr && errno == EEXIST) {
                targetWasThere_ = true;
                if (const auto existing = TargetInfo(e.Target)) SettleExisting(i, source, *existing);
                if (Skipping()) return;
            }
        }
        // A target is made under its own name: a name that differs from it only in case (which
        // the path would find) is another file, never written through.
        const auto mode = appendFrom_ ? platform::File::Mode::ReadWrite : platform::File::Mode::CreateAsWritten;
        if (destination == nullptr) destination = Open(i, e.Target.Path(), mode, kStateTargetNotOpened);
        if (companion_) w_.OpenDestinationPath = targetPaths_.Of(e.Target);
        // Nothing was written: whatever stands under the target's name stays as it was.
        if (destination == nullptr) return;
        // A new copy is open to no more users than its source from its first byte on (what
        // is open for writing stays so, also when the source is read-only).
        if (!appendFrom_ && !destination->TakePermissionsOf(*source_, MemberMode(e)))
            platform::CopyPermissions(e.Source.Path(), e.Target.Path());
        if (appendFrom_ && !destination->Seek(*appendFrom_)) w_.HandleRes(-1, i, 22, app_.SkipCurrent);

        int32_t result = 0;
        if (!Skipping()) {
            if (image_ && IsSet(op_.CopyImageRaw)) {
                // A short read or write leaves a short file: it is said, not taken for a copy.
                result = TransferRawSectors(w_, e.Size, *source_, destination.get(), RawSectorMode::Extract,
                                            op_.CopyImageSectorSize)
                             .Status;
                w_.HandleRes(result, i, result, app_.SkipCurrent);
            } else if (companion_) {
                result = encoding_ ? EncodeBlocksDLL(w_, e.Size, *source_, *destination, op_.EncodeKey)
                                   : CopyBlocksDLL(w_, e.Size, *source_, *destination, cacheRoot_);
                w_.HandleRes(result, i, result, app_.SkipCurrent);
            } else if (const auto error = encoding_ ? EncodeBlocks(w_, e.Size, *source_, *destination, op_.EncodeKey)
                                                    : CopyBlocks(w_, e.Size, *source_, *destination)) {
                HandleFileError(w_, *error);
                Skip();  // the copy is short by the failed block whatever was answered
                // Bytes copied one by one would stand unencoded in an encoded file.
                if (!encoding_ && app_.Opt.KeepDefectiveFiles == 1 && !IsSet(w_.UserSkipped) && !IsSet(op_.CancelAll)) {
                    SalvageByBytes(e, *destination);
                }
            }
        }
        // A new copy gets its times and attributes while it is still open: no path is walked
        // for them. An appended one is first checked against its source, then closed.
        if (!Skipping() && !appendFrom_ && !image_) CarryOver(e, source, destination.get());
        // A member of an image keeps the date its record gives it, not the image file's.
        if (!Skipping() && image_ && e.MemberTime != 0 && !destination->SetTimes(e.MemberTime, e.MemberTime))
            platform::SetFileTimes(e.Target.Path(), std::nullopt, e.MemberTime, e.MemberTime);
        // Only a move takes back what it wrote, and only a failed write removes its copy: a
        // plain copy that ends well needs no look at it. A copy that did not end is its own
        // as its last write left it: what another program wrote into it since, while events
        // ran, makes it that program's.
        const std::optional<platform::TakenEntry> written = Skipping() ? destination->LastWrite()
                                                            : moving_  ? destination->Written()
                                                                       : std::nullopt;
        destination.reset();

        if (Skipping()) {
            Defective(e, result == kSalvagedCopy, written);
            return;
        }
        if (moving_) Wrote(i, written);
        if (appendFrom_ && !PrefixMatches(InSourceDirectory(i), e.Target, *appendFrom_)) {
            // The old part of the target is not the source's: the file is kept, but it is no
            // copy, and a move must not take the source away for it.
            e.State = kStateKeptDefective | kStateDefectiveKeptBit;
            return;
        }
        // A member's times and attributes are not the image file's.
        if (appendFrom_ && !image_) CarryOver(e, source, nullptr);
    }

    // Plain access keeping defective files: what can still be read after the failure is
    // copied byte by byte. The file stays defective: a block is missing from it.
    void SalvageByBytes(const CopyListEntry& e, BlockFile& destination) {
        const auto length = static_cast<int64_t>(e.Size);
        uint8_t byte = 0;
        for (int64_t at = source_->Position(); at >= 0 && at < length; ++at) {
            if (source_->Read(&byte, 1) != 1 || destination.Write(&byte, 1) != 1) break;
        }
    }

    // A transfer that did not finish left a defective target: it is kept when the user keeps
    // such files (or chose to fill unreadable parts), else deleted, while it is the file this
    // write left (`written`). Another program's file put at its name meanwhile stays, named;
    // a defective one that could not go is said to be kept.
    void Defective(CopyListEntry& e, bool salvaged, const std::optional<platform::TakenEntry>& written) {
        bool keep = salvaged || app_.Opt.KeepDefectiveFiles == 1;
        if (!keep) {
            platform::RemovalGuard guard;
            const platform::OwnRemoval removed =
                platform::RemoveOwnWriting(e.Target.Path(), written.value_or(platform::TakenEntry{}), false, guard);
            if (removed == platform::OwnRemoval::NotOwn) {
                e.State = static_cast<int16_t>((companion_ && e.State != 0 ? e.State : kStateSkipped) | kStateNotOwnLeftBit);
                return;
            }
            keep = removed == platform::OwnRemoval::Failed;
        }
        if (companion_) {
            e.State = static_cast<int16_t>(e.State | (keep ? kStateDefectiveKeptBit : kStateDefectiveDeletedBit));
        } else {
            e.State = keep ? kStateKeptDefective : kStateDestinationDeleted;
        }
    }

    // The times go first: a read-only copy could not be opened for them afterwards. The copy
    // keeps its source's permissions and extended attributes (a new one has had them since
    // it was made, an appended one gets them here); the DOS bits are written only where the
    // copy would show others. `open` is the copy while it is still open, else nullptr.
    void CarryOver(const CopyListEntry& e, const platform::FindData& source, BlockFile* open) const {
        uint32_t attributes = SourceAttributes(e, source) & 0xFFFF;
        if (app_.Opt.SetAFlag == 1) attributes |= platform::kAttrArchive;
        attributes &= 0x3F;
        if (open == nullptr || !open->SetTimes(source.LastAccessTime, source.LastWriteTime)) {
            platform::SetFileTimes(e.Target.Path(), source.CreationTime, source.LastAccessTime, source.LastWriteTime);
        }
        if (open == nullptr) platform::CopyPermissions(e.Source.Path(), e.Target.Path());
        std::optional<uint32_t> shown;
        if (open != nullptr) shown = open->Attributes(NameOf(e.Target));
        if (!shown) shown = platform::GetFileAttributes(e.Target.Path());
        if (!shown || (*shown & 0x3F) != attributes) platform::SetFileAttributes(e.Target.Path(), attributes);
    }

    // The source's attributes with its stored DOS bits: the open source knows them once its
    // permissions were taken for the copy, where they were not read when it was looked at.
    uint32_t SourceAttributes(const CopyListEntry& e, const platform::FindData& source) const {
        if (!sourceDosUnread_) return source.Attributes;
        std::optional<uint32_t> known;
        if (source_ != nullptr) known = source_->Attributes(source.Name);
        if (!known) known = platform::GetFileAttributes(e.Source.Path());
        return known.value_or(source.Attributes);
    }

    static bool PrefixMatches(const FileToOpen& a, const std::string& b, int64_t length) {
        auto first = OpenPlatformFileIn(a, platform::File::Mode::Read);
        auto second = OpenPlatformFile(b, platform::File::Mode::Read);
        if (first == nullptr || second == nullptr) return false;
        std::vector<uint8_t> x(65536), y(65536);
        for (int64_t at = 0; at < length;) {
            const auto n = static_cast<size_t>(std::min<int64_t>(65536, length - at));
            if (first->Read(x.data(), n) != static_cast<int64_t>(n) || second->Read(y.data(), n) != static_cast<int64_t>(n) ||
                !std::equal(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n), y.begin()))
                return false;
            at += static_cast<int64_t>(n);
        }
        return true;
    }

    FormCopy& w_;
    App& app_;
    FileOperation& op_;
    bool companion_;
    bool encoding_;  // "ENCODE": the walk of "COPY" with every block encoded
    bool image_;     // "ISOCOPY": members of the image the operation started on
    std::string cacheRoot_;
    std::unique_ptr<BlockFile> source_;
    std::optional<int64_t> appendFrom_;
    // The entries of the directories made, each with the device and inode it was made with:
    // it is reached again by them, as a source is, and one put in its place is never written
    // into.
    struct MadeEntry {
        int32_t Entry = 0;
        platform::DirectoryIdentity Identity;
    };
    std::vector<MadeEntry> madeDirectories_;
    std::unordered_map<int32_t, platform::DirectoryIdentity> madeFolders_;  // the same by entry, for CopyStands
    std::vector<std::pair<std::string, platform::FileTime>> memberFolderTimes_;  // copy, its member's time
    // The same, each with the stamp it had when made, found by the hash of its path and
    // compared with the target where the list keeps it: a whole path apiece would add up to
    // the square of a chain's depth.
    struct MadeDirectory {
        int32_t Entry = 0;
        platform::DirectoryStamp Stamp;
        bool AsNew = false;  // made new and empty
    };
    std::unordered_multimap<size_t, MadeDirectory> made_;
    const MadeDirectory* MadeAt(std::string_view directory) const {
        const auto [from, to] = made_.equal_range(ListedPathHash("\\", ListedPathHash(directory)));
        for (auto at = from; at != to; ++at) {
            if (op_.RunningCopyList[static_cast<size_t>(at->second.Entry)].Target.Is(directory)) return &at->second;
        }
        return nullptr;
    }
    // Of the folder a target lies in: where the list keeps it by its folder, by that folder's
    // hash and its parts, so that a tree's entries are looked up for their names alone.
    const MadeDirectory* MadeAbove(const ListedPath& target) const {
        const ListedFolder* folder = target.Folder().get();
        if (folder == nullptr) {
            const std::string_view directory = DirectoryOf(target.Text());
            return directory.empty() ? nullptr : MadeAt(directory);
        }
        const auto [from, to] = made_.equal_range(folder->Hash);
        for (auto at = from; at != to; ++at) {
            const ListedPath& made = op_.RunningCopyList[static_cast<size_t>(at->second.Entry)].Target;
            if (made.Names(*folder)) return &at->second;
        }
        return nullptr;
    }
    // Only one made new holds nothing but what the copy put there.
    const platform::DirectoryStamp* MadeStampAbove(const ListedPath& target) const {
        const MadeDirectory* made = MadeAbove(target);
        return made != nullptr && made->AsNew ? &made->Stamp : nullptr;
    }
    // False where the entry's target lies in a folder this copy made and its path leads to
    // another folder now: the entry is named, and nothing is written there by its path.
    bool MadeFolderStands(int32_t i) {
        const MadeDirectory* made = MadeAbove(Item(i).Target);
        if (made == nullptr) return true;
        const std::string target = Item(i).Target;
        const auto now = platform::EntryIdentityOf(DirectoryOf(target));
        if (now == made->Stamp.Id) return true;
        TargetReplaced(i);
        return false;
    }
    void TargetReplaced(int32_t i) {
        if (Item(i).Size == kDirectorySize) LeaveOut(i);
        Skip();
        Item(i).State = kStateTargetReplaced;
    }
    // The entry's name: the last part of its path.
    static std::string_view NameOf(const ListedPath& path) {
        if (path.Folder() != nullptr) return path.Text();
        const std::string_view whole = path.Text();
        return whole.substr(whole.rfind('\\') + 1);
    }
    bool fresh_ = false;                                                  // the file's target lies in one of them
    bool targetReplaced_ = false;  // InTargetDirectory found a folder made here replaced
    std::unordered_map<int32_t, int32_t> sameTarget_;  // an entry whose target an earlier one has, to that one
    // The directories of the last source and of the last target made as new, held open for
    // the next files there.
    platform::HeldDirectory sourceDir_;
    platform::HeldDirectory targetDir_;
    WholePaths sourcePaths_;  // the whole path of the source InSourceDirectory placed last
    WholePaths targetPaths_;  // of the target the last file or folder was made at
    WholePaths folderSources_;  // of the folder Directory looks at again
    // The ways down to them, and to the folders whose kind is looked at again.
    platform::FolderWay sourceWay_;
    platform::FolderWay targetWay_;
    platform::EntryBelow::Way listedWay_;
    int wayError_ = 0;  // why the last source directory could not be held
    // The folder each entry is reached from.
    Anchors anchors_{ListedEntries(op_.RunningCopyList, op_.RunningCopyListLast)};
    Anchors targetAnchors_{ListedEntries(op_.RunningCopyList, op_.RunningCopyListLast), Anchors::Side::Target};
    bool sourceDosUnread_ = false;  // the source's facts leave out its stored DOS bits
    bool moving_;
    // The copies of the files with several names, by the source's device and inode.
    std::map<platform::EntryId, std::string> copiedNames_;
    bool targetWasThere_ = true;         // the entry's target stood before this walk came to it
    bool ended_ = false;                 // the entry's file was dealt with: it counts to the progress
    std::vector<int32_t> madeEntries_;  // the entries whose targets this walk made, in order
    // The file each entry's target was written as (device and inode), and what each such file
    // was when this walk last wrote it or gave it a name.
    std::unordered_map<int32_t, platform::EntryId> writtenFiles_;
    std::map<platform::EntryId, platform::TakenEntry> writtenNow_;
    // The copies handed over ahead of the walk, while any are.
    static constexpr size_t kNotHanded = static_cast<size_t>(-1);
    static constexpr int32_t kAheadWindow = 256;  // entries past the walk's
    static constexpr size_t kAheadBatch = 16;
    static constexpr size_t kAheadFewest = 4;
    static constexpr size_t kAheadFolders = 48;  // batches whose folders are held
    struct Ahead {
        Ahead(size_t threads, size_t entries) : Copies(std::make_unique<platform::CopiesAhead>(threads)), Ticket(entries, kNotHanded) {}
        std::unique_ptr<platform::CopiesAhead> Copies;
        std::vector<size_t> Ticket;   // by entry
        int32_t Cursor = 0;           // the next entry to look at
        std::vector<int32_t> Folders;  // folder entries passed that the walk has yet to reach
        const ListedFolder* LastFrom = nullptr;  // the source folder handed over last
        // The folders of the last batch, held for the next one, and the ways to them.
        platform::HeldDirectory From;
        platform::HeldDirectory To;
        platform::FolderWay FromWay;
        platform::FolderWay ToWay;
        WholePaths FromPaths;
        WholePaths ToPaths;
        std::vector<int32_t> Picks;
        std::vector<platform::CopiesAhead::Job> Jobs;
    };
    std::unique_ptr<Ahead> ahead_;
};

}  // namespace

void CopyFiles(FormCopy& window) { CopyWalk(window, false).Run(); }

void CopyFilesDLL(FormCopy& window) { CopyWalk(window, true).Run(); }

void MoveFiles(FormCopy& window) {
    App& app = window.Application();
    FileOperation& op = window.Operation();
    CopyWalk copy(window, app.Opt.DoNotUseDllToAccessFiles == 0, true);
    copy.Run();
    copy.LetGoOfFolders();
    window.CopyStartTime = app.Clock->Seconds();
    window.BytesAtLastRate = 0;
    const int32_t copyErrors = op.ErrorCount;
    op.ErrorCount = 0;
    RemoveTaken(window, [&copy](int32_t i) { return copy.CopyStands(i); });
    // A source changed after its copy stays where it was; its copy, as the source was when it
    // was copied, stays at the target and is named beside it.
    for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
        CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
        if ((e.State & kStateCodeMask) == kStateChangedSinceCopied) e.State |= kStateCopyStaysBit;
    }
    if (op.ErrorCount == 0) op.ErrorCount = copyErrors;
    if (IsSet(op.CancelAll)) copy.TakeBackWhatStayed();
}

}  // namespace zarvik

// The move of an entry to another place: a rename where one file system holds both places,
// and across file systems a copy of the entry (a tree by the one walk) and the removal of what
// was copied, as it was copied.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_copy.h"
#include "platform/long_path.h"
#include "platform/move_set.h"
#include "platform/platform_state.h"
#include "platform/taken_entry.h"
#include "platform/tree_walk.h"

namespace zarvik::platform {

namespace {

// Copies the regular file open as `in` for a move to `name` in the directory `dirFd`
// (AT_FDCWD: a host path), whose host path is `dirHost` (see CopyOpenHostFileAt). A further
// name of a file the move has copied already becomes a further name of that copy instead, as
// mv keeps them.
// `written` receives what the copy (or the further name) was when it was made; `kernel` is
// shared by the copies into one target tree (nullptr for a single file).
bool CopyMovedFile(int in, const struct stat& st, int dirFd, const std::string& dirHost, const std::string& name,
                   bool durable, MoveSet::Copies& copies, TakenEntry& written, KernelCopy* kernel) {
    const EntryId file = IdFromStat(st);
    // A host path (AT_FDCWD) may be longer than the system takes in one call.
    const LongPath where(name);
    if (const auto made = copies.find(file); made != copies.end()) {
        // The copy's data is on the medium already; the new name is written out with it.
        if (::linkat(AT_FDCWD, LongPath(made->second).c_str(), dirFd, where.c_str(), 0) == 0) {
            struct stat now;
            bool synced = ::fstatat(dirFd, where.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
            if (synced) written = TakenFromStat(now);
            if (synced && durable) {
                const int fd = ::openat(dirFd, where.c_str(), O_RDONLY | O_CLOEXEC);
                synced = fd >= 0 && ::fsync(fd) == 0;
                if (fd >= 0) ::close(fd);
            }
            if (synced) return true;
            RemovalGuard guard;
            bool failed = false;
            if (written.Known()) guard.Unlink(dirFd, where.c_str(), written, failed);
            return false;
        }
    }
    if (!CopyOpenHostFileAt(in, st, dirFd, where.c_str(), durable, &written, kernel)) return false;
    // The count is taken before any name went: one already moved leaves fewer behind.
    if (st.st_nlink > 1) copies.emplace(file, dirHost.empty() ? name : JoinHost(dirHost, name));
    return true;
}

// A move's copy of a tree across file systems, a visitor of the one walk: each folder read
// from its parent's descriptor as the walk reaches it, never through a link, at any depth,
// and made at the target in the folder made for its parent, reached through the one way down
// (FolderWay: the deepest folders held, one further up found again by ".." from the one below
// it, and taken only while it is the folder that was made). A file is copied from the
// descriptor it was opened by, a link as a link, so the copy holds exactly the tree as each
// folder was when the walk read it. A special file (device, pipe, socket), a folder the walk
// did not enter, an entry that is not what the walk read a moment ago, or a stop asked for
// fails the whole copy; the top is to be the folder the move found at its path.
class MovedTreeCopy final : public TreeVisitor {
public:
    // `to`: the folder made for the top, as the program writes it, where the way starts;
    // `toHost`, its host path.
    MovedTreeCopy(MoveSet::Walk& walk, const DirectoryIdentity& listed, std::string_view to, std::string toHost)
        : walk_(walk), listed_(listed), to_(to), toHost_(std::move(toHost)) {}
    MovedTreeCopy(const MovedTreeCopy&) = delete;
    MovedTreeCopy& operator=(const MovedTreeCopy&) = delete;

    // An entry the copy made at the target, as `st` shows it now: a folder by its device and
    // inode, a file as its write ended (a further name of it made later shows it as it is then).
    void Wrote(const struct stat& st) {
        TakenEntry made = TakenFromStat(st);
        if (S_ISDIR(st.st_mode)) made = TakenEntry::OfFolder(made.Id());
        written_[made.Id()] = made;
    }

    // True while the copy of the source entry `path` (its host name `host` in its folder;
    // `taken`, what it was when its copy began) stands at the target as this copy wrote it:
    // one look through the target folder the way holds, which is the folder the copy made
    // (a copy set aside with its folder still stands; one another program put in its place
    // is none of the move's). Only then may the source go.
    bool CopyStands(std::string_view path, const std::string& host, bool folder, const TakenEntry& taken) {
        const auto copy = copyOf_.find(taken.Id());
        const auto written = copy != copyOf_.end() ? written_.find(copy->second) : written_.end();
        if (written == written_.end()) return false;
        struct stat st;
        bool looked = false;
        if (path == from_) {
            looked = ::lstat(LongPath(toHost_).c_str(), &st) == 0;
        } else {
            target_.assign(to_);
            target_.append(path.substr(from_.size()));
            const int into = way_.Reach(std::string_view(target_).substr(0, target_.rfind('\\')));
            looked = into >= 0 && ::fstatat(into, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        }
        return looked && StillTheOne(TakenFromStat(st), written->second, folder);
    }

    // errno of the failure, 0 while none.
    int Error() const { return error_; }
    // What each entry copied (the top too) was when its copy began, by its device and inode:
    // only these go afterwards, each while it is as it was then; nullptr for any other.
    const TakenEntry* Taken(const DirectoryIdentity& entry) const {
        const auto found = copied_.find(entry);
        return found != copied_.end() ? &found->second : nullptr;
    }
    // What the copy made at the target, the same way: a copy that does not end whole takes
    // back only these.
    const TakenEntry* Written(const DirectoryIdentity& entry) const {
        const auto found = written_.find(entry);
        return found != written_.end() ? &found->second : nullptr;
    }

    bool Stop(std::string_view path) override {
        if (error_ != 0) return true;
        // The top's own comes before anything is copied.
        if (!started_) return false;
        if (walk_.Stop && walk_.Stop(std::string(path))) {
            Fail(ECANCELED);
            return true;
        }
        return false;
    }

    WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>& entries) override {
        if (error_ != 0) return WalkStep::End;
        if (folder.Depth == 0) {
            // A folder put in the place of the one the move found there is none of the move's.
            if (folder.Identity != listed_) {
                walk_.ChangedKind = true;
                Fail(ENOTDIR);
                return WalkStep::End;
            }
            from_ = folder.Path;
            started_ = true;
            if (!way_.Start(to_)) {
                Fail(errno);
                return WalkStep::End;
            }
        } else if (!MakeBelow(folder)) {
            return WalkStep::End;
        }
        const TakenEntry taken = TakenEntry::OfFolder(folder.Identity);
        copied_.emplace(taken.Id(), taken);
        const int into = Reach(folder.Path);
        if (into < 0) return WalkStep::End;
        if (struct stat made; ::fstat(into, &made) == 0) {
            Wrote(made);
            copyOf_[taken.Id()] = IdFromStat(made);
        }
        for (const WalkEntry& entry : entries) {
            if (!entry.IsDirectory && !CopyEntry(folder, entry, into)) return WalkStep::End;
        }
        return WalkStep::Below;
    }

    void Left(const WalkFolder& folder, const WalkFolder&, const WalkEntry&) override {
        if (error_ != 0 || !started_) return;
        // The folder takes its source's permissions and times once everything is in it.
        const int made = Reach(folder.Path);
        struct stat st;
        if (made >= 0 && ::fstat(folder.Fd, &st) == 0) {
            ::fchmod(made, st.st_mode & 07777);
            const timespec times[2] = {st.st_atim, st.st_mtim};
            ::futimens(made, times);
        }
    }

    void Missed(const WalkMiss& miss, const WalkFolder&, const WalkEntry&) override {
        if (error_ != 0) return;
        walk_.NotEntered = miss;
        Fail(miss.Error != 0 ? miss.Error : EIO);
    }

private:
    void Fail(int error) {
        if (error_ == 0) error_ = error;
    }

    // The target of the source folder `path`, reached through the way; -1, failed, where it
    // is not the folder made for it.
    int Reach(std::string_view path) {
        target_.assign(to_);
        target_.append(path.substr(from_.size()));
        const int fd = way_.Reach(target_);
        if (fd < 0) Fail(errno != 0 ? errno : ESTALE);
        return fd;
    }

    // The folder made at the target for the one just entered, in the one made for its parent.
    bool MakeBelow(const WalkFolder& folder) {
        const size_t cut = folder.Path.rfind('\\');
        const int parent = Reach(folder.Path.substr(0, cut));
        if (parent < 0) return false;
        const std::string leaf(folder.Host.substr(folder.Host.rfind('/') + 1));
        if (!MakeFolderToFill(parent, leaf.c_str(), S_IRWXU, umask_)) {
            Fail(errno);
            return false;
        }
        return true;
    }

    // A file or link of the folder copied into the folder made for it (`into`).
    bool CopyEntry(const WalkFolder& folder, const WalkEntry& entry, int into) {
        const char* name = entry.Host.c_str();
        bool copied = false;
        errno = 0;
        if (entry.Link) {
            // The link as it was before its text is read: one put in its place meanwhile
            // is not the one taken.
            struct stat st;
            if (::fstatat(folder.Fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISLNK(st.st_mode)) {
                    copied = CopyHostLinkInto(folder.Fd, name, into, name);
                    if (struct stat made; copied && ::fstatat(into, name, &made, AT_SYMLINK_NOFOLLOW) == 0) {
                        Wrote(made);
                        copyOf_[IdFromStat(st)] = IdFromStat(made);
                    }
                } else {
                    errno = EINVAL;
                }
            }
            if (copied) copied_.emplace(IdFromStat(st), TakenFromStat(st));
        } else if (!entry.Special) {
            struct stat st;
            const int in = OpenRegularAt(folder.Fd, name, st);
            if (in >= 0) {
                // The file as the open source showed it before a byte was read.
                TakenEntry made;
                copied = CopyMovedFile(in, st, into, way_.Host(), entry.Host, false, walk_.Made, made, &kernel_);
                if (copied) {
                    copied_.emplace(IdFromStat(st), TakenFromStat(st));
                    written_[made.Id()] = made;
                    copyOf_[IdFromStat(st)] = made.Id();
                }
                ::close(in);
            }
        } else {
            errno = EINVAL;
        }
        if (!copied) {
            const int error = errno != 0 ? errno : EIO;
            // Not what the walk read a moment ago, or something the copy does not make: named.
            std::string path(folder.Path);
            path += '\\';
            path += entry.Name;
            const bool changed = !entry.Special && (error == ELOOP || error == EINVAL);
            walk_.NotEntered = WalkMiss{std::move(path), changed ? WalkMissReason::ChangedKind : WalkMissReason::NotActed, error};
            Fail(error);
        }
        return copied;
    }

    MoveSet::Walk& walk_;
    DirectoryIdentity listed_;
    std::string to_;
    std::string toHost_;
    std::string from_;    // the top as the walk names it
    std::string target_;  // the target last reached, as the program writes it
    FolderWay way_;       // down through the folders made
    bool started_ = false;
    const uint32_t umask_ = CurrentUmask();
    std::unordered_map<EntryId, TakenEntry, EntryIdHash> copied_;
    std::unordered_map<EntryId, TakenEntry, EntryIdHash> written_;  // what the copy made (Wrote)
    std::unordered_map<EntryId, EntryId, EntryIdHash> copyOf_;      // each source's copy
    KernelCopy kernel_;  // every folder below the top was made by this copy: one target file system
    int error_ = 0;
};

// The entry at `host` is still the one `st` describes (device and inode), not a link or
// anything else put in its place since.
bool PathLeadsTo(const std::string& host, const struct stat& st) {
    struct stat now;
    return ::lstat(LongPath(host).c_str(), &now) == 0 && IdFromStat(now) == IdFromStat(st);
}

// The entry has become another kind than it was (a folder a link now): it is not moved.
bool ChangedKind(MoveSet::Walk& walk, int error) {
    walk.ChangedKind = true;
    errno = error;
    return false;
}

// The source of a move across file systems goes only as it was copied: each entry while it is
// one the copy took, as it was when its copy began (`taken`, by its device and inode, looked at
// from its folder's descriptor). Another put in its place since, or one changed since, stays
// with everything in it and is named; the move itself is done all the same. The source's
// folders are the user's: none is opened up, so that one he may not write into keeps what it
// holds, as rm leaves it. For a tree (`tree`), whose copy stays whole at the target, whatever
// cannot go is named as well (LeftInPlace) and the move is done, as mv leaves source and copy.
// `copyStands`, where given, says whether an entry's copy still stands as it was written: one
// whose copy does not stays too, the only one left.
bool RemoveWhatWasCopied(std::string_view from, std::function<const TakenEntry*(const DirectoryIdentity&)> taken,
                         MoveSet::Walk& walk, bool tree, decltype(TreeDeletion::CopyStands) copyStands = nullptr) {
    TreeDeletion removal;
    removal.Taken = std::move(taken);
    removal.KeepFolderModes = true;
    removal.CopyStands = std::move(copyStands);
    int failed = 0;
    removal.Stayed = [&walk, &failed, tree](const WalkMiss& stayed) {
        if (stayed.Why == WalkMissReason::NotCopied || stayed.Why == WalkMissReason::CopyReplaced || tree) {
            walk.LeftInPlace.push_back(stayed);
        } else {
            failed = stayed.Error != 0 ? stayed.Error : EIO;
        }
    };
    if (DeleteTree(from, removal) || (failed == 0 && !walk.LeftInPlace.empty())) return true;
    errno = failed != 0 ? failed : ENOTEMPTY;
    return false;
}

// What a move across file systems wrote at `to` goes again when its copy does not end whole
// (a stop asked for, a failure): each entry only while it is one the copy made, as the copy
// left it (`written`), looked at from its folder's descriptor. What another program put there
// meanwhile stays, with everything in it, and is named (LeftAtTarget).
void TakeBackCopy(std::string_view to, std::function<const TakenEntry*(const DirectoryIdentity&)> written,
                  MoveSet::Walk& walk) {
    TreeDeletion removal;
    removal.Taken = std::move(written);
    removal.Stayed = [&walk](const WalkMiss& stayed) {
        if (stayed.Why == WalkMissReason::NotCopied) walk.LeftAtTarget.push_back(stayed);
    };
    const int error = errno;
    DeleteTree(to, removal);
    errno = error;
}

// Across file systems a rename cannot work: the entry is copied, and the source removed only
// once the copy is whole, and only as it was copied (RemoveWhatWasCopied). A copy that fails
// leaves the source as it was and no target.
bool MoveAcrossFileSystems(std::string_view from, std::string_view to, const std::string& src, const std::string& dst,
                           const struct stat& found, MoveSet::Walk& walk) {
    const mode_t mode = found.st_mode;
    if (S_ISREG(mode) || S_ISLNK(mode)) {
        // A link as it was looked at before its text was read; a file as the open source
        // showed it before a byte was read.
        struct stat st = found;
        TakenEntry made;
        if (S_ISREG(mode)) {
            const int in = OpenRegularAt(AT_FDCWD, LongPath(src).c_str(), st);
            if (in < 0) return errno == ELOOP || errno == EINVAL ? ChangedKind(walk, errno) : false;
            const bool copied = CopyMovedFile(in, st, AT_FDCWD, {}, dst, true, walk.Made, made, nullptr);
            ::close(in);
            if (!copied) return false;
        } else if (!CopyHostLink(src, dst)) {
            return errno == EINVAL ? ChangedKind(walk, errno) : false;
        } else if (struct stat link; ::lstat(LongPath(dst).c_str(), &link) == 0) {
            made = TakenFromStat(link);
        }
        // The source goes only while its copy stands as it was written: where another program
        // put its own entry in the copy's place, or changed the copy, the source is the only
        // one left, and stays.
        if (struct stat now; !made.Known() || ::lstat(LongPath(dst).c_str(), &now) != 0 ||
                             !StillTheOne(TakenFromStat(now), made, false)) {
            walk.LeftInPlace.push_back(WalkMiss{std::string(from), WalkMissReason::CopyReplaced, 0});
            return true;
        }
        const TakenEntry copied = TakenFromStat(st);
        if (RemoveWhatWasCopied(from, [&copied](const DirectoryIdentity& entry) {
                return entry == copied.Id() ? &copied : nullptr;
            }, walk, false)) {
            return true;
        }
        // The source could not be removed: no second copy of it is left.
        TakeBackCopy(to, [&made](const DirectoryIdentity& entry) {
            return entry == made.Id() ? &made : nullptr;
        }, walk);
        return false;
    }
    if (!S_ISDIR(mode)) return false;
    // A target below the directory, where another file system is mounted, gives no error
    // of its own: the copy would copy its own copy again and again. It is refused as the
    // rename refuses it within one file system.
    if (IsWithin(from, to)) {
        errno = EINVAL;
        return false;
    }
    // The folder the look found at the path, walked from its parent's descriptor and never
    // through a link: one put in its place since is not copied.
    const DirectoryIdentity listed = IdFromStat(found);
    // Only a directory made here is removed again when the copy fails.
    if (!MakeFolderToFill(AT_FDCWD, LongPath(dst).c_str(), S_IRWXU)) return false;
    int error = 0;
    MovedTreeCopy copy(walk, listed, to, dst);
    if (struct stat top; ::lstat(LongPath(dst).c_str(), &top) == 0 && S_ISDIR(top.st_mode)) copy.Wrote(top);
    {
        TreeWalk tree(copy);
        if (!tree.Run(WalkTop{from, true, true})) {
            error = errno;
            if (error == ELOOP || error == ENOTDIR) walk.ChangedKind = true;
        } else {
            error = copy.Error();
        }
    }
    // The copy is on the medium before anything of the source goes: one write-out of the
    // target's file system for the whole tree.
    if (error == 0) {
        const int fd = ::open(LongPath(dst).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) error = errno != 0 ? errno : EIO;
        if (fd >= 0) ::close(fd);
    }
    // The folder was swapped for a link or anything else while it was copied: what stands in
    // its place now is no part of the move, and the folder itself is elsewhere.
    if (error == 0 && !PathLeadsTo(src, found)) {
        walk.ChangedKind = true;
        error = ENOTDIR;
    }
    if (error != 0) {
        TakeBackCopy(to, [&copy](const DirectoryIdentity& entry) { return copy.Written(entry); }, walk);
        errno = error;
        return false;
    }
    return RemoveWhatWasCopied(
        from, [&copy](const DirectoryIdentity& entry) { return copy.Taken(entry); }, walk, true,
        [&copy](std::string_view path, const std::string& host, bool folder, const TakenEntry& taken) {
            return copy.CopyStands(path, host, folder, taken);
        });
}

// True when the entry's mode is of the kind it was listed as.
bool OfKind(MoveSet::Kind listed, mode_t mode) {
    switch (listed) {
        case MoveSet::Kind::Any: return true;
        case MoveSet::Kind::Directory: return S_ISDIR(mode);
        case MoveSet::Kind::File: return S_ISREG(mode);
        case MoveSet::Kind::Link: return S_ISLNK(mode);
        case MoveSet::Kind::Special: return !S_ISDIR(mode) && !S_ISREG(mode) && !S_ISLNK(mode);
    }
    return true;
}

// A directory held for long paths may have been renamed with what was moved.
bool Renamed(bool done) {
    if (done) ForgetLongPathDirectories();
    return done;
}

// Removes the file or link at `host` while it is the one the user gave up (`old`), through
// its folder's descriptor and the guard. Where an exchange has just put it there (`exchanged`),
// the rename gave it a change time of its own: it is taken as it stands at once, while its
// device, inode, size and modification time are still the ones given up, and goes only while
// it is still that, change time and all, so that a change made to it since keeps it. Otherwise
// it goes only while it is as it was given up. False, errno EEXIST, where it stays.
bool RemoveGivenUp(const std::string& host, const struct stat& old, bool exchanged) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string parent = slash == 0 ? "/" : host.substr(0, slash);
    const char* name = host.c_str() + slash + 1;
    const int dirFd = ::open(LongPath(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    const TakenEntry givenUp = TakenFromStat(old);
    struct stat st;
    bool gone = false;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        gone = errno == ENOENT;
    } else if (const TakenEntry now = TakenFromStat(st);
               S_ISDIR(st.st_mode) || !StillTheOne(now, givenUp, false, exchanged ? std::optional(now.ChangedNs) : std::nullopt)) {
        errno = EEXIST;
    } else {
        RemovalGuard guard;
        bool failed = false;
        const RemovalGuard::Verdict verdict = guard.Unlink(dirFd, name, now, failed);
        gone = verdict != RemovalGuard::Verdict::Changed;
        if (verdict == RemovalGuard::Verdict::Changed && !failed) errno = EEXIST;
    }
    const int error = errno;
    ::close(dirFd);
    errno = error;
    return gone;
}

// The entry at `src` (`found`) takes the place of the file or link at `given` (`old`), which the
// user gave up: one rename, so that the name never stands empty and a rename that fails leaves
// the old entry there, as mv replaces a name. A folder cannot be renamed onto a file: the two
// are exchanged, and the file, now at the folder's old name, goes while it is the one given
// up; otherwise the exchange is undone. `written` is the name as the user wrote it, where the
// entry given up differs from it in case alone: the new entry takes that spelling after.
// Across file systems the entry given up goes first and the entry is copied, as mv does.
bool ReplaceEntry(std::string_view from, std::string_view to, const std::string& src, const std::string& given,
                  const std::string& written, const struct stat& found, const struct stat& old, MoveSet::Walk& walk) {
    const LongPath source(src), target(given);
    bool replaced = false;
    if (!S_ISDIR(found.st_mode)) {
        replaced = ::rename(source.c_str(), target.c_str()) == 0;
    } else if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        replaced = RemoveGivenUp(src, old, true);
        if (!replaced) {
            const int error = errno;
            ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
            errno = error;
            return Renamed(false);
        }
    } else if (errno == EINVAL || errno == ENOSYS) {
        // A file system that exchanges no names: the file goes, then the folder is renamed.
        replaced = RemoveGivenUp(given, old, false) && ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
    }
    if (replaced) {
        if (written != given) ::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, LongPath(written).c_str(), RENAME_NOREPLACE);
        return Renamed(true);
    }
    if (errno != EXDEV || !RemoveGivenUp(given, old, false)) return false;
    return MoveAcrossFileSystems(from, to, src, written, found, walk);
}

// MoveFile, keeping the names of one file that the walk's copies know of as names of one copy.
bool MoveEntry(std::string_view from, std::string_view to, MoveSet::Walk& walk, MoveSet::Kind listed, bool asWritten,
               bool replace) {
    walk.NotEntered.reset();
    walk.ChangedKind = false;
    walk.LeftInPlace.clear();
    walk.LeftAtTarget.clear();
    const auto src = ToHostPathForChange(from, Leaf::Itself);
    auto dst = ToHostPathForChange(to, asWritten ? Leaf::AsWritten : Leaf::Itself);
    if (!src || !dst) return false;
    struct stat s1, s2;
    if (::lstat(LongPath(*src).c_str(), &s1) != 0) return false;
    if (!OfKind(listed, s1.st_mode)) return ChangedKind(walk, S_ISDIR(s1.st_mode) ? EISDIR : S_ISLNK(s1.st_mode) ? ELOOP : ENOTDIR);
    if (::lstat(LongPath(*dst).c_str(), &s2) == 0) {
        // Only a change of case may land on an existing name (the target then finds the
        // source itself), or a replace of a file or link the user gave up.
        if (*dst != *src) {
            if (replace && !S_ISDIR(s2.st_mode)) {
                const auto written = asWritten ? dst : ToHostPathForChange(to, Leaf::AsWritten);
                if (!written) return false;
                return ReplaceEntry(from, to, *src, *dst, *written, s1, s2, walk);
            }
            errno = EEXIST;
            return false;
        }
        dst = ToHostPathForChange(to, Leaf::AsWritten);
        if (!dst) return false;
        return Renamed(::rename(LongPath(*src).c_str(), LongPath(*dst).c_str()) == 0);
    }
    if (::renameat2(AT_FDCWD, LongPath(*src).c_str(), AT_FDCWD, LongPath(*dst).c_str(), RENAME_NOREPLACE) == 0) {
        return Renamed(true);
    }
    if (errno == EINVAL || errno == ENOSYS) {
        if (::lstat(LongPath(*dst).c_str(), &s2) == 0) return false;
        if (::rename(LongPath(*src).c_str(), LongPath(*dst).c_str()) == 0) return Renamed(true);
    }
    if (errno == EXDEV) return MoveAcrossFileSystems(from, to, *src, *dst, s1, walk);
    return false;
}

}  // namespace

bool MoveFile(std::string_view from, std::string_view to, bool replace) {
    MoveSet moves;
    return moves.Move(from, to, MoveSet::Kind::Any, false, replace);
}

MoveSet::MoveSet(std::function<bool(const std::string& windowsDir)> stop) { walk_.Stop = std::move(stop); }

bool MoveSet::Move(std::string_view from, std::string_view to, Kind listed, bool asWritten, bool replace) {
    return MoveEntry(from, to, walk_, listed, asWritten, replace);
}

}  // namespace zarvik::platform

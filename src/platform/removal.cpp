// The removal of a tree by the one walk, and the one guard of every removal of what an
// operation took (taken_entry.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/long_path.h"
#include "platform/platform_state.h"
#include "platform/taken_entry.h"
#include "platform/tree_walk.h"

namespace zarvik::platform {

// ---- RemovalGuard --------------------------------------------------------------------

namespace {

// What the entry `name` of the open folder is now, as itself (a link as a link).
std::optional<TakenEntry> TakenNow(int dirFd, const char* name) {
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return TakenFromStat(st);
}

}  // namespace

TakenEntry TakenFromStat(const struct stat& st) {
    TakenEntry taken;
    const EntryId id = IdFromStat(st);
    taken.Device = id.Device;
    taken.Inode = id.Inode;
    taken.Size = static_cast<uint64_t>(st.st_size);
    taken.ModifiedNs = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    taken.ChangedNs = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
    return taken;
}

std::optional<TakenEntry> TakenFromOpen(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return TakenFromStat(st);
}

EntryId IdFromStat(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool StillTheOne(const TakenEntry& now, const TakenEntry& taken, bool folder, std::optional<int64_t> ownChangedNs) {
    if (now.Id() != taken.Id()) return false;
    if (folder) return true;
    if (now.Size != taken.Size || now.ModifiedNs != taken.ModifiedNs) return false;
    return now.ChangedNs == taken.ChangedNs || (ownChangedNs && *ownChangedNs == now.ChangedNs);
}

bool RemovalGuard::Matches(const TakenEntry& now, const TakenEntry& taken, bool folder) const {
    const auto own = ownChange_.find(now.Id());
    return StillTheOne(now, taken, folder, own == ownChange_.end() ? std::nullopt : std::optional<int64_t>(own->second));
}

RemovalGuard::Verdict RemovalGuard::Look(int dirFd, const char* name, const TakenEntry& taken, bool folder) const {
    const auto now = TakenNow(dirFd, name);
    if (!now) return Verdict::Gone;
    return Matches(*now, taken, folder) ? Verdict::Stands : Verdict::Changed;
}

RemovalGuard::Verdict RemovalGuard::Unlink(int dirFd, const char* name, const TakenEntry& taken, bool& failed) {
    failed = false;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Verdict::Gone;
    if (S_ISDIR(st.st_mode) || !Matches(TakenFromStat(st), taken, false)) return Verdict::Changed;
    // A further name of the file stays: the change time it shows once this name is gone is
    // the removal's own, read through the file itself (held by a descriptor that reads nothing).
    const int held = st.st_nlink > 1 ? ::openat(dirFd, name, O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    const bool gone = ::unlinkat(dirFd, name, 0) == 0;
    const int error = errno;
    if (held >= 0) {
        struct stat after;
        if (gone && ::fstat(held, &after) == 0) ownChange_[taken.Id()] = TakenFromStat(after).ChangedNs;
        ::close(held);
    }
    if (gone) return Verdict::Stands;
    errno = error;
    if (error == ENOENT) return Verdict::Gone;
    failed = true;
    return Verdict::Changed;
}

std::optional<TakenEntry> WrittenEntryAt(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::AsWritten);
    struct stat st;
    if (!host || ::lstat(LongPath(*host).c_str(), &st) != 0) return std::nullopt;
    return TakenFromStat(st);
}

OwnRemoval RemoveOwnWriting(std::string_view windowsPath, const TakenEntry& written, bool folder, RemovalGuard& guard) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::AsWritten);
    if (!host) return OwnRemoval::Gone;
    const size_t slash = host->rfind('/');
    if (slash == std::string::npos || slash + 1 == host->size()) return OwnRemoval::NotOwn;
    const std::string leaf = host->substr(slash + 1);
    const int dirFd = ::open(LongPath(slash == 0 ? "/" : host->substr(0, slash)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno == ENOENT ? OwnRemoval::Gone : OwnRemoval::Failed;
    OwnRemoval result = OwnRemoval::NotOwn;
    if (!written.Known()) {
        // Never looked at when it was written: nothing tells it from another program's.
    } else if (folder) {
        switch (guard.Look(dirFd, leaf.c_str(), written, true)) {
            case RemovalGuard::Verdict::Gone: result = OwnRemoval::Gone; break;
            case RemovalGuard::Verdict::Changed: break;
            case RemovalGuard::Verdict::Stands:
                // A file that took the number of the folder made is none of the program's.
                result = ::unlinkat(dirFd, leaf.c_str(), AT_REMOVEDIR) == 0 ? OwnRemoval::Removed
                         : errno == ENOENT                                    ? OwnRemoval::Gone
                         : errno == ENOTDIR                                   ? OwnRemoval::NotOwn
                                                                              : OwnRemoval::Failed;
                break;
        }
    } else {
        bool failed = false;
        switch (guard.Unlink(dirFd, leaf.c_str(), written, failed)) {
            case RemovalGuard::Verdict::Stands: result = OwnRemoval::Removed; break;
            case RemovalGuard::Verdict::Gone: result = OwnRemoval::Gone; break;
            case RemovalGuard::Verdict::Changed: result = failed ? OwnRemoval::Failed : OwnRemoval::NotOwn; break;
        }
    }
    const int error = errno;
    ::close(dirFd);
    errno = error;
    return result;
}

// ---- The removal of a tree ----------------------------------------------------------

namespace {

// Deletes what the walk meets: files, links and special files as names in their folder, each
// folder once it is left, a folder that took a link's place as the link. Nothing is reached
// through a link, since every step works on a folder's descriptor and one name in it. With
// `Taken`, only the entries an operation took go, each while it is as it was taken (RemovalGuard);
// what else stands in the tree stays, with everything in it.
class TreeRemoval : public TreeVisitor {
public:
    TreeRemoval(const TreeDeletion& asks, std::string_view top) : asks_(asks), top_(top) {}
    bool Ok() const { return ok_ && !stopped_; }

    bool Stop(std::string_view path) override {
        // The top itself goes without a question.
        if (path == top_ || !asks_.Stop) return false;
        stopped_ = asks_.Stop(std::string(path), true);
        return stopped_;
    }

    WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>& entries) override {
        if (!FolderTaken(folder.Identity)) {
            Stay(std::string(folder.Path), WalkMissReason::NotCopied, 0);
            return WalkStep::NotBelow;
        }
        // A read-only folder keeps its entries unless its owner may write to it again (and
        // not even then where its mode is to stay as it is).
        if (struct stat own; !asks_.KeepFolderModes && ::fstat(folder.Fd, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU) {
            const bool opened = ::fchmod(folder.Fd, (own.st_mode & 07777) | S_IRWXU) == 0;
            if (opened) Opened(folder.Identity, own.st_mode & 07777);
            ok_ = opened && ok_;
        }
        std::string path;
        for (const WalkEntry& e : entries) {
            if (e.IsDirectory) continue;
            path.assign(folder.Path);
            path += '\\';
            path += e.Name;
            if (asks_.Stop && asks_.Stop(path, false)) {
                stopped_ = true;
                return WalkStep::End;
            }
            const TakenEntry* taken = asks_.Taken ? asks_.Taken(e.Id) : nullptr;
            if (asks_.Taken && taken == nullptr) {
                Stay(path, WalkMissReason::NotCopied, 0);
                continue;
            }
            if (!e.Link && !e.Special && e.ReadOnly && asks_.MayDeleteReadOnly && !asks_.MayDeleteReadOnly(path)) {
                Stay(path, WalkMissReason::Kept, EACCES);
                continue;
            }
            if (taken != nullptr && asks_.CopyStands && !asks_.CopyStands(path, e.Host, false, *taken)) {
                Stay(path, WalkMissReason::CopyReplaced, 0);
                continue;
            }
            Unlink(folder.Fd, e.Host.c_str(), taken, path);
        }
        return WalkStep::Below;
    }

    bool Refused(const WalkFolder& parent, const WalkEntry& entry, int) override {
        // A folder closed to its owner is opened up, unless its mode is to stay; the change is
        // refused for a link.
        struct stat st;
        if (asks_.KeepFolderModes || ::fstatat(parent.Fd, entry.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        const auto mode = OpenFolderToOwner(parent.Fd, entry.Host.c_str());
        if (mode) Opened(IdFromStat(st), *mode);
        return mode.has_value();
    }

    void Left(const WalkFolder& folder, const WalkFolder& parent, const WalkEntry& entry) override {
        // A folder that is not one to remove was named when it was entered.
        if (!FolderTaken(folder.Identity)) return;
        // One whose copy is not the folder made stays, the only one left.
        const bool copyStands = CopyStands(folder, entry);
        const bool gone = copyStands && (::unlinkat(parent.Fd, entry.Host.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT);
        const int error = errno;
        // One opened up to reach its entries that stays gets its own mode back.
        if (const auto opened = opened_.find(folder.Identity); opened != opened_.end()) {
            if (!gone && folder.Fd >= 0) ::fchmod(folder.Fd, opened->second);
            opened_.erase(opened);
        }
        if (gone) return;
        if (!copyStands) {
            Stay(std::string(folder.Path), WalkMissReason::CopyReplaced, 0);
            return;
        }
        // One that holds what stays is no failure of its own where the walk named that.
        if (error == ENOTEMPTY && !ok_) return;
        Stay(std::string(folder.Path), WalkMissReason::NotActed, error);
    }

    // The folder `identity` was opened up to its owner from `mode` to reach its entries.
    void Opened(const DirectoryIdentity& identity, mode_t mode) { opened_.try_emplace(identity, mode); }
    // The top `name` of the open folder, where it stays after a walk that did not settle it
    // (it could not be entered, or the walk was stopped): its own mode back.
    void TopStays(int parentFd, const char* name) {
        struct stat st;
        if (opened_.empty() || ::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) return;
        const auto opened = opened_.find(IdFromStat(st));
        if (opened != opened_.end()) ::fchmodat(parentFd, name, opened->second, AT_SYMLINK_NOFOLLOW);
    }

    void Missed(const WalkMiss& miss, const WalkFolder& parent, const WalkEntry& entry) override {
        // Swapped for a link or a file since the folder was read: that name goes, not what
        // it names (where it may go at all).
        if (miss.Why == WalkMissReason::ChangedKind) {
            struct stat st;
            if (::fstatat(parent.Fd, entry.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            const TakenEntry* taken =
                asks_.Taken ? asks_.Taken(IdFromStat(st)) : nullptr;
            if (asks_.Taken && taken == nullptr) {
                Stay(miss.Path, WalkMissReason::NotCopied, 0);
                return;
            }
            Unlink(parent.Fd, entry.Host.c_str(), taken, miss.Path);
            return;
        }
        Stay(miss.Path, miss.Why, miss.Error);
    }

private:
    bool FolderTaken(const DirectoryIdentity& identity) const { return !asks_.Taken || asks_.Taken(identity) != nullptr; }
    bool CopyStands(const WalkFolder& folder, const WalkEntry& entry) const {
        if (!asks_.CopyStands || !asks_.Taken) return true;
        const TakenEntry* taken = asks_.Taken(folder.Identity);
        return taken == nullptr || asks_.CopyStands(folder.Path, entry.Host, true, *taken);
    }
    // The name goes: where the operation took it, only while it is as it was taken.
    void Unlink(int dirFd, const char* name, const TakenEntry* taken, const std::string& path) {
        if (taken == nullptr) {
            if (::unlinkat(dirFd, name, 0) != 0 && errno != ENOENT) Stay(path, WalkMissReason::NotActed, errno);
            return;
        }
        bool failed = false;
        if (guard_.Unlink(dirFd, name, *taken, failed) != RemovalGuard::Verdict::Changed) return;
        Stay(path, failed ? WalkMissReason::NotActed : WalkMissReason::NotCopied, failed ? errno : 0);
    }
    void Stay(std::string path, WalkMissReason why, int error) {
        ok_ = false;
        if (asks_.Stayed) asks_.Stayed(WalkMiss{std::move(path), why, error});
    }

    const TreeDeletion& asks_;
    RemovalGuard guard_;
    std::map<DirectoryIdentity, mode_t> opened_;  // folders opened up, and their own modes
    std::string top_;
    bool ok_ = true;
    bool stopped_ = false;
};

}  // namespace

bool DeleteTree(std::string_view windowsPath, const TreeDeletion& asks) {
    if (IsRootPath(windowsPath)) return false;
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    if (!host) return false;
    const size_t slash = host->rfind('/');
    if (slash == std::string::npos || slash + 1 == host->size()) return false;
    const std::string parent = slash == 0 ? "/" : host->substr(0, slash);
    const std::string leaf = host->substr(slash + 1);
    const int parentFd = ::open(LongPath(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return false;
    std::string top(windowsPath);
    while (top.size() > 1 && top.back() == '\\') top.pop_back();
    bool ok = true;
    struct stat st;
    if (::fstatat(parentFd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        ok = errno == ENOENT;
    } else if (const TakenEntry* taken =
                   asks.Taken ? asks.Taken(IdFromStat(st)) : nullptr;
               asks.Taken && taken == nullptr) {
        ok = false;
        if (asks.Stayed) asks.Stayed(WalkMiss{top, WalkMissReason::NotCopied, 0});
    } else if (!S_ISDIR(st.st_mode)) {
        // A file, a link (to whatever it points at) or a special file goes as a name; one an
        // operation took, only while it is as it was taken.
        bool failed = false;
        RemovalGuard guard;
        if (taken == nullptr) {
            ok = ::unlinkat(parentFd, leaf.c_str(), 0) == 0 || errno == ENOENT;
        } else if (guard.Unlink(parentFd, leaf.c_str(), *taken, failed) == RemovalGuard::Verdict::Changed) {
            ok = false;
            const WalkMissReason why = failed ? WalkMissReason::NotActed : WalkMissReason::NotCopied;
            if (asks.Stayed) asks.Stayed(WalkMiss{top, why, failed ? errno : 0});
        }
    } else {
        // A folder closed to its owner is opened up first; the change is refused for a link.
        TreeRemoval removal(asks, top);
        if (!asks.KeepFolderModes && (st.st_mode & S_IRWXU) != S_IRWXU &&
            ::fchmodat(parentFd, leaf.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
            removal.Opened(IdFromStat(st), st.st_mode & 07777);
        }
        TreeWalk walk(removal);
        if (walk.Run({.Path = top, .RefuseLink = true, .ForChange = true})) {
            ok = removal.Ok() && !walk.Ended();
        } else if ((errno == ELOOP || errno == ENOTDIR) && !asks.Taken) {
            // Swapped for a link or a file since the look: that name goes, not what it names.
            ok = ::unlinkat(parentFd, leaf.c_str(), 0) == 0 || errno == ENOENT;
        } else if (errno == ELOOP || errno == ENOTDIR) {
            // What took the folder's place since is none of what was taken.
            ok = false;
            if (asks.Stayed) asks.Stayed(WalkMiss{top, WalkMissReason::NotCopied, 0});
        } else {
            ok = errno == ENOENT;
            if (!ok && asks.Stayed) asks.Stayed(WalkMiss{top, WalkMissReason::NotOpened, errno});
        }
        removal.TopStays(parentFd, leaf.c_str());
    }
    ::close(parentFd);
    return ok && ::lstat(LongPath(*host).c_str(), &st) != 0;
}

bool DeleteTree(std::string_view windowsDir) { return DeleteTree(windowsDir, TreeDeletion{}); }

bool RemoveTreeBelow(int parentFd, const std::string& name) {
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
    const TreeDeletion none;
    TreeRemoval removal(none, {});
    TreeWalk walk(removal);
    return walk.RunAt(parentFd, name, {}) && removal.Ok() && !walk.Ended();
}

}  // namespace zarvik::platform

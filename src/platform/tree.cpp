#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"
#include "platform/tree_walk.h"

namespace zarvik::platform {

namespace {

// Deletes what the walk meets: files, links and special files as names in their folder, each
// folder once it is left, a folder that took a link's place as the link. Nothing is reached
// through a link, since every step works on a folder's descriptor and one name in it. With
// `Ours`, only the entries it owns go; what else stands in the tree stays, with everything in it.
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
        if (!Ours(folder.Identity)) {
            Stay(std::string(folder.Path), WalkMissReason::NotCopied, 0);
            return WalkStep::NotBelow;
        }
        // A read-only folder keeps its entries unless its owner may write to it again.
        if (struct stat own; ::fstat(folder.Fd, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU) {
            ok_ = ::fchmod(folder.Fd, (own.st_mode & 07777) | S_IRWXU) == 0 && ok_;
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
            if (!Ours({e.Device, e.Inode})) {
                Stay(path, WalkMissReason::NotCopied, 0);
                continue;
            }
            if (!e.Link && !e.Special && e.ReadOnly && asks_.MayDeleteReadOnly && !asks_.MayDeleteReadOnly(path)) {
                Stay(path, WalkMissReason::Kept, EACCES);
                continue;
            }
            if (::unlinkat(folder.Fd, e.Host.c_str(), 0) != 0 && errno != ENOENT) Stay(path, WalkMissReason::NotActed, errno);
        }
        return WalkStep::Below;
    }

    bool Refused(const WalkFolder& parent, const WalkEntry& entry, int) override {
        // A folder closed to its owner is opened up; the change is refused for a link.
        return OpenFolderToOwner(parent.Fd, entry.Host.c_str()).has_value();
    }

    void Left(const WalkFolder& folder, const WalkFolder& parent, const WalkEntry& entry) override {
        // A folder that is not one to remove was named when it was entered.
        if (!Ours(folder.Identity)) return;
        if (::unlinkat(parent.Fd, entry.Host.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            // One that holds what stays is no failure of its own where the walk named that.
            if (errno == ENOTEMPTY && !ok_) return;
            Stay(std::string(folder.Path), WalkMissReason::NotActed, errno);
        }
    }

    void Missed(const WalkMiss& miss, const WalkFolder& parent, const WalkEntry& entry) override {
        // Swapped for a link or a file since the folder was read: that name goes, not what
        // it names (where it may go at all).
        if (miss.Why == WalkMissReason::ChangedKind) {
            struct stat st;
            if (::fstatat(parent.Fd, entry.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (!Ours({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)})) {
                Stay(miss.Path, WalkMissReason::NotCopied, 0);
                return;
            }
            if (::unlinkat(parent.Fd, entry.Host.c_str(), 0) == 0 || errno == ENOENT) return;
        }
        Stay(miss.Path, miss.Why, miss.Error);
    }

private:
    bool Ours(const DirectoryIdentity& identity) const { return !asks_.Ours || asks_.Ours(identity); }
    void Stay(std::string path, WalkMissReason why, int error) {
        ok_ = false;
        if (asks_.Stayed) asks_.Stayed(WalkMiss{std::move(path), why, error});
    }

    const TreeDeletion& asks_;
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
    } else if (asks.Ours && !asks.Ours({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)})) {
        ok = false;
        if (asks.Stayed) asks.Stayed(WalkMiss{top, WalkMissReason::NotCopied, 0});
    } else if (!S_ISDIR(st.st_mode)) {
        // A file, a link (to whatever it points at) or a special file goes as a name.
        ok = ::unlinkat(parentFd, leaf.c_str(), 0) == 0 || errno == ENOENT;
    } else {
        // A folder closed to its owner is opened up first; the change is refused for a link.
        if ((st.st_mode & S_IRWXU) != S_IRWXU) {
            ::fchmodat(parentFd, leaf.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW);
        }
        TreeRemoval removal(asks, top);
        TreeWalk walk(removal);
        if (walk.Run({.Path = top, .RefuseLink = true, .ForChange = true})) {
            ok = removal.Ok() && !walk.Ended();
        } else if (errno == ELOOP || errno == ENOTDIR) {
            // Swapped for a link or a file since the look: that name goes, not what it names.
            ok = ::unlinkat(parentFd, leaf.c_str(), 0) == 0 || errno == ENOENT;
        } else {
            ok = errno == ENOENT;
            if (!ok && asks.Stayed) asks.Stayed(WalkMiss{top, WalkMissReason::NotOpened, errno});
        }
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

// ---- EntryBelow ----------------------------------------------------------------------

EntryBelow::~EntryBelow() {
    if (parent_ >= 0 && !borrowed_) ::close(parent_);
}

EntryBelow::Way::Way() = default;
EntryBelow::Way::~Way() = default;

bool EntryBelow::IsBelow(std::string_view base, std::string_view path) {
    if (base.empty() || !path.starts_with(base)) return false;
    if (base.ends_with('\\')) return path.size() > base.size();
    return path.size() > base.size() + 1 && path[base.size()] == '\\';
}

int OpenFolderBelow(std::string_view base, std::string_view folder, std::string* hostDir) {
    FolderWay way;
    if (!way.Start(base)) return -1;
    const int reached = way.Reach(folder);
    // The way's own descriptor goes with it: the folder is held by one of its own.
    const int fd = reached >= 0 ? ::fcntl(reached, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd >= 0 && hostDir != nullptr) *hostDir = way.Host();
    return fd;
}

bool EntryBelow::Open(std::string_view base, std::string_view path, Way* way) {
    if (parent_ >= 0 && !borrowed_) ::close(parent_);
    parent_ = -1;
    borrowed_ = false;
    leaf_.clear();
    if (!IsBelow(base, path)) return false;
    const size_t lastSlash = path.rfind('\\');
    const std::string_view folder = path.substr(0, lastSlash);
    const std::string name = ProgramNameToHost(path.substr(lastSlash + 1));
    if (name.empty() || name == "." || name == "..") return false;
    program_ = path.substr(lastSlash + 1);
    leaf_ = name;
    // A root base ("C:\\") is the folder of its entries itself.
    const std::string_view directory = folder.size() < base.size() ? base : folder;
    if (way != nullptr) {
        // The folders the last entry's way shares with this one's stay open: a run through
        // a tree's entries opens each folder once, from its parent.
        if (way->folders_ == nullptr) way->folders_ = std::make_unique<FolderWay>();
        FolderWay& folders = *way->folders_;
        if (folders.Top() != base && !folders.Start(base)) return false;
        const int fd = folders.Reach(directory);
        if (fd < 0) return false;
        parent_ = fd;
        borrowed_ = true;
        // The way keeps its host path while its folder is lent: no copy for each entry.
        wayHost_ = &folders.Host();
        return true;
    }
    wayHost_ = nullptr;
    const int fd = OpenFolderBelow(base, directory, &parentHost_);
    if (fd < 0) return false;
    parent_ = fd;
    return true;
}

bool EntryBelow::Respelled() const {
    if (parent_ < 0 || errno != ENOENT) return false;
    auto other = SpellingIn(parent_, borrowed_ && wayHost_ != nullptr ? *wayHost_ : parentHost_, program_);
    if (!other || *other == leaf_) {
        errno = ENOENT;
        return false;
    }
    leaf_ = std::move(*other);
    return true;
}

std::optional<EntryBelow::Facts> EntryBelow::Look() const {
    struct stat st;
    const auto stat = [&] { return parent_ >= 0 && ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0; };
    if (!stat() && !(Respelled() && stat())) return std::nullopt;
    Facts facts;
    facts.Link = S_ISLNK(st.st_mode);
    facts.Directory = S_ISDIR(st.st_mode);
    facts.Regular = S_ISREG(st.st_mode);
    facts.ReadOnly = !facts.Link && !(st.st_mode & S_IWUSR);
    facts.Size = facts.Regular ? static_cast<uint64_t>(st.st_size) : 0;
    facts.Names = static_cast<uint64_t>(st.st_nlink);
    facts.Device = static_cast<uint64_t>(st.st_dev);
    facts.Inode = static_cast<uint64_t>(st.st_ino);
    return facts;
}

bool EntryBelow::MakeWritable() {
    struct stat st;
    if (parent_ < 0 || ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
    return ::fchmodat(parent_, leaf_.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
}

bool EntryBelow::SetTimes(FileTime access, FileTime write) {
    struct stat st;
    if (parent_ < 0 || ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return false;
    const timespec times[2] = {FileTimeToTimespec(access), FileTimeToTimespec(write)};
    return ::utimensat(parent_, leaf_.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool EntryBelow::OpenForWriting(File& file) {
    file.Close();
    if (parent_ < 0) return false;
    const int fd = ::openat(parent_, leaf_.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EACCES;
        return false;
    }
    file.fd_ = fd;
    return true;
}

bool EntryBelow::Delete() {
    struct stat st;
    if (parent_ < 0 || ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }
    return ::unlinkat(parent_, leaf_.c_str(), 0) == 0;
}

bool EntryBelow::Unlink() { return parent_ >= 0 && ::unlinkat(parent_, leaf_.c_str(), 0) == 0; }

bool EntryBelow::RemoveDirectory() {
    if (parent_ < 0) return false;
    const auto remove = [&] { return ::unlinkat(parent_, leaf_.c_str(), AT_REMOVEDIR) == 0; };
    if (remove() || (Respelled() && remove())) return true;
    struct stat st;
    if (errno != ENOTDIR || ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
        return false;
    return ::unlinkat(parent_, leaf_.c_str(), 0) == 0;
}

}  // namespace zarvik::platform

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"
#include "platform/taken_entry.h"
#include "platform/tree_walk.h"

namespace zarvik::platform {

// ---- EntryBelow ----------------------------------------------------------------------

EntryBelow::~EntryBelow() {
    if (parent_ >= 0 && !borrowed_) ::close(parent_);
}

EntryBelow::Way::Way() = default;
EntryBelow::Way::~Way() = default;
void EntryBelow::Way::Close() { folders_.reset(); }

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
    facts.Id = IdFromStat(st);
    return facts;
}

namespace {

// The flags that keep an entry's name in its folder: on the entry itself, and on the folder.
constexpr int kKeepsNames = FS_IMMUTABLE_FL | FS_APPEND_FL;

// True where the open entry carries one of those flags; a file system that cannot tell them
// (the ioctl refused) has none.
bool FlaggedToStay(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & kKeepsNames) != 0;
}

// Whether the process may pass the sticky rule of a folder for a name it does not own.
bool MayOverrideOwnership() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

}  // namespace

std::optional<EntryBelow::Removal> EntryBelow::LookBeforeRemoval() const {
    // One look at the entry tells a mount's root too, where the kernel knows statx; where it
    // refuses it, a mount is told by its device alone (a bind mount of the same file system
    // then passes, and its unlink fails as it would anyway).
    struct statx sx {};
    bool mountRoot = false;
    struct stat st {};
    const auto look = [&] {
        if (parent_ < 0) return false;
        if (::statx(parent_, leaf_.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_UID, &sx) == 0) {
            mountRoot = (sx.stx_attributes_mask & sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
            st.st_mode = sx.stx_mode;
            st.st_nlink = sx.stx_nlink;
            st.st_uid = sx.stx_uid;
            st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
            return true;
        }
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    };
    if (!look() && !(Respelled() && look())) return std::nullopt;
    Removal removal;
    removal.Names = static_cast<uint64_t>(st.st_nlink);
    struct stat folder;
    if (::fstat(parent_, &folder) != 0) {
        removal.Refusal = errno;
        return removal;
    }
    const uid_t user = ::geteuid();
    if (mountRoot || st.st_dev != folder.st_dev) {
        removal.Refusal = EBUSY;
    } else if (::faccessat(parent_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        removal.Refusal = errno;
    } else if ((folder.st_mode & S_ISVTX) != 0 && user != st.st_uid && user != folder.st_uid && !MayOverrideOwnership()) {
        removal.Refusal = EPERM;
    } else if (FlaggedToStay(parent_)) {
        removal.Refusal = EPERM;
    } else if (S_ISREG(st.st_mode)) {
        // The file's own flags are read through it, opened to read nothing. One the user may not
        // open is passed: such a flag would refuse the overwrite's own open (and the change of
        // mode it takes) as well.
        const int fd = ::openat(parent_, leaf_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {
            if (FlaggedToStay(fd)) removal.Refusal = EPERM;
            ::close(fd);
        }
    }
    return removal;
}

RemovalGuard::Verdict EntryBelow::UnlinkAsTaken(const TakenEntry& taken, RemovalGuard& guard, bool& failed) {
    failed = false;
    if (parent_ < 0) return RemovalGuard::Verdict::Gone;
    const auto verdict = guard.Unlink(parent_, leaf_.c_str(), taken, failed);
    if (verdict != RemovalGuard::Verdict::Gone || errno != ENOENT || !Respelled()) return verdict;
    return guard.Unlink(parent_, leaf_.c_str(), taken, failed);
}

bool EntryBelow::OwnerWritesWhile(const std::function<bool()>& open) {
    struct stat st;
    if (parent_ < 0 || ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR)) return open();
    // The mode is changed and given back through the file itself: whatever takes its name
    // meanwhile is not changed, and the file has its own mode again before anything is done
    // with it (a removal that then fails leaves it as it was).
    const int held = ::openat(parent_, leaf_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat now;
    if (held < 0 || ::fstat(held, &now) != 0 || IdFromStat(now) != IdFromStat(st) ||
        ::fchmod(held, (now.st_mode & 07777) | S_IWUSR) != 0) {
        if (held >= 0) ::close(held);
        errno = EACCES;
        return false;
    }
    const bool opened = open();
    const int error = errno;
    ::fchmod(held, now.st_mode & 07777);
    ::close(held);
    errno = error;
    return opened;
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

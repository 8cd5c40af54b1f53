#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_attributes.h"
#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "platform/host_copy.h"
#include "platform/host_names.h"
#include "platform/name_index.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"
#include "platform/tree_walk.h"
#include "platform/move_set.h"
#include "platform/taken_entry.h"

namespace zarvik::platform {

namespace {

DirectoryStamp StampOf(const struct stat& st) {
    return {IdFromStat(st), int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
}

std::string LeafOf(const std::string& host) {
    const size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

std::string DirOf(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The same at a place of the file, without a seek of its own.
bool WriteAllAt(int fd, const char* data, size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the user extended attributes (the DOS attribute bits among them) from one entry to
// another through the three calls given. A target that keeps none loses nothing it could hold.
template <class List, class Get, class Set>
bool CopyUserAttributesWith(List list, Get get, Set set) {
    // The names of most files' attributes fit here: a copy lists them for every file.
    char few[1024];
    std::string many;
    char* names = few;
    size_t room = sizeof few;
    ssize_t len;
    while ((len = list(names, room)) < 0 && errno == ERANGE) {
        many.resize(room * 4);
        names = many.data();
        room = many.size();
    }
    if (len < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;
    std::string value;
    for (size_t pos = 0; pos < static_cast<size_t>(len); pos += std::strlen(names + pos) + 1) {
        const char* name = names + pos;
        if (std::strncmp(name, "user.", 5) != 0) continue;
        const ssize_t size = get(name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = get(name, value.data(), value.size());
        if (got < 0) return false;
        if (set(name, value.data(), static_cast<size_t>(got)) != 0) {
            if (errno == ENOTSUP || errno == EOPNOTSUPP) return true;
            return false;
        }
    }
    return true;
}

// What a copy of the user attributes met of the DOS bits, when asked: whether the source
// lists them, their value when read, and whether the target took them.
struct DosCarried {
    bool Listed = false;  // the list of names was read
    bool InList = false;
    bool Read = false;
    bool Set = false;
    std::optional<uint32_t> Value;
    // The source's bits, and the target's, where the copy found them out.
    bool SourceKnown() const { return Listed && (!InList || Read); }
    bool TargetKnown() const { return SourceKnown() && (!InList || Set); }
};

bool CopyUserAttributes(int in, int out, DosCarried* met = nullptr) {
    const auto isDos = [](const char* name) { return std::strcmp(name, kDosAttribName) == 0; };
    return CopyUserAttributesWith(
        [in, met, isDos](char* names, size_t size) {
            const ssize_t len = ::flistxattr(in, names, size);
            if (met != nullptr && len >= 0) {
                met->Listed = true;
                for (size_t pos = 0; pos < static_cast<size_t>(len); pos += std::strlen(names + pos) + 1) {
                    met->InList = met->InList || isDos(names + pos);
                }
            }
            return len;
        },
        [in, met, isDos](const char* name, void* value, size_t size) {
            const ssize_t n = ::fgetxattr(in, name, value, size);
            if (met != nullptr && value != nullptr && n >= 0 && isDos(name)) {
                met->Read = true;
                met->Value = ParseDosAttribute(std::string_view(static_cast<const char*>(value), static_cast<size_t>(n)));
            }
            return n;
        },
        [out, met, isDos](const char* name, const void* value, size_t size) {
            const int r = ::fsetxattr(out, name, value, size, 0);
            if (met != nullptr && r == 0 && isDos(name)) met->Set = true;
            return r;
        });
}

}  // namespace

// Copies the regular file's data, keeping its holes: only the stretches that hold data are
// copied, and the size is set at the end, so that a hole at the end stays one too. The
// kernel copies where it can; the bytes are read and written where it cannot.
bool CopyHostData(int in, int out, const struct stat& st, KernelCopy* kernel) {
    const off_t size = st.st_size;
    // A file that takes as much room as its length has no hole worth keeping (as cp judges
    // it): the search for holes is left out.
    const bool sparse = st.st_blocks < (size + 511) / 512;
    std::string buf;
    const auto bufferSize = [size] { return static_cast<size_t>(std::min<off_t>(size, off_t{1} << 20)); };
    const auto device = static_cast<uint64_t>(st.st_dev);
    if (kernel != nullptr && std::ranges::find(kernel->RefusedFrom, device) != kernel->RefusedFrom.end())
        buf.resize(bufferSize());
    for (off_t at = 0; at < size;) {
        off_t data = at;
        off_t end = size;
        if (sparse) {
            data = ::lseek(in, at, SEEK_DATA);
            if (data < 0 && errno == ENXIO) break;  // nothing but a hole is left
            if (data < 0) data = at;                // holes unknown here: all of it is data
            end = ::lseek(in, data, SEEK_HOLE);
            if (end < 0) end = size;
        }
        for (off_t pos = data; pos < end;) {
            ssize_t n = -1;
            if (buf.empty()) {
                off_t from = pos;
                off_t to = pos;
                n = ::copy_file_range(in, &from, out, &to, static_cast<size_t>(end - pos), 0);
                if (n < 0 && errno == EINTR) continue;
                // Across file systems the kernel may refuse; a buffer of no more than the
                // file needs takes over.
                if (n < 0) buf.resize(bufferSize());
                if (n < 0 && kernel != nullptr && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP))
                    kernel->RefusedFrom.push_back(device);
            }
            if (!buf.empty()) {
                n = ::pread(in, buf.data(), static_cast<size_t>(std::min<off_t>(end - pos, static_cast<off_t>(buf.size()))), pos);
                if (n < 0 && errno == EINTR) continue;
                if (n > 0 && !WriteAllAt(out, buf.data(), static_cast<size_t>(n), pos)) return false;
            }
            if (n <= 0) return n == 0;
            pos += n;
        }
        at = end;
    }
    // Without holes every byte up to the size was written: the length needs no call of its own.
    return !sparse || ::ftruncate(out, size) == 0;
}

// Copies the regular file open as `in` (`st` its facts) to a new entry `name` of the directory
// `dirFd` (AT_FDCWD: a host path, which must not exist), keeping its mode, times and user
// extended attributes; on failure nothing is left at the target. A durable copy is on the
// medium when this returns; otherwise the caller makes it so (a tree is written out at once
// when it is whole, not a wait for the disk per file).
bool CopyOpenHostFileAt(int in, const struct stat& st, int dirFd, const char* name, bool durable, TakenEntry* written,
                        KernelCopy* kernel) {
    // The owner's to write until it is whole, as mv makes it: an extended attribute needs the
    // write right, which a read-only file's mode would refuse to all but root. Then the
    // source's mode, whatever the umask.
    const int out = ::openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (out < 0) return false;
    bool ok = CopyHostData(in, out, st, kernel);
    if (ok) ok = CopyUserAttributes(in, out);
    if (ok) ok = ::fchmod(out, st.st_mode & 07777) == 0;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok) ::futimens(out, times);
    if (ok && durable && ::fsync(out) != 0) ok = false;
    // The copy as its write ended: only that file goes again, here or later.
    const std::optional<TakenEntry> made = TakenFromOpen(out);
    if (::close(out) != 0) ok = false;
    if (!ok) {
        const int error = errno;
        RemovalGuard guard;
        bool failed = false;
        if (made) guard.Unlink(dirFd, name, *made, failed);
        errno = error;
    }
    if (ok && written != nullptr) *written = made.value_or(TakenEntry{});
    return ok;
}

// The regular file `name` of the directory `dirFd` (AT_FDCWD: a path), opened for reading
// and never through a link; -1 when it is anything else now.
int OpenRegularAt(int dirFd, const char* name, struct stat& st) {
    const int in = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return -1;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return -1;
    }
    return in;
}

AttributeChange ChangeFileAttributes(std::string_view windowsPath, uint32_t attributes) {
    const auto host = ToHostPathForChange(windowsPath);
    if (!host) {
        errno = ENOENT;
        return AttributeChange::Failed;
    }
    struct stat st;
    if (::stat(LongPath(*host).c_str(), &st) != 0) return AttributeChange::Failed;
    return ChangeHostAttributes(LongPath(*host).c_str(), st, LeafOf(*host), attributes);
}

AttributeChange ChangeHostAttributes(const char* hostPath, const struct stat& st, std::string_view leaf, uint32_t attributes) {
    const mode_t mode = st.st_mode & 07777;
    const mode_t wanted = (attributes & kAttrReadOnly) ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                       : (mode | S_IWUSR);
    // The extended attribute needs write permission: open it up for the moment.
    if (!(mode & S_IWUSR) && ::chmod(hostPath, mode | S_IWUSR) != 0) return AttributeChange::Failed;
    const uint32_t dos = attributes & (kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive | kAttrCompressed);
    char text[16];
    const int len = std::snprintf(text, sizeof text, "0x%X", dos);
    AttributeChange result = AttributeChange::Done;
    if (::setxattr(hostPath, kDosAttribName, text, static_cast<size_t>(len), 0) != 0) {
        if (errno == ENOTSUP || errno == EOPNOTSUPP) {
            // Nowhere to keep the bits: only what the name and mode say holds, read-only
            // among it.
            constexpr uint32_t kDosBits = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
            const uint32_t shown = ComposeAttributes(S_ISDIR(st.st_mode), wanted, leaf, std::nullopt);
            if ((shown & kDosBits) != (attributes & kDosBits)) result = AttributeChange::DosBitsNotKept;
        } else {
            result = AttributeChange::Failed;
        }
    }
    if (wanted != mode || !(mode & S_IWUSR)) {
        if (::chmod(hostPath, result == AttributeChange::Failed ? mode : wanted) != 0) {
            result = AttributeChange::Failed;
        }
    }
    return result;
}

bool CopyPermissions(std::string_view from, std::string_view to) {
    const auto source = ToHostPath(from);
    const auto target = ToHostPathForChange(to, Leaf::Itself);
    struct stat st, own;
    if (!source || !target || ::lstat(LongPath(*source).c_str(), &st) != 0 || ::lstat(LongPath(*target).c_str(), &own) != 0 ||
        S_ISLNK(own.st_mode)) {
        return false;
    }
    const LongPath sourceAt(*source);
    const LongPath targetAt(*target);
    const char* in = sourceAt.c_str();
    const char* out = targetAt.c_str();
    // The attributes need write permission on the target, so they go before its mode.
    const bool ok = CopyUserAttributesWith(
        [in](char* names, size_t size) { return ::llistxattr(in, names, size); },
        [in](const char* name, void* value, size_t size) { return ::lgetxattr(in, name, value, size); },
        [out](const char* name, const void* value, size_t size) { return ::lsetxattr(out, name, value, size, 0); });
    // Set-user and set-group bits are not carried: the copy belongs to whoever made it.
    return ::chmod(out, st.st_mode & 01777) == 0 && ok;
}

bool SetFileAttributes(std::string_view windowsPath, uint32_t attributes) {
    return ChangeFileAttributes(windowsPath, attributes) == AttributeChange::Done;
}

bool SetFileTimes(std::string_view windowsPath, std::optional<FileTime> creation, std::optional<FileTime> access,
                  std::optional<FileTime> write) {
    // The host keeps no settable creation time; it is left as it is.
    (void)creation;
    const auto host = ToHostPathForChange(windowsPath);
    if (!host) return false;
    timespec times[2];
    times[0] = access ? FileTimeToTimespec(*access) : timespec{0, UTIME_OMIT};
    times[1] = write ? FileTimeToTimespec(*write) : timespec{0, UTIME_OMIT};
    if (!access && !write) {
        struct stat st;
        return ::stat(LongPath(*host).c_str(), &st) == 0;
    }
    return ::utimensat(AT_FDCWD, LongPath(*host).c_str(), times, 0) == 0;
}

bool PathExists(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    struct stat st;
    return host && ::lstat(LongPath(*host).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    struct stat st;
    return host && ::stat(LongPath(*host).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint32_t> MakeFolderToFill(int parentFd, const char* name, uint32_t mode, std::optional<uint32_t> umask) {
    if (::mkdirat(parentFd, name, S_IRWXU) != 0) return std::nullopt;
    const uint32_t mask = umask ? *umask : CurrentUmask();
    // A umask that takes some of the owner's rights (0777 makes a folder nobody may fill)
    // leaves the folder to be opened to him.
    if ((mask & S_IRWXU) != 0) {
        struct stat st;
        if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
            (st.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmodat(parentFd, name, static_cast<mode_t>((st.st_mode & 07777) | S_IRWXU), AT_SYMLINK_NOFOLLOW);
    }
    return mode & 07777 & ~mask;
}

bool GiveFolderTheUmasksMode(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    struct stat st;
    if (!host || ::lstat(LongPath(*host).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // The set-group-ID bit its parent gave it stays, as mkdir leaves it.
    const auto mode = static_cast<mode_t>((0777 & ~CurrentUmask()) | (st.st_mode & S_ISGID));
    return (st.st_mode & 07777) == mode || ::chmod(LongPath(*host).c_str(), mode) == 0;
}

bool CreateDirectory(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath);
    if (!host) return false;
    // A folder made to stand, not filled by the program: it has the umask's mode at once.
    const auto mode = MakeFolderToFill(AT_FDCWD, LongPath(*host).c_str());
    if (!mode) return false;
    struct stat st;
    if (::lstat(LongPath(*host).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        ::chmod(LongPath(*host).c_str(), static_cast<mode_t>(*mode | (st.st_mode & S_ISGID)));
    NoteNewDirectory(*host);
    return true;
}

bool CreateDirectory(std::string_view windowsPath, DirectoryStamp& made, bool asWritten) {
    const auto host = ToHostPathForChange(windowsPath, asWritten ? Leaf::AsWritten : Leaf::Follow);
    if (!host || !MakeFolderToFill(AT_FDCWD, LongPath(*host).c_str())) return false;
    // Its parent's kept names take it; of its own none are kept: whoever holds it as made
    // knows them.
    NoteCreated(*host);
    // A stamp that cannot be had is one nothing shows: the directory is then taken as any.
    struct stat st;
    made = ::lstat(LongPath(*host).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? StampOf(st) : DirectoryStamp{};
    return true;
}

bool RemoveDirectory(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    return host && ::rmdir(LongPath(*host).c_str()) == 0;
}

bool SameFile(std::string_view a, std::string_view b) {
    const auto hostA = ToHostPath(a);
    const auto hostB = ToHostPath(b);
    struct stat sa, sb;
    if (!hostA || !hostB || ::stat(LongPath(*hostA).c_str(), &sa) != 0 || ::stat(LongPath(*hostB).c_str(), &sb) != 0) return false;
    return IdFromStat(sa) == IdFromStat(sb);
}

bool DeleteFile(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    if (!host) return false;
    struct stat st;
    if (::lstat(LongPath(*host).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    // As on Windows, a read-only file stays until its attribute is cleared.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return false;
    return ::unlink(LongPath(*host).c_str()) == 0;
}

// Copies the symbolic link `name` of the directory `dirFd` as a link to `toName` in the
// directory `toFd` (AT_FDCWD: a host path): what it names is not read.
bool CopyHostLinkInto(int dirFd, const char* name, int toFd, const char* toName) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(dirFd, name, target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return false;
    target.resize(static_cast<size_t>(n));
    if (::symlinkat(target.c_str(), toFd, toName) != 0) return false;
    // The copy is the same link: it keeps the link's own times, as cp -a and mv keep them.
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(toFd, toName, times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
}

// The same to a host path `to`.
bool CopyHostLinkAt(int dirFd, const char* name, const std::string& to) {
    return CopyHostLinkInto(dirFd, name, AT_FDCWD, LongPath(to).c_str());
}

bool CopyHostLink(const std::string& from, const std::string& to) {
    return CopyHostLinkAt(AT_FDCWD, LongPath(from).c_str(), to);
}

namespace {

// The made folder `to` reached through its way, while it is the one made: its descriptor (the
// way's own until its next call), or -1 with errno.
int ReachMade(FolderWay& toWay, const MadeFolder& to) {
    if (toWay.Top() != to.Top && !toWay.Start(to.Top)) return -1;
    const int out = toWay.Reach(to.Path);
    if (out < 0) return -1;
    struct stat st;
    if (::fstat(out, &st) != 0 || IdFromStat(st) != to.Made) {
        errno = ESTALE;
        return -1;
    }
    return out;
}

}  // namespace

bool CopyFolderFacts(FolderWay& fromWay, const ListedSource& from, FolderWay& toWay, const MadeFolder& to) {
    // The source's facts are read before the target is reached: both ways may hold a folder of
    // the other, but a descriptor stays its folder's until the next call. Its extended
    // attributes and times come from it only while it is the folder listed.
    int in = -1;
    struct stat st {};
    const bool identified = from.Listed.Known();
    if ((fromWay.Top() == from.Top || fromWay.Start(from.Top)) && (in = fromWay.Reach(from.Path)) >= 0 &&
        (::fstat(in, &st) != 0 || !S_ISDIR(st.st_mode) ||
         (identified && IdFromStat(st) != from.Listed)))
        in = -1;
    const int out = ReachMade(toWay, to);
    if (out < 0) return false;
    // The attributes need write permission on the target, so they go before its mode.
    const bool ok = in >= 0 && CopyUserAttributes(in, out);
    const timespec stamps[2] = {st.st_atim, st.st_mtim};
    if (in >= 0 && from.Times) ::futimens(out, stamps);
    // A source whose mode was not listed gives the one it shows while it is the folder
    // listed (where that is known); without one the copy stays its owner's alone.
    if (!from.Mode && in < 0) return false;
    const auto mode = static_cast<uint32_t>(from.Mode ? *from.Mode : st.st_mode);
    // Set-user and set-group bits are not carried: the copy belongs to whoever made it.
    return ::fchmod(out, static_cast<mode_t>(mode & 01777)) == 0 && ok;
}

bool GiveMadeFolderItsMode(FolderWay& toWay, const MadeFolder& to, uint32_t mode) {
    const int out = ReachMade(toWay, to);
    struct stat st;
    if (out < 0 || ::fstat(out, &st) != 0) return false;
    // The set-group-ID bit its parent gave it stays, as mkdir leaves it.
    const auto wanted = static_cast<mode_t>((mode & 01777) | (st.st_mode & S_ISGID));
    return (st.st_mode & 07777) == wanted || ::fchmod(out, wanted) == 0;
}

bool IsSymbolicLink(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    struct stat st;
    return host && ::lstat(LongPath(*host).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<DirectoryIdentity> EntryIdentityOf(std::string_view windowsPath, uint32_t* mode) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::Itself);
    struct stat st;
    if (!host || ::lstat(LongPath(*host).c_str(), &st) != 0) return std::nullopt;
    if (mode != nullptr) *mode = static_cast<uint32_t>(st.st_mode);
    return IdFromStat(st);
}

bool CopySymbolicLink(std::string_view from, std::string_view to) {
    const auto src = ToHostPathForChange(from, Leaf::Itself);
    const auto dst = ToHostPathForChange(to, Leaf::AsWritten);
    if (!src || !dst || !CopyHostLink(*src, *dst)) return false;
    NoteCreated(*dst);
    return true;
}

bool CreateHardLink(std::string_view existing, std::string_view to) {
    const auto from = ToHostPathForChange(existing, Leaf::Itself);
    const auto dst = ToHostPathForChange(to, Leaf::AsWritten);
    if (!from || !dst || ::link(LongPath(*from).c_str(), LongPath(*dst).c_str()) != 0) return false;
    NoteCreated(*dst);
    return true;
}

bool IsSpecialFile(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    struct stat st;
    return host && ::stat(LongPath(*host).c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

namespace {

// True unless the mount table shows each file system of the folders mounted exactly once:
// only a file system mounted twice (a bind mount, or one mounted in two places) lets a path
// reach a folder by another way than through the folders above it. A device the table does
// not show (the table unreadable, or a file system that gives its folders devices of their
// own, as btrfs gives its subvolumes) is taken as mounted twice.
bool MountedOtherThanOnce(const std::vector<DirectoryIdentity>& folders) {
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    std::string table;
    char block[8192];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0) return true;
            break;
        }
        table.append(block, static_cast<size_t>(n));
    }
    std::vector<std::pair<uint64_t, int>> mounted;
    for (const DirectoryIdentity& folder : folders) {
        if (std::none_of(mounted.begin(), mounted.end(), [&](const auto& m) { return m.first == folder.Device; }))
            mounted.emplace_back(folder.Device, 0);
    }
    // Each line: mount id, parent id, major:minor of the file system, ...
    for (size_t at = 0; at < table.size();) {
        const size_t end = std::min(table.find('\n', at), table.size());
        unsigned major = 0, minor = 0;
        if (std::sscanf(table.c_str() + at, "%*u %*u %u:%u", &major, &minor) == 2) {
            const uint64_t device = makedev(major, minor);
            for (auto& m : mounted) {
                if (m.first == device) ++m.second;
            }
        }
        at = end + 1;
    }
    return std::any_of(mounted.begin(), mounted.end(), [](const auto& m) { return m.second != 1; });
}

}  // namespace

bool IsWithin(std::string_view dir, std::string_view path) {
    const auto hostPath = ToHostPath(path);
    WalkedDirectory top;
    if (!hostPath || !top.OpenTop(dir)) return false;
    const auto self = top.Identity();
    if (!self) return false;
    // The path's nearest existing part and every folder above it, as the path leads there
    // and as its links resolve.
    std::vector<DirectoryIdentity> above;
    std::string at = *hostPath;
    for (;;) {
        struct stat st;
        if (::stat(LongPath(at).c_str(), &st) == 0) {
            above.push_back(IdFromStat(st));
            if (above.back() == *self) return true;
            char* real = ::realpath(at.c_str(), nullptr);
            if (real == nullptr) break;
            at = real;
            std::free(real);
        }
        if (at == "/" || at.empty()) break;
        at = DirOf(at);
    }
    // Reached by none of those ways, the path can still lie in the tree: where a folder of
    // the tree is mounted elsewhere as well (a bind mount), the path passes it there. Only a
    // file system of the path's folders mounted more than once can show one of them in the
    // tree too: the tree is searched only then, not for every folder copied.
    return !above.empty() && MountedOtherThanOnce(above) && TreeHoldsAny(std::move(top), above);
}

std::optional<uint64_t> AllocatedSize(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    struct stat st;
    if (!host || ::stat(LongPath(*host).c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_blocks) * 512;
}

bool SyncFileSystem(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return false;
    const int fd = ::open(LongPath(*host).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

// ---- HeldDirectory ------------------------------------------------------------------

HeldDirectory::~HeldDirectory() { Close(); }

bool HeldDirectory::Open(std::string_view windowsDir, bool forChange) {
    Close();
    auto host = forChange ? ToHostPathForChange(windowsDir) : ToHostPath(windowsDir);
    if (!host) return false;
    const int fd = ::open(LongPath(*host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = windowsDir;
    host_ = std::move(*host);
    return true;
}

bool HeldDirectory::OpenBelow(std::string_view base, std::string_view windowsDir) {
    Close();
    const int fd = OpenFolderBelow(base, windowsDir, &host_);
    if (fd < 0) return false;
    fd_ = fd;
    path_ = windowsDir;
    base_ = base;
    return true;
}

bool HeldDirectory::OpenBelow(std::string_view base, std::string_view windowsDir, FolderWay& way) {
    Close();
    if (way.Top() != base && !way.Start(base)) return false;
    const int reached = way.Reach(windowsDir);
    // Held as a descriptor of its own: the way moves on to the next directory.
    const int fd = reached >= 0 ? ::fcntl(reached, F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0) return false;
    fd_ = fd;
    host_ = way.Host();
    path_ = windowsDir;
    base_ = base;
    return true;
}

bool HeldDirectory::OpenThrough(std::string_view top, std::string_view windowsDir, FolderWay& way) {
    if (!OpenBelow(top, windowsDir, way)) return false;
    base_.clear();
    return true;
}

bool HeldDirectory::Is(const DirectoryIdentity& identity) const {
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 &&
           IdFromStat(st) == identity;
}

std::optional<TakenEntry> HeldDirectory::TakenAt(std::string_view name) const {
    const auto leaf = HostLeaf(name);
    struct stat st;
    if (!leaf || ::fstatat(fd_, leaf->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return TakenFromStat(st);
}

void HeldDirectory::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    host_.clear();
    base_.clear();
    made_.reset();
    takenAsMade_ = false;
}

bool HeldDirectory::CopyLink(std::string_view name, std::string_view to) const {
    auto leaf = HostLeaf(name);
    const auto dst = ToHostPathForChange(to, Leaf::AsWritten);
    if (!leaf || !dst) return false;
    struct stat st;
    if (::fstatat(fd_, leaf->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (auto other = Respelled(name)) leaf = std::move(other);
    }
    if (!CopyHostLinkAt(fd_, leaf->c_str(), *dst)) return false;
    NoteCreated(*dst);
    return true;
}

namespace {

// Makes the entry `leaf` of the directory `dirFd` anew through `make`, which writes what is to
// stand there at the name it is given: a name of its own beside `leaf`, renamed over it once it
// is whole, so that a failed copy leaves what stood at `leaf` as it was. `make` takes a free
// name reserved as an empty file, open as the descriptor it is given.
template <class Make>
bool ReplaceThrough(int dirFd, const std::string& leaf, Make make) {
    static std::atomic<uint64_t> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The process and a count: names no two copies of this program take at once.
        const uint64_t n = (static_cast<uint64_t>(::getpid()) << 24) + counter.fetch_add(1);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".zarvik-%llx", static_cast<unsigned long long>(n));
        temp = leaf + suffix;
        fd = ::openat(dirFd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = make(fd, temp);
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::renameat(dirFd, temp.c_str(), dirFd, leaf.c_str()) == 0) return true;
    if (ok) error = errno;
    ::unlinkat(dirFd, temp.c_str(), 0);
    errno = error;
    return false;
}

}  // namespace

bool HeldDirectory::CopyLinkReplacing(std::string_view name, const HeldDirectory& into, std::string_view toName) const {
    auto leaf = HostLeaf(name);
    const auto dst = into.HostLeaf(toName);
    if (!leaf || !dst || into.fd_ < 0) {
        errno = ENOENT;
        return false;
    }
    struct stat st;
    if (::fstatat(fd_, leaf->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (auto other = Respelled(name)) leaf = std::move(other);
    }
    // The reserved name is taken by the link: the empty file goes first.
    return ReplaceThrough(into.fd_, *dst, [&](int, const std::string& temp) {
        return ::unlinkat(into.fd_, temp.c_str(), 0) == 0 && CopyHostLinkInto(fd_, leaf->c_str(), into.fd_, temp.c_str());
    });
}

bool File::CopyReplacing(const HeldDirectory& into, std::string_view name) const {
    struct stat st;
    const auto dst = into.HostLeaf(name);
    if (!dst || into.fd_ < 0) {
        errno = ENOENT;
        return false;
    }
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    // The file itself under another name (or the same in another case, as a path finds it):
    // writing it anew would put nothing in its place.
    struct stat there;
    auto found = *dst;
    if (::fstatat(into.fd_, found.c_str(), &there, 0) != 0) {
        if (auto other = SpellingIn(into.fd_, into.host_, name)) found = std::move(*other);
    }
    if (::fstatat(into.fd_, found.c_str(), &there, 0) == 0 && IdFromStat(there) == IdFromStat(st)) {
        errno = EINVAL;
        return false;
    }
    return ReplaceThrough(into.fd_, *dst, [&](int out, const std::string&) {
        return CopyHostData(fd_, out, st, nullptr) && ::fchmod(out, st.st_mode & 07777) == 0;
    });
}

bool MakeDirectoryThrough(FolderWay& way, std::string_view top, std::string_view windowsDir, DirectoryIdentity* made,
                          const DirectoryIdentity* parent) {
    if (way.Top() != top && !way.Start(top)) return false;
    const size_t slash = windowsDir.rfind('\\');
    if (slash == std::string_view::npos || windowsDir.size() <= top.size()) return false;
    std::string_view parentPath = windowsDir.substr(0, slash);
    if (parentPath.size() < top.size()) parentPath = top;  // the top is a root ("C:\\")
    const int fd = way.Reach(parentPath);
    if (fd < 0) return false;
    struct stat held;
    if (parent != nullptr && (::fstat(fd, &held) != 0 || IdFromStat(held) != *parent)) {
        errno = ESTALE;
        return false;
    }
    const std::string leaf = ProgramNameToHost(windowsDir.substr(slash + 1));
    if (MakeFolderToFill(fd, leaf.c_str())) {
        NoteCreatedIn(fd, way.Host(), leaf);
        struct stat st;
        if (made != nullptr && ::fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            *made = IdFromStat(st);
        return true;
    }
    struct stat st;
    return errno == EEXIST && ::fstatat(fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> HeldDirectory::Respelled(std::string_view name) const {
    if (base_.empty() || fd_ < 0 || errno != ENOENT) return std::nullopt;
    return SpellingIn(fd_, host_, name);
}

void HeldDirectory::TakeAsMade(const DirectoryStamp& made) {
    if (fd_ < 0) return;
    made_ = made;
    takenAsMade_ = true;
}

bool HeldDirectory::Unchanged() const {
    if (!made_) return false;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || StampOf(st) != *made_) made_.reset();
    return made_.has_value();
}

void HeldDirectory::Restamp() const {
    struct stat st;
    if (::fstat(fd_, &st) == 0) {
        made_ = StampOf(st);
    } else {
        made_.reset();
    }
}

uint32_t HeldDirectory::Umask() const {
    if (!umask_) umask_ = CurrentUmask();
    return *umask_;
}

std::optional<DirectoryStamp> HeldDirectory::MakeDirectory(std::string_view name) {
    const auto leaf = HostLeaf(name);
    if (!leaf || !takenAsMade_) return std::nullopt;
    // The exclusive make settles that the name is free as written, whoever changed the
    // directory since (a file made in it as written takes it out of the program's own): the
    // next folder of a chain, which comes after its file, is then not made by its whole path,
    // a walk of every folder above it.
    const bool own = Unchanged();
    if (!MakeFolderToFill(fd_, leaf->c_str(), 0777, Umask())) {
        made_.reset();
        return std::nullopt;
    }
    struct stat st;
    const bool seen = ::fstatat(fd_, leaf->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    if (own) {
        Restamp();
    } else {
        NoteCreatedIn(fd_, host_, *leaf);
    }
    return seen ? StampOf(st) : DirectoryStamp{};
}

std::string HeldDirectory::PathOf(std::string_view name) const {
    std::string path = path_;
    if (path.empty() || path.back() != '\\') path.push_back('\\');
    path.append(name);
    return path;
}

std::optional<std::string> HeldDirectory::HostLeaf(std::string_view name) const {
    // One pass for both separators (find_first_of looks for each at every character).
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (fd_ < 0 || name.empty() || name == "." || name == ".." || std::ranges::any_of(name, separator)) {
        return std::nullopt;
    }
    return ProgramNameToHost(name);
}

bool HeldDirectory::NameIsFree(std::string_view name) const {
    const auto same = fd_ >= 0 ? MatchNamesNoCaseIn(fd_, host_, name) : std::nullopt;
    return same && same->empty();
}

// ---- File ---------------------------------------------------------------------------

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_), known_(std::move(other.known_)), lastWrite_(other.lastWrite_) {
    other.fd_ = -1;
    other.known_.reset();
    other.lastWrite_.reset();
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        known_ = std::move(other.known_);
        lastWrite_ = other.lastWrite_;
        other.fd_ = -1;
        other.known_.reset();
        other.lastWrite_.reset();
    }
    return *this;
}

bool File::Open(std::string_view windowsPath, Mode mode, Links links) {
    Close();
    const auto host = mode == Mode::Read              ? ToHostPath(windowsPath)
                      : mode == Mode::CreateAsWritten ? ToHostPathForChange(windowsPath, Leaf::AsWritten)
                                                      : ToHostPathForChange(windowsPath);
    if (!host) return false;
    int flags = O_CLOEXEC;
    switch (mode) {
        case Mode::Read: flags |= O_RDONLY; break;
        case Mode::ReadWrite: flags |= O_RDWR; break;
        case Mode::CreateAlways: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
        case Mode::OpenOrCreate: flags |= O_RDWR | O_CREAT; break;
        case Mode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        case Mode::CreateAsWritten: flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW; break;
    }
    struct stat st;
    // Writing into a read-only file is refused as on Windows, whoever runs the program
    // (checked before the open, which would already truncate).
    if (mode != Mode::Read && ::stat(LongPath(*host).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;
    // Opened without waiting, so that a named pipe cannot hang the program; only files
    // and devices are taken.
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    const int fd = ::open(LongPath(*host).c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) ||
        (links == Links::Refuse && st.st_uid != ::geteuid())) {
        ::close(fd);
        return false;
    }
    // A regular file ignores the flag; a device is read and written waiting, as a file is.
    if (!S_ISREG(st.st_mode)) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    if ((flags & O_CREAT) != 0) NoteCreated(*host);
    return true;
}

void File::Close() {
    known_.reset();
    lastWrite_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool File::OpenIn(const HeldDirectory& directory, std::string_view name, Mode mode, const File* permissionsOf) {
    Close();
    const auto leaf = directory.HostLeaf(name);
    // Made new under this very name: CreateAsWritten takes no heed of names that differ from
    // it only in case, CreateNew takes them for this one.
    const bool creating = mode == Mode::CreateNew || mode == Mode::CreateAsWritten;
    // In a directory that holds only the program's own names, none of which equals this one
    // without case, the name is free as it is. A file made as written asks no such thing (the
    // exclusive create settles it): the directory is not looked at for it, two calls a file
    // less in a tree's copy, and it is no longer taken as made.
    const bool own = leaf && mode == Mode::CreateNew && directory.Unchanged();
    // A name equal to this one without case stands for it, as the whole path would find it:
    // that is settled by the path.
    if (!leaf && !directory.base_.empty()) {
        errno = ENOENT;
        return false;
    }
    if (!leaf || (mode != Mode::Read && !creating) ||
        (mode == Mode::CreateNew && !own && !directory.NameIsFree(name))) {
        return Open(directory.PathOf(name), mode);
    }
    if (creating) {
        const bool permissionsKnown = permissionsOf != nullptr && permissionsOf->known_ && permissionsOf->known_->Stat;
        const mode_t permissions = permissionsKnown ? (permissionsOf->known_->Mode & 0777) | S_IWUSR : 0666;
        const int fd = ::openat(directory.fd_, leaf->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, permissions);
        if (own && fd >= 0) {
            directory.Restamp();
        } else {
            directory.made_.reset();
        }
        if (fd < 0) {
            if (errno == EEXIST) return false;
            return Open(directory.PathOf(name), mode);
        }
        // Made here as new: a regular file, and nobody else's.
        fd_ = fd;
        known_ = Known{};
        known_->MadeNew = true;
        if (permissionsKnown) known_->MadeMode = permissions & ~directory.Umask();
        if (!own) NoteCreatedIn(directory.fd_, directory.host_, *leaf);
        return true;
    }
    // A link put in the file's place since it was looked at is not followed here: the whole
    // path answers for it, except below a base, where nothing is reached by a path.
    int fd = ::openat(directory.fd_, leaf->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (const auto other = directory.Respelled(name))
            fd = ::openat(directory.fd_, other->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    }
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = fd < 0 ? errno : EACCES;
        if (fd >= 0) ::close(fd);
        errno = error;
        return directory.base_.empty() && Open(directory.PathOf(name), mode);
    }
    fd_ = fd;
    // Made from a value: clang takes a nested struct with member initialisers for one that
    // cannot be made without arguments.
    Known& known = known_.emplace(Known{});
    known.Stat = true;
    known.Mode = st.st_mode & (S_IFMT | 07777);
    known.Size = st.st_size;
    known.Blocks = st.st_blocks;
    return true;
}

namespace {

// Repeats a transfer of `bytes` (`step` is told how many are done) until all are done or the
// source ends: the bytes done; -1 with errno when an error comes before any byte.
template <class Step>
int64_t Repeat(size_t bytes, Step step) {
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done > 0 ? static_cast<int64_t>(done) : -1;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

}  // namespace

int64_t File::Read(void* buffer, size_t bytes) {
    if (fd_ < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    return Repeat(bytes, [&](size_t done) { return ::read(fd_, p + done, bytes - done); });
}

int64_t File::ReadAt(int64_t position, void* buffer, size_t bytes) const {
    if (fd_ < 0 || position < 0) return -1;
    auto* p = static_cast<char*>(buffer);
    return Repeat(bytes, [&](size_t done) {
        return ::pread(fd_, p + done, bytes - done, static_cast<off_t>(position + static_cast<int64_t>(done)));
    });
}

int64_t File::Write(const void* buffer, size_t bytes) {
    if (fd_ < 0) return -1;
    const bool written = WriteAll(fd_, static_cast<const char*>(buffer), bytes);
    // Part of the bytes may stand even where the write failed.
    const int error = errno;
    NoteWrite();
    errno = error;
    return written ? static_cast<int64_t>(bytes) : -1;
}

int64_t File::CopyFrom(File& source, size_t bytes) {
    if (fd_ < 0 || source.fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    const int64_t copied = Repeat(bytes, [&](size_t done) {
        return ::copy_file_range(source.fd_, nullptr, fd_, nullptr, bytes - done, 0);
    });
    if (copied > 0) {
        const int error = errno;
        NoteWrite();
        errno = error;
    }
    return copied;
}

bool File::Seek(int64_t position) {
    return fd_ >= 0 && position >= 0 && ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) == position;
}

int64_t File::Position() const {
    if (fd_ < 0) return -1;
    return static_cast<int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

bool File::Truncate(int64_t size) {
    if (fd_ < 0 || size < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) return false;
    NoteWrite();
    return true;
}

std::optional<TakenEntry> File::LastWrite() const {
    if (lastWrite_) return lastWrite_;
    const auto now = TakenFromOpen(fd_);
    return now && now->Size == 0 ? now : std::nullopt;
}

namespace {

// Where a SEEK_DATA or SEEK_HOLE search from `at` ends, the position kept; -1 with errno.
off_t SeekFor(int fd, off_t at, int whence) {
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    const off_t found = ::lseek(fd, at, whence);
    const int error = errno;
    if (position >= 0) ::lseek(fd, position, SEEK_SET);
    errno = error;
    return found;
}

}  // namespace

bool File::HasHoles() const {
    struct stat st;
    if (known_ && known_->Stat && known_->Size > 0) {
        // As found when it was opened.
        st.st_size = known_->Size;
        st.st_blocks = known_->Blocks;
    } else if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        return false;
    }
    if (st.st_size <= 0) return false;
    // A file that takes as much room as its length holds no hole worth passing over (as cp
    // judges it): the search for one is left out, three seeks for every small file.
    if (st.st_blocks >= (st.st_size + 511) / 512) return false;
    const int64_t size = st.st_size;
    const off_t hole = SeekFor(fd_, 0, SEEK_HOLE);
    return hole >= 0 && hole < size;
}

int64_t File::DataFrom(int64_t at) const {
    const off_t found = SeekFor(fd_, static_cast<off_t>(at), SEEK_DATA);
    if (found >= 0) return found;
    return errno == ENXIO ? std::max(at, Size()) : at;
}

bool File::TakePermissionsOf(const File& source, std::optional<uint32_t> given) {
    struct stat st;
    if (fd_ < 0 || source.fd_ < 0) return false;
    if (source.known_ && source.known_->Stat) {
        st.st_mode = source.known_->Mode;
    } else if (::fstat(source.fd_, &st) != 0) {
        return false;
    }
    // The attributes need write permission on the target, so they go before its mode.
    DosCarried dos;
    const bool ok = CopyUserAttributes(source.fd_, fd_, &dos);
    // Set-user and set-group bits are not carried: the copy belongs to whoever made it.
    const mode_t mode = given ? static_cast<mode_t>(*given & 0777) : st.st_mode & 01777;
    const bool madeSo = known_ && known_->MadeNew && known_->MadeMode == mode;
    if ((!madeSo && ::fchmod(fd_, mode) != 0) || !ok) return false;
    // The stored DOS bits met on the way: the attributes the files show need no more calls.
    if (source.known_ && source.known_->Stat && dos.SourceKnown()) {
        source.known_->DosListed = true;
        source.known_->Dos = dos.Value;
    }
    // Only a file made new holds no more than it was given here.
    if (known_ && known_->MadeNew && dos.TargetKnown()) {
        known_->Mode = (st.st_mode & S_IFMT) | mode;
        known_->DosListed = true;
        known_->Dos = dos.Value;
    }
    return true;
}

void File::ReadsThrough() const {
    if (fd_ >= 0) ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool File::SetTimes(std::optional<FileTime> access, std::optional<FileTime> write) {
    if (fd_ < 0) return false;
    if (!access && !write) return true;
    const timespec times[2] = {access ? FileTimeToTimespec(*access) : timespec{0, UTIME_OMIT},
                               write ? FileTimeToTimespec(*write) : timespec{0, UTIME_OMIT}};
    return ::futimens(fd_, times) == 0;
}

std::optional<uint32_t> File::Attributes(std::string_view name) const {
    if (fd_ >= 0 && known_ && known_->DosListed) {
        return ComposeAttributes(S_ISDIR(known_->Mode), known_->Mode, name, known_->Dos);
    }
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    char buf[256];
    const ssize_t n = ::fgetxattr(fd_, kDosAttribName, buf, sizeof buf);
    const auto dos = n > 0 ? ParseDosAttribute(std::string_view(buf, static_cast<size_t>(n))) : std::nullopt;
    return ComposeAttributes(S_ISDIR(st.st_mode), st.st_mode, name, dos);
}

// ---- Whole files --------------------------------------------------------------------

std::optional<std::string> ReadWholeHostFile(const std::string& hostPath, uint64_t maxBytes) {
    const int fd = ::open(LongPath(hostPath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> data;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxBytes) {
        data.emplace(static_cast<size_t>(st.st_size), '\0');
        size_t have = 0;
        // The file may grow while it is read: one byte past the limit is enough to refuse it.
        for (;;) {
            if (have == data->size()) {
                if (have > maxBytes) break;
                data->resize(static_cast<size_t>(std::min<uint64_t>(maxBytes + 1, have + 65536)));
            }
            const ssize_t n = ::read(fd, data->data() + have, data->size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) data.reset();
                break;
            }
            have += static_cast<size_t>(n);
        }
        if (data && have > maxBytes) data.reset();
        if (data) data->resize(have);
    }
    ::close(fd);
    return data;
}

std::optional<std::string> ReadWholeFile(std::string_view windowsPath, uint64_t maxBytes) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return std::nullopt;
    return ReadWholeHostFile(*host, maxBytes);
}

bool WriteWholeFile(std::string_view windowsPath, std::string_view content) {
    auto target = ToHostPathForChange(windowsPath);
    if (!target) return false;
    // Through a symbolic link the file it points at is replaced, not the link; a dangling
    // link gets the file it names, as a write through it would make.
    target = ResolveLinks(*target);
    if (!target) return false;
    struct stat st;
    const bool existed = ::stat(LongPath(*target).c_str(), &st) == 0;
    // A read-only file (no owner write permission) is not replaced, even for root.
    if (existed && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) || ::access(LongPath(*target).c_str(), W_OK) != 0)) {
        return false;
    }

    static std::atomic<unsigned> counter{0};
    const std::string dir = DirOf(*target);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The leaf is shortened so that the temporary name stays within NAME_MAX.
        temp = JoinHost(dir, "." + LeafOf(*target).substr(0, 200) + ".tmp" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter.fetch_add(1)));
        fd = ::open(LongPath(temp).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    existed ? (st.st_mode & 07777) : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content.data(), content.size());
    if (ok && existed) (void)::fchmod(fd, st.st_mode & 07777);  // keep the mode, whatever the umask says
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(LongPath(temp).c_str(), LongPath(*target).c_str()) != 0) ok = false;
    if (!ok) ::unlink(LongPath(temp).c_str());
    return ok;
}

}  // namespace zarvik::platform

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/dos_attributes.h"
#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/platform_state.h"

namespace zarvik::platform {

namespace {

struct HostStat {
    uint32_t Mode = 0;
    uint64_t Size = 0;
    FileTime Birth = 0, Access = 0, Write = 0;
};

// One stat of a name inside a directory; statx gives the birth time where the file
// system keeps one, else the last-write time stands in for it.
bool StatAt(int dirFd, const char* name, int flags, HostStat& out) {
    struct statx stx;
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &stx) == 0) {
        out.Mode = stx.stx_mode;
        out.Size = stx.stx_size;
        out.Access = UnixToFileTime(stx.stx_atime.tv_sec, stx.stx_atime.tv_nsec);
        out.Write = UnixToFileTime(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
        out.Birth = (stx.stx_mask & STATX_BTIME) ? UnixToFileTime(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec)
                                                 : out.Write;
        return true;
    }
    if (errno != ENOSYS && errno != EPERM) return false;
    struct stat st;
    if (::fstatat(dirFd, name, &st, flags) != 0) return false;
    out.Mode = st.st_mode;
    out.Size = static_cast<uint64_t>(st.st_size);
    out.Access = UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    out.Write = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    out.Birth = out.Write;
    return true;
}

// Follows symbolic links; a broken link is reported as itself.
bool StatFollow(int dirFd, const char* name, HostStat& out) {
    if (StatAt(dirFd, name, 0, out)) return true;
    if (errno != ENOENT && errno != ELOOP) return false;
    return StatAt(dirFd, name, AT_SYMLINK_NOFOLLOW, out);
}

void FillFindData(const HostStat& st, std::optional<uint32_t> dos, FindData& fd) {
    const bool dir = S_ISDIR(st.Mode);
    fd.Size = dir ? 0 : st.Size;
    fd.CreationTime = st.Birth;
    fd.LastAccessTime = st.Access;
    fd.LastWriteTime = st.Write;
    fd.Attributes = ComposeAttributes(dir, st.Mode, fd.Name, dos);
}

bool HasTilde(std::string_view s) { return s.find('~') != std::string_view::npos; }

std::string LastHostComponent(const std::string& host) {
    const size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

std::string ParentHost(const std::string& host) {
    const size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return host.substr(0, slash);
}

}  // namespace

std::optional<uint32_t> ParseDosAttribute(std::string_view value) {
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return std::nullopt;
    uint32_t v = 0;
    size_t i = 2;
    for (; i < value.size() && i < 10; ++i) {
        const char c = value[i];
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        v = v * 16 + d;
    }
    if (i == 2) return std::nullopt;
    return v;
}

std::optional<uint32_t> ReadDosAttribute(const char* hostPath) {
    char buf[256];
    const ssize_t n = ::getxattr(hostPath, kDosAttribName, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    return ParseDosAttribute(std::string_view(buf, static_cast<size_t>(n)));
}

uint32_t ComposeAttributes(bool directory, uint32_t mode, std::string_view name, std::optional<uint32_t> dos) {
    uint32_t a = 0;
    if (directory) a |= kAttrDirectory;
    if (dos) {
        a |= *dos & (kAttrHidden | kAttrSystem | kAttrArchive | kAttrCompressed);
    } else if (!directory) {
        a |= kAttrArchive;  // as a file freshly written on Windows
    }
    if (!(mode & S_IWUSR)) a |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.') a |= kAttrHidden;
    if (a == 0) a = kAttrNormal;
    return a;
}

bool ListSizes(std::string_view windowsDir, std::vector<SizeEntry>& out, DirectoryIdentity& self) {
    out.clear();
    const auto host = ToHostPath(windowsDir);
    if (!host) return false;
    const int dirFd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    struct stat st;
    if (::fstat(dirFd, &st) != 0) {
        ::close(dirFd);
        return false;
    }
    self = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return false;
    }
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        SizeEntry entry;
        if (e->d_type == DT_DIR) {
            entry.IsDirectory = true;
        } else {
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished
            entry.IsDirectory = S_ISDIR(st.st_mode);
            if (!entry.IsDirectory) entry.Size = static_cast<uint64_t>(st.st_size);
        }
        HostNameToProgram(name, entry.Name);
        out.push_back(std::move(entry));
    }
    ::closedir(d);
    return true;
}

namespace {

// The directory opened for reading; nullptr when it cannot be listed.
DIR* OpenDirectory(std::string_view windowsDir) {
    const auto host = ToHostPath(windowsDir);
    if (!host) return nullptr;
    const int dirFd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return nullptr;
    DIR* d = ::fdopendir(dirFd);
    if (!d) ::close(dirFd);
    return d;
}

}  // namespace

bool CanListDirectory(std::string_view windowsDir) {
    DIR* d = OpenDirectory(windowsDir);
    if (!d) return false;
    errno = 0;
    const bool readable = ::readdir(d) != nullptr || errno == 0;
    ::closedir(d);
    return readable;
}

namespace {

#if defined(__linux__)
// getxattrat(2) came with Linux 6.13; the C library may not name it yet.
constexpr long kGetXattrAt = 464;
struct XattrArgs {
    uint64_t value;
    uint32_t size;
    uint32_t flags;
};
#endif

// The stored DOS bits of `name` inside the open directory, looked up from the directory's
// descriptor instead of the whole path where the kernel can; `hostPath` (the same file)
// serves where it cannot, and `atWorks` remembers that for the rest of the walk.
std::optional<uint32_t> ReadDosAttributeAt(int dirFd, const char* name, const char* hostPath, bool& atWorks) {
#if defined(__linux__)
    if (atWorks) {
        char buf[256];
        XattrArgs args{reinterpret_cast<uintptr_t>(buf), sizeof buf, 0};
        const long n = ::syscall(kGetXattrAt, dirFd, name, 0, kDosAttribName, &args, sizeof args);
        if (n > 0) return ParseDosAttribute(std::string_view(buf, static_cast<size_t>(n)));
        if (n == 0 || (errno != ENOSYS && errno != EINVAL)) return std::nullopt;
        atWorks = false;
    }
#else
    (void)dirFd;
    (void)name;
    atWorks = false;
#endif
    return ReadDosAttribute(hostPath);
}

// Reads the directory's entries that match `pattern` and hands each to `take` with whether
// its name is in 8.3 form already (always so without shortNames). With shortNames, names
// the pattern leaves out still go to `others` (long) or `taken` (8.3 with a tilde): they
// hold short names too. `expect`, when given, first learns how many names the directory
// holds, from a pass over the names alone.
bool WalkDirectory(std::string_view windowsDir, std::string_view pattern, bool shortNames,
                   std::vector<std::string>& others, std::vector<std::string>& taken,
                   const std::function<void(size_t)>& expect, const std::function<void(FindData&&, bool)>& take) {
    const auto host = ToHostPath(windowsDir);
    if (!host) return false;
    const int dirFd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return false;
    }
    if (expect) {
        size_t names = 0;
        while (::readdir(d) != nullptr) ++names;
        ::rewinddir(d);
        expect(names);
    }
    // One probe tells whether this file system keeps user attributes at all.
    char probe[64];
    const bool xattrs = ::fgetxattr(dirFd, kDosAttribName, probe, sizeof probe) >= 0 ||
                        (errno != ENOTSUP && errno != EOPNOTSUPP);
    const bool all = PatternMatchesAll(pattern);

    std::string path = *host;
    if (path.back() != '/') path.push_back('/');
    const size_t dirLen = path.size();

    bool atWorks = true;
    FindData fd;
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        fd.Name.clear();
        HostNameToProgram(name, fd.Name);
        const bool is83 = !shortNames || IsShortNameForm(fd.Name);
        if (!all && !MatchPattern(pattern, fd.Name)) {
            if (!shortNames) continue;
            if (!is83) others.push_back(fd.Name);
            else if (HasTilde(fd.Name)) taken.push_back(fd.Name);
            continue;
        }
        HostStat st;
        if (!StatFollow(dirFd, name, st)) continue;  // vanished or not ours to see
        std::optional<uint32_t> dos;
        if (xattrs) {
            path.resize(dirLen);
            path.append(name);
            dos = ReadDosAttributeAt(dirFd, name, path.c_str(), atWorks);
        }
        FillFindData(st, dos, fd);
        take(std::move(fd), is83);
        fd = FindData{};
    }
    ::closedir(d);
    return true;
}

}  // namespace

bool FindFiles(std::string_view windowsDir, std::string_view pattern, std::vector<FindData>& out,
               bool shortNames) {
    out.clear();
    if (!pattern.empty() && pattern.find_first_of("*?") == std::string_view::npos) {
        // One name asked for: look it up instead of reading the whole directory.
        const auto host = ToHostPath(windowsDir);
        if (!host) return false;
        struct stat st;
        if (::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (pattern == "." || pattern == ".." || pattern.find_first_of("\\/") != std::string_view::npos) return true;
        std::string path(windowsDir);
        if (path.empty() || (path.back() != '\\' && path.back() != '/')) path.push_back('\\');
        path.append(pattern);
        const auto file = ToHostPath(path);
        if (!file) return true;
        if (auto fd = HostFileInfo(*file, shortNames)) out.push_back(std::move(*fd));
        return true;
    }
    std::vector<size_t> needShort;
    std::vector<std::string> others;  // names left out by the pattern that still take short names
    std::vector<std::string> taken;
    const bool listed = WalkDirectory(windowsDir, pattern, shortNames, others, taken, nullptr,
                                      [&](FindData&& fd, bool is83) {
                                          if (!is83) needShort.push_back(out.size());
                                          else if (shortNames && HasTilde(fd.Name)) taken.push_back(fd.Name);
                                          out.push_back(std::move(fd));
                                      });
    if (!listed) return false;
    if (!needShort.empty()) {
        std::vector<std::string> otherShorts(others.size());
        std::vector<ShortNameJob> jobs;
        jobs.reserve(needShort.size() + others.size());
        for (size_t i : needShort) jobs.push_back({out[i].Name, &out[i].ShortName});
        for (size_t i = 0; i < others.size(); ++i) jobs.push_back({others[i], &otherShorts[i]});
        AssignShortNames(jobs, taken);
    }
    return true;
}

bool EachFile(std::string_view windowsDir, const std::function<void(size_t)>& expect,
              const std::function<void(FindData&&)>& take) {
    std::vector<std::string> others, taken;  // stay empty: no short names are worked out
    return WalkDirectory(windowsDir, "*", false, others, taken, expect,
                         [&](FindData&& fd, bool) { take(std::move(fd)); });
}

bool FindSubdirectories(std::string_view windowsDir, std::vector<SubdirectoryName>& out) {
    out.clear();
    DIR* d = OpenDirectory(windowsDir);
    if (!d) return false;
    const int dirFd = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = e->d_type;
        struct stat st;
        if (type == DT_UNKNOWN) {
            if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        const bool link = type == DT_LNK;
        if (link) {
            if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
        } else if (type != DT_DIR) {
            continue;
        }
        out.push_back({HostNameToProgram(name), link});
    }
    ::closedir(d);
    return true;
}

std::string ShortNameOf(const std::string& hostDir, std::string_view hostName) {
    if (IsShortNameForm(HostNameToProgram(hostName))) return {};
    const auto names = NamesOf(hostDir);
    if (!names) return {};
    const auto it = std::find(names->HostNames.begin(), names->HostNames.end(), hostName);
    if (it == names->HostNames.end()) return {};
    return names->ShortNames()[static_cast<size_t>(it - names->HostNames.begin())];
}

std::optional<std::string> FindByShortName(const std::string& hostDir, std::string_view shortName) {
    const auto names = NamesOf(hostDir);
    if (!names) return std::nullopt;
    const auto i = names->MatchShortName(shortName);
    if (!i) return std::nullopt;
    return names->HostNames[*i];
}

std::optional<FindData> HostFileInfo(const std::string& host, bool withShortName) {
    HostStat st;
    if (!StatFollow(AT_FDCWD, host.c_str(), st)) return std::nullopt;
    FindData fd;
    if (host != "/") fd.Name = HostNameToProgram(LastHostComponent(host));
    FillFindData(st, ReadDosAttribute(host.c_str()), fd);
    if (withShortName && !fd.Name.empty()) fd.ShortName = ShortNameOf(ParentHost(host), LastHostComponent(host));
    return fd;
}

std::optional<FindData> GetFileInfo(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return std::nullopt;
    return HostFileInfo(*host, true);
}

std::optional<uint32_t> GetFileAttributes(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return std::nullopt;
    auto fd = HostFileInfo(*host, false);
    if (!fd) return std::nullopt;
    return fd->Attributes;
}

}  // namespace zarvik::platform

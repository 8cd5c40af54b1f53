#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/long_path.h"
#include "platform/platform_state.h"

namespace zarvik::platform {

namespace {

constexpr int kOpenTop = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kOpenBelow = kOpenTop | O_NOFOLLOW;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Adds the entry when it is a directory or a symbolic link to one.
void TakeEntry(int dirFd, const char* name, unsigned char type, std::vector<SubdirectoryName>& out) {
    struct stat st;
    if (type == DT_UNKNOWN) {
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    const bool link = type == DT_LNK;
    if (link) {
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) return;
    } else if (type != DT_DIR) {
        return;
    }
    out.push_back({HostNameToProgram(name), link});
}

}  // namespace

bool NamesInDirectory(int dirFd, std::vector<std::string>& names) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (d == nullptr) {
        if (listFd >= 0) ::close(listFd);
        return false;
    }
    while (const dirent* e = ::readdir(d)) {
        if (!IsDotOrDotDot(e->d_name)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return true;
}

WalkedDirectory::~WalkedDirectory() { Close(); }

WalkedDirectory::WalkedDirectory(WalkedDirectory&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WalkedDirectory& WalkedDirectory::operator=(WalkedDirectory&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool WalkedDirectory::OpenTop(std::string_view windowsDir, bool refuseLink) {
    Close();
    const auto host = ToHostPath(windowsDir);
    if (!host) return false;
    fd_ = ::open(LongPath(*host).c_str(), refuseLink ? kOpenBelow : kOpenTop);
    return fd_ >= 0;
}

bool WalkedDirectory::OpenBelow(const WalkedDirectory& parent, std::string_view name) {
    Close();
    if (parent.fd_ < 0) return false;
    fd_ = ::openat(parent.fd_, ProgramNameToHost(name).c_str(), kOpenBelow);
    return fd_ >= 0;
}

std::optional<DirectoryIdentity> WalkedDirectory::Identity() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return DirectoryIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

void WalkedDirectory::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

template <class Take>
bool WalkedDirectory::EachEntry(Take take) {
    if (fd_ < 0) return false;
#if defined(__linux__)
    // The entries straight from the kernel into a buffer of our own: no second descriptor,
    // no stat of the directory and no buffer made for each of thousands of directories.
    // Reading starts where the descriptor stands, so it is read from its beginning once.
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t got = ::getdents64(fd_, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) return errno == ENOENT;  // removed while it was read: what was read stands
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            if (!IsDotOrDotDot(e->d_name)) take(e->d_name, e->d_type);
            at += e->d_reclen;
        }
    }
#else
    const int listFd = ::dup(fd_);
    if (listFd < 0) return false;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return false;
    }
    while (const dirent* e = ::readdir(d)) {
        if (!IsDotOrDotDot(e->d_name)) take(e->d_name, e->d_type);
    }
    ::closedir(d);
    return true;
#endif
}

bool WalkedDirectory::Subdirectories(std::vector<SubdirectoryName>& out) {
    return EachEntry([&](const char* name, unsigned char type) { TakeEntry(fd_, name, type, out); });
}

bool WalkedDirectory::Sizes(std::vector<SizeEntry>& out, DirectoryIdentity& self) {
    out.clear();
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    self = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return EachEntry([&](const char* name, unsigned char type) {
        SizeEntry entry;
        if (type == DT_DIR) {
            entry.IsDirectory = true;
        } else {
            if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;  // vanished
            entry.IsDirectory = S_ISDIR(st.st_mode);
            entry.Link = S_ISLNK(st.st_mode);
            entry.ReadOnly = !entry.Link && !(st.st_mode & S_IWUSR);
            entry.Special = !entry.IsDirectory && !entry.Link && !S_ISREG(st.st_mode);
            if (!entry.IsDirectory) entry.Size = static_cast<uint64_t>(st.st_size);
        }
        HostNameToProgram(name, entry.Name);
        out.push_back(std::move(entry));
    });
}

namespace {

// Walks the folders below `top`: by descriptors and never through a link, each folder once (a
// bind mount can show one in two places, or lead back up), and no deeper than kDeepestWalk.
// `visit(identity, depth)` sees each (depth 1 just below the top); true from it ends the walk
// at once. `tooDeep` learns of a folder below the deepest the walk goes. False when the top
// cannot be read or the walk was not ended.
template <class Visit>
bool EachFolderBelow(WalkedDirectory top, Visit visit, bool* tooDeep = nullptr) {
    struct Level {
        WalkedDirectory Directory;
        std::vector<SubdirectoryName> Names;
        size_t Next = 0;
    };
    std::set<std::pair<uint64_t, uint64_t>> seen;
    if (const auto self = top.Identity()) seen.insert({self->Device, self->Inode});
    // A stack of our own instead of recursion; each level keeps its directory open only until
    // its last subdirectory is open.
    std::vector<Level> levels(1);
    levels[0].Directory = std::move(top);
    if (!levels[0].Directory.Subdirectories(levels[0].Names)) return false;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.Next == level.Names.size()) {
            levels.pop_back();
            continue;
        }
        const SubdirectoryName& name = level.Names[level.Next++];
        if (name.Link) continue;
        if (levels.size() > kDeepestWalk) {
            if (tooDeep != nullptr) *tooDeep = true;
            continue;
        }
        Level below;
        const bool opened = below.Directory.OpenBelow(level.Directory, name.Name);
        if (level.Next == level.Names.size()) level.Directory.Close();
        const auto self = opened ? below.Directory.Identity() : std::nullopt;
        if (!self || !seen.insert({self->Device, self->Inode}).second) continue;
        if (visit(*self, levels.size())) return true;
        if (!below.Directory.Subdirectories(below.Names)) continue;
        levels.push_back(std::move(below));
    }
    return false;
}

}  // namespace

bool TreeHoldsAny(WalkedDirectory top, const std::vector<DirectoryIdentity>& wanted) {
    return EachFolderBelow(std::move(top), [&](const DirectoryIdentity& folder, size_t) {
        return std::find(wanted.begin(), wanted.end(), folder) != wanted.end();
    });
}

std::optional<size_t> DeepestFolder(WalkedDirectory top) {
    if (!top.IsOpen()) return std::nullopt;
    size_t deepest = 0;
    bool tooDeep = false;
    EachFolderBelow(
        std::move(top),
        [&](const DirectoryIdentity&, size_t depth) {
            deepest = std::max(deepest, depth);
            return false;
        },
        &tooDeep);
    return tooDeep ? kDeepestWalk + 1 : deepest;
}

}  // namespace zarvik::platform

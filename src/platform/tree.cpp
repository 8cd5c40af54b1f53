#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"

namespace zarvik::platform {

namespace {

// Every step works on a directory descriptor and the name of one entry in it, never on a
// full path: a directory swapped for a link while the walk runs cannot lead it elsewhere.

constexpr int kOpenDirectory = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Walk {
    const TreeDeletion& Asks;
    bool Stopped = false;
};

bool RemoveAt(Walk& w, int parentFd, const std::string& name, const std::string& windowsPath, int depth);

bool RemoveContents(Walk& w, int dirFd, const std::string& windowsDir, int depth) {
    // Names first, removals after: a directory changed while it is read may skip entries.
    std::vector<std::string> names;
    if (!NamesInDirectory(dirFd, names)) return false;
    bool ok = true;
    for (const auto& n : names) {
        if (w.Stopped) return false;
        ok &= RemoveAt(w, dirFd, n, windowsDir + "\\" + HostNameToProgram(n), depth + 1);
    }
    return ok;
}

bool RemoveAt(Walk& w, int parentFd, const std::string& name, const std::string& windowsPath, int depth) {
    struct stat st;
    if (::fstatat(parentFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    const bool below = depth > 0;
    if (below && w.Asks.Stop && w.Asks.Stop(windowsPath, S_ISDIR(st.st_mode))) {
        w.Stopped = true;
        return false;
    }
    // Files, links (to whatever they point at) and special files go as names.
    if (!S_ISDIR(st.st_mode)) {
        if (below && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR) && w.Asks.MayDeleteReadOnly &&
            !w.Asks.MayDeleteReadOnly(windowsPath))
            return false;
        return ::unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
    }
    // A tree deeper than any walk goes grew while it was deleted, or is no person's: what lies
    // that deep stays, with the folders above it.
    if (static_cast<size_t>(depth) > kDeepestWalk) return false;
    int fd = ::openat(parentFd, name.c_str(), kOpenDirectory);
    if (fd < 0 && errno == EACCES) {
        // A directory closed to its owner is opened up; the change is refused for a link.
        if (::fchmodat(parentFd, name.c_str(), (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
            fd = ::openat(parentFd, name.c_str(), kOpenDirectory);
        }
    }
    if (fd < 0) {
        // Swapped for a link or a file since the look: that name goes, not what it names.
        if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(parentFd, name.c_str(), 0) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    bool ok = true;
    // A read-only directory keeps its entries unless its owner may write to it again.
    if (struct stat own; ::fstat(fd, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU) {
        ok = ::fchmod(fd, (own.st_mode & 07777) | S_IRWXU) == 0;
    }
    ok = RemoveContents(w, fd, windowsPath, depth) && ok;
    ::close(fd);
    if (w.Stopped) return false;
    if (::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
    return ok;
}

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
    Walk w{asks};
    std::string top(windowsPath);
    while (top.size() > 1 && top.back() == '\\') top.pop_back();
    const bool ok = RemoveAt(w, parentFd, leaf, top, 0);
    ::close(parentFd);
    struct stat st;
    return ok && ::lstat(LongPath(*host).c_str(), &st) != 0;
}

bool DeleteTree(std::string_view windowsDir) { return DeleteTree(windowsDir, TreeDeletion{}); }

// ---- EntryBelow ----------------------------------------------------------------------

EntryBelow::~EntryBelow() {
    if (parent_ >= 0 && !borrowed_) ::close(parent_);
}

EntryBelow::Way::~Way() {
    if (fd_ >= 0) ::close(fd_);
}

bool EntryBelow::IsBelow(std::string_view base, std::string_view path) {
    if (base.empty() || !path.starts_with(base)) return false;
    if (base.ends_with('\\')) return path.size() > base.size();
    return path.size() > base.size() + 1 && path[base.size()] == '\\';
}

int OpenFolderBelow(std::string_view base, std::string_view folder, std::string* hostDir) {
    std::string_view rest;
    if (folder != base) {
        if (!EntryBelow::IsBelow(base, folder)) {
            errno = EINVAL;
            return -1;
        }
        rest = folder.substr(base.size() + (base.ends_with('\\') ? 0 : 1));
    }
    const auto host = ToHostPath(base);
    if (!host) {
        errno = ENOENT;
        return -1;
    }
    std::string at = *host;
    int fd = ::open(LongPath(at).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && !rest.empty()) {
        const size_t slash = rest.find('\\');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        std::string name = ProgramNameToHost(part);
        if (name.empty() || name == "." || name == "..") {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        int next = ::openat(fd, name.c_str(), kOpenDirectory);
        // A name in another case or a short name finds its folder as a path would.
        if (next < 0 && errno == ENOENT) {
            if (auto other = SpellingIn(fd, at, part)) {
                name = std::move(*other);
                next = ::openat(fd, name.c_str(), kOpenDirectory);
            } else {
                errno = ENOENT;
            }
        }
        const int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
        at = JoinHost(at, name);
    }
    if (fd >= 0 && hostDir != nullptr) *hostDir = std::move(at);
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
    // The way is known by its base and its directory both: the directory reached from
    // another base may have been reached through a link. Compared in place, since a run of
    // thousands of files passes here once for each.
    const auto onTheWay = [&] {
        const std::string_view held = way->directory_;
        return held.size() == base.size() + 1 + folder.size() && held.starts_with(base) &&
               held[base.size()] == '\n' && held.ends_with(folder);
    };
    program_ = path.substr(lastSlash + 1);
    leaf_ = name;
    if (way != nullptr && way->fd_ >= 0 && onTheWay()) {
        parent_ = way->fd_;
        borrowed_ = true;
        parentHost_ = way->host_;
        return true;
    }
    // A root base ("C:\\") is the folder of its entries itself.
    const int fd = OpenFolderBelow(base, folder.size() < base.size() ? base : folder, &parentHost_);
    if (fd < 0) return false;
    if (way != nullptr) {
        if (way->fd_ >= 0) ::close(way->fd_);
        way->fd_ = fd;
        way->directory_.assign(base);
        way->directory_ += '\n';
        way->directory_ += folder;
        way->host_ = parentHost_;
        borrowed_ = true;
    }
    parent_ = fd;
    return true;
}

bool EntryBelow::Respelled() const {
    if (parent_ < 0 || errno != ENOENT) return false;
    auto other = SpellingIn(parent_, parentHost_, program_);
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
    return facts;
}

bool EntryBelow::MakeWritable() {
    struct stat st;
    if (parent_ < 0 || ::fstatat(parent_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) return true;
    return ::fchmodat(parent_, leaf_.c_str(), (st.st_mode & 07777) | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0;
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

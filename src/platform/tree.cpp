#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/platform_state.h"

namespace zarvik::platform {

namespace {

// Every step works on a directory descriptor and the name of one entry in it, never on a
// full path: a directory swapped for a link while the walk runs cannot lead it elsewhere.

bool RemoveAt(int parentFd, const char* name);

bool RemoveContents(int dirFd) {
    const int listFd = ::dup(dirFd);
    if (listFd < 0) return false;
    DIR* d = ::fdopendir(listFd);
    if (!d) {
        ::close(listFd);
        return false;
    }
    // Names first, removals after: a directory changed while it is read may skip entries.
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        names.emplace_back(n);
    }
    ::closedir(d);
    bool ok = true;
    for (const auto& n : names) ok &= RemoveAt(dirFd, n.c_str());
    return ok;
}

bool RemoveAt(int parentFd, const char* name) {
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    // Files, links (to whatever they point at) and special files go as names.
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) {
        // A directory closed to its owner is opened up; the change is refused for a link.
        if (::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
            fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
    }
    if (fd < 0) {
        // Swapped for a link or a file since the look: that name goes, not what it names.
        if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
        return errno == ENOENT;
    }
    bool ok = true;
    // A read-only directory keeps its entries unless its owner may write to it again.
    if (struct stat own; ::fstat(fd, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU) {
        ok = ::fchmod(fd, (own.st_mode & 07777) | S_IRWXU) == 0;
    }
    ok = RemoveContents(fd) && ok;
    ::close(fd);
    if (::unlinkat(parentFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
    return ok;
}

}  // namespace

bool DeleteTree(std::string_view windowsDir) {
    if (IsRootPath(windowsDir)) return false;
    const auto host = ToHostPathForChange(windowsDir, Leaf::Itself);
    if (!host) return false;
    const size_t slash = host->rfind('/');
    if (slash == std::string::npos || slash + 1 == host->size()) return false;
    const std::string parent = slash == 0 ? "/" : host->substr(0, slash);
    const std::string leaf = host->substr(slash + 1);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) return false;
    const bool ok = RemoveAt(parentFd, leaf.c_str());
    ::close(parentFd);
    struct stat st;
    return ok && ::lstat(host->c_str(), &st) != 0;
}

}  // namespace zarvik::platform

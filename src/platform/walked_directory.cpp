#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/long_path.h"
#include "platform/platform_state.h"
#include "platform/tree_walk.h"

namespace zarvik::platform {

namespace {

constexpr int kOpenTop = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kOpenBelow = kOpenTop | O_NOFOLLOW;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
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

std::optional<DirectoryIdentity> WalkedDirectory::Identity() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return IdFromStat(st);
}

void WalkedDirectory::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool EachNameIn(int dirFd, const std::function<void(const char* name, unsigned char type)>& take) {
    if (dirFd < 0) return false;
#if defined(__linux__)
    // The entries straight from the kernel into a buffer of our own: no second descriptor,
    // no stat of the directory and no buffer made for each of thousands of directories.
    // Reading starts where the descriptor stands, so it is read from its beginning once.
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t got = ::getdents64(dirFd, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) return errno == ENOENT;  // removed while it was read: what was read stands
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            if (!IsDotOrDotDot(e->d_name)) take(e->d_name, e->d_type);
            at += e->d_reclen;
        }
    }
#else
    const int listFd = ::dup(dirFd);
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

namespace {

// Sees each folder below the top once (a bind mount can show one in two places): true from
// `found` ends the walk.
class FolderSearch : public TreeVisitor {
public:
    explicit FolderSearch(std::function<bool(const WalkFolder&)> found) : found_(std::move(found)) {}
    WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>&) override {
        if (!seen_.insert(folder.Identity).second) return WalkStep::NotBelow;
        if (folder.Depth > 0 && found_(folder)) {
            ended_ = true;
            return WalkStep::End;
        }
        return WalkStep::Below;
    }
    bool Found() const { return ended_; }

private:
    std::function<bool(const WalkFolder&)> found_;
    std::set<EntryId> seen_;
    bool ended_ = false;
};

}  // namespace

bool TreeHoldsAny(WalkedDirectory top, const std::vector<DirectoryIdentity>& wanted) {
    FolderSearch search([&](const WalkFolder& folder) {
        return std::find(wanted.begin(), wanted.end(), folder.Identity) != wanted.end();
    });
    TreeWalk walk(search);
    return walk.Run(std::move(top), {}) && search.Found();
}

}  // namespace zarvik::platform

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/long_path.h"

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

}  // namespace zarvik::platform

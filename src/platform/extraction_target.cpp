#include "platform/extraction_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace zarvik::platform {

namespace {

constexpr int kOpenDirectory = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::vector<std::string> PartsOf(std::string_view relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t stop = relative.find('/', start);
        if (stop == std::string_view::npos) stop = relative.size();
        if (stop > start) parts.emplace_back(relative.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

bool Forbidden(const std::string& part) { return part == "." || part == ".."; }

ExtractionTarget::Kind KindAt(int dirFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ExtractionTarget::Kind::Missing;
    if (S_ISLNK(st.st_mode)) return ExtractionTarget::Kind::Link;
    if (S_ISDIR(st.st_mode)) return ExtractionTarget::Kind::Directory;
    if (S_ISREG(st.st_mode)) return ExtractionTarget::Kind::File;
    return ExtractionTarget::Kind::Other;
}

// A new file at the name; -1 with errno EEXIST when anything lies there.
int NewFileAt(int dirFd, const std::string& name, uint32_t mode) {
    return ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    static_cast<mode_t>((mode & 0777) | 0600));
}

// Removes what lies at the name (a folder with its contents), never following a link.
void RemoveAt(int dirFd, const std::string& name) {
    if (KindAt(dirFd, name) != ExtractionTarget::Kind::Directory) {
        ::unlinkat(dirFd, name.c_str(), 0);
        return;
    }
    Fd sub(::openat(dirFd, name.c_str(), kOpenDirectory));
    if (sub.get() >= 0) {
        const int listFd = ::dup(sub.get());
        if (DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr) {
            std::vector<std::string> names;
            while (dirent* e = ::readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            ::closedir(d);
            for (const std::string& n : names) RemoveAt(sub.get(), n);
        } else if (listFd >= 0) {
            ::close(listFd);
        }
    }
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
}

std::vector<std::string> NamesIn(int dirFd) {
    std::vector<std::string> names;
    const int listFd = ::dup(dirFd);
    DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (d == nullptr) {
        if (listFd >= 0) ::close(listFd);
        return names;
    }
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
    return names;
}

bool MoveContents(int fromFd, int toFd) {
    bool ok = true;
    for (const std::string& name : NamesIn(fromFd)) {
        const ExtractionTarget::Kind from = KindAt(fromFd, name);
        const ExtractionTarget::Kind there = KindAt(toFd, name);
        if (from == ExtractionTarget::Kind::Directory && there == ExtractionTarget::Kind::Directory) {
            Fd src(::openat(fromFd, name.c_str(), kOpenDirectory));
            Fd dst(::openat(toFd, name.c_str(), kOpenDirectory));
            ok = src.get() >= 0 && dst.get() >= 0 && MoveContents(src.get(), dst.get()) && ok;
            continue;
        }
        // A folder that lies there is never given up for a file of the same name.
        if (there == ExtractionTarget::Kind::Directory) {
            ok = false;
            continue;
        }
        if (there != ExtractionTarget::Kind::Missing) ::unlinkat(toFd, name.c_str(), 0);
        if (::renameat(fromFd, name.c_str(), toFd, name.c_str()) != 0) ok = false;
    }
    return ok;
}

}  // namespace

ExtractionTarget::ExtractionTarget(std::string_view windowsFolder) {
    if (const auto host = ToHostPath(windowsFolder)) fd_ = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ExtractionTarget::~ExtractionTarget() {
    ForgetFolder();
    if (fd_ >= 0) ::close(fd_);
}

int ExtractionTarget::OpenParent(std::string_view relative, bool create, std::string& leaf) const {
    const int kept = KeptFolder(relative, create, leaf);
    return kept < 0 ? -1 : ::fcntl(kept, F_DUPFD_CLOEXEC, 0);
}

int ExtractionTarget::KeptFolder(std::string_view relative, bool create, std::string& leaf) const {
    std::vector<std::string> parts = PartsOf(relative);
    if (fd_ < 0 || parts.empty()) return -1;
    for (const std::string& p : parts)
        if (Forbidden(p)) return -1;
    leaf = parts.back();
    parts.pop_back();
    std::string folder;
    for (const std::string& p : parts) folder += p + '/';
    if (folderFd_ >= 0 && folder == folder_) return folderFd_;
    int dir = ::dup(fd_);
    for (const std::string& p : parts) {
        if (dir < 0) return -1;
        if (create) ::mkdirat(dir, p.c_str(), 0777);
        // Missing, a link or a file: nothing goes through it.
        const int next = ::openat(dir, p.c_str(), kOpenDirectory);
        ::close(dir);
        dir = next;
    }
    if (dir < 0) return -1;
    ForgetFolder();
    folderFd_ = dir;
    folder_ = folder;
    return dir;
}

void ExtractionTarget::ForgetFolder() const {
    if (folderFd_ >= 0) ::close(folderFd_);
    folderFd_ = -1;
    folder_.clear();
}

ExtractionTarget::Kind ExtractionTarget::KindOf(std::string_view relative) const {
    std::string leaf;
    Fd parent(OpenParent(relative, false, leaf));
    if (parent.get() < 0) return Kind::Missing;
    return KindAt(parent.get(), leaf);
}

bool ExtractionTarget::MakeDirectory(std::string_view relative) {
    std::string leaf;
    Fd parent(OpenParent(relative, true, leaf));
    if (parent.get() < 0) return false;
    ::mkdirat(parent.get(), leaf.c_str(), 0777);
    return KindAt(parent.get(), leaf) == Kind::Directory;
}

int ExtractionTarget::CreateFile(std::string_view relative, uint32_t mode) {
    std::string leaf;
    const int parent = KeptFolder(relative, true, leaf);
    if (parent < 0) return -1;
    // Where nothing lies yet, as for most members, the one call makes the file.
    if (const int fd = NewFileAt(parent, leaf, mode); fd >= 0 || errno != EEXIST) return fd;
    if (KindAt(parent, leaf) == Kind::Directory) return -1;
    ::unlinkat(parent, leaf.c_str(), 0);
    return NewFileAt(parent, leaf, mode);
}

int ExtractionTarget::CreateNewFile(std::string_view relative, uint32_t mode) {
    std::string leaf;
    const int parent = KeptFolder(relative, true, leaf);
    return parent < 0 ? -1 : NewFileAt(parent, leaf, mode);
}

void ExtractionTarget::FinishFile(int fd, int64_t modified) {
    if (fd < 0) return;
    if (modified > 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(modified), 0}};
        ::futimens(fd, times);
    }
    ::close(fd);
}

void ExtractionTarget::Remove(std::string_view relative) {
    std::string leaf;
    Fd parent(OpenParent(relative, false, leaf));
    if (parent.get() >= 0 && KindAt(parent.get(), leaf) != Kind::Directory) ::unlinkat(parent.get(), leaf.c_str(), 0);
}

bool ExtractionTarget::MakeLink(std::string_view relative, std::string_view target) {
    std::string leaf;
    Fd parent(OpenParent(relative, true, leaf));
    if (parent.get() < 0 || KindAt(parent.get(), leaf) != Kind::Missing) return false;
    return ::symlinkat(std::string(target).c_str(), parent.get(), leaf.c_str()) == 0;
}

bool ExtractionTarget::CopyWithin(std::string_view from, std::string_view to) {
    std::string leaf;
    Fd parent(OpenParent(from, false, leaf));
    if (parent.get() < 0) return false;
    Fd in(::openat(parent.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    Fd out(CreateFile(to, static_cast<uint32_t>(st.st_mode)));
    if (out.get() < 0) return false;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0 || ::write(out.get(), buffer.data(), static_cast<size_t>(n)) != n) {
            Remove(to);
            return false;
        }
    }
}

bool ExtractionTarget::MoveTreeUp(std::string_view relative) {
    std::string leaf;
    Fd parent(OpenParent(relative, false, leaf));
    if (parent.get() < 0) return false;
    bool ok = false;
    {
        Fd staged(::openat(parent.get(), leaf.c_str(), kOpenDirectory));
        if (staged.get() >= 0) ok = MoveContents(staged.get(), fd_);
    }
    RemoveAt(parent.get(), leaf);
    return ok;
}

}  // namespace zarvik::platform

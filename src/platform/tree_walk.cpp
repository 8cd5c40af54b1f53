#include "platform/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/filesystem.h"
#include "platform/helper_threads.h"
#include "platform/host_names.h"
#include "platform/long_path.h"
#include "platform/platform_state.h"
#include "platform/shared_work.h"

namespace zarvik::platform {

namespace {

constexpr int kOpenWalked = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::optional<DirectoryIdentity> IdentityOf(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return IdFromStat(st);
}

// Appends one name to a path, with the separator unless the path ends in one (a root).
void Append(std::string& path, std::string_view name, char separator) {
    if (!path.empty() && path.back() != separator) path += separator;
    path += name;
}

// One entry of a folder as a walk takes it: a directory from the kind the system tells, the
// rest looked at (a link as itself). The name is the entry's already. False, with errno, for an
// entry that could not be looked at (ENOENT: gone since it was read). Calls for entries of their
// own may run side by side.
bool Take(int dirFd, unsigned char type, bool foldersOnly, WalkEntry& entry) {
    if (type == DT_DIR) {
        entry.IsDirectory = true;
        return true;
    }
    if (foldersOnly && type != DT_UNKNOWN) {
        entry.Link = type == DT_LNK;
        entry.Special = type != DT_REG && type != DT_LNK;
        return true;
    }
    struct stat st;
    if (::fstatat(dirFd, entry.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    entry.IsDirectory = S_ISDIR(st.st_mode);
    entry.Link = S_ISLNK(st.st_mode);
    entry.ReadOnly = !entry.Link && !(st.st_mode & S_IWUSR);
    entry.Special = !entry.IsDirectory && !entry.Link && !S_ISREG(st.st_mode);
    if (!entry.IsDirectory) entry.Size = static_cast<uint64_t>(st.st_size);
    entry.Id = IdFromStat(st);
    entry.Mode = static_cast<uint32_t>(st.st_mode);
    return true;
}

}  // namespace

// What the reading of a folder keeps from one folder to the next: its room, and the threads
// that share the looks at a folder of many entries, started at the first such folder.
struct TreeWalk::Reading {
    std::vector<unsigned char> Types;
    std::vector<int> Errors;
    std::unique_ptr<SharedWork> Helpers;
    // Fewer entries to look at are looked at by the walk alone: waking the threads would cost
    // more than they take over.
    static constexpr size_t kSharedFrom = 48;
    static constexpr size_t kMostHelpers = 3;
};

namespace {

// Every entry of the open folder, "." and ".." left out. False, with errno, when it cannot be
// read, or when an entry of it cannot be looked at (a folder its owner may read but not
// search): its entries would otherwise be passed over without a word, a copy of it made empty
// and called done. The names are read first, then the entries are looked at, those of a large
// folder by a few threads at once; what comes out is what a look at each in turn gives.
bool ReadEntries(int fd, bool foldersOnly, std::vector<WalkEntry>& out, TreeWalk::Reading& reading) {
    out.clear();
    std::vector<unsigned char>& types = reading.Types;
    types.clear();
    size_t looks = 0;
    const bool read = EachNameIn(fd, [&](const char* name, unsigned char type) {
        WalkEntry& entry = out.emplace_back();
        entry.Host = name;
        HostNameToProgram(name, entry.Name);
        types.push_back(type);
        if (type != DT_DIR && !(foldersOnly && type != DT_UNKNOWN)) ++looks;
    });
    if (!read) return false;
    std::vector<int>& errors = reading.Errors;
    errors.assign(out.size(), 0);
    const auto take = [&](size_t i) {
        if (!Take(fd, types[i], foldersOnly, out[i])) errors[i] = errno;
    };
    if (looks >= TreeWalk::Reading::kSharedFrom) {
        if (reading.Helpers == nullptr) reading.Helpers = std::make_unique<SharedWork>(HelperCount(0, TreeWalk::Reading::kMostHelpers));
        reading.Helpers->Run(out.size(), take);
    } else {
        for (size_t i = 0; i < out.size(); ++i) take(i);
    }
    // An entry gone since the folder was read is left out; the first that could not be looked
    // at for another reason makes the folder unread.
    size_t kept = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (errors[i] == 0) {
            if (kept != i) out[kept] = std::move(out[i]);
            ++kept;
        } else if (errors[i] != ENOENT) {
            out.clear();
            errno = errors[i];
            return false;
        }
    }
    out.resize(kept);
    return true;
}

// The folder above the open folder `below`, found by "..": its descriptor while it is still
// the folder `expected`, else -1.
int OpenAbove(int below, const DirectoryIdentity& expected) {
    const int fd = ::openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (IdentityOf(fd) == std::optional(expected)) return fd;
    ::close(fd);
    return -1;
}

// How many bytes two texts share from their start: mostly one of them begins with the whole
// other (a way goes one folder down or up), which one comparison of memory settles.
size_t CommonPrefix(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    if (std::memcmp(a.data(), b.data(), n) == 0) return n;
    constexpr size_t kBlock = 64;
    size_t i = 0;
    while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The part of a path before its last separator, keeping a root's own ("C:\", "/").
std::string_view ParentOf(std::string_view path, char separator) {
    const size_t at = path.rfind(separator);
    if (at == std::string_view::npos) return {};
    if (at == 0 || (at == 2 && path[1] == ':')) return path.substr(0, at + 1);
    return path.substr(0, at);
}

// A walk's state of one folder on its way down. Kept small: a chain thousands of folders deep
// holds one for each; the entry its parent listed is kept beside it (Entries of the walk) only
// for a visitor whose Left reads it.
struct Level {
    std::vector<WalkEntry> Entries;
    size_t Next = 0;
    DirectoryIdentity Identity;
    int Fd = -1;
    uint32_t PathEnd = 0;
    uint32_t HostEnd = 0;
    bool Below = true;
    bool LetGoWithWork = false;  // let go while subfolders of it were still to be entered
};

// A stack grown and shrunk a block of kBlock at a time, whose elements never move: a deque's
// blocks held two levels of a walk each, and each took a block of the heap of its own. A
// block is small, for the walks of a folder or two that an operation runs for each entry.
template <class T>
class BlockStack {
public:
    static constexpr size_t kBlock = 16;
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    T& back() { return (*this)[size_ - 1]; }
    void push_back(T&& value) {
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<T[]>(kBlock));
        (*this)[size_++] = std::move(value);
    }
    // The element goes with what it holds; a block emptied goes too, but one spare stays, so
    // that a walk up and down across a block's edge does not make and free it each time.
    void pop_back() {
        (*this)[--size_] = T();
        if (blocks_.size() * kBlock >= size_ + 2 * kBlock) blocks_.pop_back();
    }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    size_t size_ = 0;
};

}  // namespace

bool LeadsToFolder(const WalkFolder& folder, const WalkEntry& entry) {
    struct stat st;
    return entry.Link && ::fstatat(folder.Fd, entry.Host.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint32_t> OpenFolderToOwner(int parentFd, const char* name) {
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        ::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return static_cast<uint32_t>(st.st_mode & 07777);
}

bool LookAtIdentity(const WalkFolder& folder, WalkEntry& entry) {
    if (entry.Id.Known()) return true;
    struct stat st;
    if (::fstatat(folder.Fd, entry.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    entry.Id = IdFromStat(st);
    entry.Mode = static_cast<uint32_t>(st.st_mode);
    return true;
}

TreeWalk::TreeWalk(TreeVisitor& visitor) : visitor_(visitor), reading_(std::make_unique<Reading>()) {}

TreeWalk::~TreeWalk() = default;

bool TreeWalk::Run(const WalkTop& top) {
    foldersOnly_ = top.FoldersOnly;
    std::string path(top.Path);
    while (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':')) path.pop_back();
    if (visitor_.Stop(path)) {
        ended_ = true;
        return true;
    }
    const auto host = top.ForChange ? ToHostPathForChange(path, top.RefuseLink ? Leaf::Itself : Leaf::Follow)
                                    : ToHostPath(path);
    if (!host) {
        errno = ENOENT;
        return false;
    }
    const int follow = top.RefuseLink ? O_NOFOLLOW : 0;
    int parentFd = -1;
    int fd = -1;
    WalkEntry entry;
    entry.IsDirectory = true;
    const size_t slash = host->rfind('/');
    if (*host == "/" || slash == std::string::npos) {
        fd = ::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        const std::string parent = slash == 0 ? "/" : host->substr(0, slash);
        entry.Host = host->substr(slash + 1);
        const size_t cut = path.rfind('\\');
        entry.Name = cut == std::string::npos ? path : path.substr(cut + 1);
        parentFd = ::open(LongPath(parent).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parentFd >= 0) fd = ::openat(parentFd, entry.Host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
    }
    if (fd < 0) {
        const int error = errno;
        if (parentFd >= 0) ::close(parentFd);
        errno = error;
        return false;
    }
    const bool ok = Walk(parentFd, fd, std::move(entry), std::move(path), *host);
    if (parentFd >= 0) ::close(parentFd);
    return ok;
}

bool TreeWalk::Run(WalkedDirectory top, std::string_view path) {
    const int fd = std::exchange(top.fd_, -1);
    if (fd < 0) {
        errno = EBADF;
        return false;
    }
    ::lseek(fd, 0, SEEK_SET);  // read from its beginning, whatever was read of it before
    WalkEntry entry;
    entry.IsDirectory = true;
    return Walk(-1, fd, std::move(entry), std::string(path), {});
}

bool TreeWalk::RunAt(int parentFd, std::string_view hostName, std::string_view path) {
    if (visitor_.Stop(path)) {
        ended_ = true;
        return true;
    }
    WalkEntry entry;
    entry.IsDirectory = true;
    entry.Host = hostName;
    HostNameToProgram(hostName, entry.Name);
    const int fd = ::openat(parentFd, entry.Host.c_str(), kOpenWalked);
    if (fd < 0) return false;
    return Walk(parentFd, fd, std::move(entry), std::string(path), {});
}

bool TreeWalk::Walk(int parentFd, int topFd, WalkEntry topEntry, std::string path, std::string host) {
    // A chain thousands of folders deep grows these a block at a time, without moving every
    // level (a vector held twice its levels while it grew, and room for as many more).
    BlockStack<Level> levels;
    // The entry of each level as its parent listed it, for Left.
    const bool usesEntry = visitor_.LeftUsesEntry();
    BlockStack<WalkEntry> entries;
    const WalkEntry noEntry;
    // The identities of the folders on the way down, for the loop test: looked up, not
    // compared with each of thousands of levels of a chain.
    std::unordered_set<DirectoryIdentity, EntryIdHash> onTheWay;
    const bool usesFolders = visitor_.LeftUsesFolders();
    // How many folders let go on the way down still have subfolders to enter.
    size_t letGoWithWork = 0;
    const std::string parentPath(ParentOf(path, '\\'));
    const std::string parentHost(ParentOf(host, '/'));
    const auto folderAt = [&](size_t i) {
        const Level& l = levels[i];
        return WalkFolder{l.Fd, std::string_view(path).substr(0, l.PathEnd), std::string_view(host).substr(0, l.HostEnd),
                          l.Identity, i};
    };
    const WalkFolder aboveTop{parentFd, parentPath, parentHost, IdentityOf(parentFd).value_or(DirectoryIdentity{}), 0};
    const auto miss = [&](WalkMissReason why, int error, const WalkFolder& parent, const WalkEntry& entry) {
        missed_.push_back({path, why, error});
        visitor_.Missed(missed_.back(), parent, entry);
    };

    // The top: read first, so that a top that cannot be read says so and nothing is visited.
    {
        Level top;
        top.Fd = topFd;
        const auto identity = IdentityOf(topFd);
        if (!identity || !ReadEntries(topFd, foldersOnly_, top.Entries, *reading_)) {
            const int error = errno;
            ::close(topFd);
            errno = error;
            return false;
        }
        top.Identity = *identity;
        top.PathEnd = static_cast<uint32_t>(path.size());
        top.HostEnd = static_cast<uint32_t>(host.size());
        onTheWay.insert(top.Identity);
        levels.push_back(std::move(top));
        if (usesEntry) entries.push_back(std::move(topEntry));
    }
    const WalkStep first = visitor_.Entered(folderAt(0), levels[0].Entries);
    levels[0].Below = first == WalkStep::Below;
    if (first == WalkStep::End) ended_ = true;

    while (!levels.empty() && !ended_) {
        const size_t at = levels.size() - 1;
        Level& level = levels[at];
        while (level.Below && level.Next < level.Entries.size() && !level.Entries[level.Next].IsDirectory) ++level.Next;
        if (!level.Below || level.Next == level.Entries.size()) {
            // Done with the folder: the one above it is open again for Left (found by ".."
            // where it was let go), and this one is closed.
            WalkFolder above = aboveTop;
            if (at > 0) {
                Level& parent = levels[at - 1];
                // Nothing above that was let go has a subfolder left, and Left needs no
                // descriptor: the folders above are passed by as they are, no way back is
                // needed from here (the top is still open).
                const bool climb = parent.Fd < 0 && (usesFolders || letGoWithWork > 0);
                if (climb) {
                    parent.Fd = OpenAbove(level.Fd, parent.Identity);
                    if (parent.Fd >= 0 && parent.LetGoWithWork) {
                        parent.LetGoWithWork = false;
                        --letGoWithWork;
                    }
                }
                if (climb && parent.Fd < 0) {
                    path.resize(parent.PathEnd);
                    missed_.push_back({path, WalkMissReason::WayChanged, ESTALE});
                    ended_ = true;
                    break;
                }
                above = folderAt(at - 1);
            }
            visitor_.Left(folderAt(at), above, usesEntry ? entries[at] : noEntry);
            if (level.Fd >= 0) ::close(level.Fd);
            onTheWay.erase(level.Identity);
            levels.pop_back();
            if (usesEntry) entries.pop_back();
            continue;
        }
        WalkEntry& entry = level.Entries[level.Next++];
        if (!visitor_.Enter(folderAt(at), entry)) continue;
        path.resize(level.PathEnd);
        Append(path, entry.Name, '\\');
        host.resize(level.HostEnd);
        Append(host, entry.Host, '/');
        if (visitor_.Stop(path)) {
            ended_ = true;
            break;
        }
        int fd = ::openat(level.Fd, entry.Host.c_str(), kOpenWalked);
        if (fd < 0 && errno == EACCES && visitor_.Refused(folderAt(at), entry, EACCES)) {
            fd = ::openat(level.Fd, entry.Host.c_str(), kOpenWalked);
        }
        if (fd < 0) {
            const int error = errno;
            // Gone since the folder was read: nothing is left there to walk.
            if (error == ENOENT) continue;
            const bool changed = error == ELOOP || error == ENOTDIR;
            miss(changed ? WalkMissReason::ChangedKind : WalkMissReason::NotOpened, error, folderAt(at), entry);
            continue;
        }
        const auto identity = IdentityOf(fd);
        const bool loop = identity && onTheWay.contains(*identity);
        Level below;
        bool read = identity && !loop && ReadEntries(fd, foldersOnly_, below.Entries, *reading_);
        // A folder that opens but whose entries cannot be looked at is its owner's to open up
        // where the visitor does so for a folder that does not open.
        if (!read && identity && !loop && errno == EACCES && visitor_.Refused(folderAt(at), entry, EACCES)) {
            read = ::lseek(fd, 0, SEEK_SET) == 0 && ReadEntries(fd, foldersOnly_, below.Entries, *reading_);
        }
        if (!read) {
            const int error = loop ? ELOOP : errno;
            ::close(fd);
            miss(loop ? WalkMissReason::Loop : WalkMissReason::NotOpened, error, folderAt(at), entry);
            continue;
        }
        if (usesEntry) entries.push_back(std::move(entry));
        // Past its last subfolder, what the folder listed is not needed again: a chain keeps
        // the level of each folder on its way, not the entries each listed.
        while (level.Next < level.Entries.size() && !level.Entries[level.Next].IsDirectory) ++level.Next;
        if (level.Next == level.Entries.size()) {
            level.Entries = std::vector<WalkEntry>();
            level.Next = 0;
        }
        below.Fd = fd;
        below.Identity = *identity;
        below.PathEnd = static_cast<uint32_t>(path.size());
        below.HostEnd = static_cast<uint32_t>(host.size());
        onTheWay.insert(below.Identity);
        levels.push_back(std::move(below));
        // Deep down, the folder that many levels up is let go; it is found again on the way
        // back. The top stays open.
        if (levels.size() > kHeldFolders + 1) {
            Level& far = levels[levels.size() - 1 - kHeldFolders];
            if (far.Fd >= 0) {
                ::close(far.Fd);
                far.Fd = -1;
                // Past its last subfolder its entries were let go (above): any left are
                // subfolders still to be entered, for which the way back is climbed.
                far.LetGoWithWork = far.Next < far.Entries.size();
                if (far.LetGoWithWork) ++letGoWithWork;
            }
        }
        const WalkStep step = visitor_.Entered(folderAt(levels.size() - 1), levels.back().Entries);
        levels.back().Below = step == WalkStep::Below;
        if (step == WalkStep::End) ended_ = true;
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].Fd >= 0) ::close(levels[i].Fd);
    }
    return true;
}

// ---- FolderWay ------------------------------------------------------------------------

FolderWay::~FolderWay() {
    Close();
    if (topFd_ >= 0) ::close(topFd_);
}

void FolderWay::Close() {
    for (size_t i = heldFrom_; i < levels_.size(); ++i) ::close(FdAt(i));
    KeepLevels(0);
    heldFrom_ = 0;
}

DirectoryIdentity FolderWay::IdentityAt(size_t i) const {
    const auto on = std::upper_bound(devices_.begin(), devices_.end(), i,
                                     [](size_t level, const auto& device) { return level < device.first; });
    return DirectoryIdentity{on == devices_.begin() ? 0 : std::prev(on)->second, levels_[i]};
}

void FolderWay::Push(const DirectoryIdentity& identity) {
    if (devices_.empty() || devices_.back().second != identity.Device) devices_.emplace_back(levels_.size(), identity.Device);
    levels_.push_back(identity.Inode);
}

void FolderWay::KeepLevels(size_t count) {
    if (count == 0) {
        levels_.clear();
        reached_.clear();
        host_ = topHost_;
    }
    // A level's part is the last of each path, and holds no separator: each goes back to the
    // separator before it (the first level's to the top's host path, which may end in one,
    // and which none of the others reaches).
    while (levels_.size() > count) {
        levels_.pop_back();
        reached_.resize(std::min(reached_.size(), reached_.rfind('\\')));
        host_.resize(std::max(topHost_.size(), std::min(host_.size(), host_.rfind('/'))));
    }
    while (!devices_.empty() && devices_.back().first >= levels_.size()) devices_.pop_back();
}

bool FolderWay::Start(std::string_view windowsTop) {
    Close();
    if (topFd_ >= 0) ::close(topFd_);
    topFd_ = -1;
    top_.clear();
    const auto host = ToHostPath(windowsTop);
    if (!host) {
        errno = ENOENT;
        return false;
    }
    topFd_ = ::open(LongPath(*host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (topFd_ < 0) return false;
    top_ = windowsTop;
    topHost_ = *host;
    host_ = topHost_;
    return true;
}

bool FolderWay::Start(int dirFd, std::string_view name) {
    Close();
    if (topFd_ >= 0) ::close(topFd_);
    top_.clear();
    topFd_ = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (topFd_ < 0) return false;
    top_ = name;
    topHost_.clear();
    host_.clear();
    return true;
}

bool FolderWay::Up() {
    const size_t last = levels_.size() - 1;
    if (last >= 1 && FdAt(last - 1) < 0) {
        const int parentFd = OpenAbove(FdAt(last), IdentityAt(last - 1));
        if (parentFd < 0) {
            // The way was changed above the folders held: it is taken afresh from the top.
            Close();
            errno = ESTALE;
            return false;
        }
        // Only the last was held: its parent takes the place beside it.
        heldFds_[(last - 1) % kHeldFolders] = parentFd;
        heldFrom_ = last - 1;
    }
    ::close(FdAt(last));
    KeepLevels(last);
    return true;
}

int FolderWay::Reach(std::string_view windowsFolder) {
    if (topFd_ < 0) {
        errno = EBADF;
        return -1;
    }
    std::string_view rest;
    if (windowsFolder != top_) {
        if (!EntryBelow::IsBelow(top_, windowsFolder)) {
            errno = EINVAL;
            return -1;
        }
        rest = windowsFolder.substr(top_.size() + (top_.ends_with('\\') ? 0 : 1));
    }
    const auto nextPart = [&rest] {
        const size_t slash = rest.find('\\');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        return part;
    };
    // The folders the way shares with the last one stay; the rest are left, upwards. The
    // shared part is found by one comparison with the last folder's path below the top, not
    // component by component: a way 3,000 folders deep is reached thousands of times.
    const std::string_view full = rest;
    const size_t same = CommonPrefix(full, reached_);
    size_t shared = levels_.size();
    // Where the path of level shared - 1 ends in reached_: found back from the end, a part
    // at a time, over the parts that go.
    size_t end = reached_.size();
    while (shared > 0) {
        if (end <= same && (end == full.size() || full[end] == '\\')) break;
        --shared;
        end = shared == 0 ? 0 : reached_.rfind('\\', end - 1);
    }
    if (shared > 0) rest = end == full.size() ? std::string_view() : full.substr(end + 1);
    // Where the folder the next one lies in is still open, the folders below it simply go;
    // else the way climbs back to it, each folder found again by "..".
    if (shared == 0 || FdAt(shared - 1) >= 0) {
        for (size_t i = std::max(shared, heldFrom_); i < levels_.size(); ++i) ::close(FdAt(i));
        KeepLevels(shared);
        heldFrom_ = std::min(heldFrom_, shared);
    }
    while (levels_.size() > shared) {
        if (!Up()) return -1;
    }
    while (!rest.empty()) {
        const std::string_view part = nextPart();
        std::string name = ProgramNameToHost(part);
        // A host separator in a name would take the open through folders no level checks
        // (a link among them followed), and past the parts the way keeps of its paths.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
            errno = EINVAL;
            return -1;
        }
        const int parentFd = levels_.empty() ? topFd_ : FdAt(levels_.size() - 1);
        int fd = ::openat(parentFd, name.c_str(), kOpenWalked);
        // A name in another case or a short name finds its folder as a path would.
        if (fd < 0 && errno == ENOENT) {
            if (auto other = SpellingIn(parentFd, host_, part)) {
                name = std::move(*other);
                fd = ::openat(parentFd, name.c_str(), kOpenWalked);
            } else {
                errno = ENOENT;
            }
        }
        if (fd < 0) return -1;
        const auto identity = IdentityOf(fd);
        if (!identity) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        Append(host_, name, '/');
        if (!levels_.empty()) reached_ += '\\';
        reached_ += part;
        // The folder kHeldFolders above the new one is let go, and its place taken.
        const size_t at = levels_.size();
        if (at >= kHeldFolders && at - kHeldFolders >= heldFrom_) {
            ::close(FdAt(at - kHeldFolders));
            heldFrom_ = at - kHeldFolders + 1;
        }
        heldFds_[at % kHeldFolders] = fd;
        Push(*identity);
    }
    return levels_.empty() ? topFd_ : FdAt(levels_.size() - 1);
}

}  // namespace zarvik::platform

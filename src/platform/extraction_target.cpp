#include "platform/extraction_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/long_path.h"
#include "platform/platform_state.h"
#include "platform/taken_entry.h"
#include "platform/tree_walk.h"

namespace zarvik::platform {

namespace {

constexpr int kOpenFolderAt = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folders above the kept one stay open down to this depth; deeper ones are opened on the
// way and closed again, so that a name of thousands of parts cannot use up the descriptors.
constexpr size_t kKeptDepth = 32;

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

// The key of the place `name` in the place `parent` among the places a target knows.
size_t PlaceKey(uint32_t parent, std::string_view name) {
    return std::hash<std::string_view>{}(name) ^ (static_cast<size_t>(parent) * 0x9E3779B97F4A7C15ull);
}

ExtractionTarget::Kind KindAt(int dirFd, const std::string& name) {
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return ExtractionTarget::Kind::Missing;
    if (S_ISLNK(st.st_mode)) return ExtractionTarget::Kind::Link;
    if (S_ISDIR(st.st_mode)) return ExtractionTarget::Kind::Directory;
    if (S_ISREG(st.st_mode)) return ExtractionTarget::Kind::File;
    return ExtractionTarget::Kind::Other;
}

// True when a link at this depth below the folder (0: in it) points outside it: an absolute
// target, or ".." parts that climb above the folder.
bool PointsOutside(int dirFd, const std::string& name, size_t depth) {
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(dirFd, name.c_str(), target.data(), target.size());
    if (n < 0) return true;
    target.resize(static_cast<size_t>(n));
    if (target.starts_with('/')) return true;
    auto level = static_cast<std::ptrdiff_t>(depth);
    for (const std::string& part : PartsOf(target)) {
        if (part == "..") --level;
        else if (part != ".") ++level;
        if (level < 0) return true;
    }
    return false;
}

// Opens the folder `entry` of `parent` to its owner where he may not read, write or search
// it: its facts as they were, or nullopt where it needed no opening or could not be opened.
std::optional<struct stat> OpenClosedFolder(const WalkFolder& parent, const WalkEntry& entry) {
    struct stat st {};
    if (::fstatat(parent.Fd, entry.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
        (st.st_mode & S_IRWXU) == S_IRWXU || !OpenFolderToOwner(parent.Fd, entry.Host.c_str()))
        return std::nullopt;
    return st;
}

// Moves what a staging folder holds into the folder: each entry goes by a rename, a folder
// that is there already takes the staged folder's contents, and one that is not is made and
// filled (so that links inside it are checked where they lie). The staged tree is walked by
// the one walk, the folder's side reached through a way that keeps the folders it shares.
class StagedMove : public TreeVisitor {
public:
    StagedMove(int toFd, const ExtractionTarget::Carried& carried, uint32_t umask) : carried_(carried), umask_(umask) {
        ok_ = targets_.Start(toFd, kTop);
    }
    static constexpr std::string_view kTop = "staged";
    bool Ok() const { return ok_; }

    WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>& entries) override {
        const int toFd = targets_.Reach(folder.Path);
        if (toFd < 0) {
            ok_ = false;
            return WalkStep::NotBelow;
        }
        // A folder made for this one takes its mode and times once it is filled (Left), read
        // before the move: taking the contents out changes the folder's own time.
        if (made_.size() <= folder.Depth) made_.resize(folder.Depth + 1);
        made_[folder.Depth].reset();
        const std::string path(folder.Path);
        const auto opened = openedModes_.find(path);
        if (const auto it = pending_.find(path); it != pending_.end()) {
            pending_.erase(it);
            struct stat own {};
            if (::fstat(folder.Fd, &own) == 0) {
                if (opened != openedModes_.end()) own.st_mode = (own.st_mode & ~07777) | opened->second;
                made_[folder.Depth] = own;
            }
        }
        if (opened != openedModes_.end()) openedModes_.erase(opened);
        std::erase_if(entries, [&](WalkEntry& e) { return !Move(folder, toFd, e); });
        return WalkStep::Below;
    }

    // A staged folder the archiver left closed to its owner (he may not read, search or write
    // it) is opened to him before it is read, so that all it holds is seen and moved out; the
    // folder made for it gets the mode it had.
    bool Enter(const WalkFolder& parent, const WalkEntry& entry) override {
        if (const auto had = OpenClosedFolder(parent, entry))
            openedModes_[std::string(parent.Path) + "\\" + entry.Name] = had->st_mode & 07777;
        return true;
    }

    void Left(const WalkFolder& folder, const WalkFolder&, const WalkEntry&) override {
        if (folder.Depth >= made_.size() || !made_[folder.Depth]) return;
        const struct stat st = *made_[folder.Depth];
        made_[folder.Depth].reset();
        const int toFd = targets_.Reach(folder.Path);
        if (toFd < 0) return;
        ::fchmod(toFd, st.st_mode & 07777);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(toFd, times);
    }

    void Missed(const WalkMiss&, const WalkFolder&, const WalkEntry&) override { ok_ = false; }

private:
    // One entry of a staged folder: true for a folder to walk into.
    bool Move(const WalkFolder& folder, int toFd, const WalkEntry& e) {
        // What the carried paths leave out stays behind, and goes with the staging folder.
        if (carried_) {
            std::string path(folder.Host);
            if (!path.empty()) path += '/';
            path += e.Host;
            if (!carried_(path)) return false;
        }
        const char* name = e.Host.c_str();
        const ExtractionTarget::Kind there = KindAt(toFd, e.Host);
        if (e.IsDirectory && there == ExtractionTarget::Kind::Directory) return true;
        // An archiver's link to outside the folder stays behind, and goes with the staging folder.
        if (e.Link && PointsOutside(folder.Fd, e.Host, folder.Depth)) {
            ok_ = false;
            return false;
        }
        // A moved folder keeps its contents: links inside it are checked where they lie.
        if (e.IsDirectory && there == ExtractionTarget::Kind::Missing) {
            if (!MakeFolderToFill(toFd, name, 0700, umask_)) {
                ok_ = false;
                return false;
            }
            pending_.insert(std::string(folder.Path) + "\\" + e.Name);
            return true;
        }
        // A folder that lies there is never given up for a file of the same name.
        if (there == ExtractionTarget::Kind::Directory) {
            ok_ = false;
            return false;
        }
        if (there != ExtractionTarget::Kind::Missing) ::unlinkat(toFd, name, 0);
        if (::renameat(folder.Fd, name, toFd, name) != 0) ok_ = false;
        return false;
    }

    const ExtractionTarget::Carried& carried_;
    const uint32_t umask_;
    FolderWay targets_;
    std::map<std::string, uint32_t> openedModes_;  // the staged folders opened to be entered: the modes they had
    std::vector<std::optional<struct stat>> made_;  // by depth: the source's facts of a folder made for it
    std::set<std::string> pending_;                 // the staged folders whose folders were made, not entered yet
    bool ok_ = true;
};

// Opens what lies below a folder to its owner, remembering the modes it took from him.
class OwnerOpening : public TreeVisitor {
public:
    std::map<ExtractionTarget::FileIdentity, uint32_t> Opened;
    WrittenEntries* Files = nullptr;
    bool Open = true;  // else only looked at

    WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>& entries) override {
        if (folder.Depth == 0) topHost_ = folder.Host;
        for (const WalkEntry& e : entries) {
            struct stat st {};
            if (e.IsDirectory || ::fstatat(folder.Fd, e.Host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (Files != nullptr && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
                std::string place = folder.Depth == 0 ? e.Host : std::string(folder.Host.substr(topHost_.size() + 1)) + "/" + e.Host;
                Files->insert_or_assign(IdFromStat(st), WrittenEntry{TakenFromStat(st), std::move(place)});
            }
            if (!S_ISREG(st.st_mode) || !Open) continue;
            if ((st.st_mode & S_IRUSR) != 0) continue;
            if (::fchmodat(folder.Fd, e.Host.c_str(), (st.st_mode & 07777) | S_IRUSR, AT_SYMLINK_NOFOLLOW) == 0)
                Opened[IdFromStat(st)] = st.st_mode & 07777;
        }
        return WalkStep::Below;
    }
    std::string topHost_;
    // Before it is entered, as the staged move opens a folder.
    bool Enter(const WalkFolder& parent, const WalkEntry& entry) override {
        if (!Open) return true;
        if (const auto had = OpenClosedFolder(parent, entry))
            Opened[IdFromStat(*had)] = had->st_mode & 07777;
        return true;
    }
};

bool MoveContents(int parentFd, const std::string& staged, int toFd, const ExtractionTarget::Carried& carried, uint32_t umask) {
    StagedMove move(toFd, carried, umask);
    TreeWalk walk(move);
    return move.Ok() && walk.RunAt(parentFd, staged, StagedMove::kTop) && move.Ok() && !walk.Ended();
}

}  // namespace

uint32_t CurrentUmask() {
    // Read without changing it: another thread may be creating files meanwhile.
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f) != nullptr) found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(f);
        if (found) return mask & 0777;
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask & 0777;
}

ExtractionTarget::ExtractionTarget(std::string_view windowsFolder) : umask_(CurrentUmask()) {
    nodes_.emplace_back();
    if (const auto host = ToHostPath(windowsFolder)) fd_ = ::open(LongPath(*host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

ExtractionTarget::~ExtractionTarget() {
    GiveFolderModes();
    ForgetFolder();
    if (fd_ >= 0) ::close(fd_);
}

int ExtractionTarget::OpenParent(std::string_view relative, bool create, std::string& leaf) const {
    // Most members lie in the folder of the one before: the folder kept open serves them with
    // no split of the name. The kept folder's text has no empty, "." or ".." part, so a name
    // it begins has the same parts as the split would find.
    if (!chain_.empty() && relative.size() > folder_.size() && relative.starts_with(folder_)) {
        const std::string_view name = relative.substr(folder_.size());
        if (name.find('/') == std::string_view::npos) {
            if (name == "." || name == "..") return -1;
            leaf.assign(name);
            parentNode_ = chainNodes_.back();
            return chain_.back();
        }
    }
    std::vector<std::string> parts = PartsOf(relative);
    if (fd_ < 0 || parts.empty()) return -1;
    for (const std::string& p : parts)
        if (Forbidden(p)) return -1;
    leaf = std::move(parts.back());
    parts.pop_back();
    parentNode_ = 0;
    if (parts.empty()) return fd_;
    // The folders the path shares with the kept one are open already: a member in a sibling,
    // a parent or a new subfolder of the last member's folder opens only what differs.
    size_t shared = 0;
    size_t at = 0;
    for (; shared < parts.size() && shared < chain_.size(); ++shared) {
        const std::string& p = parts[shared];
        if (folder_.compare(at, p.size(), p) != 0 || folder_[at + p.size()] != '/') break;
        at += p.size() + 1;
    }
    // The folders it does not share are left, the deepest first.
    while (chain_.size() > shared) {
        if (chain_.back() >= 0) LetGo(chain_.back(), chainNodes_.back(), true);
        chain_.pop_back();
        chainNodes_.pop_back();
    }
    while (!chain_.empty() && chain_.back() < 0) {
        chain_.pop_back();
        chainNodes_.pop_back();
    }
    at = 0;
    for (size_t i = 0; i < chain_.size(); ++i) at += parts[i].size() + 1;
    folder_.resize(at);
    for (size_t i = chain_.size(); i < parts.size(); ++i) {
        const std::string& p = parts[i];
        const int dir = chain_.empty() ? fd_ : chain_.back();
        const uint32_t above = chainNodes_.empty() ? 0 : chainNodes_.back();
        // Missing, a link or a file: nothing goes through it. A folder is made only where
        // nothing lies, so most parts cost the one call that opens them.
        int next = ::openat(dir, p.c_str(), kOpenFolderAt);
        bool made = false;
        if (next < 0 && errno == ENOENT && create && ((made = MakeFolder(dir, p.c_str(), above)) || errno == EEXIST))
            next = ::openat(dir, p.c_str(), kOpenFolderAt);
        // What was opened up to here stays kept: it is the folder of the path so far.
        if (next < 0) return -1;
        if (chain_.size() > kKeptDepth) {
            LetGo(chain_.back(), chainNodes_.back(), false);
            chain_.back() = -1;
        }
        const uint32_t node = PlaceIn(above, p, true);
        if (!made && nodes_[node].Given) Reenter(next, node);
        chain_.push_back(next);
        chainNodes_.push_back(node);
        folder_ += p;
        folder_ += '/';
    }
    parentNode_ = chainNodes_.back();
    return chain_.back();
}

uint32_t ExtractionTarget::PlaceIn(uint32_t parent, std::string_view name, bool create) const {
    const size_t key = PlaceKey(parent, name);
    const auto [from, to] = placesByName_.equal_range(key);
    for (auto at = from; at != to; ++at) {
        const Place& place = nodes_[at->second];
        if (place.Parent == parent && place.Name == name) return at->second;
    }
    if (!create) return 0;
    const auto index = static_cast<uint32_t>(nodes_.size());
    Place place;
    place.Parent = parent;
    place.Next = nodes_[parent].FirstChild;
    place.Name = name;
    nodes_.push_back(std::move(place));
    nodes_[parent].FirstChild = index;
    placesByName_.emplace(key, index);
    return index;
}

bool ExtractionTarget::MakeFolder(int dir, const char* name, uint32_t parent, bool look) const {
    const auto made = MakeFolderToFill(dir, name, 0777, umask_);
    if (!made) return false;
    // A new folder inherits its parent's set-group-ID bit, which its mode keeps, as mkdir
    // leaves it: the parent is looked at once, where this target did not make it.
    if (nodes_[parent].SetGid < 0) {
        struct stat above {};
        nodes_[parent].SetGid = ::fstat(dir, &above) == 0 && (above.st_mode & S_ISGID) != 0 ? 1 : 0;
    }
    const int8_t setGid = nodes_[parent].SetGid;
    // Made its owner's alone while it is filled: it gets what the umask gives it (or what its
    // member gives it, SetFolderOrLink) once nothing more is made in it, while it is the
    // folder made.
    Place& place = nodes_[PlaceIn(parent, name, true)];
    place.Mode = static_cast<mode_t>(*made);
    place.Time.reset();
    place.SetGid = setGid;
    place.Pending = place.MadeHere = true;
    place.Known = place.Given = place.Identified = false;
    struct stat st {};
    if (look && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        place.Made = IdFromStat(st);
        place.Identified = true;
    }
    return true;
}

void ExtractionTarget::LetGo(int fd, uint32_t node, bool leaving) const {
    Place& place = nodes_[node];
    if (node != 0 && place.Pending && place.Known) {
        if (leaving && (place.Mode & S_IRWXU) == S_IRWXU) {
            // Left with all its members in it: its mode and time through the descriptor the
            // target holds, which is the folder it filled whatever its path leads to now.
            const auto mode = static_cast<mode_t>(place.Mode | (place.SetGid == 1 ? S_ISGID : 0));
            if (!place.MadeHere || (mode & 07777) != (S_IRWXU | (mode & S_ISGID))) ::fchmod(fd, mode);
            if (place.Time) {
                const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*place.Time), 0}};
                ::futimens(fd, times);
            }
            place.Pending = false;
            place.Given = true;
        } else if (!place.Identified) {
            // Its mode comes when the target is left, by a way down to it: only this folder.
            struct stat st {};
            if (::fstat(fd, &st) == 0) {
                place.Made = IdFromStat(st);
                place.Identified = true;
            }
        }
    }
    ::close(fd);
}

void ExtractionTarget::Reenter(int fd, uint32_t node) const {
    Place& place = nodes_[node];
    place.Given = false;
    place.Pending = true;
    if (place.MadeHere) ::fchmod(fd, static_cast<mode_t>(S_IRWXU | (place.SetGid == 1 ? S_ISGID : 0)));
}

std::map<ExtractionTarget::FileIdentity, uint32_t> ExtractionTarget::LeaveFolders() {
    GiveFolderModes();
    return std::move(openedModes_);
}

void ExtractionTarget::GiveFolderModes() {
    if (fd_ < 0 || nodes_.size() <= 1) return;
    // The descriptors the members' folders kept are not needed any more.
    ForgetFolder();
    // Each folder after all below it (so that each stays open to what is still given its mode
    // below it), reached by a way that holds a few folders and finds the ones it let go again
    // by "..": a chain of any depth costs a few calls per folder and few descriptors.
    FolderWay way;
    if (!way.Start(fd_, "T:")) return;
    std::string path = "T:";
    struct Step {
        uint32_t Node;
        size_t PathEnd;  // where the path of its parent ends
        bool Below;      // what lies below it was given its modes already
    };
    std::vector<Step> steps;
    for (uint32_t child = nodes_[0].FirstChild; child != 0; child = nodes_[child].Next) steps.push_back({child, path.size(), false});
    while (!steps.empty()) {
        Step& step = steps.back();
        path.resize(step.PathEnd);
        path += '\\';
        HostNameToProgram(nodes_[step.Node].Name, path);
        if (!step.Below) {
            step.Below = true;
            const size_t end = path.size();
            for (uint32_t child = nodes_[step.Node].FirstChild; child != 0; child = nodes_[child].Next)
                steps.push_back({child, end, false});
            continue;
        }
        const Place& place = nodes_[step.Node];
        steps.pop_back();
        if (!place.Pending || !place.Identified) continue;
        const int fd = way.Reach(path);
        struct stat st {};
        // One put in the place of the folder made is left as it stands.
        if (fd < 0 || ::fstat(fd, &st) != 0 ||
            IdFromStat(st) != place.Made)
            continue;
        if (place.Time) {
            const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*place.Time), 0}};
            ::futimens(fd, times);
        }
        // A folder made to be filled is its owner's already: kept so, it is read back whole.
        if (keepOpen_) {
            openedModes_[IdFromStat(st)] = place.Mode;
            continue;
        }
        // The set-group-ID bit its parent gave it stays, as mkdir leaves it.
        const auto mode = static_cast<mode_t>(place.Mode | (st.st_mode & S_ISGID));
        if ((st.st_mode & 07777) != mode) ::fchmod(fd, mode);
    }
    nodes_.resize(1);
    nodes_[0].FirstChild = 0;
    placesByName_.clear();
}

void ExtractionTarget::ForgetFolder() const {
    // Every folder held is left, the deepest first.
    for (size_t i = chain_.size(); i-- > 0;)
        if (chain_[i] >= 0) LetGo(chain_[i], chainNodes_[i], true);
    chain_.clear();
    chainNodes_.clear();
    folder_.clear();
}

bool ExtractionTarget::Blocked(std::string_view relative) const {
    const std::vector<std::string> parts = PartsOf(relative);
    if (fd_ < 0) return true;
    int dir = ::dup(fd_);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (dir < 0 || Forbidden(parts[i])) return true;
        const Kind kind = KindAt(dir, parts[i]);
        const bool last = i + 1 == parts.size();
        if (kind == Kind::Missing || (last && kind != Kind::Link)) {
            ::close(dir);
            return false;
        }
        if (kind != Kind::Directory) {
            ::close(dir);
            return true;
        }
        const int next = ::openat(dir, parts[i].c_str(), kOpenFolderAt);
        ::close(dir);
        dir = next;
    }
    if (dir >= 0) ::close(dir);
    return false;
}

ExtractionTarget::Kind ExtractionTarget::KindOf(std::string_view relative) const {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    return parent < 0 ? Kind::Missing : KindAt(parent, leaf);
}

bool ExtractionTarget::MakeDirectory(std::string_view relative) {
    std::string leaf;
    const int parent = OpenParent(relative, true, leaf);
    if (parent < 0) return false;
    return MakeFolder(parent, leaf.c_str(), parentNode_) || KindAt(parent, leaf) == Kind::Directory;
}

bool ExtractionTarget::MakeFolderMember(std::string_view relative, uint32_t mode, std::optional<int64_t> modified) {
    std::string leaf;
    const int parent = OpenParent(relative, true, leaf);
    if (parent < 0) return false;
    const uint32_t above = parentNode_;
    if (!MakeFolder(parent, leaf.c_str(), above, false) && KindAt(parent, leaf) != Kind::Directory) return false;
    Place& place = nodes_[PlaceIn(above, leaf, true)];
    place.Mode = Permitted(mode);
    place.Time = modified;
    place.Known = true;
    // One given its mode already takes it again once it is filled again (Reenter); one that
    // lay there before takes the member's mode and time as tar gives them.
    if (!place.Given) place.Pending = true;
    // Entered now: what follows a folder member mostly lies in it. The last part names
    // nothing; only the folders above it are opened. One that cannot be entered now is
    // made all the same: a member below it says what could not be written.
    std::string inside(relative);
    inside += "/-";
    OpenParent(inside, true, leaf);
    return true;
}

int ExtractionTarget::CreateFile(std::string_view relative, uint32_t mode, bool replace) {
    std::string leaf;
    const int parent = OpenParent(relative, true, leaf);
    if (parent < 0) return -1;
    const mode_t permitted = Permitted(mode);
    const bool opened = keepOpen_ && (permitted & S_IRUSR) == 0;
    const auto create = [&] {
        const int fd = ::openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permitted);
        // The umask would take the owner's read right again: it is given after the make.
        if (fd >= 0 && opened && ::fchmod(fd, permitted | S_IRUSR) == 0)
            if (const auto made = IdentityOf(fd)) openedModes_[*made] = permitted;
        return fd;
    };
    // Where nothing lies yet, as for most members, the one call makes the file.
    if (const int fd = create(); fd >= 0 || errno != EEXIST || !replace) return fd;
    if (KindAt(parent, leaf) == Kind::Directory) return -1;
    ::unlinkat(parent, leaf.c_str(), 0);
    return create();
}

bool ExtractionTarget::WriteAt(int fd, const void* bytes, size_t size, int64_t offset) {
    const auto* p = static_cast<const char*>(bytes);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(fd, p + done, size - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ExtractionTarget::FinishFile(int fd, int64_t length, std::optional<int64_t> modified, int64_t written,
                                  TakenEntry* left) {
    if (fd < 0) return false;
    bool ok = true;
    struct stat st {};
    if (length >= 0 && (written < 0 ? ::fstat(fd, &st) == 0 && st.st_size < length : written < length))
        ok = ::ftruncate(fd, static_cast<off_t>(length)) == 0;
    if (modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified), 0}};
        ::futimens(fd, times);
    }
    if (left != nullptr) *left = TakenFromOpen(fd).value_or(TakenEntry{});
    return ::close(fd) == 0 && ok;
}

bool ExtractionTarget::CreateFileInto(std::string_view relative, File& file) {
    const int fd = CreateFile(relative, 0666);
    if (fd < 0) return false;
    file.Close();
    file.fd_ = fd;
    return true;
}

bool ExtractionTarget::SetFolderOrLink(std::string_view relative, uint32_t mode, std::optional<int64_t> modified) {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    if (parent < 0) return false;
    struct stat st {};
    if (::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool folder = S_ISDIR(st.st_mode);
    bool ok = folder || S_ISLNK(st.st_mode);
    if (folder && (Permitted(mode) & S_IRWXU) != S_IRWXU) {
        Place& place = nodes_[PlaceIn(parentNode_, leaf, true)];
        place.Made = IdFromStat(st);
        place.Identified = true;
        place.Mode = Permitted(mode);
        place.Time.reset();
        place.Pending = true;
        place.Known = place.Given = false;
    } else if (folder) {
        if (const uint32_t place = PlaceIn(parentNode_, leaf, false); place != 0) nodes_[place].Pending = nodes_[place].Known = false;
        if ((st.st_mode & 07777) != Permitted(mode)) {
            Fd opened(::openat(parent, leaf.c_str(), kOpenFolderAt));
            ok = opened.get() >= 0 && ::fchmod(opened.get(), Permitted(mode)) == 0;
        }
    }
    if (ok && modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified), 0}};
        ::utimensat(parent, leaf.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
    return ok;
}

mode_t ExtractionTarget::Permitted(uint32_t mode) const { return static_cast<mode_t>(mode & 0777 & ~umask_); }

bool ExtractionTarget::NarrowMode(std::string_view relative, uint32_t mode) {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    struct stat st {};
    if (parent < 0 || ::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return false;
    const auto narrowed = static_cast<mode_t>(st.st_mode & 0777 & Permitted(mode));
    return narrowed == (st.st_mode & 07777) || ::fchmodat(parent, leaf.c_str(), narrowed, AT_SYMLINK_NOFOLLOW) == 0;
}

void ExtractionTarget::RemoveLink(std::string_view relative) {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    struct stat st {};
    if (parent < 0 || ::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return;
    // The link looked at, not what took its name since.
    RemovalGuard guard;
    bool failed = false;
    guard.Unlink(parent, leaf.c_str(), TakenFromStat(st), failed);
}

std::optional<ExtractionTarget::FileIdentity> ExtractionTarget::IdentityAt(std::string_view relative) const {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    struct stat st {};
    if (parent < 0 || ::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return std::nullopt;
    return IdFromStat(st);
}

bool ExtractionTarget::MoveFileWithin(std::string_view from, std::string_view to) {
    std::string fromLeaf;
    const int fromParent = OpenParent(from, false, fromLeaf);
    if (fromParent < 0 || KindAt(fromParent, fromLeaf) != Kind::File) return false;
    // The target keeps one chain of folders open: the way to `to` may close this one.
    const int fromDir = ::fcntl(fromParent, F_DUPFD_CLOEXEC, 0);
    if (fromDir < 0) return false;
    std::string toLeaf;
    const int toParent = OpenParent(to, true, toLeaf);
    const bool moved = toParent >= 0 && KindAt(toParent, toLeaf) != Kind::Directory &&
                       ::renameat(fromDir, fromLeaf.c_str(), toParent, toLeaf.c_str()) == 0;
    ::close(fromDir);
    return moved;
}

OwnRemoval ExtractionTarget::RemoveOwn(std::string_view relative, const TakenEntry& written, RemovalGuard& guard) {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    // No way to the place without leaving the folder: nothing written there is reached.
    if (parent < 0) return OwnRemoval::Gone;
    if (!written.Known()) return OwnRemoval::NotOwn;
    bool failed = false;
    switch (guard.Unlink(parent, leaf.c_str(), written, failed)) {
        case RemovalGuard::Verdict::Stands: return OwnRemoval::Removed;
        case RemovalGuard::Verdict::Gone: return OwnRemoval::Gone;
        case RemovalGuard::Verdict::Changed: break;
    }
    return failed ? OwnRemoval::Failed : OwnRemoval::NotOwn;
}

bool ExtractionTarget::MakeLink(std::string_view relative, std::string_view target) {
    std::string leaf;
    const int parent = OpenParent(relative, true, leaf);
    if (parent < 0 || KindAt(parent, leaf) != Kind::Missing) return false;
    return ::symlinkat(std::string(target).c_str(), parent, leaf.c_str()) == 0;
}

std::optional<ExtractionTarget::FileIdentity> ExtractionTarget::IdentityOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return IdFromStat(st);
}

bool ExtractionTarget::CopyWithin(std::string_view from, std::string_view to, const std::optional<FileIdentity>& wrote) {
    std::string leaf;
    const int parent = OpenParent(from, false, leaf);
    if (parent < 0) return false;
    Fd in(::openat(parent, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (in.get() < 0 || ::fstat(in.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (wrote && *wrote != IdFromStat(st)) {
        errno = ESTALE;
        return false;
    }
    const int out = CreateFile(to, static_cast<uint32_t>(st.st_mode));
    if (out < 0) return false;
    // A copy that fails goes again while it is the one written.
    const auto takeBack = [&](const TakenEntry& left) {
        const int error = errno;
        RemovalGuard guard;
        errno = RemoveOwn(to, left, guard) == OwnRemoval::NotOwn ? EEXIST : error;
        return false;
    };
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
        if (n == 0) {
            TakenEntry left;
            if (FinishFile(out, st.st_size, st.st_mtime, -1, &left)) return true;
            return takeBack(left);
        }
        if (n < 0 || ::write(out, buffer.data(), static_cast<size_t>(n)) != n) {
            const TakenEntry left = TakenFromOpen(out).value_or(TakenEntry{});
            ::close(out);
            return takeBack(left);
        }
    }
}

bool ExtractionTarget::LinkWithin(std::string_view from, std::string_view to, const FileIdentity& wrote) {
    std::string fromLeaf;
    const int fromParent = OpenParent(from, false, fromLeaf);
    if (fromParent < 0) return false;
    // The file itself is held, not its name: what is linked is the file looked at here,
    // whatever is put at its name afterwards.
    const Fd file(::openat(fromParent, fromLeaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (wrote != IdFromStat(st)) {
        errno = ESTALE;
        return false;
    }
    std::string toLeaf;
    const int toParent = OpenParent(to, true, toLeaf);
    if (toParent < 0) return false;
    // A name for an open file: by its descriptor where the system allows it (root, or a
    // kernel that lets the opener do it), else through its entry in /proc.
    const std::string byProc = "/proc/self/fd/" + std::to_string(file.get());
    const auto link = [&] {
        if (::linkat(file.get(), "", toParent, toLeaf.c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) return false;
        return ::linkat(AT_FDCWD, byProc.c_str(), toParent, toLeaf.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (link()) return true;
    if (errno != EEXIST) return false;
    struct stat there {};
    if (::fstatat(toParent, toLeaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(there.st_mode)) return false;
    if (IdFromStat(there) == IdFromStat(st)) return true;
    return ::unlinkat(toParent, toLeaf.c_str(), 0) == 0 && link();
}

bool ExtractionTarget::MoveTreeUp(std::string_view relative, const Carried& carried) {
    std::string leaf;
    const int parent = OpenParent(relative, false, leaf);
    if (parent < 0) return false;
    // What was made below it goes with it: its place is nobody's child any more, and a
    // folder made at its path afterwards is a new place.
    if (const uint32_t gone = PlaceIn(parentNode_, leaf, false); gone != 0) {
        uint32_t* link = &nodes_[parentNode_].FirstChild;
        while (*link != gone) link = &nodes_[*link].Next;
        *link = nodes_[gone].Next;
        const auto [from, to] = placesByName_.equal_range(PlaceKey(parentNode_, leaf));
        for (auto at = from; at != to; ++at) {
            if (at->second != gone) continue;
            placesByName_.erase(at);
            break;
        }
    }
    const bool ok = MoveContents(parent, leaf, fd_, carried, umask_);
    RemoveTreeBelow(parent, leaf);
    // The folders below have moved: a path names another folder now, or none.
    ForgetFolder();
    return ok;
}

std::map<ExtractionTarget::FileIdentity, uint32_t> OpenTreeToOwner(std::string_view windowsFolder, WrittenEntries* files) {
    OwnerOpening opening;
    opening.Files = files;
    TreeWalk walk(opening);
    walk.Run({.Path = windowsFolder, .RefuseLink = true});
    return std::move(opening.Opened);
}

WrittenEntries EntriesBelow(std::string_view windowsFolder) {
    WrittenEntries found;
    OwnerOpening looking;
    looking.Files = &found;
    looking.Open = false;
    TreeWalk walk(looking);
    walk.Run({.Path = windowsFolder, .RefuseLink = true});
    return found;
}

}  // namespace zarvik::platform

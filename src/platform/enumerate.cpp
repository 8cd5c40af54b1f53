#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/dos_attributes.h"
#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "platform/helper_threads.h"
#include "platform/host_names.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"

namespace zarvik::platform {

namespace {

struct HostStat {
    uint32_t Mode = 0;
    uint64_t Size = 0;
    FileTime Birth = 0, Access = 0, Write = 0;
    EntryId Id{};
    uint32_t Links = 0;
    int64_t Blocks = 0;  // 512-byte blocks taken
    // The modification and change times to the nanosecond, as a removal's guard compares them.
    int64_t ModifiedNs = 0, ChangedNs = 0;
};

// The entry as an operation takes it (taken_entry.h).
TakenEntry TakenOf(const HostStat& st) {
    return TakenEntry{st.Id.Device, st.Id.Inode, st.Size, st.ModifiedNs, st.ChangedNs};
}

// One stat of a name inside a directory; statx gives the birth time where the file
// system keeps one, else the last-write time stands in for it.
bool StatAt(int dirFd, const char* name, int flags, HostStat& out) {
    struct statx stx;
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_INO | STATX_NLINK |
                    STATX_BLOCKS | STATX_CTIME,
                &stx) == 0) {
        out.Mode = stx.stx_mode;
        out.Id = {makedev(stx.stx_dev_major, stx.stx_dev_minor), stx.stx_ino};
        out.Links = stx.stx_nlink;
        out.Size = stx.stx_size;
        out.Blocks = static_cast<int64_t>(stx.stx_blocks);
        out.Access = UnixToFileTime(stx.stx_atime.tv_sec, stx.stx_atime.tv_nsec);
        out.Write = UnixToFileTime(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
        out.ModifiedNs = int64_t{stx.stx_mtime.tv_sec} * 1'000'000'000 + stx.stx_mtime.tv_nsec;
        out.ChangedNs = int64_t{stx.stx_ctime.tv_sec} * 1'000'000'000 + stx.stx_ctime.tv_nsec;
        out.Birth = (stx.stx_mask & STATX_BTIME) ? UnixToFileTime(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec)
                                                 : out.Write;
        return true;
    }
    if (errno != ENOSYS && errno != EPERM) return false;
    struct stat st;
    if (::fstatat(dirFd, name, &st, flags) != 0) return false;
    out.Mode = st.st_mode;
    out.Id = IdFromStat(st);
    out.Links = static_cast<uint32_t>(st.st_nlink);
    out.Size = static_cast<uint64_t>(st.st_size);
    out.Blocks = st.st_blocks;
    out.Access = UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    out.Write = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    out.Birth = out.Write;
    const TakenEntry taken = TakenFromStat(st);
    out.ModifiedNs = taken.ModifiedNs;
    out.ChangedNs = taken.ChangedNs;
    return true;
}

// Follows symbolic links; a broken link is reported as itself.
bool StatFollow(int dirFd, const char* name, HostStat& out) {
    if (StatAt(dirFd, name, 0, out)) return true;
    if (errno != ENOENT && errno != ELOOP) return false;
    return StatAt(dirFd, name, AT_SYMLINK_NOFOLLOW, out);
}

// What a listing shows of a name: a link to a directory as that directory, which is
// entered through it; any other link as itself, with its own size and times as `ls -l`
// shows them, since that is what a copy, a move or a delete of the name works on.
bool StatListed(int dirFd, const char* name, HostStat& out) {
    if (!StatAt(dirFd, name, AT_SYMLINK_NOFOLLOW, out)) return false;
    if (!S_ISLNK(out.Mode)) return true;
    HostStat through;
    if (StatAt(dirFd, name, 0, through) && S_ISDIR(through.Mode)) out = through;
    return true;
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

namespace {

// The directory opened for reading; nullptr when it cannot be listed.
DIR* OpenDirectory(std::string_view windowsDir) {
    const auto host = ToHostPath(windowsDir);
    if (!host) return nullptr;
    const int dirFd = ::open(LongPath(*host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
// descriptor instead of the whole path where the kernel can; the whole path (`dirPath`
// ends in '/') serves where it cannot, and `atWorks` remembers that for the caller's
// further lookups.
std::optional<uint32_t> ReadDosAttributeAt(int dirFd, const char* name, const std::string& dirPath, bool& atWorks) {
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
    atWorks = false;
#endif
    return ReadDosAttribute(LongPath(dirPath + name).c_str());
}

// A name read from the directory, waiting for its facts.
struct PendingName {
    std::string HostName;
    FindData Data;  // Name is set when the name is read, the rest once it is looked up
    bool Is83 = true;
    bool Found = false;
};

struct WalkContext {
    int DirFd = -1;
    bool Xattrs = false;
    std::string DirPath;  // host path ending in '/'
};

// Every lookup thread keeps its own knowledge of whether getxattrat works.
void LookUp(const WalkContext& c, PendingName& p, bool& atWorks) {
    HostStat st;
    p.Found = StatListed(c.DirFd, p.HostName.c_str(), st);
    if (!p.Found) return;  // vanished or not ours to see
    std::optional<uint32_t> dos;
    // A link keeps no attributes of its own; read through it they would be its target's.
    if (c.Xattrs && !S_ISLNK(st.Mode)) dos = ReadDosAttributeAt(c.DirFd, p.HostName.c_str(), c.DirPath, atWorks);
    FillFindData(st, dos, p.Data);
}

// Names are looked up in batches of this many; a directory with fewer is read by the
// calling thread alone.
constexpr size_t kLookupBatch = 1024;
constexpr size_t kLookupChunk = 32;

// Threads that look up a batch of names together with the thread that reads the directory.
// Nearly all the time of reading a large directory goes to the kernel's lookup of each
// name (stat and attributes), and lookups of different names run side by side; the
// reading thread meanwhile hands on the batch before.
class LookupPool {
public:
    LookupPool(const WalkContext& c, unsigned helpers) : c_(c) {
        threads_.reserve(helpers);
        // The helpers work for the program that reads, with its drive map.
        PlatformState* state = &State();
        for (unsigned i = 0; i < helpers; ++i) {
            threads_.emplace_back([this, state] {
                const CurrentState current(*state);
                Run();
            });
        }
    }
    ~LookupPool() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_.store(true);
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    LookupPool(const LookupPool&) = delete;
    LookupPool& operator=(const LookupPool&) = delete;

    // The batch stays untouched by the caller until Finish returns.
    void Start(std::vector<PendingName>& batch) {
        {
            std::lock_guard<std::mutex> lock(m_);
            ++generation_;
            batch_ = &batch;
            size_ = batch.size();
            finished_ = 0;
            ticket_.store(generation_ << 32);
        }
        wake_.notify_all();
    }
    // The calling thread helps until every name of the batch is looked up; `meanwhile` runs
    // now and then while it waits for the last of them.
    void Finish(const std::function<void()>& meanwhile) {
        // Only the calling thread changes the batch, so it reads it without the lock.
        Work(generation_, *batch_, size_, mainAtWorks_);
        std::unique_lock<std::mutex> lock(m_);
        while (!done_.wait_for(lock, std::chrono::milliseconds(20), [&] { return finished_ == size_; })) {
            if (!meanwhile) continue;
            lock.unlock();
            meanwhile();
            lock.lock();
        }
    }

private:
    // Takes chunks of the batch of `generation` until none is left. A thread that wakes
    // late finds the generation moved on and takes nothing of a batch it did not see.
    void Work(uint64_t generation, std::vector<PendingName>& batch, size_t size, bool& atWorks) {
        size_t did = 0;
        uint64_t t = ticket_.load();
        while (!stop_.load(std::memory_order_relaxed)) {
            const size_t i = static_cast<size_t>(t & 0xffffffffu);
            if ((t >> 32) != generation || i >= size) break;
            if (!ticket_.compare_exchange_weak(t, t + kLookupChunk)) continue;
            const size_t end = std::min(i + kLookupChunk, size);
            for (size_t k = i; k < end; ++k) LookUp(c_, batch[k], atWorks);
            did += end - i;
            t = ticket_.load();
        }
        if (did == 0) return;
        std::lock_guard<std::mutex> lock(m_);
        finished_ += did;
        if (finished_ == size_) done_.notify_all();
    }
    void Run() {
        bool atWorks = true;
        uint64_t seen = 0;
        for (;;) {
            uint64_t generation;
            std::vector<PendingName>* batch;
            size_t size;
            {
                std::unique_lock<std::mutex> lock(m_);
                wake_.wait(lock, [&] { return stop_.load() || generation_ != seen; });
                if (stop_.load()) return;
                seen = generation = generation_;
                batch = batch_;
                size = size_;
            }
            Work(generation, *batch, size, atWorks);
        }
    }

    const WalkContext& c_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> ticket_{0};  // generation in the high half, next index in the low
    uint64_t generation_ = 0;
    std::vector<PendingName>* batch_ = nullptr;
    size_t size_ = 0;
    size_t finished_ = 0;
    bool mainAtWorks_ = true;
    std::vector<std::thread> threads_;
};

unsigned LookupHelpers() { return static_cast<unsigned>(HelperCount(0, 7)); }

struct DirCloser {
    DIR* d;
    ~DirCloser() { ::closedir(d); }
};

// Reads the directory's entries that match `pattern` and hands each to `take`, in the
// directory's order, with whether its name is in 8.3 form already (always so without
// shortNames). With shortNames, names the pattern leaves out still go to `others` (long)
// or `taken` (8.3 with a tilde): they hold short names too. `expect`, when given, first
// learns how many names the directory holds, from a pass over the names alone. `meanwhile`,
// when given, runs now and then on the calling thread while names are counted or looked up.
bool WalkDirectory(std::string_view windowsDir, std::string_view pattern, bool shortNames,
                   std::vector<std::string>& others, std::vector<std::string>& taken,
                   const std::function<void(size_t)>& expect, const std::function<void(FindData&&, bool)>& take,
                   const std::function<void()>& meanwhile = nullptr) {
    const auto host = ToHostPath(windowsDir);
    if (!host) return false;
    WalkContext c;
    c.DirFd = ::open(LongPath(*host).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (c.DirFd < 0) return false;
    DIR* d = ::fdopendir(c.DirFd);
    if (!d) {
        ::close(c.DirFd);
        return false;
    }
    DirCloser closer{d};
    if (expect) {
        size_t names = 0;
        while (::readdir(d) != nullptr) {
            // A directory not in the cache yet is read from the disk here.
            if ((++names & 1023U) == 0 && meanwhile) meanwhile();
        }
        ::rewinddir(d);
        expect(names);
    }
    // One probe tells whether this file system keeps user attributes at all.
    char probe[64];
    c.Xattrs = ::fgetxattr(c.DirFd, kDosAttribName, probe, sizeof probe) >= 0 ||
               (errno != ENOTSUP && errno != EOPNOTSUPP);
    c.DirPath = *host;
    if (c.DirPath.back() != '/') c.DirPath.push_back('/');
    const bool all = PatternMatchesAll(pattern);

    // Two batches take turns: one is looked up while the other is handed on.
    std::vector<PendingName> batches[2];
    int filling = 0;
    bool inFlight = false;  // the other batch is with the pool
    std::optional<LookupPool> pool;  // after the batches: its threads end before they go
    bool atWorks = true;
    auto lookUpHere = [&](std::vector<PendingName>& batch) {
        for (PendingName& p : batch) LookUp(c, p, atWorks);
    };
    auto handOn = [&](std::vector<PendingName>& batch) {
        for (PendingName& p : batch)
            if (p.Found) take(std::move(p.Data), p.Is83);
        batch.clear();
        if (meanwhile) meanwhile();
    };

    std::string name;
    while (dirent* e = ::readdir(d)) {
        const char* hostName = e->d_name;
        if (hostName[0] == '.' && (hostName[1] == 0 || (hostName[1] == '.' && hostName[2] == 0))) continue;
        name.clear();
        HostNameToProgram(hostName, name);
        const bool is83 = !shortNames || IsShortNameForm(name);
        if (!all && !MatchPattern(pattern, name)) {
            if (!shortNames) continue;
            if (!is83) others.push_back(name);
            else if (HasTilde(name)) taken.push_back(name);
            continue;
        }
        std::vector<PendingName>& batch = batches[filling];
        PendingName& p = batch.emplace_back();
        p.HostName = hostName;
        // Made to its length: the name goes on into a listing's record, one per file, and an
        // assignment into the empty string would take room for twice the 15 bytes it held
        // (a name of 16 to 29 bytes then took a 48-byte block instead of 32).
        p.Data.Name = std::string(name);
        p.Is83 = is83;
        if (batch.size() < kLookupBatch) continue;
        const int other = 1 - filling;
        if (!pool) {
            if (const unsigned helpers = LookupHelpers(); helpers > 0) pool.emplace(c, helpers);
        }
        if (pool) {
            if (inFlight) pool->Finish(meanwhile);
            pool->Start(batch);
            inFlight = true;
            handOn(batches[other]);  // empty the first time
        } else {
            lookUpHere(batch);
            handOn(batch);
        }
        filling = other;
    }
    if (inFlight) {
        pool->Finish(meanwhile);
        handOn(batches[1 - filling]);
    }
    if (pool) {
        pool->Start(batches[filling]);
        pool->Finish(meanwhile);
    } else {
        lookUpHere(batches[filling]);
    }
    handOn(batches[filling]);
    return true;
}

// The facts of a host path, looked at through a link (`listed` false) or as a listing shows
// the name.
std::optional<FindData> FileInfoOf(const std::string& host, bool withShortName, bool listed) {
    HostStat st;
    const LongPath path(host);
    if (!(listed ? StatListed : StatFollow)(AT_FDCWD, path.c_str(), st)) return std::nullopt;
    FindData fd;
    if (host != "/") fd.Name = HostNameToProgram(LastHostComponent(host));
    FillFindData(st, S_ISLNK(st.Mode) ? std::nullopt : ReadDosAttribute(path.c_str()), fd);
    if (withShortName && !fd.Name.empty()) fd.ShortName = ShortNameOf(ParentHost(host), LastHostComponent(host));
    return fd;
}

}  // namespace

bool FindFiles(std::string_view windowsDir, std::string_view pattern, std::vector<FindData>& out,
               bool shortNames, const std::function<void()>& meanwhile) {
    out.clear();
    if (!pattern.empty() && pattern.find_first_of("*?") == std::string_view::npos) {
        // One name asked for: look it up instead of reading the whole directory.
        const auto host = ToHostPath(windowsDir);
        if (!host) return false;
        struct stat st;
        if (::stat(LongPath(*host).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (pattern == "." || pattern == ".." || pattern.find_first_of("\\/") != std::string_view::npos) return true;
        std::string path(windowsDir);
        if (path.empty() || (path.back() != '\\' && path.back() != '/')) path.push_back('\\');
        path.append(pattern);
        const auto file = ToHostPath(path);
        if (!file) return true;
        if (auto fd = FileInfoOf(*file, shortNames, true)) out.push_back(std::move(*fd));
        return true;
    }
    std::vector<size_t> needShort;
    std::vector<std::string> others;  // names left out by the pattern that still take short names
    std::vector<std::string> taken;
    const bool listed = WalkDirectory(
        windowsDir, pattern, shortNames, others, taken, nullptr,
        [&](FindData&& fd, bool is83) {
            if (!is83) needShort.push_back(out.size());
            else if (shortNames && HasTilde(fd.Name)) taken.push_back(fd.Name);
            out.push_back(std::move(fd));
        },
        meanwhile);
    if (!listed) return false;
    if (!needShort.empty()) {
        std::vector<std::string> otherShorts(others.size());
        std::vector<ShortNameJob> jobs;
        jobs.reserve(needShort.size() + others.size());
        for (size_t i : needShort) jobs.push_back({out[i].Name, &out[i].ShortName});
        for (size_t i = 0; i < others.size(); ++i) jobs.push_back({others[i], &otherShorts[i]});
        AssignShortNames(jobs, taken, meanwhile);
    }
    return true;
}

bool EachFile(std::string_view windowsDir, const std::function<void(size_t)>& expect,
              const std::function<void(FindData&&)>& take, const std::function<void()>& meanwhile) {
    std::vector<std::string> others, taken;  // stay empty: no short names are worked out
    return WalkDirectory(
        windowsDir, "*", false, others, taken, expect, [&](FindData&& fd, bool) { take(std::move(fd)); },
        meanwhile);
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

std::optional<std::string> SpellingIn(int dirFd, const std::string& hostDir, std::string_view name) {
    if (const auto same = MatchNamesNoCaseIn(dirFd, hostDir, name); same && same->size() == 1) return same->front();
    if (name.find('~') != std::string_view::npos) return FindByShortName(hostDir, name);
    return std::nullopt;
}

std::optional<FindData> HostFileInfo(const std::string& host, bool withShortName) {
    return FileInfoOf(host, withShortName, false);
}

std::optional<FindData> GetFileInfo(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return std::nullopt;
    return HostFileInfo(*host, true);
}

std::optional<FindData> GetFileInfoAsWritten(std::string_view windowsPath) {
    const auto host = ToHostPathForChange(windowsPath, Leaf::AsWritten);
    if (!host) return std::nullopt;
    return HostFileInfo(*host, true);
}

SourceFacts LookAtSource(std::string_view windowsPath) {
    SourceFacts facts;
    const auto host = ToHostPath(windowsPath);
    if (!host) return facts;
    HostStat st;
    if (!StatAt(AT_FDCWD, LongPath(*host).c_str(), AT_SYMLINK_NOFOLLOW, st)) return facts;
    if (S_ISLNK(st.Mode)) {
        // A link is rare: it is asked about as each question asks on its own. One that is
        // copied as a link is described as itself, as the listing shows it.
        facts.Link = IsSymbolicLink(windowsPath);
        facts.Special = IsSpecialFile(windowsPath);
        if (!facts.Link) {
            facts.Info = HostFileInfo(*host, false);
            return facts;
        }
        facts.Taken = TakenOf(st);
        FindData& info = facts.Info.emplace();
        info.Name = HostNameToProgram(LastHostComponent(*host));
        FillFindData(st, std::nullopt, info);
        return facts;
    }
    // Not a link: what it is itself is what a stat through it would find.
    facts.Special = !S_ISREG(st.Mode) && !S_ISDIR(st.Mode);
    facts.Identity = {st.Id, st.Links};
    facts.Taken = TakenOf(st);
    FindData& info = facts.Info.emplace();
    if (*host != "/") info.Name = HostNameToProgram(LastHostComponent(*host));
    FillFindData(st, ReadDosAttribute(LongPath(*host).c_str()), info);
    return facts;
}

namespace {

// The facts of the entry `leaf` (no link) from its stat.
SourceFacts FactsOf(const std::string& leaf, const HostStat& st) {
    SourceFacts facts;
    facts.Special = !S_ISREG(st.Mode) && !S_ISDIR(st.Mode);
    facts.Identity = {st.Id, st.Links};
    facts.Taken = TakenOf(st);
    facts.DosUnread = true;
    FindData& info = facts.Info.emplace();
    info.Name = HostNameToProgram(leaf);
    FillFindData(st, std::nullopt, info);
    return facts;
}

}  // namespace

SourceFacts HeldDirectory::Look(std::string_view name) const {
    auto leaf = HostLeaf(name);
    HostStat st;
    bool found = leaf && StatAt(fd_, leaf->c_str(), AT_SYMLINK_NOFOLLOW, st);
    if (leaf && !found) {
        if (auto other = Respelled(name)) {
            leaf = std::move(other);
            found = StatAt(fd_, leaf->c_str(), AT_SYMLINK_NOFOLLOW, st);
        }
    }
    if (!base_.empty() && found && S_ISLNK(st.Mode)) {
        // The link as itself, as the listing shows it.
        SourceFacts facts;
        facts.Link = true;
        // Known by its device and inode as any entry; no names are counted for a link.
        facts.Identity = {st.Id, 0};
        facts.Taken = TakenOf(st);
        FindData& info = facts.Info.emplace();
        info.Name = HostNameToProgram(*leaf);
        FillFindData(st, std::nullopt, info);
        return facts;
    }
    if (!base_.empty() && !found) return {};
    if (!found || S_ISLNK(st.Mode)) return LookAtSource(PathOf(name));
    return FactsOf(*leaf, st);
}

int HeldDirectory::OpenListed(int dirFd, const std::string& leaf) {
    // Without waiting and without taking a terminal: should something else have taken the
    // name since the walk saw a file there, opening it does no more than that.
    return ::openat(dirFd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool HeldDirectory::TakeRegular(int fd, const std::string& leaf, File& file, SourceFacts& facts) {
    HostStat st;
    if (!StatAt(fd, "", AT_EMPTY_PATH, st) || !S_ISREG(st.Mode)) {
        ::close(fd);
        return false;
    }
    file.Close();
    file.fd_ = fd;
    File::Known& known = file.known_.emplace(File::Known{});
    known.Stat = true;
    known.Mode = st.Mode & (S_IFMT | 07777);
    known.Size = static_cast<int64_t>(st.Size);
    known.Blocks = st.Blocks;
    facts = FactsOf(leaf, st);
    return true;
}

bool HeldDirectory::OpenRegular(std::string_view name, File& file, SourceFacts& facts) const {
    file.Close();
    auto leaf = HostLeaf(name);
    if (!leaf) return false;
    int fd = OpenListed(fd_, *leaf);
    if (fd < 0) {
        if (auto other = Respelled(name)) {
            leaf = std::move(other);
            fd = OpenListed(fd_, *leaf);
        }
    }
    return fd >= 0 && TakeRegular(fd, *leaf, file, facts);
}

std::optional<uint32_t> GetFileAttributes(std::string_view windowsPath) {
    const auto host = ToHostPath(windowsPath);
    if (!host) return std::nullopt;
    auto fd = HostFileInfo(*host, false);
    if (!fd) return std::nullopt;
    return fd->Attributes;
}

}  // namespace zarvik::platform

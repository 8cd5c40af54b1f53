#include "platform/name_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/host_names.h"
#include "platform/platform_state.h"
#include "platform/long_path.h"

namespace zarvik::platform {

namespace {

// Bounds of the cache: no more names than a few very large directories hold, and room for
// every directory a copy of a large tree makes (made before any file goes into them, the
// first of them would otherwise be gone again when their files come).
constexpr size_t kMaxCachedDirectories = 4096;
constexpr size_t kMaxCachedNames = 400000;
// A directory changed this recently may change again within the same tick of its
// change time, unseen by the check: it is read afresh until it has been quiet.
constexpr int64_t kQuietNs = int64_t{2} * 1000000000;

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

int64_t MonotonicNs() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanoseconds(now);
}

// How long after the index was last found current a change of ours may be added to it.
constexpr int64_t kNoteWindowNs = int64_t{100} * 1000000;

// The directory open as `dirFd` when there is one (its own descriptor, so that the caller's
// keeps its position), else by its host path.
DIR* OpenStream(int dirFd, const std::string& hostDir) {
    if (dirFd < 0) return ::opendir(LongPath(hostDir).c_str());
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) return nullptr;
    DIR* d = ::fdopendir(own);
    if (d == nullptr) ::close(own);
    return d;
}

std::shared_ptr<DirectoryNames> ReadNames(const std::string& hostDir, int dirFd = -1) {
    DIR* d = OpenStream(dirFd, hostDir);
    if (!d) return nullptr;
    auto names = std::make_shared<DirectoryNames>();
    while (dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        names->HostNames.emplace_back(n);
        names->ShownNames.push_back(HostNameToProgram(n));
    }
    ::closedir(d);
    names->BuildFoldedIndex();
    return names;
}

}  // namespace

void DirectoryNames::BuildFoldedIndex() {
    byFolded_.clear();
    byFolded_.reserve(ShownNames.size());
    for (uint32_t i = 0; i < ShownNames.size(); ++i) byFolded_[UpperName(ShownNames[i])].push_back(i);
    for (auto& [key, list] : byFolded_) {
        if (list.size() > 1) {
            std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) { return HostNames[a] < HostNames[b]; });
        }
    }
}

bool DirectoryNames::Add(std::string hostName) {
    std::string shown = HostNameToProgram(hostName);
    auto& list = byFolded_[UpperName(shown)];
    if (std::any_of(list.begin(), list.end(), [&](uint32_t k) { return HostNames[k] == hostName; })) return false;
    const auto index = static_cast<uint32_t>(HostNames.size());
    ShownNames.push_back(std::move(shown));
    HostNames.push_back(std::move(hostName));
    list.push_back(index);
    if (list.size() > 1) {
        std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) { return HostNames[a] < HostNames[b]; });
    }
    return true;
}

std::span<const uint32_t> DirectoryNames::MatchNoCase(std::string_view name) const {
    const auto it = byFolded_.find(UpperName(name));
    if (it == byFolded_.end()) return {};
    return it->second;
}

const std::vector<std::string>& DirectoryNames::ShortNames() const {
    std::call_once(shortsOnce_, [this] {
        shorts_.assign(ShownNames.size(), std::string{});
        std::vector<ShortNameJob> jobs;
        std::vector<std::string> taken;
        for (size_t i = 0; i < ShownNames.size(); ++i) {
            const auto& n = ShownNames[i];
            if (!IsShortNameForm(n)) {
                jobs.push_back({n, &shorts_[i]});
            } else if (n.find('~') != std::string::npos) {
                taken.push_back(n);
            }
        }
        AssignShortNames(jobs, taken);
        shortsWorkedOut_ = true;
        byShort_.reserve(jobs.size());
        for (uint32_t i = 0; i < shorts_.size(); ++i) {
            if (!shorts_[i].empty()) byShort_.emplace(shorts_[i], i);
        }
    });
    return shorts_;
}

std::optional<uint32_t> DirectoryNames::MatchShortName(std::string_view shortName) const {
    ShortNames();
    // Generated short names are upper-case ASCII.
    const auto it = byShort_.find(UpperName(shortName));
    if (it == byShort_.end()) return std::nullopt;
    return it->second;
}

namespace {

bool ChangedRecently(int64_t changedNs) {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return changedNs > Nanoseconds(now) - kQuietNs;
}

// One pass over the directory without building an index: a copy writing thousands of
// files into a directory looks up each new name there, and indexing the whole directory
// for each of them would make the copy quadratic.
std::optional<std::vector<std::string>> ScanNoCase(const std::string& hostDir, std::string_view name, int dirFd) {
    DIR* d = OpenStream(dirFd, hostDir);
    if (!d) return std::nullopt;
    std::vector<std::string> found;
    std::string shown;
    while (dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        shown.clear();
        HostNameToProgram(n, shown);
        if (NamesEqualNoCase(shown, name)) found.emplace_back(n);
    }
    ::closedir(d);
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace


namespace {

using CacheEntry = std::unordered_map<std::string, NameIndexCache::Entry>::iterator;

void Drop(NameIndexCache& cache, CacheEntry it) {
    cache.Names -= it->second.Names->HostNames.size();
    cache.Entries.erase(it);
}

void Keep(const std::string& hostDir, const struct stat& st, std::shared_ptr<DirectoryNames> names,
          bool provisional = false) {
    auto& cache = State().NameIndex;
    std::lock_guard lock(cache.Mutex);
    if (const auto it = cache.Entries.find(hostDir); it != cache.Entries.end()) Drop(cache, it);
    const size_t count = names->HostNames.size();
    if (count > kMaxCachedNames) return;
    while (!cache.Entries.empty() &&
           (cache.Entries.size() >= kMaxCachedDirectories || cache.Names + count > kMaxCachedNames)) {
        Drop(cache, std::min_element(cache.Entries.begin(), cache.Entries.end(), [](const auto& a, const auto& b) {
                 return a.second.LastUse < b.second.LastUse;
             }));
    }
    cache.Names += count;
    cache.Entries.insert_or_assign(hostDir, NameIndexCache::Entry{IdFromStat(st), Nanoseconds(st.st_ctim),
                                                                  ++cache.Clock, MonotonicNs(), std::move(names),
                                                                  provisional});
}

// The kept index of `hostDir` when it is current; one that is not goes, so that no change
// of ours is ever added to an index that missed someone else's.
std::shared_ptr<DirectoryNames> CurrentIndex(const std::string& hostDir, const struct stat& st) {
    auto& cache = State().NameIndex;
    std::lock_guard lock(cache.Mutex);
    const auto it = cache.Entries.find(hostDir);
    if (it == cache.Entries.end()) return nullptr;
    NameIndexCache::Entry& e = it->second;
    if (e.Id != IdFromStat(st) || e.ChangedNs != Nanoseconds(st.st_ctim) ||
        (e.Provisional && !ChangedRecently(e.ChangedNs))) {
        Drop(cache, it);
        return nullptr;
    }
    e.LastUse = ++cache.Clock;
    e.CheckedNs = MonotonicNs();
    return e.Names;
}

std::pair<std::string, std::string> SplitHostPath(const std::string& hostPath) {
    const size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos) return {};
    return {slash == 0 ? "/" : hostPath.substr(0, slash), hostPath.substr(slash + 1)};
}

}  // namespace

std::shared_ptr<const DirectoryNames> NamesOf(const std::string& hostDir) {
    struct stat st;
    if (::stat(LongPath(hostDir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    if (auto kept = CurrentIndex(hostDir, st)) return kept;
    std::shared_ptr<DirectoryNames> names = ReadNames(hostDir);
    if (!names || ChangedRecently(Nanoseconds(st.st_ctim))) return names;
    Keep(hostDir, st, names);
    return names;
}


namespace {

// `leaf` was made in `dir`; `look` stats the directory (by path or through its descriptor).
template <class Look>
void NoteCreatedWith(const std::string& dir, const std::string& leaf, Look look) {
    if (dir.empty() || leaf.empty()) return;
    auto& cache = State().NameIndex;
    std::lock_guard lock(cache.Mutex);
    const auto it = cache.Entries.find(dir);
    if (it == cache.Entries.end()) return;  // most creations: nothing kept, nothing to look at
    struct stat st;
    if (!look(st)) {
        Drop(cache, it);
        return;
    }
    NameIndexCache::Entry& e = it->second;
    const int64_t changed = Nanoseconds(st.st_ctim);
    if (e.ChangedNs == changed) return;  // the name was there already
    // Another directory in its place, an index not checked just before, short names worked
    // out for the old names, or an index someone still reads: read it again when needed.
    if (e.Id != IdFromStat(st) || MonotonicNs() - e.CheckedNs > kNoteWindowNs ||
        e.Names->ShortNamesWorkedOut() || e.Names.use_count() > 1) {
        Drop(cache, it);
        return;
    }
    if (e.Names->Add(leaf)) ++cache.Names;
    e.ChangedNs = changed;
    e.CheckedNs = MonotonicNs();
    e.Provisional = true;
}

}  // namespace

void NoteCreated(const std::string& hostPath) {
    // Plain names, not a structured binding: clang 14 cannot capture one in a lambda.
    const auto split = SplitHostPath(hostPath);
    const std::string& dir = split.first;
    NoteCreatedWith(dir, split.second, [&dir](struct stat& st) { return ::stat(LongPath(dir).c_str(), &st) == 0; });
}

void NoteCreatedIn(int dirFd, const std::string& hostDir, const std::string& leaf) {
    NoteCreatedWith(hostDir, leaf, [dirFd](struct stat& st) { return ::fstat(dirFd, &st) == 0; });
}

void NoteNewDirectory(const std::string& hostDir) {
    NoteCreated(hostDir);
    struct stat st;
    if (::stat(LongPath(hostDir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    auto names = std::make_shared<DirectoryNames>();
    names->BuildFoldedIndex();
    Keep(hostDir, st, std::move(names), true);
}

namespace {

// The names equal to `name` without case in the directory `st` describes (open as `dirFd`,
// or by its path when that is -1).
std::optional<std::vector<std::string>> MatchIn(const std::string& hostDir, int dirFd, const struct stat& st,
                                                std::string_view name) {
    std::shared_ptr<const DirectoryNames> names = CurrentIndex(hostDir, st);
    // A directory that changed a moment ago would not be kept: one pass finds the name.
    if (!names && ChangedRecently(Nanoseconds(st.st_ctim))) return ScanNoCase(hostDir, name, dirFd);
    if (!names && dirFd < 0) {
        names = NamesOf(hostDir);
    } else if (!names) {
        auto read = ReadNames(hostDir, dirFd);
        if (read) Keep(hostDir, st, read);
        names = std::move(read);
    }
    if (!names) return std::nullopt;
    std::vector<std::string> found;
    for (const uint32_t i : names->MatchNoCase(name)) found.push_back(names->HostNames[i]);
    return found;
}

}  // namespace

std::optional<std::vector<std::string>> MatchNamesNoCase(const std::string& hostDir, std::string_view name) {
    struct stat st;
    if (::stat(LongPath(hostDir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return MatchIn(hostDir, -1, st, name);
}

std::optional<std::vector<std::string>> MatchNamesNoCaseIn(int dirFd, const std::string& hostDir, std::string_view name) {
    struct stat st;
    if (::fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return MatchIn(hostDir, dirFd, st, name);
}

}  // namespace zarvik::platform

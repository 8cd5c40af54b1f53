#include "platform/name_index.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/host_names.h"
#include "platform/platform_state.h"

namespace zarvik::platform {

namespace {

// Bounds of the cache: a handful of directories and no more names than a few very large
// directories hold.
constexpr size_t kMaxCachedDirectories = 8;
constexpr size_t kMaxCachedNames = 400000;
// A directory changed this recently may change again within the same tick of its
// change time, unseen by the check: it is read afresh until it has been quiet.
constexpr int64_t kQuietNs = int64_t{2} * 1000000000;

int64_t Nanoseconds(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

std::shared_ptr<DirectoryNames> ReadNames(const std::string& hostDir) {
    DIR* d = ::opendir(hostDir.c_str());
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

std::vector<uint32_t> DirectoryNames::MatchNoCase(std::string_view name) const {
    const auto it = byFolded_.find(UpperName(name));
    return it == byFolded_.end() ? std::vector<uint32_t>{} : it->second;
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

std::shared_ptr<const DirectoryNames> NamesOf(const std::string& hostDir) {
    struct stat st;
    if (::stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    const int64_t changed = Nanoseconds(st.st_ctim);
    auto& cache = State().NameIndex;
    {
        std::lock_guard lock(cache.Mutex);
        for (auto& e : cache.Entries) {
            if (e.Dir == hostDir && e.Device == st.st_dev && e.Inode == st.st_ino && e.ChangedNs == changed) {
                e.LastUse = ++cache.Clock;
                return e.Names;
            }
        }
    }
    std::shared_ptr<const DirectoryNames> names = ReadNames(hostDir);
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (!names || changed > Nanoseconds(now) - kQuietNs) return names;

    std::lock_guard lock(cache.Mutex);
    std::erase_if(cache.Entries, [&](const auto& e) { return e.Dir == hostDir; });
    auto total = [&] {
        size_t n = names->HostNames.size();
        for (const auto& e : cache.Entries) n += e.Names->HostNames.size();
        return n;
    };
    while (!cache.Entries.empty() && (cache.Entries.size() >= kMaxCachedDirectories || total() > kMaxCachedNames)) {
        cache.Entries.erase(std::min_element(cache.Entries.begin(), cache.Entries.end(),
                                             [](const auto& a, const auto& b) { return a.LastUse < b.LastUse; }));
    }
    if (names->HostNames.size() <= kMaxCachedNames) {
        cache.Entries.push_back({hostDir, st.st_dev, st.st_ino, changed, ++cache.Clock, names});
    }
    return names;
}

}  // namespace zarvik::platform

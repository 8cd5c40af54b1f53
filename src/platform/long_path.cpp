#include "platform/long_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvik::platform {

namespace {

// "/proc/self/fd/" and the number of a descriptor, with room to spare.
constexpr size_t kProcPrefix = 32;
constexpr size_t kBelowLimit = PATH_MAX - kProcPrefix;
// A copy walks its source and its target, each a few held directories deep.
constexpr size_t kHeld = 16;

struct Held {
    std::string Prefix;  // the host directory, no trailing "/"
    std::shared_ptr<const int> Fd;
    uint64_t Used = 0;
};

struct HeldDirectories {
    std::vector<Held> Entries;
    uint64_t Clock = 0;
};

HeldDirectories& Cache() {
    thread_local HeldDirectories cache;
    return cache;
}

std::shared_ptr<const int> Own(int fd) {
    return std::shared_ptr<const int>(new int(fd), [](const int* p) {
        ::close(*p);
        delete p;
    });
}

// A held directory that was removed since is of no use for what now has its path.
bool StillThere(const Held& h) {
    struct stat st;
    return ::fstat(*h.Fd, &st) == 0 && st.st_nlink > 0;
}

// The held directory that lies deepest above `host`, if any.
Held* DeepestAbove(HeldDirectories& cache, const std::string& host) {
    Held* best = nullptr;
    for (Held& h : cache.Entries) {
        if (host.size() > h.Prefix.size() + 1 && host[h.Prefix.size()] == '/' && host.starts_with(h.Prefix) &&
            (best == nullptr || h.Prefix.size() > best->Prefix.size())) {
            best = &h;
        }
    }
    if (best != nullptr && !StillThere(*best)) {
        cache.Entries.erase(cache.Entries.begin() + (best - cache.Entries.data()));
        return DeepestAbove(cache, host);
    }
    return best;
}

void KeepHeld(HeldDirectories& cache, std::string prefix, std::shared_ptr<const int> fd) {
    if (cache.Entries.size() >= kHeld) {
        const auto oldest = std::min_element(cache.Entries.begin(), cache.Entries.end(),
                                             [](const Held& a, const Held& b) { return a.Used < b.Used; });
        cache.Entries.erase(oldest);
    }
    cache.Entries.push_back({std::move(prefix), std::move(fd), ++cache.Clock});
}

}  // namespace

LongPath::LongPath(const std::string& host) : path_(host.c_str()) {
#if defined(__linux__)
    if (host.size() < PATH_MAX || host.empty() || host.front() != '/') return;
    HeldDirectories& cache = Cache();
    size_t at = 0;  // where the part below the held directory begins
    std::shared_ptr<const int> dir;
    if (Held* above = DeepestAbove(cache, host)) {
        above->Used = ++cache.Clock;
        dir = above->Fd;
        at = above->Prefix.size() + 1;
    }
    while (host.size() - at >= kBelowLimit) {
        // The longest run of whole directories the host takes in one call.
        const size_t slash = host.rfind('/', at + PATH_MAX - 2);
        if (slash == std::string::npos || slash <= at) return;
        const std::string run = host.substr(at, slash - at);
        const int fd = ::openat(dir ? *dir : AT_FDCWD, run.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        dir = Own(fd);
        KeepHeld(cache, host.substr(0, slash), dir);
        at = slash + 1;
    }
    if (!dir) return;
    below_ = "/proc/self/fd/" + std::to_string(*dir) + "/";
    below_.append(host, at, std::string::npos);
    held_ = std::move(dir);
    path_ = below_.c_str();
#endif
}

void ForgetLongPathDirectories() { Cache().Entries.clear(); }

}  // namespace zarvik::platform

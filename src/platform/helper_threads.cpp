/*
 * Sizes a pool by the processors the process may use, starts its threads with one shared work
 * function, and ends them by a flag, a wake and a join.
 */
#include "platform/helper_threads.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace zarvik::platform {

size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// UsableCores gives at least 1, so the subtraction cannot wrap: on one processor it is 0, raised
// to `least`.
size_t HelperCount(size_t least, size_t most) { return std::clamp(UsableCores() - 1, least, most); }

std::vector<std::thread> StartHelpers(size_t count, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    try {
        for (size_t i = 0; i < count; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads, or none: what is handed over is done all the same.
    }
    return threads;
}

void EndHelpers(std::mutex& mutex, bool& closing, std::condition_variable& handed, std::vector<std::thread>& threads) {
    {
        // Under the mutex, a thread between its test of the flag and its sleep cannot miss the
        // wake.
        const std::lock_guard lock(mutex);
        closing = true;
    }
    handed.notify_all();
    for (std::thread& t : threads) t.join();
}

}  // namespace zarvik::platform

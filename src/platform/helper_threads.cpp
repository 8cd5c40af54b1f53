#include "platform/helper_threads.h"

#include <system_error>

namespace zarvik::platform {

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
        const std::lock_guard lock(mutex);
        closing = true;
    }
    handed.notify_all();
    for (std::thread& t : threads) t.join();
}

}  // namespace zarvik::platform

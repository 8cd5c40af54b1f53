#pragma once
// The threads of a small pool that takes work handed over through a queue: started as many as
// the system gives, and ended once they have done everything handed over.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvik::platform {

// The processors this process may run on (its affinity, as `taskset` or a container's cpuset
// narrows it), at least 1. The machine's own count would start more threads than can run at
// once where the process is held to a few of its processors.
size_t UsableCores();
// How many threads a pool starts beside the one that hands it work: one for each other
// processor the process may run on, held between `least` and `most`.
size_t HelperCount(size_t least, size_t most);
// Up to `count` threads running `work`; fewer, or none, where the system starts no more: the
// pool then does the work itself as it is handed over.
std::vector<std::thread> StartHelpers(size_t count, const std::function<void()>& work);
// Sets `closing` under `mutex`, wakes every thread that waits on `handed`, and waits for each
// to end: a thread ends once nothing handed over is left and `closing` is set.
void EndHelpers(std::mutex& mutex, bool& closing, std::condition_variable& handed, std::vector<std::thread>& threads);

}  // namespace zarvik::platform

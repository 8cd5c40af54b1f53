#pragma once
// Independent calls shared out among a few threads and the caller: the looks at the thousands of
// entries of one folder cost a walk most of its time, and each asks nothing of the others. Each
// call fills its own place, so what comes out is what calls one after another give; the caller
// returns only when every call has returned. Where no thread can be started, the caller makes
// every call itself.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zarvik::platform {

class SharedWork {
public:
    // `helpers` threads besides the caller; 0 makes every call on the caller's thread.
    explicit SharedWork(size_t helpers);
    ~SharedWork();
    SharedWork(const SharedWork&) = delete;
    SharedWork& operator=(const SharedWork&) = delete;

    // Calls `call(i)` once for each i below `count`, on any of the threads, and returns when all
    // have returned. `call` must not throw.
    void Run(size_t count, const std::function<void(size_t)>& call);

private:
    void Drain(uint64_t round);
    void Work();

    std::mutex mutex_;
    std::condition_variable started_;
    std::condition_variable finished_;
    // The current round's, under the lock.
    const std::function<void(size_t)>* call_ = nullptr;
    size_t count_ = 0;
    size_t next_ = 0;  // the first call not taken yet
    size_t done_ = 0;  // calls that have returned
    // A new one for each Run that is shared; written under the lock, read by a waiting helper
    // without it.
    std::atomic<uint64_t> round_{0};
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zarvik::platform

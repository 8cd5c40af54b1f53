#include "platform/shared_work.h"

#include <algorithm>

#include "platform/helper_threads.h"

namespace zarvik::platform {

namespace {

// Calls taken at a time: few enough that a helper the system holds back (a busy machine) keeps
// the caller waiting only for a moment, enough that the threads do not meet at the lock for
// each call.
constexpr size_t kTaken = 8;
// How often a helper looks for the next round before it sleeps until woken.
constexpr int kSpins = 200;

}  // namespace

// Where no helper starts, the caller makes every call.
SharedWork::SharedWork(size_t helpers) : threads_(StartHelpers(helpers, [this] { Work(); })) {}

SharedWork::~SharedWork() { EndHelpers(mutex_, closing_, started_, threads_); }

void SharedWork::Run(size_t count, const std::function<void(size_t)>& call) {
    if (threads_.empty() || count <= kTaken) {
        for (size_t i = 0; i < count; ++i) call(i);
        return;
    }
    uint64_t round = 0;
    {
        const std::lock_guard lock(mutex_);
        call_ = &call;
        count_ = count;
        next_ = 0;
        done_ = 0;
        round = round_.load(std::memory_order_relaxed) + 1;
        round_.store(round, std::memory_order_release);
    }
    started_.notify_all();
    // The caller takes what no helper took: it waits only for calls a helper is making, never
    // for a helper that has not come yet.
    Drain(round);
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_ == count_; });
    call_ = nullptr;
}

void SharedWork::Drain(uint64_t round) {
    for (;;) {
        size_t from = 0;
        size_t to = 0;
        const std::function<void(size_t)>* call = nullptr;
        {
            // Taken under the lock, and only from the round it was called for: a helper late for
            // a round that ended takes nothing of the next one's with the last one's call.
            const std::lock_guard lock(mutex_);
            if (round_.load(std::memory_order_relaxed) != round || next_ >= count_) return;
            from = next_;
            to = std::min(from + kTaken, count_);
            next_ = to;
            call = call_;
        }
        for (size_t i = from; i < to; ++i) (*call)(i);
        bool last = false;
        {
            const std::lock_guard lock(mutex_);
            done_ += to - from;
            last = done_ == count_;
        }
        if (last) finished_.notify_one();
    }
}

void SharedWork::Work() {
    uint64_t seen = 0;
    for (;;) {
        // The next round follows within moments (a walk's next folder): a helper that stays
        // awake a little while takes its share without waiting to be woken by the system.
        for (int spin = 0; spin < kSpins && round_.load(std::memory_order_acquire) == seen; ++spin) {
            std::this_thread::yield();
        }
        {
            std::unique_lock lock(mutex_);
            started_.wait(lock, [&] { return closing_ || round_.load(std::memory_order_relaxed) != seen; });
            if (closing_) return;
            seen = round_.load(std::memory_order_relaxed);
        }
        Drain(seen);
    }
}

}  // namespace zarvik::platform

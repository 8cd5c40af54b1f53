#include "platform/finishes_ahead.h"

#include <utility>

#include "platform/extraction_target.h"
#include "platform/helper_threads.h"

namespace zarvik::platform {

namespace {

// A thread is woken once this many files wait for one: each wake is a call of the writer's,
// and a thread that is awake finishes everything that waits before it sleeps again.
constexpr size_t kWakeAfter = 8;

}  // namespace

FinishesAhead::FinishesAhead(size_t threads) : threads_(StartHelpers(threads, [this] { Work(); })) {}

FinishesAhead::~FinishesAhead() {
    EndHelpers(mutex_, closing_, handed_, threads_);
    // The threads finish everything handed over before they end; where none could be started,
    // each file was finished as it was handed over.
}

void FinishesAhead::Finish(Job& job) {
    job.Result.Ok = ExtractionTarget::FinishFile(job.Fd, job.Length, job.Modified, job.Written, &job.Result.Left);
}

void FinishesAhead::Hand(int fd, int64_t length, std::optional<int64_t> modified, int64_t written) {
    Job job{.Fd = fd, .Length = length, .Modified = modified, .Written = written, .Result = {}};
    if (threads_.empty()) {
        Finish(job);
        job.Started = job.Done = true;
        jobs_.push_back(std::move(job));
        ++next_;
        return;
    }
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    const bool wake = idle_ > 0 && first_ + jobs_.size() - next_ >= kWakeAfter;
    lock.unlock();
    if (wake) handed_.notify_one();
}

FinishesAhead::Finished FinishesAhead::TakeOldest() {
    std::unique_lock lock(mutex_);
    Job& oldest = jobs_.front();
    if (!oldest.Started) {
        // Nobody took it up yet: finished here rather than waited for. The ones after it wait
        // for a thread, woken now since the asker goes on to take them.
        oldest.Started = true;
        ++next_;
        const bool more = idle_ > 0 && first_ + jobs_.size() > next_;
        lock.unlock();
        if (more) handed_.notify_one();
        Finish(oldest);
        lock.lock();
        oldest.Done = true;
    }
    askerWaits_ = true;
    done_.wait(lock, [&] { return oldest.Done; });
    askerWaits_ = false;
    Finished result = oldest.Result;
    jobs_.pop_front();
    ++first_;
    return result;
}

void FinishesAhead::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        handed_.wait(lock, [&] { return closing_ || next_ < first_ + jobs_.size(); });
        --idle_;
        // Everything handed over is finished before the thread ends.
        while (next_ < first_ + jobs_.size()) {
            Job& job = jobs_[next_ - first_];
            job.Started = true;
            ++next_;
            lock.unlock();
            Finish(job);
            lock.lock();
            job.Done = true;
            if (askerWaits_) done_.notify_one();
        }
        if (closing_) return;
    }
}

}  // namespace zarvik::platform

/*
 * Unlinks batches of names on helper threads and keeps one result slot per name for a caller that
 * asks later. Hand reserves a run of slots in results_, queues the batch and wakes a helper. Work
 * takes the batch at the front, unlinks with the lock released and writes the outcomes back, while
 * Result blocks until the slot of its ticket is filled. The queue, the slots and closing_ are
 * shared under mutex_.
 */
#include "platform/removals_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/helper_threads.h"

namespace zarvik::platform {

namespace {

// Differs from every stored outcome, which is 0 or a positive errno.
constexpr int kInFlight = -1;

}  // namespace

// Fewer threads, or none: what is handed over is removed all the same.
RemovalsAhead::RemovalsAhead(size_t threads) : threads_(StartHelpers(threads, [this] { Work(); })) {}

RemovalsAhead::~RemovalsAhead() {
    EndHelpers(mutex_, closing_, handed_, threads_);
    // A batch no thread took (none was left) is removed here, so that nothing handed over
    // stays undone.
    std::vector<int> errors;
    for (const Batch& b : waiting_) {
        Remove(b, errors);
        ::close(b.Fd);
    }
}

void RemovalsAhead::Remove(const Batch& batch, std::vector<int>& errors) {
    errors.clear();
    for (const std::string& name : batch.Names) errors.push_back(::unlinkat(batch.Fd, name.c_str(), 0) == 0 ? 0 : errno);
}

bool RemovalsAhead::Hand(int dirFd, std::vector<std::string> names, size_t& first) {
    Batch batch{::fcntl(dirFd, F_DUPFD_CLOEXEC, 0), std::move(names), 0};
    if (batch.Fd < 0) return false;
    std::unique_lock lock(mutex_);
    first = batch.First = results_.size();
    // Reserved under the lock, so a batch's tickets are consecutive: with 5 results present, three
    // names get 5, 6 and 7.
    results_.resize(results_.size() + batch.Names.size(), kInFlight);
    if (threads_.empty()) {
        lock.unlock();
        std::vector<int> errors;
        Remove(batch, errors);
        ::close(batch.Fd);
        lock.lock();
        for (size_t i = 0; i < errors.size(); ++i) results_[first + i] = errors[i];
        return true;
    }
    waiting_.push_back(std::move(batch));
    lock.unlock();
    handed_.notify_one();
    return true;
}

int RemovalsAhead::Result(size_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket >= results_.size()) return EINVAL;
    done_.wait(lock, [&] { return results_[ticket] != kInFlight; });
    return results_[ticket];
}

void RemovalsAhead::Work() {
    std::vector<int> errors;
    for (;;) {
        std::unique_lock lock(mutex_);
        handed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        // An empty queue here means closing_ is set; batches still queued are removed first.
        if (waiting_.empty()) return;
        Batch batch = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        Remove(batch, errors);
        ::close(batch.Fd);
        lock.lock();
        for (size_t i = 0; i < errors.size(); ++i) results_[batch.First + i] = errors[i];
        lock.unlock();
        done_.notify_all();
    }
}

}  // namespace zarvik::platform

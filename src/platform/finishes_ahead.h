#pragma once
// The finish of written files (their length, modification time, the look at what the write
// left, the close) handed over ahead of the one who takes their results: a few threads finish
// them side by side while the writer goes on to its next file, and the writer takes each
// result in the order it handed the files over, so that what it does with them (a count, a
// report, the take-back of a damaged file) keeps its order. A file nobody has started on when
// its result is asked for is finished by the asker itself; with no thread, each is finished as
// it is handed over, by the caller: the same calls in the same order as a finish made in place.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/taken_entry.h"

namespace zarvik::platform {

class FinishesAhead {
public:
    // What ExtractionTarget::FinishFile answered and left for the file.
    struct Finished {
        bool Ok = false;
        TakenEntry Left;
    };

    // `threads` 0: every file is finished as it is handed over.
    explicit FinishesAhead(size_t threads);
    ~FinishesAhead();  // finishes every file handed over, its result taken or not
    FinishesAhead(const FinishesAhead&) = delete;
    FinishesAhead& operator=(const FinishesAhead&) = delete;

    // Hands over the finish of a file ExtractionTarget::CreateFile gave (its arguments as
    // FinishFile takes them); the descriptor is the finish's from now on.
    void Hand(int fd, int64_t length, std::optional<int64_t> modified, int64_t written);
    // The threads that finish files; 0 where each is finished as it is handed over.
    size_t Threads() const { return threads_.size(); }
    // The result of the oldest file handed over and not taken yet; waits while a thread
    // finishes it. Only while one was handed over and not taken.
    Finished TakeOldest();

private:
    struct Job {
        int Fd = -1;
        int64_t Length = 0;
        std::optional<int64_t> Modified;
        int64_t Written = -1;
        bool Started = false;
        bool Done = false;
        Finished Result;
    };
    static void Finish(Job& job);
    void Work();

    std::mutex mutex_;
    std::condition_variable handed_;
    std::condition_variable done_;
    // Handed over and not taken, oldest first; `first_` counts the jobs taken before them,
    // `next_` those started (every job before it is started).
    std::deque<Job> jobs_;
    size_t first_ = 0;
    size_t next_ = 0;
    size_t idle_ = 0;         // threads waiting for a job
    bool askerWaits_ = false;  // TakeOldest waits for a thread's finish
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zarvik::platform

#pragma once
// Removals handed over ahead of the one who takes their results: a few threads remove the
// names of a folder (a batch each), side by side, while the caller goes through its list in
// its own order and takes each result when it comes to it, so that its events and its report
// keep their order. Where no thread can be started, each batch is removed when it is handed
// over, by the caller: the same results, one at a time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zarvik::platform {

class RemovalsAhead {
public:
    // `threads` 0: every batch is removed as it is handed over.
    explicit RemovalsAhead(size_t threads);
    ~RemovalsAhead();  // waits for the batches in flight
    RemovalsAhead(const RemovalsAhead&) = delete;
    RemovalsAhead& operator=(const RemovalsAhead&) = delete;

    // Hands over the unlink of each of `names` (host names, never folders) in the open folder
    // `dirFd` (a descriptor of its own is taken): the ticket of the first name's result; the
    // others follow it. False where the folder's descriptor could not be taken (nothing handed).
    bool Hand(int dirFd, std::vector<std::string> names, size_t& first);
    // The unlink's result for a ticket: 0 where the name went, else its errno. Waits while it is
    // in flight.
    int Result(size_t ticket);

private:
    struct Batch {
        int Fd = -1;
        std::vector<std::string> Names;
        size_t First = 0;
    };
    static void Remove(const Batch& batch, std::vector<int>& errors);
    void Work();

    std::mutex mutex_;
    std::condition_variable handed_;
    std::condition_variable done_;
    std::deque<Batch> waiting_;
    std::vector<int> results_;  // by ticket; kInFlight until the unlink came back
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace zarvik::platform

#pragma once
// Copies of small files handed over ahead of the walk that settles them: a few threads copy
// the files of a folder (a batch each) side by side, each file opened, made, filled, given its
// permissions, times and extended attributes and closed through the descriptors of its two
// folders, while the walk goes through its list in its own order and takes each result when it
// comes to it, so that its events, questions and reports keep their order. A copy is made only
// where it can be made without a question: a file that is not the regular file the list saw, or
// one of several names, or any step that fails, leaves nothing at the target, and the walk then
// copies it as it copies any file. Where no thread runs, the walk copies each batch when it asks
// for the first result of it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/filesystem.h"
#include "platform/taken_entry.h"

namespace zarvik::platform {

struct PlatformState;

class CopiesAhead {
public:
    // One file of a batch: its name in the source folder and in the target folder as the program
    // writes them, and the device and inode the list saw it with (not known: any file).
    struct Job {
        std::string From;
        std::string To;
        EntryId Listed{};
    };
    // What came of one.
    struct Copied {
        bool Done = false;  // copied whole; otherwise nothing of it stands at the target
        SourceFacts Facts;  // the source as it was opened (Done)
        TakenEntry Written;  // the copy as its write ended, its facts given (Done)
    };
    // The files at most this long are copied ahead: a longer one shows its own progress.
    static constexpr int64_t kLongest = int64_t{1} << 20;

    // `threads` 0: each batch is copied by the caller when it asks for its first result.
    explicit CopiesAhead(size_t threads);
    ~CopiesAhead();  // waits for the batches in flight; those not begun are left undone
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;

    // Hands over the copies of `jobs` from the open folder `from` into the open folder `to` (a
    // descriptor of each is taken): the ticket of the first job's result; the others follow it.
    // False where a folder's descriptor could not be taken or a name is none of a folder's
    // (nothing handed).
    bool Hand(const HeldDirectory& from, const HeldDirectory& to, const std::vector<Job>& jobs, size_t& first);
    // The result for a ticket, taken once: waits while it is in flight, and copies its batch
    // here where no thread has begun it.
    Copied Result(size_t ticket);
    // A ticket whose result is not wanted: its copy is not made where it was not begun, and is
    // removed again where it was made, while it is as its write left it. Gone where nothing of it
    // stands; NotOwn where the copy was changed since, or another entry took its name (it stays).
    OwnRemoval Withdraw(size_t ticket);
    // What no thread has begun is left undone.
    void Stop();
    // The folders held for the batches whose results are not all taken.
    size_t FoldersHeld();

private:
    struct Batch;
    struct Ticket {
        std::shared_ptr<Batch> Of;
        size_t Index = 0;  // in the batch
        bool Taken = false;
    };
    static void CopyBatch(Batch& batch, std::vector<Copied>& results);
    static Copied CopyOne(const Batch& batch, const Job& job, const std::string& from, const std::string& to);
    void StartThreads();
    void Work();
    // Runs the batch of `ticket` here, or waits while a thread runs it.
    void Settle(std::unique_lock<std::mutex>& lock, size_t ticket);
    // Copies the batch, the lock let go meanwhile.
    static void Run(std::unique_lock<std::mutex>& lock, Batch& batch);
    static bool Ended(const Batch& batch);
    // The ticket's result is taken: its batch's folders go once all of its results are.
    void Release(Ticket& ticket);

    std::mutex mutex_;
    std::condition_variable handed_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Batch>> waiting_;
    std::vector<Ticket> tickets_;
    size_t held_ = 0;  // batches that hold their folders
    bool closing_ = false;
    size_t wanted_;  // threads not yet started
    PlatformState* state_;
    std::vector<std::thread> threads_;
};

}  // namespace zarvik::platform

#include "platform/copies_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/helper_threads.h"
#include "platform/host_copy.h"
#include "platform/name_index.h"
#include "platform/platform_state.h"

namespace zarvik::platform {

struct CopiesAhead::Batch {
    enum class Stage { Waiting, Running, Done, Dropped };
    ~Batch() { CloseFolders(); }
    void CloseFolders() {
        for (int* fd : {&From, &To}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }
    int From = -1;
    int To = -1;
    std::string ToHost;  // names the target folder's index of names
    uint32_t Umask = 0;
    std::vector<Job> Jobs;
    std::vector<std::string> FromLeaves;  // host names
    std::vector<std::string> ToLeaves;
    Stage Now = Stage::Waiting;
    std::vector<Copied> Results;
    size_t Untaken = 0;
};

CopiesAhead::CopiesAhead(size_t threads) : wanted_(threads), state_(&State()) {}

CopiesAhead::~CopiesAhead() {
    Stop();
    EndHelpers(mutex_, closing_, handed_, threads_);
}

bool CopiesAhead::Hand(const HeldDirectory& from, const HeldDirectory& to, const std::vector<Job>& jobs, size_t& first) {
    if (jobs.empty() || from.fd_ < 0 || to.fd_ < 0) return false;
    auto batch = std::make_shared<Batch>();
    for (const Job& job : jobs) {
        auto source = from.HostLeaf(job.From);
        auto target = to.HostLeaf(job.To);
        if (!source || !target) return false;
        batch->FromLeaves.push_back(std::move(*source));
        batch->ToLeaves.push_back(std::move(*target));
    }
    batch->From = ::fcntl(from.fd_, F_DUPFD_CLOEXEC, 0);
    batch->To = ::fcntl(to.fd_, F_DUPFD_CLOEXEC, 0);
    if (batch->From < 0 || batch->To < 0) return false;
    batch->ToHost = to.host_;
    batch->Umask = to.Umask();
    batch->Jobs = jobs;
    batch->Untaken = jobs.size();
    std::unique_lock lock(mutex_);
    first = tickets_.size();
    for (size_t i = 0; i < jobs.size(); ++i) tickets_.push_back(Ticket{batch, i, false});
    ++held_;
    waiting_.push_back(std::move(batch));
    lock.unlock();
    StartThreads();
    handed_.notify_one();
    return true;
}

// The threads start with the first batch: a copy of a few large files hands none over, and
// would pay for threads that never work. They work for the program that hands them the
// copies, with its drive map and its index of names. Fewer threads, or none: the caller copies
// what no thread takes.
void CopiesAhead::StartThreads() {
    if (wanted_ == 0) return;
    threads_ = StartHelpers(std::exchange(wanted_, 0), [this, state = state_] {
        const CurrentState current(*state);
        Work();
    });
}

CopiesAhead::Copied CopiesAhead::Result(size_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket >= tickets_.size() || tickets_[ticket].Taken) return {};
    Settle(lock, ticket);
    Ticket& t = tickets_[ticket];
    Copied result;
    if (t.Of->Now == Batch::Stage::Done) result = std::move(t.Of->Results[t.Index]);
    Release(t);
    return result;
}

OwnRemoval CopiesAhead::Withdraw(size_t ticket) {
    std::unique_lock lock(mutex_);
    if (ticket >= tickets_.size() || tickets_[ticket].Taken) return OwnRemoval::Gone;
    Ticket& t = tickets_[ticket];
    Batch& batch = *t.Of;
    if (batch.Now == Batch::Stage::Waiting) {
        std::erase(waiting_, t.Of);
        batch.Now = Batch::Stage::Dropped;
    }
    done_.wait(lock, [&] { return Ended(batch); });
    OwnRemoval removed = OwnRemoval::Gone;
    if (batch.Now == Batch::Stage::Done && batch.Results[t.Index].Done) {
        RemovalGuard guard;
        bool failed = false;
        const auto verdict = guard.Unlink(batch.To, batch.ToLeaves[t.Index].c_str(), batch.Results[t.Index].Written, failed);
        removed = failed                                       ? OwnRemoval::Failed
                  : verdict == RemovalGuard::Verdict::Stands   ? OwnRemoval::Removed
                  : verdict == RemovalGuard::Verdict::Changed ? OwnRemoval::NotOwn
                                                               : OwnRemoval::Gone;
    }
    Release(t);
    return removed;
}

void CopiesAhead::Stop() {
    const std::lock_guard lock(mutex_);
    for (const auto& batch : waiting_) batch->Now = Batch::Stage::Dropped;
    waiting_.clear();
    done_.notify_all();
}

size_t CopiesAhead::FoldersHeld() {
    const std::lock_guard lock(mutex_);
    return held_;
}

void CopiesAhead::Settle(std::unique_lock<std::mutex>& lock, size_t ticket) {
    const std::shared_ptr<Batch> batch = tickets_[ticket].Of;
    if (batch->Now == Batch::Stage::Waiting) {
        // No thread has begun it: the caller, who would only wait, copies it.
        std::erase(waiting_, batch);
        Run(lock, *batch);
        return;
    }
    done_.wait(lock, [&] { return Ended(*batch); });
}

void CopiesAhead::Run(std::unique_lock<std::mutex>& lock, Batch& batch) {
    batch.Now = Batch::Stage::Running;
    lock.unlock();
    std::vector<Copied> results;
    CopyBatch(batch, results);
    lock.lock();
    batch.Results = std::move(results);
    batch.Now = Batch::Stage::Done;
}

bool CopiesAhead::Ended(const Batch& batch) { return batch.Now == Batch::Stage::Done || batch.Now == Batch::Stage::Dropped; }

void CopiesAhead::Release(Ticket& ticket) {
    ticket.Taken = true;
    if (--ticket.Of->Untaken == 0) {
        ticket.Of->CloseFolders();
        --held_;
    }
    ticket.Of.reset();
}

void CopiesAhead::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        handed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;
        const std::shared_ptr<Batch> batch = std::move(waiting_.front());
        waiting_.pop_front();
        Run(lock, *batch);
        done_.notify_all();
    }
}

void CopiesAhead::CopyBatch(Batch& batch, std::vector<Copied>& results) {
    results.clear();
    for (size_t i = 0; i < batch.Jobs.size(); ++i) {
        results.push_back(CopyOne(batch, batch.Jobs[i], batch.FromLeaves[i], batch.ToLeaves[i]));
    }
}

// The steps and their order are the copy's own (the walk's road for a file made new in a folder
// it made): made open to no more users than the source, its extended attributes and mode taken,
// its bytes, its times, and the attributes it shows checked against the source's.
CopiesAhead::Copied CopiesAhead::CopyOne(const Batch& batch, const Job& job, const std::string& from,
                                         const std::string& to) {
    Copied copied;
    File source;
    const int in = HeldDirectory::OpenListed(batch.From, from);
    if (in < 0 || !HeldDirectory::TakeRegular(in, from, source, copied.Facts)) return {};
    const File::Known& known = *source.known_;
    // Another file in the listed one's place, a file of several names (its copy may become a
    // further name of another copy), a long one or one with holes: the walk's own.
    if ((job.Listed.Known() && copied.Facts.Identity.Id != job.Listed) || copied.Facts.Identity.Names > 1 ||
        known.Size > kLongest || known.Blocks < (known.Size + 511) / 512 || !copied.Facts.Info)
        return {};
    const mode_t permissions = (known.Mode & 0777) | S_IWUSR;
    const int out = ::openat(batch.To, to.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, permissions);
    if (out < 0) return {};
    File target;
    target.fd_ = out;
    File::Known& made = target.known_.emplace(File::Known{});
    made.MadeNew = true;
    made.MadeMode = permissions & ~batch.Umask;
    NoteCreatedIn(batch.To, batch.ToHost, to);
    // What failed leaves nothing of the copy, while it is as this copy left it.
    const auto undo = [&] {
        if (const auto now = TakenFromOpen(target.fd_)) {
            RemovalGuard guard;
            bool failed = false;
            guard.Unlink(batch.To, to.c_str(), *now, failed);
        }
        return Copied{};
    };
    if (!target.TakePermissionsOf(source)) return undo();
    // The facts the copy of the data reads: the file has no holes, and the kernel is asked for
    // each file anew (it is asked once for a file this short).
    struct stat facts {};
    facts.st_size = static_cast<off_t>(known.Size);
    facts.st_blocks = static_cast<blkcnt_t>(known.Blocks);
    if (!CopyHostData(source.fd_, target.fd_, facts, nullptr)) return undo();
    const FindData& info = *copied.Facts.Info;
    if (!target.SetTimes(info.LastAccessTime, info.LastWriteTime)) return undo();
    constexpr uint32_t kShown = 0x3F;
    const auto sourceShows = source.Attributes(info.Name);
    const auto copyShows = target.Attributes(job.To);
    if (!sourceShows || !copyShows || (*sourceShows & kShown) != (*copyShows & kShown)) return undo();
    // A source that ended early (cut short since it was opened) is the walk's to copy.
    const auto written = target.Written();
    if (!written || written->Size != static_cast<uint64_t>(known.Size)) return undo();
    copied.Written = *written;
    copied.Done = true;
    return copied;
}

}  // namespace zarvik::platform

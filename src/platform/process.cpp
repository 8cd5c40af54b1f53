#include "platform/process.h"

#include "platform/platform_state.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <mutex>
#include <utility>

extern char** environ;

namespace zarvik::platform {

namespace {

constexpr int kStillRunning = INT_MIN;

// The exit code of a wait status: 128 plus the signal for one that ended by a signal.
int CodeOfStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string n(name);
    if (n.find('/') != std::string::npos) return IsExecutableFile(n) ? std::optional(n) : std::nullopt;
    const char* path = std::getenv("PATH");
    const std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string_view::npos) end = dirs.size();
        const std::string_view dir = end > start ? dirs.substr(start, end - start) : std::string_view(".");
        std::string candidate;
        candidate.reserve(dir.size() + 1 + n.size());
        candidate.append(dir).append(1, '/').append(n);
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<ChildProcess> StartProcess(const StartRequest& request) { return StartProcess(request, {}); }

std::optional<ChildProcess> StartProcess(const StartRequest& request, const std::string& outputHostPath) {
    if (request.Argv.empty()) return std::nullopt;
    const auto program = FindProgram(request.Argv[0]);
    if (!program) return std::nullopt;
    std::vector<char*> argv;
    for (const std::string& a : request.Argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.InputFromNull) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!outputHostPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, outputHostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW,
                                         0600);
    if (request.ErrorsToOutput) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!request.HostDirectory.empty()) {
        struct stat st;
        if (::stat(request.HostDirectory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            posix_spawn_file_actions_destroy(&actions);
            return std::nullopt;
        }
        posix_spawn_file_actions_addchdir_np(&actions, request.HostDirectory.c_str());
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The program lives on when this one ends or is interrupted from its terminal.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program->c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    return ChildProcess(static_cast<int>(pid));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), code_(std::move(other.code_)), reaped_(std::move(other.reaped_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        Release();
        pid_ = std::exchange(other.pid_, -1);
        code_ = std::move(other.code_);
        reaped_ = std::move(other.reaped_);
    }
    return *this;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::ReapWhenItEnds() {
    if (pid_ < 0 || code_ || reaped_ || ExitCode()) return;
    reaped_ = std::make_shared<std::atomic<int>>(kStillRunning);
    std::thread([pid = pid_, reaped = reaped_] {
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        reaped->store(r < 0 ? -1 : CodeOfStatus(status));
    }).detach();
}

void ChildProcess::Release() {
    if (reaped_) {  // its thread reaps it
        pid_ = -1;
        return;
    }
    if (pid_ < 0 || code_ || ExitCode()) return;
    std::thread([pid = pid_] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    pid_ = -1;
}

std::optional<int> ChildProcess::ExitCode() {
    if (code_ || pid_ < 0) return code_;
    if (reaped_) {
        if (const int code = reaped_->load(); code != kStillRunning) code_ = code;
        return code_;
    }
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return std::nullopt;
    // Reaped elsewhere: nothing more can be known of it.
    code_ = r < 0 ? -1 : CodeOfStatus(status);
    return code_;
}

bool ProcessRuns(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

namespace {

// The bytes of writable private memory this process maps now (VmData), which the data limit
// is counted against, or the memory it holds (VmRSS); 0 when it cannot be read.
uint64_t StatusBytes(const char* field) {
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[4096];
    size_t size = 0;
    for (ssize_t n; size < sizeof text - 1 && (n = ::read(fd, text + size, sizeof text - 1 - size)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    text[size] = '\0';
    const char* line = std::strstr(text, field);
    if (line == nullptr) return 0;
    line += std::strlen(field);
    while (*line == ' ' || *line == '\t') ++line;
    uint64_t kib = 0;
    std::from_chars(line, text + size, kib);
    return kib * 1024;
}

int64_t MonotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The limits of a bounded child, set in the child before it starts its work: `mapped` is what
// it maps already and keeps. A limit of memory makes the kernel refuse every private writable
// mapping past it (the heap, a large block's own mapping): a request for gigabytes fails at
// once, as under `ulimit -d`. No core file of a child the processor bound ends lands in the
// folder it ran in. Async-signal-safe: the child of a process with threads runs nothing else
// before it execs.
bool LimitChild(WorkBounds bounds, uint64_t mapped) {
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0) return false;
    if (bounds.MemoryBytes > 0) {
        const rlim_t memory = static_cast<rlim_t>(mapped + bounds.MemoryBytes);
        const rlimit data{memory, memory};
        if (::setrlimit(RLIMIT_DATA, &data) != 0) return false;
    }
    if (bounds.Milliseconds > 0) {
        const rlim_t seconds = (bounds.Milliseconds + 999) / 1000;
        const rlimit cpu{seconds, seconds + 1};
        if (::setrlimit(RLIMIT_CPU, &cpu) != 0) return false;
    }
    return true;
}

// Appends what the pipe holds now to `into`, up to `most` bytes (the rest is read and
// dropped, so that the child is never held by a full pipe); false once it is closed.
bool ReadPipe(int fd, std::string& into, size_t most) {
    char buffer[65536];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (n == 0) return false;
    into.append(buffer, std::min(static_cast<size_t>(n), most - std::min(most, into.size())));
    return true;
}

// An end of the child reported by the kernel as an event, where the kernel offers one
// (Linux 5.3); -1 where it does not, and the end is then looked for after each pause.
int ChildEndDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool ChildHasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

constexpr size_t kMostErrorBytes = 65536;
constexpr int kEndLookMs = 10;

// Starts `child` (which never returns) in a process of its own and follows it: its output
// and error pipes read until they close and it ends, or until its time is up, then its
// whole group ended. `held` is the memory this process holds, which the child's peak is
// counted beyond.
BoundedRun FollowBounded(const std::function<void(int out, int err)>& child, WorkBounds bounds, uint64_t held) {
    BoundedRun run;
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return run;
    }
    // What this process blocks or ignores is no concern of the child's: its bound of processor
    // time ends it by a signal. Made before the fork, set after it by calls alone.
    sigset_t none;
    sigemptyset(&none);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const int sig : {SIGXCPU, SIGPIPE}) ::sigaction(sig, &standard, nullptr);
        child(out[1], err[1]);
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }
    // Set on both sides: the group is there before the parent can end it, whichever runs first.
    ::setpgid(pid, pid);
    const int endFd = ChildEndDescriptor(pid);
    const int64_t deadline = bounds.Milliseconds > 0 ? MonotonicMilliseconds() + bounds.Milliseconds : INT64_MAX;
    bool outOpen = true, errOpen = true, ended = false, late = false;
    while (outOpen || errOpen || !ended) {
        const int64_t left = deadline - MonotonicMilliseconds();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd fds[3];
        nfds_t count = 0;
        if (outOpen) fds[count++] = {out[0], POLLIN, 0};
        if (errOpen) fds[count++] = {err[0], POLLIN, 0};
        if (!ended && endFd >= 0) fds[count++] = {endFd, POLLIN, 0};
        int wait = static_cast<int>(std::min<int64_t>(left, INT_MAX));
        if (!ended && endFd < 0 && !outOpen && !errOpen) wait = std::min(wait, kEndLookMs);
        const int ready = ::poll(fds, count, wait);
        if (ready < 0 && errno != EINTR) break;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == out[0]) outOpen = ReadPipe(out[0], run.Output, SIZE_MAX);
            if (fds[i].fd == err[0]) errOpen = ReadPipe(err[0], run.Errors, kMostErrorBytes);
            if (fds[i].fd == endFd) ended = true;
        }
        if (!ended && endFd < 0 && !outOpen && !errOpen) ended = ChildHasEnded(pid);
    }
    if (endFd >= 0) ::close(endFd);
    ::close(out[0]);
    ::close(err[0]);
    // The leader is not reaped yet, so its number still names its group: what it left there
    // goes with it.
    ::kill(-pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const uint64_t peak = static_cast<uint64_t>(std::max<long>(usage.ru_maxrss, 0)) * 1024;
    const bool failed = signal != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (late || signal == SIGXCPU) {
        run.End = BoundedEnd::PastTime;
    } else if (failed && bounds.MemoryBytes > 0 && peak >= held + bounds.MemoryBytes / 2) {
        // The kernel refuses the memory past the bound, and the child ends of that by itself
        // (an error, or a crash on the memory it did not get): its peak tells it from another
        // failure. The kernel counts into a child's peak what it held of this process when it
        // was made (a program's too, from before its exec), at most what this process held:
        // only a peak that far beyond is the child's own. (A program that ends this way while
        // this process holds more than half its bound tells it in its own words.)
        run.End = BoundedEnd::PastMemory;
    } else if (signal != 0) {
        run.End = BoundedEnd::Signalled;
        run.Signal = signal;
    } else {
        run.End = BoundedEnd::Exited;
        run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

}  // namespace

WorkBounds OutsideInputBounds() {
    const PlatformState& state = State();
    std::lock_guard lock(state.Mutex);
    return state.OutsideInput;
}

BoundedRun RunBoundedProgram(const std::vector<std::string>& args, WorkBounds bounds) {
    if (args.empty()) return {};
    const auto program = FindProgram(args[0]);
    if (!program) return {};
    // Everything the child needs is made here: between fork and exec it may only make calls.
    const uint64_t held = StatusBytes("\nVmRSS:");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return FollowBounded(
        [&](int out, int err) {
            const int input = ::open("/dev/null", O_RDONLY);
            if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
            if (!LimitChild(bounds, 0)) ::_exit(127);
            ::execve(program->c_str(), argv.data(), environ);
            ::_exit(127);
        },
        bounds, held);
}

BoundedRun RunBoundedWork(const std::function<std::optional<std::string>()>& work, WorkBounds bounds) {
    const uint64_t held = StatusBytes("\nVmRSS:");
    return FollowBounded(
        [&](int out, int /*err*/) {
            if (!LimitChild(bounds, StatusBytes("\nVmData:"))) ::_exit(2);
            std::optional<std::string> result;
            try {
                result = work();
            } catch (...) {
                ::_exit(1);
            }
            if (!result) ::_exit(1);
            for (size_t done = 0; done < result->size();) {
                const ssize_t n = ::write(out, result->data() + done, result->size() - done);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) ::_exit(1);
                done += static_cast<size_t>(n);
            }
            // No exit handlers: they belong to the parent (its files, its leak check).
            ::_exit(0);
        },
        bounds, held);
}

std::optional<std::string> RunBounded(const std::function<std::optional<std::string>()>& work, WorkBounds bounds) {
    BoundedRun run = RunBoundedWork(work, bounds);
    if (!run.Succeeded()) return std::nullopt;
    return std::move(run.Output);
}

std::optional<std::string> RunAndCapture(const std::vector<std::string>& args) {
    BoundedRun run = RunBoundedProgram(args, WorkBounds{0, 0});
    if (run.End == BoundedEnd::NotStarted) return std::nullopt;
    return std::move(run.Output);
}

std::string BoundedEndText(const BoundedRun& run, WorkBounds bounds) {
    switch (run.End) {
        case BoundedEnd::NotStarted: return "could not be started";
        case BoundedEnd::PastTime: {
            const unsigned ms = bounds.Milliseconds;
            const std::string time = ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
            return "ran past its bound of " + time + " and was ended";
        }
        case BoundedEnd::PastMemory:
            return "needed more than its bound of " + std::to_string(bounds.MemoryBytes >> 20) + " MiB of memory and was ended";
        case BoundedEnd::Signalled: {
            const char* name = ::strsignal(run.Signal);
            return "was ended by signal " + std::to_string(run.Signal) + (name != nullptr ? " (" + std::string(name) + ")" : "");
        }
        case BoundedEnd::Exited: break;
    }
    return "ended with exit status " + std::to_string(run.ExitStatus);
}

std::string ShellQuote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

}  // namespace zarvik::platform

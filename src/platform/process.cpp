#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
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

std::optional<std::string> RunAndCapture(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    const auto program = FindProgram(args[0]);
    if (!program) return std::nullopt;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return text;
}

namespace {

// The bytes of writable private memory this process maps now (VmData), which the data limit
// is counted against; 0 when it cannot be read.
uint64_t MappedDataBytes() {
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
    const char* line = std::strstr(text, "\nVmData:");
    if (line == nullptr) return 0;
    line += std::strlen("\nVmData:");
    while (*line == ' ' || *line == '\t') ++line;
    uint64_t kib = 0;
    std::from_chars(line, text + size, kib);
    return kib * 1024;
}

[[noreturn]] void RunBoundedChild(const std::function<std::optional<std::string>()>& work, WorkBounds bounds, int out) {
    // The limit counts every private writable mapping (the heap, a large block's own
    // mapping): a library that asks for gigabytes is refused at once, as under `ulimit -d`.
    const rlim_t memory = static_cast<rlim_t>(MappedDataBytes() + bounds.MemoryBytes);
    const rlimit data{memory, memory};
    const rlimit cpu{bounds.Seconds, bounds.Seconds + 1};
    if (::setrlimit(RLIMIT_DATA, &data) != 0 || ::setrlimit(RLIMIT_CPU, &cpu) != 0) ::_exit(2);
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
}

int64_t MonotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

std::optional<std::string> RunBounded(const std::function<std::optional<std::string>()>& work, WorkBounds bounds) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(out[0]);
        RunBoundedChild(work, bounds, out[1]);
    }
    ::close(out[1]);
    // A child that blocks (a read that never returns) uses no processor time: the wall
    // clock ends it.
    const int64_t deadline = MonotonicMilliseconds() + int64_t{2000} * bounds.Seconds;
    std::string text;
    bool ended = false;
    char buffer[65536];
    for (;;) {
        const int64_t left = deadline - MonotonicMilliseconds();
        if (left <= 0) break;
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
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

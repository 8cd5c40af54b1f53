#include "support/child_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace zarvik::test {

namespace {

// No passing run comes near it: it only ends a wait for what never happens.
constexpr auto kHangLimit = std::chrono::minutes(2);

// The zombies among this process's children now: /proc/PID/stat holds "PID (NAME) STATE PPID".
std::vector<int> ZombiesNow() {
    std::vector<int> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return found;
    const pid_t self = ::getpid();
    while (const dirent* e = ::readdir(proc)) {
        const int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size()) continue;
        const char state = stat[close + 2];
        if (state == 'Z' && std::atoi(stat.c_str() + close + 4) == self) found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

// The children of this process now, in whatever state (the kernel lists them per thread).
std::vector<int> Children() {
    std::vector<int> found;
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/task/";
    DIR* tasks = ::opendir(self.c_str());
    if (tasks == nullptr) return found;
    while (const dirent* t = ::readdir(tasks)) {
        if (t->d_name[0] == '.') continue;
        std::ifstream in(self + t->d_name + "/children");
        for (int pid; in >> pid;) found.push_back(pid);
    }
    ::closedir(tasks);
    return found;
}

// The groups alive now, for KillProcessGroups (0: a free place).
std::array<std::atomic<pid_t>, 16> groups;

void Hold(pid_t group) {
    for (auto& g : groups) {
        pid_t free = 0;
        if (g.compare_exchange_strong(free, group)) return;
    }
}

void Drop(pid_t group) {
    for (auto& g : groups) {
        pid_t held = group;
        if (g.compare_exchange_strong(held, 0)) return;
    }
}

// The pipes of the gates there are now, for KillProcessGroups (null: a free place).
std::array<std::atomic<const char*>, 8> gates;

// Lets on a shell that waits at the gate or is on its way to it, without waiting for it:
// async-signal-safe. The byte written stays in the pipe while a reader has it open (a shell
// that waits in its open counts as one); a shell not there yet finds no gate.
void LetOn(const char* pipe) {
    const int fd = ::open(pipe, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) (void)!::write(fd, "\n", 1);
    ::unlink(pipe);
    if (fd >= 0) ::close(fd);
}

// A descriptor that becomes readable when the process ends.
int ProcessEnd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

int Milliseconds(std::chrono::steady_clock::duration d) {
    return static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

constexpr int kRecheckMs = 100;

// Waits until `done` holds, looked at again at each change in `folder` and once more when
// `end` (a descriptor, or -1) becomes readable, which ends the wait.
bool WaitForChanges(const std::filesystem::path& folder, const std::function<bool()>& done, int end) {
    const int changes = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (changes < 0 || ::inotify_add_watch(changes, folder.c_str(),
                                           IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM |
                                               IN_DELETE | IN_ATTRIB) < 0) {
        std::fprintf(stderr, "cannot watch %s: %s\n", folder.c_str(), std::strerror(errno));
        std::abort();
    }
    const auto limit = std::chrono::steady_clock::now() + kHangLimit;
    bool holds = false;
    // Looked at after the watch began: no change between the look and the wait is missed.
    while (!(holds = done()) && std::chrono::steady_clock::now() < limit) {
        pollfd fds[2] = {{changes, POLLIN, 0}, {end, POLLIN, 0}};
        // Looked at again now and then as well: on a loaded machine a file that was there, its
        // writer gone, was once seen to wake no wait until the limit; a look costs little.
        const int wait = std::min(kRecheckMs, Milliseconds(limit - std::chrono::steady_clock::now()));
        if (::poll(fds, end >= 0 ? 2 : 1, wait) < 0 && errno != EINTR) break;
        if ((fds[1].revents & POLLIN) != 0) {
            holds = done();
            break;
        }
        char events[4096];
        while (::read(changes, events, sizeof events) > 0) {
        }
    }
    ::close(changes);
    return holds;
}

// No process has the file open for writing: the kernel grants a read lease only then (a file
// system without leases says nothing of writers, and the file's being there has to do).
bool NoWriter(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const int leased = ::fcntl(fd, F_SETLEASE, F_RDLCK);
    const bool written = leased != 0 && errno == EAGAIN;
    if (leased == 0) ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return !written;
}

}  // namespace

std::vector<int> ZombieChildren() {
    // Every child ends first (a program a batch started, a shell still finishing); then the
    // thread that reaps each may still be on its way.
    for (const int pid : Children()) WaitForEnd(pid);
    WaitUntil([] { return ZombiesNow().empty(); });
    return ZombiesNow();
}

ProcessGroup::ProcessGroup(const std::vector<std::string>& args, const std::filesystem::path& folder,
                           const std::filesystem::path& output,
                           const std::vector<std::pair<std::string, std::optional<std::string>>>& env) {
    // Everything the child needs is made before the fork: after it, only calls that are safe
    // in a child of a process with threads.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        if (value)
            vars[name] = *value;
        else
            vars.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : vars) entries.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (std::string& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = args;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();

    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(126);  // the test ended before the child began
        if (out < 0 || in < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execvpe(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (out >= 0) ::close(out);
    if (in >= 0) ::close(in);
    if (pid_ > 0) {
        ::setpgid(pid_, pid_);  // here too: the group is there once the constructor returns
        Hold(pid_);
    }
}

ProcessGroup::~ProcessGroup() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    Wait();
    Drop(pid_);
}

bool ProcessGroup::WaitUntil(const std::function<bool()>& ready, const std::filesystem::path& watched) {
    const int ended = ProcessEnd(pid_);
    if (ended < 0) return ready();
    const bool holds = WaitForChanges(watched, ready, ended);
    ::close(ended);
    return holds;
}

int ProcessGroup::Wait() {
    if (status_) return *status_;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    status_ = r == pid_ ? status : -1;
    return *status_;
}

void KillProcessGroups() {
    for (auto& g : groups)
        if (const pid_t group = g.load(); group > 0) ::kill(-group, SIGKILL);
    for (auto& g : gates)
        if (const char* pipe = g.load()) LetOn(pipe);
}

ShellGate::ShellGate(const std::filesystem::path& folder) : pipe_(folder / "gate"), shell_(folder / "gate.pid") {
    if (::mkfifo(pipe_.c_str(), 0600) != 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", pipe_.c_str(), std::strerror(errno));
        std::abort();
    }
    for (auto& g : gates) {
        const char* free = nullptr;
        if (g.compare_exchange_strong(free, pipe_.c_str())) break;
    }
}

ShellGate::~ShellGate() {
    for (auto& g : gates) {
        const char* held = pipe_.c_str();
        if (g.compare_exchange_strong(held, nullptr)) break;
    }
    if (released_) return;
    LetOn(pipe_.c_str());
    pid_t shell = 0;
    std::ifstream(shell_) >> shell;
    if (shell > 0) WaitForEnd(shell);
}

std::string ShellGate::Line() const {
    const auto quoted = [](const std::filesystem::path& path) {
        std::string text = "'";
        for (const char c : path.string()) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return text + "'";
    };
    return "echo $$ > " + quoted(shell_) + "; read zarvik_gate < " + quoted(pipe_);
}

bool ShellGate::Release() {
    if (!WaitForFile(shell_)) return false;
    pid_t shell = 0;
    std::ifstream(shell_) >> shell;
    if (shell <= 0) return false;
    // Opening for writing waits until the shell opens it for reading.
    const int gate = ::open(pipe_.c_str(), O_WRONLY | O_CLOEXEC);
    if (gate < 0) return false;
    released_ = ::write(gate, "\n", 1) == 1;
    ::close(gate);
    return released_ && WaitForEnd(shell);
}

bool WaitInFolder(const std::filesystem::path& folder, const std::function<bool()>& done) {
    return WaitForChanges(folder, done, -1);
}

bool WaitForFile(const std::filesystem::path& file) {
    return WaitInFolder(file.parent_path(), [&] { return NoWriter(file); });
}

bool WaitForGone(const std::filesystem::path& file) {
    return WaitInFolder(file.parent_path(), [&] {
        std::error_code ec;
        return !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    });
}

bool WaitForEnd(pid_t pid) {
    const int ended = ProcessEnd(pid);
    if (ended < 0) return errno == ESRCH;  // reaped already
    pollfd fd{ended, POLLIN, 0};
    int r;
    while ((r = ::poll(&fd, 1, Milliseconds(kHangLimit))) < 0 && errno == EINTR) {
    }
    ::close(ended);
    return r > 0;
}

bool WaitUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + kHangLimit;
    for (auto pause = std::chrono::milliseconds(1); !done(); pause = std::min(pause * 2, std::chrono::milliseconds(100))) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace zarvik::test

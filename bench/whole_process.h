#pragma once
// A command run as a whole process, and what it used: the wall time from its start to its
// end, the CPU time (user and system) and the peak resident memory that wait4 reports. The
// benchmarks that set the program beside a Unix tool run both sides through these, in turn.
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// The benchmark's own executable (main sets it from argv[0]): the pairs start it as the
// program's runner.
inline std::string& Self() {
    static std::string self;
    return self;
}

// The next number of a xorshift sequence: the same data in every run without a library's
// generator, whose sequence may differ from one version to the next.
inline uint64_t XorShift(uint64_t& seed) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
}

struct ProcessUse {
    double WallSeconds = 0;
    double CpuSeconds = 0;
    long PeakKib = 0;
    bool Succeeded = false;  // exited with status 0
};

namespace detail {

inline double Seconds(const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

// Spawns argv with its output thrown away, and `passed` as its descriptor 3 when given;
// 0 when it could not be started.
inline pid_t Spawn(const std::vector<std::string>& argv, int passed = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (passed >= 0) posix_spawn_file_actions_adddup2(&actions, passed, 3);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

inline ProcessUse Reap(pid_t pid, std::chrono::steady_clock::time_point start) {
    ProcessUse use;
    int status = 0;
    rusage r{};
    if (pid <= 0 || ::wait4(pid, &status, 0, &r) != pid) return use;
    use.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    use.CpuSeconds = Seconds(r.ru_utime) + Seconds(r.ru_stime);
    use.PeakKib = r.ru_maxrss;
    use.Succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return use;
}

}  // namespace detail

// The time a process takes, from its start to its end.
inline ProcessUse RunProcess(const std::vector<std::string>& argv) {
    const auto start = std::chrono::steady_clock::now();
    return detail::Reap(detail::Spawn(argv), start);
}

// The peak resident memory of a process. The kernel counts into a process's peak the
// resident memory of the process it was forked from (at the fork), so a benchmark that has
// read a large directory itself would lift the peak of every small command it starts. Here a
// small shell starts the process and leaves it behind; this process, as the reaper of its
// orphans, collects it. Its peak then starts from the shell's (under a megabyte) instead.
inline ProcessUse RunProcessForPeak(const std::vector<std::string>& argv) {
    static const bool reaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    if (!reaper) return RunProcess(argv);
    // The shell tells the process id on descriptor 3, which the process itself does not keep.
    std::vector<std::string> shell = {"sh", "-c", "\"$@\" 3>&- & echo $! >&3", "sh"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t shellPid = detail::Spawn(shell, pipeFds[1]);
    ::close(pipeFds[1]);
    ProcessUse use;
    if (shellPid > 0) {
        char text[32] = {};
        size_t got = 0;
        for (ssize_t n; got < sizeof text - 1 && (n = ::read(pipeFds[0], text + got, sizeof text - 1 - got)) > 0;) {
            got += static_cast<size_t>(n);
        }
        int status = 0;
        ::waitpid(shellPid, &status, 0);
        const pid_t pid = static_cast<pid_t>(std::atol(text));
        if (pid > 0) use = detail::Reap(pid, start);
    }
    ::close(pipeFds[0]);
    return use;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace bench

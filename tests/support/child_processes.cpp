#include "support/child_processes.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace zarvik::test {

namespace {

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

}  // namespace

std::vector<int> ZombieChildren() {
    // A child that is about to end is given half a second to do so, a zombie three to be
    // reaped.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (;;) {
        std::vector<int> found = ZombiesNow();
        const auto waited = Clock::now() - start;
        if ((found.empty() && waited >= std::chrono::milliseconds(500)) || waited >= std::chrono::seconds(3))
            return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace zarvik::test

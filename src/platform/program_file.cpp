#include "platform/program_file.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>

extern char** environ;

namespace zarvik::platform {

namespace {
std::mutex g_mutex;
std::optional<std::string> g_name;
}  // namespace

std::string ExecutableName() {
    {
        std::lock_guard lock(g_mutex);
        if (g_name) return *g_name;
    }
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    const std::string exe(buf, static_cast<size_t>(n));
    return exe.substr(exe.rfind('/') + 1);
}

void SetExecutableName(std::string_view name) {
    std::lock_guard lock(g_mutex);
    if (name.empty())
        g_name.reset();
    else
        g_name = std::string(name);
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // A shell starts the program in the background and ends at once: the program becomes a
    // child of init, so nothing here has to wait for it or collect it.
    std::vector<std::string> words = {"/bin/sh", "-c", "\"$0\" \"$@\" </dev/null >/dev/null 2>&1 &"};
    words.insert(words.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zarvik::platform

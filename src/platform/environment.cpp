/*
 * Answers questions about the process and its machine from the host environment, /proc and the
 * working directory. Variable lookups first settle which host spelling a name refers to, then read
 * or write under that spelling. Directories pass through FromHostPath and ToHostPath, so callers
 * see program-form paths and the system calls see host ones. The program directory override and
 * the last processor sample live in the shared State() and are touched under its mutex; the memory
 * figures are read afresh on each call.
 */
#include "platform/environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/filesystem.h"
#include "platform/platform_state.h"

extern char** environ;

namespace zarvik::platform {

namespace {

// The casts matter: toupper is undefined for a negative char, which a byte above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The name of the variable that matches `name` without case, as the host spells it.
std::optional<std::string> HostVariableName(std::string_view name) {
    // An '=' ends the name in an environment entry, so a name holding one can match nothing.
    if (name.empty() || name.find('=') != std::string_view::npos) return std::nullopt;
    const std::string exact(name);
    // An exact spelling wins; only without one does the first entry in environ order that differs
    // in case count.
    if (std::getenv(exact.c_str())) return exact;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string_view::npos && EqualNoCase(entry.substr(0, eq), name)) {
            return std::string(entry.substr(0, eq));
        }
    }
    return std::nullopt;
}

std::optional<std::string> RawEnv(std::string_view name) {
    const auto host = HostVariableName(name);
    if (!host) return std::nullopt;
    const char* v = std::getenv(host->c_str());
    if (!v) return std::nullopt;
    // Copied at once, since a later setenv may invalidate the pointer getenv gave.
    return std::string(v);
}

// A directory named by a host variable, in program form; host paths are mapped,
// program paths are kept.
std::optional<std::string> UsableTempDir(const std::string& value) {
    // Nullopt means unusable (empty, unmappable or not an existing directory), which lets GetEnv
    // go on to its next candidate.
    if (value.empty()) return std::nullopt;
    std::optional<std::string> program;
    if (value[0] == '/') {
        program = FromHostPath(value);
    } else {
        program = value;
    }
    if (!program || !IsDirectory(*program)) return std::nullopt;
    return program;
}

}  // namespace

std::optional<std::string> GetEnv(std::string_view name) {
    // Both names search the same list in the same order, so asking for "tmp" still prefers a
    // usable TEMP.
    if (EqualNoCase(name, "temp") || EqualNoCase(name, "tmp")) {
        for (const char* candidate : {"TEMP", "TMP", "TMPDIR"}) {
            if (auto v = RawEnv(candidate)) {
                if (auto dir = UsableTempDir(*v)) return dir;
            }
        }
        return UsableTempDir("/tmp");
    }
    // A variable that is set but empty is returned as an empty string; the COMSPEC default applies
    // only when it is unset.
    if (auto v = RawEnv(name)) return v;
    if (EqualNoCase(name, "COMSPEC")) return std::string("/bin/sh");
    return std::nullopt;
}

void SetEnv(std::string_view name, std::string_view value) {
    if (name.empty() || name.find('=') != std::string_view::npos) return;
    // Reuses the host's spelling: setting "Path" where PATH exists overwrites PATH and adds no
    // second variable.
    const std::string host = HostVariableName(name).value_or(std::string(name));
    ::setenv(host.c_str(), std::string(value).c_str(), 1);
}

void SettleTimeZone() {
    if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
}

std::string ProgramDirectory() {
    auto& s = State();
    {
        std::lock_guard lock(s.Mutex);
        if (s.ProgramDir) return *s.ProgramDir;
    }
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    // For "/app" the slash is at 0 and the prefix would be empty, hence the explicit "/";
    // "/opt/x/app" gives "/opt/x".
    const std::string dir = slash == 0 ? "/" : exe.substr(0, slash);
    return FromHostPath(dir).value_or(std::string{});
}

void SetProgramDirectory(std::string_view windowsDir) {
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    if (windowsDir.empty()) {
        s.ProgramDir.reset();
    } else {
        s.ProgramDir = std::string(windowsDir);
    }
}

std::string GetCurrentDirectory() {
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf)) return {};
    return FromHostPath(buf).value_or(std::string{});
}

bool SetCurrentDirectory(std::string_view windowsDir) {
    const auto host = ToHostPath(windowsDir);
    return host && ::chdir(host->c_str()) == 0;
}

// ---- /proc figures ------------------------------------------------------------------

MemoryStatus GetMemoryStatus() {
    MemoryStatus m;
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    uint64_t memTotal = 0, memAvail = 0, memFree = 0, swapTotal = 0, swapFree = 0;
    bool haveAvail = false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        // Lines without a number after the key are skipped.
        if (!(fields >> key >> value)) continue;
        const uint64_t bytes = value * 1024;
        if (key == "MemTotal:") memTotal = bytes;
        else if (key == "MemAvailable:") memAvail = bytes, haveAvail = true;
        else if (key == "MemFree:") memFree = bytes;
        else if (key == "SwapTotal:") swapTotal = bytes;
        else if (key == "SwapFree:") swapFree = bytes;
    }
    m.TotalPhys = memTotal;
    // Kernels that report no MemAvailable fall back to MemFree.
    m.AvailPhys = haveAvail ? memAvail : memFree;
    // As on Windows, the page file figures are the commit limit: memory plus swap.
    m.TotalPageFile = memTotal + swapTotal;
    m.AvailPageFile = m.AvailPhys + swapFree;
    // The user address space of a 64-bit process, less what this process maps.
    m.TotalVirtual = uint64_t{1} << 47;
    uint64_t vmSize = 0;
    std::ifstream status("/proc/self/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0) {
            std::istringstream fields(line.substr(7));
            fields >> vmSize;
            vmSize *= 1024;
            break;
        }
    }
    // Clamped at 0, as the unsigned subtraction would wrap. If no VmSize was read, the whole space
    // counts as available.
    m.AvailVirtual = vmSize < m.TotalVirtual ? m.TotalVirtual - vmSize : 0;
    return m;
}

int GetCpuUsage() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    uint64_t user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    if (!(in >> cpu >> user >> nice >> system >> idle) || cpu != "cpu") return 0;
    in >> iowait >> irq >> softirq >> steal;  // absent on old kernels
    // Time spent waiting for I/O counts as idle.
    const uint64_t idleAll = idle + iowait;
    const uint64_t total = user + nice + system + idle + iowait + irq + softirq + steal;
    auto& s = State();
    std::lock_guard lock(s.Mutex);
    int percent = 0;
    // Needs an earlier sample and a grown total, which also rules out dividing by zero.
    if (s.CpuPrimed && total > s.CpuTotal) {
        const uint64_t dTotal = total - s.CpuTotal;
        // An idle count that went backwards is taken as no idle time, not as a huge wrapped
        // difference.
        const uint64_t dIdle = idleAll >= s.CpuIdle ? idleAll - s.CpuIdle : 0;
        // Adding half the divisor rounds to nearest: 200 ticks with 151 idle give (4900 + 100) /
        // 200 = 25.
        percent = static_cast<int>(dIdle >= dTotal ? 0 : (100 * (dTotal - dIdle) + dTotal / 2) / dTotal);
    }
    // The sample is shared, so each call measures from the last successful one by any caller.
    s.CpuPrimed = true;
    s.CpuIdle = idleAll;
    s.CpuTotal = total;
    return percent;
}

}  // namespace zarvik::platform

#include "support/hermetic_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace zarvik::test {

namespace {

namespace fs = std::filesystem;

// Below the machine's temporary folder: removed when the process ends.
fs::path& Root() {
    static fs::path root;
    return root;
}

void RemoveRoot() {
    std::error_code ec;
    // Tests may have taken permissions away; give them back so the tree can go.
    for (auto it = fs::recursive_directory_iterator(Root(), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Root(), ec);
}

std::string MachineTemp() {
    const char* dir = std::getenv("TMPDIR");
    if (dir != nullptr && dir[0] == '/' && ::access(dir, W_OK | X_OK) == 0) return dir;
    return "/tmp";
}

void Set(const char* name, const fs::path& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace

void MakeEnvironmentHermetic() {
    std::string pattern = MachineTemp() + "/zarvik-tests-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("zarvik tests: no temporary folder");
        std::exit(2);
    }
    Root() = pattern;
    std::atexit(RemoveRoot);
    for (const char* dir : {"tmp", "home", "share", "bin"}) fs::create_directory(Root() / dir);

    Set("TMPDIR", Root() / "tmp");
    ::unsetenv("TEMP");  // the program asks TEMP and TMP before TMPDIR
    ::unsetenv("TMP");
    Set("HOME", Root() / "home");
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "DESKTOP_SESSION",
                             "DISPLAY", "WAYLAND_DISPLAY", "BROWSER", "COMSPEC", "ZARVIK_DRIVES", "ZARVIK_REGISTRY",
                             "ZARVIK_NETMOUNT"})
        ::unsetenv(name);
    // No application or MIME type of the machine's desktop.
    Set("XDG_DATA_DIRS", Root() / "share");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // One time zone, file mode mask and language, whatever the shell that started the run
    // had: a time a test writes with `touch -d` or reads back as local time, the mode of a
    // file it makes and the texts and sorting of the tools it starts come out the same on
    // every machine. A test of another zone or mask sets its own.
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    ::umask(022);
    for (const char* name : {"LANG", "LANGUAGE", "LC_CTYPE", "LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                             "LC_MESSAGES", "LC_PAPER", "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT",
                             "LC_IDENTIFICATION"})
        ::unsetenv(name);
    ::setenv("LC_ALL", "C.UTF-8", 1);

    // Batches run without a window unless the run names a terminal.
    const char* terminal = std::getenv("ZARVIK_TEST_TERMINAL");
    ::setenv("ZARVIK_TERMINAL", terminal != nullptr ? terminal : "", 1);

    // An opener is found on every machine, and opens nothing: "a required tool could not be
    // found", as xdg-open says it.
    const fs::path opener = Root() / "bin" / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nexit 3\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", ((Root() / "bin").string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")).c_str(), 1);
}

}  // namespace zarvik::test

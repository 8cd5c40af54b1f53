/*
 * Runs a test body in a forked child that has mounts of its own, so that it can mount file systems
 * without touching the machine's. The child reports by exit status alone, and the parent turns
 * that into a result: nullopt where no namespace could be had, 0 when the body met no failed
 * check. The second-file-system helper builds on this by mounting a small tmpfs before the body
 * runs.
 */
#include "support/mount_namespace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/hang_guard.h"

namespace zarvik::test {

namespace {

// Reserved as the child's exit status for this; a body that exits with it itself is taken for a
// missing namespace.
constexpr int kNoNamespace = 77;

// The failed checks the running test has met so far.
int FailedChecks() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return 0;
    int failed = 0;
    for (int i = 0; i < test->result()->total_part_count(); ++i) failed += test->result()->GetTestPartResult(i).failed() ? 1 : 0;
    return failed;
}

}  // namespace

bool OwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) == 0) return true;
    // Read before the user namespace exists: inside it, until the maps are written, both would
    // come back as the overflow ID.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto write = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return ok;
    };
    // An unprivileged process may write gid_map only after setgroups is denied.
    write("/proc/self/setgroups", "deny");
    return write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

std::optional<int> InOwnMountNamespace(const std::function<void()>& body) {
    // Output still buffered at the fork would be printed by both processes.
    std::fflush(nullptr);
    // A check that failed before the child started is the test's already: the child's status
    // tells only of its own.
    const int failedBefore = FailedChecks();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // Private propagation keeps the body's mounts from spreading to the namespace it came
        // from.
        if (!OwnMountNamespace() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(kNoNamespace);
        body();
        // _exit flushes nothing, so this does. It also skips exit handlers, which belong to the
        // parent, such as one removing the temporary folder.
        std::fflush(nullptr);
        ::_exit(FailedChecks() > failedBefore ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return 1;
    }
    // As a shell reports it: a child killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (WEXITSTATUS(status) == kNoNamespace) return std::nullopt;
    return WEXITSTATUS(status);
}

std::optional<int> WithSecondFileSystem(const std::filesystem::path& top, const std::function<void()>& body) {
    return InOwnMountNamespace([&] {
        // Made in the child, since a fork does not inherit a pending alarm.
        HangGuard guard;
        std::filesystem::create_directories(top / "tmpfs");
        std::filesystem::create_directories(top / "same");
        // A failed mount returns from this lambda alone; the body is skipped and the child exits
        // with 1.
        ASSERT_EQ(::mount("tmpfs", (top / "tmpfs").c_str(), "tmpfs", 0, "size=4m"), 0) << std::strerror(errno);
        body();
    });
}

}  // namespace zarvik::test

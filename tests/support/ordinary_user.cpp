#include "support/ordinary_user.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace zarvik::test {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kNoUser = 77;     // the child could not become the user
constexpr int kNoScratch = 78;  // the user cannot reach his folders

void HandOver(const fs::path& top) {
    std::error_code ec;
    ::lchown(top.c_str(), kNobody, kNobody);
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        ::lchown(it->path().c_str(), kNobody, kNobody);
    // The tests' temporary folder holds the process's TMPDIR: the folders from there down to
    // `top` let others pass (search only), and nothing above it is changed.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp == nullptr) return;
    const fs::path root = fs::path(tmp).parent_path();
    for (fs::path p = top.parent_path(); p.string().starts_with(root.string()); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) ::chmod(p.c_str(), (st.st_mode & 07777) | S_IXOTH);
    }
}

}  // namespace

OrdinaryUserRun RunAsOrdinaryUser(const std::vector<fs::path>& handedOver, const std::function<void()>& body) {
    if (::geteuid() != 0) {
        body();
        return {0, {}};
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/ordinary-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {std::nullopt, "no scratch folder could be made"};
    const fs::path scratch = pattern;
    fs::create_directory(scratch / "tmp");
    fs::create_directory(scratch / "home");
    HandOver(scratch);
    for (const fs::path& folder : handedOver) HandOver(folder);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            ::_exit(kNoUser);
        if (::access((scratch / "tmp").c_str(), W_OK | X_OK) != 0) ::_exit(kNoScratch);
        ::setenv("TMPDIR", (scratch / "tmp").c_str(), 1);
        ::setenv("HOME", (scratch / "home").c_str(), 1);
        // The child ends here, whatever the body does: an exception taken by the test's
        // framework would run the rest of the tests in it a second time.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "as uid 65534: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "as uid 65534: an exception";
        }
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (child < 0) return {std::nullopt, "no child process could be started"};
    if (WIFSIGNALED(status)) return {128 + WTERMSIG(status), {}};
    if (WEXITSTATUS(status) == kNoUser) return {std::nullopt, "this process cannot take uid 65534"};
    if (WEXITSTATUS(status) == kNoScratch) return {std::nullopt, "uid 65534 cannot reach the tests' temporary folder"};
    return {WEXITSTATUS(status), {}};
}

}  // namespace zarvik::test

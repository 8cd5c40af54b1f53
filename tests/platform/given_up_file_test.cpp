// A folder moved onto a file the user gave up takes its name by an exchange of the two, and
// the file, now at the folder's old name, goes only while it is the file given up. Another
// program that writes into it in place right after the exchange, keeping its size and its
// modification time, keeps it: the exchange is undone.
//
// The other program comes at a set point: this test program supplies the system's renameat2
// and fstatat itself, each passing the call on, and makes its change right after the first
// look at the file once the exchange is done, before anything else is asked of it.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/filesystem.h"
#include "platform_fixture.h"

namespace {

// The other program: the file name (last part) it writes into, once an exchange was made.
struct GivenUpWriter {
    std::string Name;
    std::string Host;  // the host path of that name
    bool Exchanged = false;
    bool Changed = false;
};
GivenUpWriter* givenUpWriter = nullptr;

// Writes other bytes of the same length into the file and gives it back the modification
// time it had: only its change time tells.
void WriteInPlaceKeepingTime(const std::string& host) {
    struct stat before {};
    ASSERT_EQ(::lstat(host.c_str(), &before), 0) << std::strerror(errno);
    const int fd = ::open(host.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::string bytes(static_cast<size_t>(before.st_size), 'X');
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    EXPECT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

}  // namespace

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept {
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    const int result = real(fromDir, from, toDir, to, flags);
    if (result == 0 && givenUpWriter != nullptr && (flags & RENAME_EXCHANGE) != 0) givenUpWriter->Exchanged = true;
    return result;
}

extern "C" int fstatat(int dirFd, const char* __restrict name, struct stat* __restrict st, int flags) noexcept {
    using Real = int (*)(int, const char*, struct stat*, int);
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fstatat"));
    const int result = real(dirFd, name, st, flags);
    if (givenUpWriter != nullptr && givenUpWriter->Exchanged && !givenUpWriter->Changed && givenUpWriter->Name == name) {
        const int error = errno;
        givenUpWriter->Changed = true;
        WriteInPlaceKeepingTime(givenUpWriter->Host);
        errno = error;
    }
    return result;
}

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

std::string GivenUpText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GivenUpFileTest : public MappedTempDir {
protected:
    void TearDown() override {
        givenUpWriter = nullptr;
        MappedTempDir::TearDown();
    }
};

TEST_F(GivenUpFileTest, AFileChangedInPlaceAfterTheExchangeStays) {
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "another program writes into the file given up" : "nobody touches it");
        fs::remove_all(dir.path() / "d");
        fs::remove_all(dir.path() / "f");
        fs::create_directory(dir.path() / "d");
        std::ofstream(dir.path() / "d/inner") << "inner";
        std::ofstream(dir.path() / "f", std::ios::binary) << "given up";
        GivenUpWriter program{.Name = "d", .Host = (dir.path() / "d").string()};
        // Without the change the program is there to see the exchange only.
        program.Changed = !changed;
        givenUpWriter = &program;
        const bool moved = platform::MoveFile(T("d"), T("f"), true);
        givenUpWriter = nullptr;
        if (!program.Exchanged) GTEST_SKIP() << "this file system exchanges no names: no exchange to follow";
        if (!changed) {
            EXPECT_TRUE(moved);
            EXPECT_EQ(GivenUpText(dir.path() / "f/inner"), "inner");
            EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "d")));
            continue;
        }
        ASSERT_TRUE(program.Changed);
        EXPECT_FALSE(moved);
        EXPECT_EQ(errno, EEXIST);
        // The exchange is undone: the file, as the givenUpWriter program left it, and the folder, each
        // at its own name again.
        EXPECT_EQ(GivenUpText(dir.path() / "f"), "XXXXXXXX");
        EXPECT_EQ(GivenUpText(dir.path() / "d/inner"), "inner");
    }
}

}  // namespace
}  // namespace zarvik::test

// Every way the program can end that nobody asked for leaves a line on the error output saying
// why; an end as asked, and the end of a child the program forked, leave none; a write to a
// pipe whose reader is gone fails where it ended the program without a word.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/last_words.h"
#include "support/child_processes.h"
#include "support/mount_namespace.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zarvik::platform {
namespace {

[[noreturn]] void Crash(int sig) {
    std::raise(sig);
    std::_Exit(0);
}

class LastWords : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(LastWords, AnEndNobodyAskedForSaysWhy) {
    // A library calls exit(), as Qt's X11 plugin does when the connection to the display breaks.
    EXPECT_EXIT(
        {
            InstallLastWords();
            NoteLibraryMessage("The X11 connection broke (error 1). Did the X11 server die?");
            std::exit(1);
        },
        ::testing::ExitedWithCode(1),
        "zarvik: ends, though nobody asked it to: a library called exit\\(\\) \\(the last word of a library: The "
        "X11 connection broke");
    EXPECT_DEATH(
        {
            InstallLastWords();
            // Out of a thread's function, an exception meets nothing that catches it.
            std::thread([] { throw std::runtime_error("a bad state"); }).join();
        },
        "zarvik: ends: an exception nothing caught: a bad state");
    EXPECT_EXIT(
        {
            InstallLastWords();
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "zarvik: ends on a fatal signal: SIGABRT");
    // The signal's own end follows the line, core dump and all. A fault of memory is told as
    // one, and so is a signal the program raised itself.
    EXPECT_EXIT(
        {
            InstallLastWords();
            void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (page != MAP_FAILED) *static_cast<volatile int*>(page) = 1;
        },
        ::testing::KilledBySignal(SIGSEGV), "zarvik: ends on a fatal signal: SIGSEGV, an access to memory it does not own\n");
    EXPECT_EXIT(
        {
            InstallLastWords();
            Crash(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "zarvik: ends on a fatal signal: SIGSEGV, an access to memory it does not own\n");
    EXPECT_EXIT(
        {
            InstallLastWords();
            Crash(SIGBUS);
        },
        ::testing::KilledBySignal(SIGBUS), "zarvik: ends on a fatal signal: SIGBUS");
}

TEST_F(LastWords, AnEndAsAskedAndAForkedChildsExitSayNothing) {
    EXPECT_EXIT(
        {
            InstallLastWords();
            EndsAsAsked();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^$");
    // A child after a fork that leaves through exit() is not the program ending.
    EXPECT_EXIT(
        {
            InstallLastWords();
            const pid_t child = ::fork();
            if (child == 0) std::exit(4);
            int status = 0;
            ::waitpid(child, &status, 0);
            EndsAsAsked();
            std::exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
        },
        ::testing::ExitedWithCode(4), "^$");
    // Said, the end as asked by the self-replace: one line, the exit after it none.
    EXPECT_EXIT(
        {
            InstallLastWords();
            SayWhyItEnds("ends to replace its program file");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^zarvik: ends to replace its program file\n$");
}

TEST_F(LastWords, AWriteToAPipeWithoutAReaderFailsAndTheProgramGoesOn) {
    EXPECT_EXIT(
        {
            InstallLastWords();
            int ends[2];
            if (::pipe(ends) != 0) std::exit(2);
            ::close(ends[0]);
            const bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
            EndsAsAsked();
            std::exit(failed ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "^$");
}

namespace fs = std::filesystem;

// A field of /proc/PID/status ("SigBlk"), as it stands there.
std::string StatusField(pid_t pid, const std::string& name) {
    std::istringstream status(test::ReadHostFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) return line.substr(line.find_first_not_of(" \t", name.size() + 1));
    return {};
}

// The name the system gives this process, as /proc shows it to the program that it signals.
std::string OwnName() {
    std::string name = test::ReadHostFile("/proc/self/comm");
    while (name.ends_with('\n')) name.pop_back();
    return name;
}

// A program that installs the last words, copied where the test may replace or remove it, and
// the box it shows when it ends: a process in a session of its own, ended with the test.
class LastWordsBox : public ::testing::Test {
protected:
    void TearDown() override {
        if (box) ::kill(*box, SIGKILL);
    }
    void Start(const fs::path& folder) {
        program = folder / "program";
        output = dir.path() / (folder.filename().string() + ".txt");
        fs::copy_file(LAST_WORDS_CHILD_FILE, program);
        child.emplace(std::vector<std::string>{program.string()}, dir.path(), output,
                      std::vector<std::pair<std::string, std::optional<std::string>>>{
                          {"LAST_WORDS_NOTE", note.string()}});
        ASSERT_TRUE(child->WaitUntil([&] { return Output() == "ready\n"; }, dir.path())) << Output();
    }
    // The program crashes; the box it shows notes its process, or says why there is none.
    void Crash() {
        ::kill(child->Pid(), SIGSEGV);
        const int status = child->Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
        ASSERT_TRUE(test::WaitInFolder(dir.path(), [&] {
            return fs::exists(note) || Output().find("no box could be shown") != std::string::npos;
        }));
        std::istringstream said(test::ReadHostFile(note));
        std::string word;
        pid_t pid = 0;
        if (said >> word >> pid && word == "box") box = pid;
    }
    std::string Output() const { return test::ReadHostFile(output); }

    test::TempDir dir;
    fs::path note = dir.path() / "note.txt";
    fs::path program, output;
    std::optional<test::ProcessGroup> child;
    std::optional<pid_t> box;
};

// The box is the program that ended, whatever stands at its path by then: another program moved
// over it (which would write "script"), or nothing. It runs as a program started anew: no signal
// blocked, ignored or caught, so that the signal that ended the program ends the box too.
TEST_F(LastWordsBox, ItIsTheProgramThatEndedWithNothingBlocked) {
    const char* const cases[] = {"replaced", "removed"};
    for (const std::string how : cases) {
        SCOPED_TRACE(how);
        dir.mkdir(how);
        Start(dir.path() / how);
        fs::remove(note);
        if (how == "replaced") {
            dir.write(how + "/other", "#!/bin/sh\necho script > \"$LAST_WORDS_NOTE\"\n");
            fs::permissions(dir.path() / how / "other", fs::perms::owner_all);
            fs::rename(dir.path() / how / "other", program);
        } else {
            fs::remove(program);
        }
        Crash();
        ASSERT_TRUE(box) << test::ReadHostFile(note) << Output();
        // Sent by this test: its words name the sender, not a fault of memory.
        EXPECT_EQ(Output(), "ready\nzarvik: ends on a fatal signal: SIGSEGV, sent by process " +
                                std::to_string(::getpid()) + " (" + OwnName() + ")\n");
        for (const char* field : {"SigBlk", "SigIgn", "SigCgt"})
            EXPECT_EQ(StatusField(*box, field), "0000000000000000") << field;
        ::kill(*box, SIGSEGV);
        EXPECT_TRUE(test::WaitForEnd(*box));
        box.reset();
    }
}

// A program that cannot be started again (its file system is mounted without the right to run
// programs since it started) shows no box, and says so.
TEST_F(LastWordsBox, NoBoxIsSaidOnTheErrorOutput) {
    const fs::path folder = dir.path() / "mounted";
    const auto status = test::InOwnMountNamespace([&] {
        dir.mkdir("mounted");
        ASSERT_EQ(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
        Start(folder);
        ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_NOEXEC, nullptr), 0)
            << std::strerror(errno);
        Crash();
        EXPECT_FALSE(box);
        EXPECT_NE(Output().find("zarvik: no box could be shown: the program that ended could not be started again "
                                "(EACCES)\n"),
                  std::string::npos)
            << Output();
    });
    if (!status) GTEST_SKIP() << "this system gives a test no mount namespace of its own";
    EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace zarvik::platform

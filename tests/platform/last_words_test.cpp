// Every way the program can end that nobody asked for leaves a line on the error output saying
// why; an end as asked, and the end of a child the program forked, leave none; a write to a
// pipe whose reader is gone fails where it ended the program without a word.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/last_words.h"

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
    // The signal's own end follows the line, core dump and all.
    EXPECT_EXIT(
        {
            InstallLastWords();
            Crash(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "zarvik: ends on a fatal signal: SIGSEGV");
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

}  // namespace
}  // namespace zarvik::platform

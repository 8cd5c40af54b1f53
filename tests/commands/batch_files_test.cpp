#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "commands/form_force.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "program_fixture.h"
#include "support/child_processes.h"
#include "support/hang_guard.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kHeader = {"echo off", "C:", "cd C:\\"};

std::vector<std::string> WithHeader(std::initializer_list<std::string> lines) {
    std::vector<std::string> list = kHeader;
    list.insert(list.end(), lines);
    return list;
}

TEST(CommandList, SplitsIntoBatchesOfPlainLinesAndInternalCommands) {
    struct Case {
        std::vector<std::string> List;
        std::vector<BatchStep> Steps;
    };
    const std::vector<Case> cases = {
        {kHeader, {}},
        {WithHeader({"*!Log 0*!*a*!*x", "*!Review"}), {{true, {"*!Log 0*!*a*!*x"}}, {true, {"*!Review"}}}},
        {WithHeader({"ls", "pwd", "*!Review", "date"}),
         {{false, {"ls", "pwd"}}, {true, {"*!Review"}}, {false, {"date"}}}},
        {WithHeader({"*!x", "a", "*!y"}), {{true, {"*!x"}}, {false, {"a"}}, {true, {"*!y"}}}},
    };
    for (const Case& c : cases) {
        const std::vector<BatchStep> steps = SplitCommandList(c.List);
        ASSERT_EQ(steps.size(), c.Steps.size()) << c.List.size();
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].Internal, c.Steps[i].Internal);
            EXPECT_EQ(steps[i].Lines, c.Steps[i].Lines);
        }
    }
}

TEST(BatchNames, FollowTheTimeOfDay) {
    EXPECT_EQ(BatchNumberAt(0), 0);
    EXPECT_EQ(BatchNumberAt(1), 11);  // about 11.6 a second
    EXPECT_EQ(BatchNumberAt(8640), 0);
    EXPECT_EQ(BatchNumberAt(8639), 99988);
}

class Batches : public ProgramFixture {
protected:
    std::string Marker(const std::string& name) { return app.Opt.TempDir + "\\" + name + ".ind"; }
    bool Hidden(const std::string& path) {
        const auto a = platform::GetFileAttributes(path);
        return a && (*a & platform::kAttrHidden);
    }
    // A batch of the given command lines in the left folder, run in a window and waited for;
    // what RunBatchFile answered.
    bool RunWaited(const std::vector<std::string>& commands, std::string* name = nullptr) {
        const std::string made = Runner().CreateTempBatchFile();
        std::vector<std::string> lines = {"echo off", "C:", "cd " + TempPath + "\\left"};
        lines.insert(lines.end(), commands.begin(), commands.end());
        lines.push_back("attrib -h " + Marker(made));
        Runner().WriteTempBatchFile(made, lines);
        app.CommandWaits = kTrue;
        if (name != nullptr) *name = made;
        return Runner().RunBatchFile(app.Opt.TempDir + "\\" + made + ".bat", made, kStyleNormalFocus);
    }
};

// The terminal a batch is shown in, as a script first on the search path under the name
// the program looks for: it is given "-e" and the command that runs the batch.
class InTerminal : public Batches {
protected:
    void UseTerminal(const std::string& body) {
        const auto script = Tmp.write("bin/x-terminal-emulator", "#!/bin/sh\n" + body + "\n");
        fs::permissions(script, fs::perms::owner_all);
    }
    ScopedEnv Terminal{"ZARVIK_TERMINAL", "x-terminal-emulator"};
    ScopedEnv SearchPath{"PATH", (Tmp.path() / "bin").string() + ":" + std::getenv("PATH")};
    std::string Runs() { return Read(HostOf("left/runs.txt")); }
    bool Told(std::string_view text) const {
        return std::any_of(Host.Status.begin(), Host.Status.end(),
                           [&](const std::string& s) { return s.find(text) != std::string::npos; });
    }
};

// However the terminal takes the batch, the batch runs once and the wait lasts until it has
// ended: a terminal that runs it, one that hands it to another process and returns at once,
// and one that cannot open (no display), after which the batch runs without a window, also
// when that terminal starts it late after all.
TEST_F(InTerminal, ABatchRunsOnceAndIsWaitedForHoweverItsTerminalTakesIt) {
    // Four cases of batches and terminals: on a machine busy with other builds they took
    // over 30 s together; the guard only ends a wait for what never comes.
    const HangGuard guard(120);
    struct Case {
        const char* What;
        std::string Terminal;
        const char* Runs;
        bool Fails;
    };
    // Each terminal leaves "done" once all of it has ended, the part it started late too.
    const std::string done = HostOf("done");
    const std::string inTerminal = "ZARVIK_RUN_BY=terminal \"$@\"; : > '" + done + "'";
    const std::vector<Case> cases = {
        {"runs it", "shift; " + inTerminal, "run terminal\n", false},
        {"hands it on", "shift; (sleep 0.3; " + inTerminal + ") >/dev/null 2>&1 &", "run terminal\n", false},
        {"cannot open", "echo \"Can't open display\" >&2; : > '" + done + "'; exit 1", "run \n", true},
        {"cannot open, starts late", "shift; (sleep 0.3; " + inTerminal + ") >/dev/null 2>&1 & exit 1", "run \n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        UseTerminal(c.Terminal);
        fs::remove(HostOf("left/runs.txt"));
        fs::remove(done);
        Host.Status.clear();
        std::string name;
        EXPECT_TRUE(RunWaited({"sleep 0.2", "echo \"run $ZARVIK_RUN_BY\" >> runs.txt"}, &name));
        EXPECT_EQ(Runs(), c.Runs);
        EXPECT_EQ(Told("The terminal program x-terminal-emulator could not start (exit status 1): the batch runs "
                       "without a window"),
                  c.Fails);
        ASSERT_TRUE(WaitForFile(done));  // past a late start
        EXPECT_EQ(Runs(), c.Runs);
        EXPECT_TRUE(GoneSoon(HostOf("temp/" + name + ".run")));
    }
}

// A batch that fails in a terminal has shown what it printed there: nothing more is said.
TEST_F(InTerminal, ABatchThatFailsInAWindowSaysNothingMore) {
    UseTerminal("shift; exec \"$@\"");
    RunWaited({"exit 3"});
    EXPECT_EQ(Host.Messages, std::vector<std::string>{});
}

// A batch's wait ends when the shell that ran it in its terminal has ended, also where it was
// killed before its marker could show.
TEST_F(InTerminal, TheWaitEndsWithTheBatchsShell) {
    const HangGuard guard(15);
    UseTerminal("shift; \"$@\" >/dev/null 2>&1 & sleep 0.3; kill -9 $!; wait");
    std::string name;
    RunWaited({"exec sleep 30"}, &name);
    EXPECT_TRUE(Hidden(Marker(name)));
}

// Whatever this program started is reaped once it ends: the shell of a batch nobody waits
// for, a program started without waiting, and the terminal a batch ran in.
TEST_F(InTerminal, NoChildStaysAZombie) {
    UseTerminal("shift; exec \"$@\"");
    ListLines = {"echo off", "C:", "cd " + TempPath + "\\left", "true"};
    app.Opt.Buttons[1][0].Flags = 0x200;  // invisible, not waited for
    Runner().RunCommandBatch(1, 0);
    EXPECT_EQ(ZombieChildren(), std::vector<int>{}) << "after a batch without a window";
    EXPECT_EQ(Runner().RunProgram("true", kStyleNormalFocus), kFalse);
    EXPECT_EQ(ZombieChildren(), std::vector<int>{}) << "after a program";
    RunWaited({"true"});
    EXPECT_EQ(ZombieChildren(), std::vector<int>{}) << "after a batch in a terminal";
}

// A batch that fails where no terminal shows it says so, with its exit status (its last
// command's, through the pause and the marker after it) and the last lines it printed, on
// standard output and standard error alike: a batch waited for when it ends, one left running
// once it has ended, however it was started. One that succeeds says nothing.
TEST_F(Batches, ABatchThatFailsWithoutAWindowSaysSo) {
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    const std::string failing = "sh -c 'echo out; echo err >&2; exit 3'";
    const std::string said = "ended with exit status 3; no window showed its last lines:\r  out\r  err";
    std::string last;
    for (int i = 13; i <= 20; ++i) last += "\r  " + std::to_string(i);
    struct Case {
        const char* What;
        int32_t Flags;
        int16_t Pause;
        std::vector<std::string> Lines;
        std::string Message;  // "" for none
    };
    const std::vector<Case> cases = {
        {"invisible, waited for", 0x200 | 0x2, 0, {failing}, "The command \"" + failing + "\" " + said},
        {"in a window that is missing, waited for", 0x2, 0, {failing}, "The command \"" + failing + "\" " + said},
        {"with a pause", 0x2, 1, {failing}, "The command \"" + failing + "\" " + said},
        {"left running", 0x200, 0, {"sleep 0.2", failing}, "The batch ending in \"" + failing + "\" " + said},
        {"a long output", 0x200 | 0x2, 0, {"seq 1 20", "exit 4"},
         "The batch ending in \"exit 4\" ended with exit status 4; no window showed its last lines:" + last},
        {"silent", 0x200 | 0x2, 0, {"exit 5"}, "The command \"exit 5\" ended with exit status 5; it printed nothing"},
        {"succeeding", 0x200 | 0x2, 0, {"echo fine"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Host.Messages.clear();
        ListLines = {"echo off", "C:", "cd " + TempPath + "\\left"};
        ListLines.insert(ListLines.end(), c.Lines.begin(), c.Lines.end());
        app.Opt.Buttons[1][0].Flags = c.Flags;
        Runner().RunCommandBatch(1, c.Pause);
        // One left running is reported once it has ended, at a turn of the waiting window's timer.
        if (!c.Message.empty()) {
            EXPECT_TRUE(WaitUntil([&] {
                Windows.AdvanceTime(std::max<int>(app.Opt.DOSDelay, 20));
                return !Host.Messages.empty();
            }));
        }
        ASSERT_EQ(Host.Messages.size(), c.Message.empty() ? 0u : 1u);
        if (!c.Message.empty()) {
            EXPECT_EQ(Host.Messages[0], c.Message);
        }
    }
    // A batch run for another part of the program is named as a batch; its output file goes.
    Host.Messages.clear();
    std::string name;
    RunWaited({failing}, &name);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0], "The batch " + said);
    EXPECT_TRUE(GoneSoon(HostOf("temp/" + name + ".out")));
}

TEST_F(Batches, TwoBatchesWithinOneSecondGetTheirOwnNamesAndNoRunningOneIsWrittenOver) {
    const std::string taken = "ZRV" + std::to_string(BatchNumberAt(Now));
    Tmp.write("temp/" + taken + ".ind");
    ASSERT_TRUE(platform::SetFileAttributes(Marker(taken), platform::kAttrHidden));
    const std::string stray = "ZRV" + std::to_string(BatchNumberAt(Now) + 1);
    Tmp.write("temp/" + stray + ".bat", "running");

    const std::string first = Runner().CreateTempBatchFile();
    const std::string second = Runner().CreateTempBatchFile();
    EXPECT_FALSE(first.empty());
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_NE(name, taken);
        EXPECT_NE(name, stray);
        EXPECT_TRUE(Hidden(Marker(name))) << name;
    }
    EXPECT_TRUE(Hidden(Marker(taken)));
    EXPECT_EQ(Read(HostOf("temp/" + stray + ".bat")), "running");
}

TEST_F(Batches, CleaningRemovesFinishedBatchesOnly) {
    const std::string running = Runner().CreateTempBatchFile();
    const std::string finished = Runner().CreateTempBatchFile();
    ASSERT_TRUE(platform::SetFileAttributes(Marker(finished), platform::kAttrNormal));
    Runner().CleanTempBatchFiles();
    EXPECT_TRUE(fs::exists(HostOf("temp/" + running + ".ind")));
    EXPECT_TRUE(fs::exists(HostOf("temp/" + running + ".bat")));
    EXPECT_FALSE(fs::exists(HostOf("temp/" + finished + ".ind")));
    EXPECT_FALSE(fs::exists(HostOf("temp/" + finished + ".bat")));
}

// Waiting is asked for by `CommandWaits`, or by the caller itself (the archive lister), whatever
// the command before left in it.
TEST_F(Batches, AScriptRunBySh_UnhidesItsMarkerAndEndsTheWait) {
    for (const bool callerWaits : {false, true}) {
        SCOPED_TRACE(callerWaits);
        fs::remove(HostOf("left/out.txt"));
        const std::string name = Runner().CreateTempBatchFile();
        ASSERT_TRUE(Hidden(Marker(name)));
        Runner().WriteTempBatchFile(name, {"echo off", "C:", "cd " + TempPath + "\\left",
                                           "sleep 0.2; echo done > out.txt", "attrib -h " + Marker(name)});
        const std::string batch = app.Opt.TempDir + "\\" + name + ".bat";
        app.CommandWaits = callerWaits ? kFalse : kTrue;
        const bool ran = callerWaits ? Runner().RunBatchFileAndWait(batch, name, kStyleMinimizedNoFocus)
                                     : Runner().RunBatchFile(batch, name, kStyleMinimizedNoFocus);
        EXPECT_EQ(Read(HostOf("left/out.txt")), "done\n");  // the wait lasted until the end
        EXPECT_FALSE(Hidden(Marker(name)));
        EXPECT_TRUE(ran);
        ASSERT_NE(Runner().Force(), nullptr);
        EXPECT_FALSE(Runner().Force()->Visible());
        EXPECT_EQ(Runner().Force()->Caption(), "Force Return");
        // The batch and its marker go with the run that ended.
        EXPECT_TRUE(GoneSoon(HostOf("temp/" + name + ".bat")));
        EXPECT_TRUE(GoneSoon(HostOf("temp/" + name + ".ind")));
    }
}

// A batch that no one waits for removes itself and its marker when it ends, also when it
// ends early on an error.
TEST_F(Batches, ABatchRunWithoutWaitingRemovesItsFilesWhenItEnds) {
    for (const char* last : {"true", "exit 3"}) {
        SCOPED_TRACE(last);
        const std::string name = Runner().CreateTempBatchFile();
        Runner().WriteTempBatchFile(name, {"echo off", "sleep 0.2", last, "attrib -h " + Marker(name)});
        app.CommandWaits = kFalse;
        Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
        EXPECT_TRUE(GoneSoon(HostOf("temp/" + name + ".bat")));
        EXPECT_TRUE(GoneSoon(HostOf("temp/" + name + ".ind")));
    }
}

TEST_F(Batches, AnAwaitedFileThatNeverComesFailsOnceTheBatchHasEnded) {
    const std::string name = Runner().CreateTempBatchFile();
    Runner().WriteTempBatchFile(name, {"echo off", "true", "attrib -h " + Marker(name)});
    app.WaitForFile = TempPath + "\\left\\never.txt";
    app.CommandWaits = kTrue;
    EXPECT_FALSE(Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus));
    EXPECT_FALSE(Hidden(Marker(name)));
}

// A waited batch ends when its interpreter ends, whatever its lines did: a syntax error
// stops the shell before the marker line, a killed shell never reaches it.
TEST_F(Batches, AWaitedBatchEndsWithItsInterpreter) {
    const HangGuard guard(20);
    for (const std::string& line : {std::string("echo \"unbalanced"), std::string("trap - EXIT; kill -9 $$")}) {
        const std::string name = Runner().CreateTempBatchFile();
        Runner().WriteTempBatchFile(name, {"echo off", "C:", "cd " + TempPath + "\\left", line,
                                           "attrib -h " + Marker(name)});
        app.CommandWaits = kTrue;
        Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
        EXPECT_FALSE(Runner().Force()->Visible()) << line;
    }
}

// The poll's interval bounds how long the end of a batch goes unseen, not how long the wait
// lasts: a batch that ends at once (a lister refusing its archive) is not waited for through
// a whole interval of the longest setting, whose steps would each let the events run.
TEST_F(Batches, ABatchThatEndsAtOnceIsNotWaitedForToThePollsEnd) {
    const HangGuard guard(120);
    app.Opt.DOSDelay = 32000;
    const std::string name = Runner().CreateTempBatchFile();
    Runner().WriteTempBatchFile(name, {"echo off", "attrib -h " + Marker(name)});
    app.CommandWaits = kTrue;
    int events = 0;
    Windows.OnDoEvents([&] { ++events; });
    EXPECT_TRUE(Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus));
    EXPECT_FALSE(Hidden(Marker(name)));
    EXPECT_LT(events, app.Opt.DOSDelay / 10);
}

TEST_F(Batches, ReactivateEndsTheWaitWhileTheBatchRunsOn) {
    const HangGuard guard(120);
    const std::string name = Runner().CreateTempBatchFile();
    // The batch runs on until the test lets it go: only the button can have ended the wait.
    ShellGate gate(Tmp.path());
    Runner().WriteTempBatchFile(name, {gate.Line(), "attrib -h " + Marker(name)});
    app.CommandWaits = kTrue;
    int events = 0;
    Windows.OnDoEvents([&] {
        if (++events == 5) Runner().Force()->CommandReactivate.UserClick();
    });
    Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
    EXPECT_TRUE(Hidden(Marker(name)));  // still running
    EXPECT_GE(events, 5);
    ASSERT_TRUE(gate.Release());
    EXPECT_FALSE(Hidden(Marker(name)));  // and ends as the batch it is
}

TEST_F(Batches, TheListRunsItsFirstBatchToTheEndBeforeTheInternalCommand) {
    bool firstDone = false;
    Rows.Set(37, [&](App&, int16_t) { firstDone = fs::exists(HostOf("left/one.txt")); });
    ListLines = {"echo off", "C:", "cd " + TempPath + "\\left", "sleep 0.2", "echo 1 > one.txt", "*!Review",
                 "echo 2 > two.txt"};
    app.Opt.Buttons[1][0].Flags = 0x200 | 0x2;  // invisible, wait
    app.CommandBusy = kTrue;
    Runner().RunCommandBatch(1, 0);
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(Read(HostOf("left/two.txt")), "2\n");
    EXPECT_EQ(app.CommandBusy, kTrue);
}

TEST_F(Batches, AStartThatFailsIsReportedAndLeavesTheMarkerVisible) {
    platform::SetEnv("COMSPEC", "/nonexistent/shell");
    const std::string name = Runner().CreateTempBatchFile();
    app.CommandWaits = kTrue;
    const bool ran = Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
    platform::SetEnv("COMSPEC", "/bin/sh");
    EXPECT_FALSE(ran);
    EXPECT_FALSE(Hidden(Marker(name)));
}

// A batch that the disk took only in part (full, or over a size limit) never runs: its first
// lines would run without the rest, and its last line cut off in the middle.
TEST_F(Batches, ABatchNotWrittenWholeDoesNotRun) {
    ListLines = {"echo off", "C:", "cd " + TempPath + "\\left", "touch ran.txt", "# " + std::string(100000, 'x')};
    app.Opt.Buttons[1][0].Flags = 0x200 | 0x2;  // invisible, wait
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    limit.rlim_cur = 8192;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    Runner().RunCommandBatch(1, 0);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    EXPECT_FALSE(fs::exists(HostOf("left/ran.txt")));
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].starts_with("The batch file ")) << Host.Messages[0];
    for (const auto& entry : fs::directory_iterator(HostOf("temp")))
        EXPECT_NE(entry.path().extension(), ".bat") << entry.path();
}

TEST_F(Batches, TextGoesIntoTheListLineByLine) {
    ListLines = {"first"};
    Runner().AddTextToList("a\r\nb\r\nc" + std::string(kRegistryEndMark));
    EXPECT_EQ(ListLines, (std::vector<std::string>{"first", "a", "b", "c\r"}));
}

TEST_F(Batches, RunAndWaitReturnsWhenTheProgramHasEnded) {
    std::string command = "  sh -c 'sleep 0.2; echo x > " + HostOf("left/w.txt") + "'  ";
    Runner().RunAndWait(command, kStyleNormalFocus);
    EXPECT_EQ(Read(HostOf("left/w.txt")), "x\n");
    EXPECT_EQ(command.front(), 's');  // trimmed for the caller too
    std::string missing = "no-such-program-here x";
    Runner().RunAndWait(missing, kStyleNormalFocus);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0], "Please make sure you entered the\rcorrect path for the program to be run");
}

}  // namespace
}  // namespace zarvik::test

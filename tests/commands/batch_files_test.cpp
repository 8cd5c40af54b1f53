#include <gtest/gtest.h>

#include <filesystem>

#include "commands/form_force.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/paths.h"
#include "program_fixture.h"
#include "support/hang_guard.h"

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
};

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

TEST_F(Batches, ReactivateEndsTheWaitWhileTheBatchRunsOn) {
    const std::string name = Runner().CreateTempBatchFile();
    Runner().WriteTempBatchFile(name, {"sleep 3", "attrib -h " + Marker(name)});
    app.CommandWaits = kTrue;
    int events = 0;
    Windows.OnDoEvents([&] {
        if (++events == 5) Runner().Force()->CommandReactivate.UserClick();
    });
    Runner().RunBatchFile(app.Opt.TempDir + "\\" + name + ".bat", name, kStyleMinimizedNoFocus);
    EXPECT_TRUE(Hidden(Marker(name)));  // still running
    EXPECT_GE(events, 5);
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

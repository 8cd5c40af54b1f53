// Starting operations: the hand-over to the progress window, the refusals, new names per
// row, a destination argument, cloning, and moving by rename (across file systems too).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dirwindows/buffer_ring.h"
#include "fileops/conflicts.h"
#include "fileops/operation_results.h"
#include "fileops/start_operation.h"
#include "fileops/work_list.h"
#include "fileops_fixture.h"
#include "shared/run_flags.h"
#include "support/null_ports.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

using StartOperation = FileOpsTest;

std::vector<std::string> Targets(const FileOperation& op) {
    std::vector<std::string> t;
    for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) t.push_back(op.RunningCopyList[static_cast<size_t>(i)].Target);
    return t;
}

TEST_F(StartOperation, AModalRunWorksOnItsOwnValueAndItsOutcomeComesBack) {
    tree.write("src/f", "x");
    ShowBoth();
    Select({"f"});
    CollectSelectionForOperation(app);
    bool timerDuringRun = true;
    window->OnShow = [&](FileOperation& op) {
        timerDuringRun = timerOn;
        EXPECT_EQ(op.RunningCopyList.size(), 6u);  // the list and five empty entries
        op.RunningCopyList[0].State = 5;
        op.ErrorCount = 1;
        op.CancelAll = kTrue;
        op.Answers.OverwriteAll = kTrue;
        op.Statistics = "1 Bytes";
        app.CopyRunning = kTrue;
    };
    const OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "Copy", TakeWorkList(app)));
    ASSERT_EQ(window->Shown.size(), 1u);
    EXPECT_FALSE(timerDuringRun);
    EXPECT_TRUE(timerOn);
    ASSERT_EQ(outcome.Entries.size(), 1u);
    EXPECT_EQ(outcome.Entries[0].Source, "S:\\f");
    EXPECT_EQ(outcome.Entries[0].State, 5);
    EXPECT_EQ(outcome.ErrorCount, 1);
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_EQ(outcome.Answers.OverwriteAll, kTrue);
    EXPECT_EQ(outcome.Statistics, "1 Bytes");
    EXPECT_FALSE(outcome.Running || outcome.Refused || outcome.Failed);
    EXPECT_EQ(app.CopyRunning, kFalse);
    // The command's own state is the handler's to change: the run left it alone.
    EXPECT_EQ(app.CancelAll, kFalse);
    EXPECT_EQ(app.Answers.OverwriteAll, kFalse);
    KeepAnswers(app, outcome);
    EXPECT_EQ(app.CancelAll, kTrue);
    EXPECT_EQ(app.Answers.OverwriteAll, kTrue);
}

TEST_F(StartOperation, AModelessRunKeepsItsOwnListAndAnswersAndReportsAtItsEnd) {
    tree.write("src/f", "x");
    ShowBoth();
    Select({"f"});
    CollectSelectionForOperation(app);
    app.Answers.OverwriteAll = kTrue;
    modeless = true;
    window->OnShow = [&](FileOperation&) { app.CopyRunning = kTrue; };
    const OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "Copy", TakeWorkList(app)));
    ASSERT_EQ(window->Shown.size(), 1u);
    FileOperation& running = *window->Shown[0];
    EXPECT_EQ(running.CopyMultitasking, kTrue);
    EXPECT_EQ(app.CopyRunning, kTrue);  // cleared when the window ends
    EXPECT_TRUE(outcome.Running);
    ASSERT_EQ(outcome.Entries.size(), 1u);

    // A command started meanwhile changes the App's values, not the running operation's, and
    // the run does not change what its handler was given back.
    app.Answers.OverwriteAll = kFalse;
    CollectSelectionForOperation(app);
    app.CopyList[0].Source = "S:\\other";
    running.RunningCopyList[0].State = 7;
    EXPECT_EQ(running.Answers.OverwriteAll, kTrue);
    EXPECT_EQ(running.RunningCopyList[0].Source, "S:\\f");
    EXPECT_EQ(app.CopyList[0].State, 0);
    EXPECT_EQ(outcome.Entries[0].State, 0);

    // A second operation is refused while one runs, and reports nothing of its own.
    OperationOutcome refused = RunFileOperation(app, NewOperation(app, "Copy", TakeWorkList(app)));
    EXPECT_TRUE(refused.Refused);
    EXPECT_EQ(window->Shown.size(), 1u);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "Process running. Try later");
    std::vector<std::string> listed{"kept"};
    view->On.ShowOutputList = [&](const std::vector<std::string>& lines) { listed = lines; };
    ShowOperationErrors(app, refused);
    EXPECT_EQ(listed, std::vector<std::string>{"kept"});

    // The window's end names what failed, and another operation may start.
    ASSERT_TRUE(window->Ended);
    window->Ended(running);
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt, "Errors:\rS:\\f\r");
    EXPECT_EQ(app.CopyRunning, kFalse);
}

// What the window left in the entries reaches the command: a copy leaves the rows it could
// not finish selected, a move takes out only the rows it finished.
TEST_F(StartOperation, TheHandlerReadsWhatTheRunLeftInItsEntries) {
    for (const char* f : {"a", "b", "c"}) tree.write(std::string("src/") + f, "x");
    window->OnShow = [](FileOperation& op) {
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
            CopyListEntry& e = op.RunningCopyList[static_cast<size_t>(i)];
            if (e.Source == "S:\\b") e.State = kStateSourceMissing;
        }
    };
    const auto rows = [this] {
        std::vector<std::string> names;
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i) {
            const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
            names.push_back(e.Name + (IsSet(e.Selected) ? "*" : ""));
        }
        return names;
    };
    ShowBoth();
    Select({"a", "b"});
    InternalCopy(app);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "b*", "c"}));

    ShowBoth();
    Select({"a", "b"});
    InternalMove(app);
    EXPECT_EQ(rows(), (std::vector<std::string>{"b*", "c"}));
    EXPECT_EQ(window->Shown.back()->CopyCommand, "Move");
}

// Without a progress window nothing ran: the moving command reads its listing again
// instead of taking out rows that are all still there.
TEST_F(StartOperation, AMoveThatDidNotRunTakesNoRowsOut) {
    for (const char* f : {"a", "b"}) tree.write(std::string("src/") + f, "x");
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<test::NullProgressWindow>(app));
    ShowBoth();
    Select({"a"});
    InternalMove(app);
    ASSERT_EQ(app.Sides[0].LastEntry, 1);
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "a");
}

TEST_F(StartOperation, SplitAndCopyToIsoAndExternalCommandsRunModal) {
    modeless = true;
    struct Case {
        const char* command;
        Flag external;
        Flag multitasking;
    };
    for (const Case& c : {Case{"Copy", kFalse, kTrue}, Case{"Split", kFalse, kFalse}, Case{"COPYTOISO", kFalse, kFalse},
                          Case{"Copy", kTrue, kFalse}}) {
        SCOPED_TRACE(c.command);
        app.CopyRunning = kFalse;
        app.ExternalCommandRunning = c.external;
        RunFileOperation(app, NewOperation(app, c.command, {}));
        EXPECT_EQ(window->Shown.back()->CopyMultitasking, c.multitasking);
    }
}

TEST_F(StartOperation, ACdRomDestinationIsRefused) {
    tree.write("src/f", "x");
    struct Case {
        int16_t allowWrite;
        bool runs;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.allowWrite);
        ShowBoth();
        Select({"f"});
        app.Sides[1].DriveType = 5;
        app.Opt.AllowWriteAccessOnCD = c.allowWrite;
        const size_t before = window->Shown.size();
        InternalCopy(app);
        EXPECT_EQ(window->Shown.size() - before, c.runs ? 1u : 0u);
        if (!c.runs) {
            ASSERT_FALSE(ws.MessageBoxes().empty());
            EXPECT_EQ(ws.MessageBoxes().back().Prompt, "Unable to copy files to CD-Rom !");
            EXPECT_EQ(ws.MessageBoxes().back().Title, "Error");
        }
    }
}

TEST_F(StartOperation, CopyIntoANamedDirectoryMakesItAndLeavesTheOtherWindowAsItWas) {
    tree.write("src/f", "x");
    ShowBoth();
    Select({"f"});
    app.CommandHasArgument = kTrue;
    app.CommandArgument = "D:\\new\\deeper";
    InternalCopy(app);
    EXPECT_TRUE(fs::is_directory(tree.path() / "dst" / "new" / "deeper"));
    ASSERT_EQ(window->Shown.size(), 1u);
    EXPECT_EQ(Targets(*window->Shown[0]), std::vector<std::string>{"D:\\new\\deeper\\f"});
    EXPECT_EQ(window->Shown[0]->CopyCommand, "Copy");
    EXPECT_EQ(app.Sides[1].CurrentPath, "D:\\");
}

TEST_F(StartOperation, CopyAsRenamesADirectoryWithEverythingBelowIt) {
    tree.write("src/d/f", "x");
    tree.write("src/d/s/g", "x");
    tree.write("src/e.txt", "x");
    tree.write("src/h.txt", "x");
    ShowBoth();
    Select({"d", "e.txt", "h.txt"});
    requester.Answers = {{kRequestOk, "d2"}, {kRequestAll, "e2"}};
    InternalCopyAs(app);
    EXPECT_EQ(requester.Asked, (std::vector<std::string>{"d", "e.txt"}));  // All: no more questions
    ASSERT_EQ(window->Shown.size(), 1u);
    std::vector<std::string> targets = Targets(*window->Shown[0]);
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{"D:\\d2", "D:\\d2\\f", "D:\\d2\\s", "D:\\d2\\s\\g", "D:\\e2",
                                                 "D:\\h.txt"}));

    requester.Answers = {{kRequestCancel, ""}};
    InternalCopyAs(app);
    EXPECT_EQ(window->Shown.size(), 1u);  // Cancel: nothing runs
}

TEST_F(StartOperation, CloneCopiesIntoTheSameDirectoryUnderTheNewName) {
    tree.write("src/f.txt", "abc");
    ShowBoth();
    Select({"f.txt"});
    requester.Answers = {{kRequestOk, "copy.txt"}};
    InternalClone(app);
    ASSERT_EQ(window->Shown.size(), 1u);
    const FileOperation& op = *window->Shown[0];
    EXPECT_EQ(op.CopyCommand, "Copy");
    ASSERT_EQ(op.RunningCopyListLast, 0);
    EXPECT_EQ(op.RunningCopyList[0].Source, "S:\\f.txt");
    EXPECT_EQ(op.RunningCopyList[0].Target, "S:\\copy.txt");
    EXPECT_EQ(requester.Types, std::vector<int16_t>{6});
}

// Every stored listing's selection goes into one list, after one question.
TEST_F(StartOperation, MultiCopyAsksOnceAndCopiesTheSelectionsOfTheStoredListings) {
    tree.write("src/f", "x");
    InitDirectoryBuffers(app);
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        ShowBoth();
        if (selected) Select({"f"});
        const size_t boxes = ws.MessageBoxes().size();
        const size_t runs = window->Shown.size();
        InternalMultiCopy(app);
        ASSERT_EQ(ws.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(ws.MessageBoxes().back().Title, "Multi Copy");
        EXPECT_TRUE(ws.MessageBoxes().back().Prompt.starts_with("Are you sure you want to copy\r"));
        ASSERT_EQ(window->Shown.size(), runs + (selected ? 1 : 0));
        if (selected) {
            EXPECT_EQ(Targets(*window->Shown.back()), std::vector<std::string>{"D:\\f"});
        }
    }
}

// Both directories on one drive letter: the rows are renamed, no window runs.
TEST_F(StartOperation, MoveOnOneDriveRenamesInPlace) {
    tree.write("src/a/f.txt", "x");
    tree.write("src/a/dir/g", "x");
    tree.write("src/a/kept", "old");
    tree.write("src/b/kept", "new");
    ShowBoth("S:\\a", "S:\\b");
    Select({"f.txt", "dir", "kept"});
    InternalMove(app);
    EXPECT_TRUE(window->Shown.empty());
    EXPECT_TRUE(fs::exists(tree.path() / "src/b/f.txt"));
    EXPECT_TRUE(fs::exists(tree.path() / "src/b/dir/g"));
    EXPECT_FALSE(fs::exists(tree.path() / "src/a/f.txt"));
    EXPECT_EQ(requester.Types, std::vector<int16_t>{21});  // an existing destination is asked about
    EXPECT_TRUE(fs::exists(tree.path() / "src/a/kept"));   // and not replaced without a yes
    EXPECT_EQ(app.Sides[0].LastEntry, 0);                  // the re-read shows what is left
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "kept");
}

// A row that cannot be renamed is asked about; Cancel leaves the later rows where they are.
// Both are counted, and the user is offered the list, which says that the run was cancelled.
TEST_F(StartOperation, AFailedRenameAsksAndCancelStopsTheRest) {
    for (const char* f : {"a1", "a2"}) tree.write(std::string("src/a/") + f, "x");
    tree.mkdir("src/b");
    ShowBoth("S:\\a", "S:\\b");
    Select({"a1", "a2"});
    fs::remove(tree.path() / "src/a/a1");  // gone since the listing was read
    requester.Answers = {{kRequestCancel, ""}};
    std::vector<std::string> listed;
    view->On.ShowOutputList = [&listed](const std::vector<std::string>& lines) { listed = lines; };
    InternalMove(app);
    EXPECT_EQ(requester.Types, std::vector<int16_t>{19});
    EXPECT_EQ(requester.Asked, std::vector<std::string>{"S:\\a\\a1"});
    EXPECT_TRUE(fs::exists(tree.path() / "src/a/a2"));
    EXPECT_EQ(app.CancelAll, kTrue);
    ASSERT_EQ(ws.MessageTexts().size(), 1u);
    EXPECT_TRUE(ws.MessageTexts()[0].starts_with("Operation cancelled: 0 Bytes,0 Files,")) << ws.MessageTexts()[0];
    EXPECT_TRUE(ws.MessageTexts()[0].ends_with("\r(2 items !)")) << ws.MessageTexts()[0];
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], "S:\\a\\a1 : skipped !");
    EXPECT_EQ(listed[2], "S:\\a\\a2 : skipped !");
}

TEST_F(StartOperation, MoveAsAsksForEachNameUntilAll) {
    for (const char* f : {"a1", "a2", "a3"}) tree.write(std::string("src/a/") + f, "x");
    tree.mkdir("src/b");
    ShowBoth("S:\\a", "S:\\b");
    Select({"a1", "a2", "a3"});
    requester.Answers = {{kRequestOk, "n1"}, {kRequestAll, "n2"}};
    InternalMoveAs(app);
    std::set<std::string> moved;
    for (const auto& e : fs::directory_iterator(tree.path() / "src/b")) moved.insert(e.path().filename().string());
    EXPECT_EQ(moved, (std::set<std::string>{"n1", "n2", "a3"}));
}

// A move by rename with every message box answered as told, after earlier overwrites were
// answered as told: the message boxes it showed, in order. The offer to list the rows it
// left (the box that ends with their count) is taken.
class MoveByRename : public StartOperation {
protected:
    std::vector<std::string> Move(std::initializer_list<std::string> names, int answer, Flag overwriteAll) {
        ShowBoth("S:\\a", "S:\\b");
        Select(names);
        requester.Types.clear();
        app.Answers.OverwriteAll = overwriteAll;
        SetCancelAll(app, kFalse);
        listed.clear();
        view->On.ShowOutputList = [this](const std::vector<std::string>& lines) { listed = lines; };
        std::vector<std::string> boxes;
        ws.OnMessageBox([&boxes, answer](const ui::MessageBoxRequest& r) {
            boxes.push_back(r.Prompt);
            return r.Prompt.ends_with(" items !)") ? ui::mb::OK : answer;
        });
        InternalMove(app);
        return boxes;
    }
    // The boxes the move showed: `refusal`, then, when rows stayed, the offer that counts
    // them; and the rows it listed.
    void ExpectLeft(const std::vector<std::string>& boxes, const std::string& refusal,
                    const std::vector<std::string>& rows) const {
        ASSERT_EQ(boxes.size(), rows.empty() ? 1u : 2u);
        EXPECT_EQ(boxes[0], refusal);
        if (rows.empty()) return;
        EXPECT_TRUE(boxes[1].ends_with("\r(" + std::to_string(rows.size()) + " items !)")) << boxes[1];
        std::vector<std::string> results;
        for (const std::string& row : rows) results.push_back(row + app.Language.Text(52));
        ASSERT_FALSE(listed.empty());
        EXPECT_EQ(std::vector<std::string>(listed.begin() + 1, listed.end()), results);
    }
    std::vector<std::string> listed;  // the output list as the move left it
};

// A folder moved onto a file on one drive asks the question the copy asks, whatever was
// answered to earlier overwrites; only Yes gives the file up.
TEST_F(MoveByRename, AFolderOntoAFileAsksTheCopysQuestion) {
    for (const Flag overwriteAll : {kFalse, kTrue}) {
        for (const int answer : {ui::mb::Yes, ui::mb::No, ui::mb::Cancel}) {
            SCOPED_TRACE(testing::Message() << "overwrite all " << overwriteAll << " answer " << answer);
            fs::remove_all(tree.path() / "src");
            tree.write("src/a/d/inner", "inner");
            tree.write("src/b/d", "a file in the way");
            const std::vector<std::string> boxes = Move({"d"}, answer, overwriteAll);
            ExpectLeft(boxes, app.Language.Text(34), answer == ui::mb::Yes ? std::vector<std::string>{}
                                                                            : std::vector<std::string>{"S:\\a\\d"});
            EXPECT_TRUE(requester.Types.empty());
            EXPECT_EQ(fs::exists(tree.path() / "src/b/d/inner"), answer == ui::mb::Yes);
            EXPECT_EQ(fs::is_regular_file(tree.path() / "src/b/d"), answer != ui::mb::Yes);
            EXPECT_EQ(fs::exists(tree.path() / "src/a/d/inner"), answer != ui::mb::Yes);
            EXPECT_EQ(app.CancelAll, answer == ui::mb::Cancel ? kTrue : kFalse);
        }
    }
}

// A move onto another name of the same file is refused as a copy onto itself: both names
// stay, and Yes to the question cancels the rest.
TEST_F(MoveByRename, OntoAHardLinkOfItselfIsRefused) {
    for (const Flag overwriteAll : {kFalse, kTrue}) {
        for (const int answer : {ui::mb::No, ui::mb::Yes}) {
            SCOPED_TRACE(testing::Message() << "overwrite all " << overwriteAll << " answer " << answer);
            fs::remove_all(tree.path() / "src");
            tree.write("src/a/f", "the only copy");
            tree.mkdir("src/b");
            fs::create_hard_link(tree.path() / "src/a/f", tree.path() / "src/b/f");
            requester.Answers = {{kRequestAll, "S:\\b\\f"}};
            ExpectLeft(Move({"f"}, answer, overwriteAll), app.Language.Text(33), {"S:\\a\\f"});
            EXPECT_EQ(fs::hard_link_count(tree.path() / "src/a/f"), 2u);
            EXPECT_TRUE(fs::exists(tree.path() / "src/b/f"));
            EXPECT_EQ(app.CancelAll, answer == ui::mb::Yes ? kTrue : kFalse);
        }
    }
}

// A folder moved onto a folder of its name is refused with a message whatever the answer to
// the overwrite; it is counted and listed, a row moved beside it is not.
TEST_F(MoveByRename, AFolderOntoAFolderIsRefusedAndListed) {
    for (const Flag overwriteAll : {kFalse, kTrue}) {
        SCOPED_TRACE(testing::Message() << "overwrite all " << overwriteAll);
        fs::remove_all(tree.path() / "src");
        tree.write("src/a/d/inner", "inner");
        tree.write("src/b/d/other", "other");
        tree.write("src/a/f", "f");
        requester.Answers = {{kRequestOk, "S:\\b\\d"}};
        ExpectLeft(Move({"d", "f"}, ui::mb::OK, overwriteAll), app.Language.Text(500), {"S:\\a\\d"});
        EXPECT_EQ(requester.Types, overwriteAll == kTrue ? std::vector<int16_t>{} : std::vector<int16_t>{21});
        EXPECT_TRUE(fs::exists(tree.path() / "src/a/d/inner"));
        EXPECT_FALSE(fs::exists(tree.path() / "src/b/d/inner"));
        EXPECT_TRUE(fs::exists(tree.path() / "src/b/f"));
        EXPECT_FALSE(fs::exists(tree.path() / "src/a/f"));
    }
}

// One drive letter (C: at the root) over two file systems, the temporary directory and a
// folder in /dev/shm: a rename between them cannot work.
class MoveAcrossFileSystems : public StartOperation {
protected:
    void SetUp() override {
        StartOperation::SetUp();
        if (::mkdtemp(shm.data()) == nullptr) GTEST_SKIP() << "no /dev/shm to stand for a second file system";
        made = true;
        struct stat a {}, b {};
        ::stat(shm.c_str(), &a);
        ::stat(tree.str().c_str(), &b);
        if (a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm and the temporary directory are one file system here";
        platform::SetDriveMap("C=/");
    }
    void TearDown() override {
        if (made) fs::remove_all(shm);
        StartOperation::TearDown();
    }
    // Moves the rows from src into the folder in /dev/shm.
    void Move(std::initializer_list<std::string> names) {
        const auto program = [](const std::string& host) { return platform::FromHostPath(host).value_or(""); };
        ShowBoth(program(tree.str() + "/src"), program(shm));
        Select(names);
        InternalMove(app);
        EXPECT_TRUE(requester.Asked.empty()) << "an error was reported for " << requester.Asked[0];
    }
    std::string shm = "/dev/shm/zarvik-move-XXXXXX";
    bool made = false;
};

// The rows are copied and then deleted, links as links.
TEST_F(MoveAcrossFileSystems, CopiesThenDeletes) {
    tree.write("src/d/inner/f", "data");
    fs::create_directory_symlink("/nonexistent-target", tree.path() / "src/d/link");
    tree.write("src/top.txt", "top");
    Move({"d", "top.txt"});
    EXPECT_EQ(fs::file_size(fs::path(shm) / "d/inner/f"), 4u);
    EXPECT_TRUE(fs::is_symlink(fs::path(shm) / "d/link"));
    EXPECT_EQ(fs::read_symlink(fs::path(shm) / "d/link"), "/nonexistent-target");
    EXPECT_TRUE(fs::exists(fs::path(shm) / "top.txt"));
    EXPECT_FALSE(fs::exists(tree.path() / "src/d"));
    EXPECT_FALSE(fs::exists(tree.path() / "src/top.txt"));
}

// Names that share a file arrive as names of one copy, as mv keeps them: two rows, two names
// inside one folder, and a row with a name inside a folder moved before it.
TEST_F(MoveAcrossFileSystems, NamesOfOneFileStayOneFile) {
    const fs::path src = tree.path() / "src";
    tree.write("src/a", "rows");
    fs::create_hard_link(src / "a", src / "b");
    tree.write("src/d/x", "inside");
    fs::create_hard_link(src / "d/x", src / "d/y");
    tree.write("src/d/z", "both");
    fs::create_hard_link(src / "d/z", src / "e");
    Move({"a", "b", "d", "e"});
    const fs::path to(shm);
    const std::pair<const char*, const char*> names[] = {{"a", "b"}, {"d/x", "d/y"}, {"d/z", "e"}};
    for (const auto& [one, other] : names) {
        EXPECT_TRUE(fs::equivalent(to / one, to / other)) << one << " " << other;
        EXPECT_EQ(fs::hard_link_count(to / one), 2u) << one;
    }
    EXPECT_EQ(fs::file_size(to / "e"), 4u);
    EXPECT_FALSE(fs::exists(src / "d"));
    for (const char* row : {"a", "b", "e"}) EXPECT_FALSE(fs::exists(src / row)) << row;
}

}  // namespace
}  // namespace zarvik::test

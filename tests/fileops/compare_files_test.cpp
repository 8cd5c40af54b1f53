// Comparing and finding in the progress window with both kinds of file access, the start of
// the operations from the selection, and the compare of two named files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fileops/compare_files.h"
#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

using CompareTest = OperationTest;

std::string WithByte(std::string text, size_t at, char c) {
    text[at] = c;
    return text;
}

struct CompareCase {
    const char* What;
    std::string Operation;
    std::string Ours;
    std::optional<std::string> Theirs;  // nullopt: no file of that name
    int16_t AllowDifferentSizes = 0;
    int32_t Chunk = 16;
    int16_t State = 0;
    std::string Target;  // "" the destination's path stays
    double Size = -2;    // -2: the source's length
};

// Every outcome of one pair of files.
TEST_F(CompareTest, EveryOutcomeOfAPair) {
    const std::string k = Pattern(1000);
    const std::string big = Pattern(70000);
    const std::vector<CompareCase> cases = {
        {"two empty files", "Compare", "", "", 0, 16, 0, "", -2},
        {"equal, an exact multiple of the block size", "Compare", Pattern(48), Pattern(48), 0, 16, 0, "", -2},
        {"the last byte of an exact multiple differs", "Compare", Pattern(48), WithByte(Pattern(48), 47, '#'), 0, 16,
         kStateContentsDiffer, " 0x2F ( 47)", -2},
        {"the first byte differs", "Compare", k, WithByte(k, 0, '#'), 0, 16, kStateContentsDiffer, " 0x0 ( 0)", -2},
        {"a difference at 26", "Compare", k, WithByte(k, 26, '#'), 0, 16, kStateContentsDiffer, " 0x1A ( 26)", -2},
        {"a difference at 65536 in the second built-in block", "Compare", big, WithByte(big, 65536, '#'), 0, 65536,
         kStateContentsDiffer, " 0x10000 ( 65536)", -2},
        {"1000 against 2000 bytes", "Compare", k, k + k, 0, 16, kStateSizesDiffer, "    1000 <-> 2000", -2},
        {"1000 against 2000 with the option", "Compare", k, k + k, 1, 16, kStateSameDataOtherSize, "", 1000},
        {"2000 against 1000 with the option", "Compare", k + k, k, 1, 16, kStateSameDataOtherSize, "", 1000},
        {"the common part differs with the option", "Compare", k, WithByte(k, 500, '#') + k, 1, 16,
         kStateContentsDiffer, " 0x1F4 ( 500)", 1000},
        {"no file to compare to", "Compare", k, std::nullopt, 0, 16, kStateNothingToCompareTo, "", -2},
        {"find: same size, other contents", "Find", k, WithByte(k, 3, '#'), 0, 16, 0, "", -2},
        {"find: another size", "Find", k, k + "x", 0, 16, kStateSizesDiffer, "    1000 <-> 1001", -2},
        {"find: another size with the option", "Find", k, k + "x", 1, 16, 0, "", -2},
        {"find: nothing there", "Find", k, std::nullopt, 0, 16, kStateNothingToCompareTo, "", -2},
    };
    for (int plain : {0, 1}) {
        for (const CompareCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << (plain != 0 ? " (plain)" : " (companion)"));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            app.Opt.AllowCompareOfDifferentSizes = c.AllowDifferentSizes;
            app.Opt.Chunk = c.Chunk;
            tree.write("src/a", c.Ours);
            std::filesystem::remove(tree.path() / "dst/a");
            if (c.Theirs) tree.write("dst/a", *c.Theirs);
            auto op = RunJobs(c.Operation, {File("a")});
            const CopyListEntry& e = op->RunningCopyList[0];
            EXPECT_EQ(e.State, c.State);
            EXPECT_EQ(e.Target, c.Target.empty() ? "D:\\a" : c.Target);
            EXPECT_EQ(e.Size, c.Size == -2 ? static_cast<double>(c.Ours.size()) : c.Size);
            EXPECT_EQ(op->ErrorCount, c.State != 0 ? 1 : 0);
        }
    }
}

// Finding never reads a byte; comparing empty files does not either.
TEST_F(CompareTest, FindingAndEmptyFilesReadNothing) {
    tree.write("src/a", Pattern(100));
    tree.write("dst/a", Pattern(100, 'b'));
    tree.write("src/e", "");
    tree.write("dst/e", "");
    int reads = 0;
    window.Form().OpenFile = FaultyOpener([&](std::string_view) {
        Faults f;
        f.OnRead = [&](int64_t) { ++reads; };
        return f;
    });
    EXPECT_EQ(States(*RunJobs("Find", {File("a")})), std::vector<int16_t>{0});
    EXPECT_EQ(States(*RunJobs("Compare", {File("e")})), std::vector<int16_t>{0});
    EXPECT_EQ(reads, 0);
}

// A directory's entry stays at 0; the files below it are compared each on its own; a source
// that is gone is reported as gone.
TEST_F(CompareTest, DirectoriesPassAndAMissingSourceIsSaid) {
    tree.mkdir("src/d");
    tree.mkdir("dst/d");
    tree.write("src/d/x", "same");
    tree.write("dst/d/x", "same");
    tree.write("src/d/y", "mine");
    tree.write("dst/d/y", "your");
    tree.write("dst/gone", "here");
    auto op = RunJobs("Compare", {{"d", "d", kDirectorySize, kTrue},
                                  {"d\\x", "d\\x", 0, kFalse},
                                  {"d\\y", "d\\y", 0, kFalse},
                                  File("gone")});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, kStateContentsDiffer, kStateSourceMissing}));
    EXPECT_EQ(op->ErrorCount, 2);
}

// Entries swapped since the walk listed them, each compared with a file of the same bytes on
// the other side: a file now a link to a file outside, and a folder now a link to a folder
// outside with a file listed below it. Each is named as changed, and nothing outside is read
// in its place; a link listed as one is compared as the path reads it.
TEST_F(CompareTest, AnEntrySwappedForALinkSinceTheListIsNamedAndNotFollowed) {
    tree.write("outside/x", "same");
    tree.write("outside/y", "same");
    for (const char* side : {"src", "dst"}) {
        tree.write(std::string(side) + "/d/x", "same");
        tree.write(std::string(side) + "/d/listed", "same");
        tree.write(std::string(side) + "/d/sub/y", "same");
    }
    for (const char* name : {"link", "listed"}) {
        std::filesystem::remove(tree.path() / "src/d" / name);
        std::filesystem::create_symlink(tree.path() / "outside/x", tree.path() / "src/d" / name);
    }
    tree.write("dst/d/link", "same");
    std::filesystem::remove_all(tree.path() / "src/d/sub");
    std::filesystem::create_directory_symlink(tree.path() / "outside", tree.path() / "src/d/sub");
    auto op = RunJobs("Compare", {{"d", "d", kDirectorySize, kTrue},
                                  {"d\\x", "d\\x", 4, kFalse, kFoundWritable},
                                  {"d\\link", "d\\link", 4, kFalse, kFoundLink},
                                  {"d\\listed", "d\\listed", 4, kFalse, kFoundWritable},
                                  {"d\\sub", "d\\sub", kDirectorySize, kFalse},
                                  {"d\\sub\\y", "d\\sub\\y", 4, kFalse, kFoundWritable}});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 0, kStateChangedKind, 0, kStateChangedKind}));
}

// A difference shows itself in the caption; the comparison of that pair ends there.
TEST_F(CompareTest, TheCaptionTellsTheDifference) {
    app.Opt.DoNotUseDllToAccessFiles = 0;
    tree.write("src/a", Pattern(100));
    tree.write("dst/a", WithByte(Pattern(100), 26, '#'));
    int reads = 0;
    window.Form().OpenFile = FaultyOpener([&](std::string_view) {
        Faults f;
        f.OnRead = [&](int64_t) { ++reads; };
        return f;
    });
    RunJobs("Compare", {File("a")});
    EXPECT_EQ(Caption(), "DLLCompare  - S:\\a 0x1A ( 26)");
    EXPECT_EQ(reads, 4);  // two blocks of 16 from each file
}

// With the companion access, two files of one drive letter are read in blocks a thousand
// times as large (the drive letters compared exactly); other pairs in the option's blocks.
TEST_F(CompareTest, OneDriveLetterReadsLargerBlocks) {
    app.Opt.DoNotUseDllToAccessFiles = 0;
    tree.write("src/a", Pattern(100));
    tree.write("src/b", Pattern(100));
    std::vector<int64_t> positions;
    window.Form().OpenFile = FaultyOpener([&](std::string_view) {
        Faults f;
        f.OnRead = [&](int64_t at) { positions.push_back(at); };
        return f;
    });
    const auto run = [&](const std::string& source, const std::string& target) {
        positions.clear();
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = "Compare";
        op->RunningCopyList.resize(6);
        op->RunningCopyList[0].Source = source;
        op->RunningCopyList[0].Target = target;
        op->RunningCopyList[0].Size = 100;
        op->RunningCopyListLast = 0;
        window.Show(op);
        app.CopyRunning = kFalse;
        EXPECT_EQ(op->RunningCopyList[0].State, 0);
        return positions.size();
    };
    EXPECT_EQ(run("S:\\a", "S:\\b"), 2u);        // one block of each
    EXPECT_EQ(run("s:\\a", "S:\\b"), 2u * 7);    // 100 bytes in blocks of 16
}

// Failures of the companion access become the states of the entry; the plain access asks.
TEST_F(CompareTest, FailuresOfTheFiles) {
    tree.write("src/a", Pattern(100));
    tree.write("dst/a", Pattern(100));
    struct Case {
        const char* What;
        Faults Source, Destination;
        int16_t State;
    };
    Faults denied;
    denied.DenyOpen = true;
    const Case cases[] = {
        {"the source cannot be opened", denied, {}, 20},
        {"the destination cannot be opened", {}, denied, 22},
        {"the source cannot be read", Faults::UnreadableAt(40, 41), {}, 23},
        {"the destination cannot be read", {}, Faults::UnreadableAt(40, 41), 25},
    };
    for (int plain : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << (plain != 0 ? " (plain)" : " (companion)"));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            requester.Answers = {{kRequestOk, ""}};  // the error: skip the file
            requester.Types.clear();
            window.Form().OpenFile = FaultyOpener([&](std::string_view path) {
                return path.starts_with("S:") ? c.Source : c.Destination;
            });
            auto op = RunJobs("Compare", {File("a")});
            EXPECT_EQ(op->RunningCopyList[0].State, plain != 0 ? kStateSkipped : c.State);
            EXPECT_EQ(requester.Types.size(), plain != 0 ? 1u : 0u);
        }
    }
}

// Started as the first half of "CompareDelete", the step compares the contents (finding
// would not) and names the operation "Compare" from then on.
TEST_F(CompareTest, TheFirstHalfOfCompareDeleteCompares) {
    tree.write("src/f0", "one");
    tree.write("dst/f0", "two");
    auto op = Run("CompareDelete", {3}, [](FormCopy& w) { CompareFilesDLL(w); });
    EXPECT_EQ(op->CopyCommand, "Compare");
    EXPECT_EQ(op->RunningCopyList[0].State, kStateContentsDiffer);
}

}  // namespace
}  // namespace zarvik::test

namespace zarvik::test {
namespace {

// The commands as the user gives them: real files, the real progress window, the results in
// the output list and the selection.
class CompareCommand : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        WriteFilesToCompare();
        ShowBoth();
    }
    std::vector<std::string> Selected() const {
        std::vector<std::string> names;
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) names.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(CompareCommand, CompareLeavesTheDifferentFilesSelectedWithTheirReasons) {
    Select({"same", "other", "alone", "dir"});
    InternalCompare(app);
    EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\alone : no file found to compare to !",
                                                   "S:\\dir\\y : different size:     1 <-> 3",
                                                   "S:\\other : DIFFERENT CONTENTS !! 0x0 ( 0)"}));
    // The directory holds an entry that differs, so it stays selected too.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"alone", "dir", "other"}));
}

TEST_F(CompareCommand, FindMissingLooksOnlyForTheFilesAndTheirSizes) {
    Select({"same", "other", "alone", "dir"});
    InternalFindMissing(app);
    EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\alone : no file found to compare to !",
                                                   "S:\\dir\\y : different size:     1 <-> 3"}));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"alone", "dir"}));
}

TEST_F(CompareCommand, TwoNamedFiles) {
    const auto compare = [&](const std::string& argument, int answer) {
        ws.AnswerMessageBoxes(answer);
        app.CommandArgument = argument;
        app.CommandHasArgument = kTrue;
        app.UserAbort = kFalse;
        app.CancelAll = kFalse;
        const size_t before = ws.MessageBoxes().size();
        InternalCompare(app);
        app.CommandHasArgument = kFalse;
        std::vector<std::string> said;
        for (size_t i = before; i < ws.MessageBoxes().size(); ++i) said.push_back(ws.MessageBoxes()[i].Prompt);
        return said;
    };
    EXPECT_EQ(compare("same*!*same", ui::mb::OK), std::vector<std::string>{"S:\\same and D:\\same are identical !"});
    EXPECT_EQ(app.UserAbort, kFalse);
    EXPECT_EQ(compare("same*!*same", ui::mb::Cancel), std::vector<std::string>{"S:\\same and D:\\same are identical !"});
    EXPECT_EQ(app.UserAbort, kTrue);
    EXPECT_EQ(app.CancelAll, kTrue);
    EXPECT_TRUE(compare("other*!*other", ui::mb::OK).empty());
    EXPECT_EQ(LastRun().RunningCopyList[0].State, kStateContentsDiffer);
    // Absolute names stay as they are; the second may name a file on the same side.
    EXPECT_EQ(compare("same*!*S:\\same", ui::mb::OK), std::vector<std::string>{"S:\\same and S:\\same are identical !"});
    EXPECT_TRUE(compare("same", ui::mb::OK).empty());
    modeless = true;
    EXPECT_EQ(compare("same*!*same", ui::mb::OK), std::vector<std::string>{"Not possible in multitasking mode ! Uncheck !"});
}

}  // namespace
}  // namespace zarvik::test

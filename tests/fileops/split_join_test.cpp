// Splitting a file into pieces and joining files into one, as the user starts them: real
// files, the real progress window, both kinds of file access.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dirwindows/listing_access.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops/split_join.h"
#include "operation_fixture.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

TEST(PieceSize, TheSizeText) {
    const struct {
        const char* Text;
        int64_t Size;
    } cases[] = {
        {"1K", 1024},          {"1k", 1024},       {"1.5M", 2097152},  // 1.5 is 2 before the suffix
        {"2.5", 2},            {"3.5", 4},         {"2048", 2048},
        {"  7", 7},            {"10KB", 10},       {"-5", -5},
        {"abc", 0},            {"", 0},            {"99999999K", 102399998976},
        {"100000000K", 100000000}, {"100000M", 100000}, {"99999m", 104856551424},
    };
    for (const auto& c : cases) EXPECT_EQ(PieceSizeFromText(c.Text), c.Size) << c.Text;
    EXPECT_EQ(PieceName("part", 1), "part001");
    EXPECT_EQ(PieceName("part", 999), "part999");
    EXPECT_EQ(PieceName("part", 1000), "part1000");
}

class SplitJoin : public CommandTest {
protected:
    std::vector<std::string> Files(const std::string& relative) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tree.path() / relative)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // "*!Split" of the named file with the size text and the name base typed in.
    void Split(const std::string& name, const std::string& size, const std::string& base = "part") {
        ShowBoth();
        Select({name});
        requester.Answers.push_front({kRequestOk, base});
        requester.UpperAnswers = {size};
        app.CancelAll = kFalse;
        InternalSplit(app);
    }
    // "*!Join" of the named files (selected on the left) into the name given.
    void Join(std::initializer_list<std::string> names, const std::string& target, bool argument = false) {
        ShowBoth();
        Select(names);
        if (argument) {
            app.CommandArgument = target;
            app.CommandHasArgument = kTrue;
        } else {
            requester.Answers.push_front({kRequestOk, target});
        }
        InternalJoin(app);
        app.CommandHasArgument = kFalse;
    }
};

// Every size text over a file of its length: the pieces in the other directory, and the set
// joined again gives the file back.
TEST_F(SplitJoin, PiecesOfEverySizeJoinBackToTheFile) {
    const struct {
        const char* What;
        size_t Length;
        std::string Size;
        std::vector<size_t> Pieces;
    } cases[] = {
        {"2,500 bytes in 1K", 2500, "1K", {1024, 1024, 452}},
        {"an exact multiple", 2048, "1K", {1024, 1024}},
        {"1.5M is 2M", 5000000, "1.5M", {2097152, 2097152, 805696}},
        {"a plain number", 5000, "2048", {2048, 2048, 904}},
        {"the suffix only as the last character", 25, "10KB", {10, 10, 5}},
        {"an empty file", 0, "1K", {}},
        {"a negative size", 100, "-5", {}},
    };
    for (int plain : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << (plain != 0 ? " (plain)" : " (companion)"));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            fs::remove_all(tree.path() / "dst");
            fs::remove_all(tree.path() / "src");
            tree.mkdir("dst");
            tree.write("src/big", Pattern(c.Length));
            Split("big", c.Size);
            std::vector<std::string> names;
            std::string joined;
            for (size_t i = 0; i < c.Pieces.size(); ++i) {
                names.push_back(PieceName("part", static_cast<int32_t>(i + 1)));
                EXPECT_EQ(fs::file_size(tree.path() / "dst" / names.back()), c.Pieces[i]) << names.back();
                joined += Read("dst/" + names.back());
            }
            EXPECT_EQ(Files("dst"), names);
            if (!c.Pieces.empty()) {
                EXPECT_EQ(joined, Pattern(c.Length));
            }
            EXPECT_EQ(FirstSelected(app, 0), -1);
        }
    }
}

TEST_F(SplitJoin, NothingIsSplitWithoutANameOrASize) {
    tree.write("src/big", Pattern(100));
    for (const auto& [size, base] : std::vector<std::pair<std::string, std::string>>{{"0", "part"}, {"10", ""}, {"x", "part"}}) {
        Split("big", size, base);
        EXPECT_TRUE(Files("dst").empty()) << size << "/" << base;
    }
    requester.Answers = {{kRequestCancel, "part"}};
    requester.UpperAnswers = {"10"};
    InternalSplit(app);
    EXPECT_TRUE(Files("dst").empty());
}

// A piece that is there already and is kept (No) keeps its bytes' place: the pieces after it
// begin where they would have, and the set still joins to the file. The gap is reported.
TEST_F(SplitJoin, AKeptPieceLeavesTheOthersInTheirPlace) {
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain != 0 ? "plain" : "companion");
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        fs::remove_all(tree.path() / "dst");
        tree.mkdir("dst");
        tree.write("src/big", Pattern(2500));
        Split("big", "1K");
        const std::string middle = Read("dst/part002");
        fs::remove(tree.path() / "dst/part001");
        requester.Answers = {{kRequestNo, ""}, {kRequestYes, ""}};  // part002, part003
        Split("big", "1K");
        EXPECT_EQ(requester.Asked.back(), "D:\\part003");
        EXPECT_EQ(Read("dst/part002"), middle);
        EXPECT_EQ(Read("dst/part001") + Read("dst/part002") + Read("dst/part003"), Pattern(2500));
        EXPECT_EQ(LastRun().RunningCopyList[0].State, kStateSkipped);
    }
}

// An existing piece past the end of the file is still offered; All replaces every one.
TEST_F(SplitJoin, ExistingPiecesAreOfferedAndAllReplacesThem) {
    tree.write("src/big", Pattern(2048));
    tree.write("dst/part001", "old");
    tree.write("dst/part003", "old");
    requester.Answers = {{kRequestAll, ""}};
    Split("big", "1K");
    EXPECT_EQ(requester.Types.back(), 3);
    EXPECT_EQ(Files("dst"), (std::vector<std::string>{"part001", "part002"}));
    EXPECT_EQ(Read("dst/part001") + Read("dst/part002"), Pattern(2048));
}

TEST_F(SplitJoin, JoinAppendsInListOrder) {
    tree.write("src/c", "333");
    tree.write("src/a", "1");
    tree.write("src/b", "22");
    for (int plain : {0, 1}) {
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        fs::remove(tree.path() / "dst/all");
        Join({"a", "b", "c"}, "all");
        EXPECT_EQ(Read("dst/all"), "122333");
    }
}

// An existing target is asked about once: Yes appends, No begins it anew, Cancel leaves it;
// with an argument it is appended to without a question.
TEST_F(SplitJoin, AnExistingTarget) {
    tree.write("src/a", "1");
    tree.write("src/b", "22");
    const struct {
        const char* What;
        int Answer;
        bool Argument;
        std::string Result;
        size_t Questions;
    } cases[] = {
        {"Yes", ui::mb::Yes, false, "old122", 1},
        {"No", ui::mb::No, false, "122", 1},
        {"Cancel", ui::mb::Cancel, false, "old", 1},
        {"an argument", ui::mb::No, true, "old122", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        tree.write("dst/all", "old");
        ws.AnswerMessageBoxes(c.Answer);
        const size_t before = ws.MessageBoxes().size();
        Join({"a", "b"}, "all", c.Argument);
        EXPECT_EQ(Read("dst/all"), c.Result);
        size_t questions = 0;
        for (size_t i = before; i < ws.MessageBoxes().size(); ++i) {
            if (ws.MessageBoxes()[i].Prompt == "Destination file exists !\rJoin to this file ? (Cancel to abort)") ++questions;
        }
        EXPECT_EQ(questions, c.Questions);
    }
}

// A file joined onto itself, by its name in any case or by another drive letter for the
// same directory, is refused and left as it is.
TEST_F(SplitJoin, AFileIsNeverJoinedOntoItself) {
    platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/dst;E=" + tree.str() + "/src");
    tree.write("src/a", "1");
    tree.write("src/b", "22");
    for (const std::string other : {"S:\\", "E:\\"}) {
        for (const std::string name : {"b", "B"}) {
            SCOPED_TRACE(other + name);
            ws.AnswerMessageBoxes(ui::mb::Yes);
            const size_t before = ws.MessageBoxes().size();
            ShowBoth("S:\\", other);
            Select({"a", "b"});
            app.CommandArgument = name;
            app.CommandHasArgument = kTrue;
            InternalJoin(app);
            app.CommandHasArgument = kFalse;
            ASSERT_GT(ws.MessageBoxes().size(), before);
            EXPECT_EQ(ws.MessageBoxes()[before].Prompt, "You are trying to join a file onto itself.\rOperation aborted");
            // "a" went in before "b" was reached; "b" was not joined onto itself.
            EXPECT_EQ(Read("src/b"), "221");
            tree.write("src/b", "22");
        }
    }
}

// An append that fails stops the join: no file that looks joined remains, a target that was
// there has its former contents again, and the parts after it are not joined elsewhere.
TEST_F(SplitJoin, AFailedAppendLeavesNoJoinedFile) {
    tree.write("src/a", "1");
    tree.write("src/b", Pattern(100));
    tree.write("src/c", "333");
    for (int plain : {0, 1}) {
        for (bool existing : {false, true}) {
            SCOPED_TRACE(testing::Message() << (plain != 0 ? "plain" : "companion") << (existing ? ", existing" : ""));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            fs::remove(tree.path() / "dst/all");
            if (existing) tree.write("dst/all", "old");
            ws.AnswerMessageBoxes(ui::mb::Yes);
            requester.Answers = {{kRequestOk, "all"}, {kRequestCancel, ""}};  // the name, then the error
            int opens = 0;
            progress->Form().OpenFile = FaultyOpener([&](std::string_view path) {
                Faults f;
                // The second time the target is opened to be appended to, the disk is full.
                if (path == "D:\\all" && ++opens == 2) f.DiskFullAt = existing ? 4 : 1;
                return f;
            });
            ShowBoth();
            Select({"a", "b", "c"});
            InternalJoin(app);
            if (existing) {
                EXPECT_EQ(Read("dst/all"), "old");
            } else {
                EXPECT_FALSE(fs::exists(tree.path() / "dst/all"));
                if (plain != 0) {
                    EXPECT_EQ(LastRun().RunningCopyList[0].State, kStateDestinationDeleted);
                } else {
                    EXPECT_NE(LastRun().RunningCopyList[0].State & kStateDefectiveDeletedBit, 0);
                }
            }
            EXPECT_NE(LastRun().RunningCopyList[1].State, 0);
            EXPECT_EQ(LastRun().RunningCopyList[2].State, kStateSkipped);
        }
    }
}

// Another program puts a file of its own at the target between two parts: the join stops
// there and leaves that file as it is. Nobody cancelled: the report names the file as the
// reason, and its line does not say the join was cancelled.
TEST_F(SplitJoin, AJoinStoppedByAnotherProgramsFileSaysWhy) {
    tree.write("src/a", "1");
    tree.write("src/b", "22");
    tree.write("src/c", "333");
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain != 0 ? "plain" : "companion");
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        fs::remove(tree.path() / "dst/all");
        fs::remove(tree.path() / "dst/all.aside");
        bool replaced = false;
        ws.OnDoEvents([&] {
            if (replaced || Read("dst/all") != "1") return;
            replaced = true;
            fs::rename(tree.path() / "dst/all", tree.path() / "dst/all.aside");
            tree.write("dst/all", "another program's");
        });
        ws.AnswerMessageBoxes(ui::mb::OK);
        listed.clear();
        Join({"a", "b", "c"}, "all");
        ws.OnDoEvents(nullptr);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(Read("dst/all"), "another program's");
        std::string report;
        for (const std::string& line : listed) report += line + "\n";
        EXPECT_FALSE(LastRun().Statistics.starts_with("Operation cancelled")) << LastRun().Statistics;
        EXPECT_NE(report.find("what stands at D:\\all now is not what this operation wrote there: left in place"),
                  std::string::npos)
            << report;
        EXPECT_EQ(LastRun().RunningCopyList[2].State, kStateSkipped);
    }
}

}  // namespace
}  // namespace zarvik::test

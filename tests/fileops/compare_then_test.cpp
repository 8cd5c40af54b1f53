// Comparing and then deleting or copying, as the user starts them: real files, the real
// progress window, the results in the output list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fileops/compare_files.h"
#include "fileops/compare_then.h"
#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class CompareThen : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Answer(ui::mb::Yes);
    }
    // Questions get the answer; the offer to list the results is taken.
    void Answer(int yesOrNo) {
        ws.OnMessageBox([yesOrNo](const ui::MessageBoxRequest& m) {
            return (m.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : yesOrNo;
        });
    }
    bool Exists(const std::string& relative) const { return fs::exists(fs::symlink_status(tree.path() / relative)); }
    void WithArgument(const std::string& argument, void (*command)(App&)) {
        app.CommandArgument = argument;
        app.CommandHasArgument = kTrue;
        command(app);
        app.CommandHasArgument = kFalse;
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> prompts;
        for (const auto& m : ws.MessageBoxes()) prompts.push_back(m.Prompt);
        return prompts;
    }
};

TEST_F(CompareThen, CompareDeleteDeletesOnlyTheFilesWithAnEqualCopy) {
    WriteFilesToCompare();
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain != 0 ? "plain" : "companion");
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        tree.write("src/same", "equal");
        tree.write("src/dir/x", "x");
        ShowBoth();
        Select({"same", "other", "alone", "dir"});
        InternalCompareDelete(app);
        EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "Compare files and delete identic ?");
        EXPECT_FALSE(Exists("src/same"));
        EXPECT_FALSE(Exists("src/dir/x"));
        EXPECT_EQ(Read("src/other"), "mine");
        EXPECT_EQ(Read("src/alone"), "only here");
        EXPECT_EQ(Read("src/dir/y"), "y");
        EXPECT_EQ(Read("dst/same"), "equal");
        // The directory stays because y stays in it, and says so.
        EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\alone : skipped !", "S:\\dir : skipped !",
                                                       "S:\\dir\\y : skipped !", "S:\\other : skipped !"}));
    }
}

TEST_F(CompareThen, CompareDeleteAnsweredNoDoesNothing) {
    tree.write("src/same", "equal");
    tree.write("dst/same", "equal");
    ShowBoth();
    Select({"same"});
    Answer(ui::mb::No);
    InternalCompareDelete(app);
    EXPECT_TRUE(Exists("src/same"));
}

// The directory compared with is the one the files are in, however it is named: nothing is
// deleted, and a file is never deleted because it compared equal with itself.
TEST_F(CompareThen, CompareDeleteNeverDeletesAFileComparedWithItself) {
    platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/dst;E=" + tree.str() + "/src");
    tree.mkdir("src/sub");
    fs::create_directory_symlink(tree.path() / "src/sub", tree.path() / "src/alias");
    const struct {
        const char* What;
        std::string Left, Right, Argument;  // "" for none
        bool Told;
    } cases[] = {
        {"the same path", "S:\\sub", "S:\\sub", "", true},
        {"another case", "S:\\sub", "S:\\SUB", "", true},
        {"through a link", "S:\\sub", "S:\\alias", "", true},
        {"another drive letter", "S:\\sub", "E:\\sub", "", true},
        {"with a dot", "S:\\sub", "S:\\sub\\.", "", true},
        {"an argument through a link", "S:\\sub", "D:\\", "S:\\alias", false},
        {"an argument on another drive letter", "S:\\sub", "D:\\", "E:\\sub", false},
    };
    for (int plain : {0, 1}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << (plain != 0 ? " (plain)" : " (companion)"));
            app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
            tree.write("src/sub/f", "data");
            const size_t before = ws.MessageBoxes().size();
            ShowBoth(c.Left, c.Right);
            Select({"f"});
            if (c.Argument.empty()) {
                InternalCompareDelete(app);
            } else {
                WithArgument(c.Argument, InternalCompareDelete);
            }
            EXPECT_TRUE(Exists("src/sub/f"));
            const std::vector<std::string> all = Prompts();
            const std::vector<std::string> said(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            EXPECT_EQ(said, c.Told ? std::vector<std::string>{"You are trying to compare and delete from the same directory !"}
                                   : std::vector<std::string>{});
        }
    }
    // Two directories, one of which leads to the other's files: the directory behind a link,
    // or one name of a file with two.
    fs::create_directory_symlink(tree.path() / "src/sub", tree.path() / "dst/sub");
    tree.write("src/twice", "data");
    fs::create_hard_link(tree.path() / "src/twice", tree.path() / "dst/twice");
    ShowBoth();
    Select({"sub", "twice"});
    InternalCompareDelete(app);
    EXPECT_EQ(Read("src/sub/f"), "data");
    EXPECT_EQ(Read("src/twice"), "data");
}

// A directory named by the argument that is not there is made; nothing has a copy in it, so
// nothing is deleted; the other side shows its own directory again.
TEST_F(CompareThen, CompareDeleteIntoANewDirectory) {
    tree.write("src/f", "data");
    ShowBoth();
    Select({"f"});
    WithArgument("D:\\new", InternalCompareDelete);
    EXPECT_TRUE(fs::is_directory(tree.path() / "dst/new"));
    EXPECT_TRUE(Exists("src/f"));
    const std::vector<std::string> said = Prompts();
    EXPECT_EQ(std::count(said.begin(), said.end(), "Compare files and delete identic ?"), 0);
    EXPECT_EQ(app.Sides[1].CurrentPath, "D:\\");
    EXPECT_EQ(Results(), std::vector<std::string>{"S:\\f : skipped !"});
}

// Exactly what differs, is missing or could not be compared is copied, each said to be.
TEST_F(CompareThen, CompareCopyCopiesWhatDiffers) {
    for (int plain : {0, 1}) {
        SCOPED_TRACE(plain != 0 ? "plain" : "companion");
        app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
        fs::remove_all(tree.path() / "dst");
        tree.mkdir("dst");
        tree.write("src/same", "equal");
        tree.write("dst/same", "equal");
        fs::last_write_time(tree.path() / "dst/same", fs::file_time_type{});
        tree.write("src/other", "mine");
        tree.write("dst/other", "your");
        tree.write("src/size", "longer");
        tree.write("dst/size", "short");
        tree.write("src/alone", "only here");
        tree.write("src/failed", "fail");
        tree.write("dst/failed", "FAIL");
        // The compare cannot read the destination (the companion access says so in the
        // entry, the plain one asks, and the file is skipped).
        int opens = 0;
        progress->Form().OpenFile = FaultyOpener([&](std::string_view path) {
            Faults f;
            if (path == "D:\\failed" && ++opens == 1) f.DenyOpen = true;
            return f;
        });
        // The plain compare's error is answered first (the file is skipped), then replace all.
        requester.Answers = {{kRequestAll, ""}};
        if (plain != 0) requester.Answers.push_front({kRequestOk, ""});
        ShowBoth();
        Select({"same", "other", "size", "alone", "failed"});
        InternalCompareCopy(app);
        for (const char* name : {"other", "size", "alone"}) EXPECT_EQ(Read(std::string("dst/") + name), Read(std::string("src/") + name)) << name;
        EXPECT_EQ(fs::last_write_time(tree.path() / "dst/same"), fs::file_time_type{});
        EXPECT_EQ(Read("dst/failed"), plain == 0 ? "fail" : "FAIL");
        if (plain == 0) {
            EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\alone : copied", "S:\\failed : copied", "S:\\other : copied",
                                                           "S:\\size : copied"}));
        } else {
            // Skipped in the compare: left as it is, as an equal file is.
            EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\alone : copied", "S:\\other : copied", "S:\\size : copied"}));
        }
    }
}

// A file the copy step could not write is not reported as copied: it keeps its reason.
TEST_F(CompareThen, CompareCopyReportsAFailedCopy) {
    app.Opt.DoNotUseDllToAccessFiles = 0;
    tree.write("src/other", "mine");
    tree.write("dst/other", "your");
    tree.write("src/alone", "only here");
    progress->Form().OpenFile = FaultyOpener([&](std::string_view path) {
        Faults f;
        f.DenyOpen = path == "D:\\alone";
        return f;
    });
    requester.Answers = {{kRequestAll, ""}};
    ShowBoth();
    Select({"other", "alone"});
    InternalCompareCopy(app);
    EXPECT_EQ(Read("dst/other"), "mine");
    EXPECT_FALSE(Exists("dst/alone"));
    EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\alone: Could not open destination file D:\\alone",
                                                   "S:\\other : copied"}));
}

// Three of ten files have no counterpart: the question names three, Yes deletes exactly
// those, and a file of another size is never deleted.
TEST_F(CompareThen, DeleteMissingDeletesTheFilesWithoutACounterpart) {
    const auto setUp = [&] {
        for (int i = 0; i < 10; ++i) tree.write("src/f" + std::to_string(i), "data");
        for (int i = 3; i < 10; ++i) tree.write("dst/f" + std::to_string(i), i == 9 ? "longer data" : "data");
        ShowBoth();
        Select({"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"});
    };
    const auto remaining = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tree.path() / "src")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> all{"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"};
    const std::vector<std::string> kept{"f3", "f4", "f5", "f6", "f7", "f8", "f9"};
    const auto questions = [&] {
        const std::vector<std::string> said = Prompts();
        return std::count_if(said.begin(), said.end(), [](const std::string& p) { return p.ends_with("not present in destination ?"); });
    };

    setUp();
    Answer(ui::mb::No);
    InternalDeleteMissing(app);
    EXPECT_EQ(Prompts().at(0), "Delete 3 files that are not present in destination ?");
    EXPECT_EQ(remaining(), all);

    setUp();
    Answer(ui::mb::Yes);
    const size_t before = ws.MessageBoxes().size();
    InternalDeleteMissing(app);
    EXPECT_EQ(Prompts().at(before), "Delete 3 files that are not present in destination ?");
    EXPECT_EQ(remaining(), kept);
    // Only what was deleted is listed and counted; the file of another size was left alone.
    EXPECT_EQ(Results(), (std::vector<std::string>{"S:\\f0 : deleted", "S:\\f1 : deleted", "S:\\f2 : deleted"}));
    EXPECT_TRUE(Prompts().back().ends_with("(3 items !)")) << Prompts().back();

    // With an argument nothing is asked.
    setUp();
    const auto asked = questions();
    WithArgument("x", InternalDeleteMissing);
    EXPECT_EQ(questions(), asked);
    EXPECT_EQ(remaining(), kept);

    // Every file has its counterpart: nothing is asked or deleted.
    tree.write("dst/f0", "data");
    tree.write("dst/f1", "data");
    tree.write("dst/f2", "data");
    setUp();
    const auto none = questions();
    InternalDeleteMissing(app);
    EXPECT_EQ(questions(), none);
    EXPECT_EQ(remaining(), all);
}

}  // namespace
}  // namespace zarvik::test

// Both sides on one folder, the program started headless with its real providers: whatever a
// command changes there shows on both sides, and in the listing of the folder stored under an
// archive view of it, without a read by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_bytes.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/row_mouse.h"
#include "platform/filesystem.h"
#include "shared/button_def.h"
#include "shared/command_row.h"
#include "shared/requester_api.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// Answers each request with the next text; OK throughout.
class AnsweringRequester final : public Requester {
public:
    std::vector<std::string> Answers;
    void Show(App& app) override {
        if (next_ < Answers.size()) app.RequestText = Answers[next_++];
        app.RequestResult = kRequestOk;
    }
    void ClearBoxes() override {}

private:
    size_t next_ = 0;
};

class SameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("f/a.txt", "a");
        dir.write("f/b.txt", "bb");
        dir.mkdir("prog");
        dir.mkdir("temp");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
        ws.AnswerMessageBoxes(ui::mb::OK);
        ws.OnModal("FormCopy", [](ui::Form&) {});
        app.Form.Show();
        app.StandardRequester = &requester;
        app.Opt.TempDir = "T:\\temp";
        app.Opt.DOSDelay = 20;
        app.Opt.WINDelay = 20;
    }
    void TearDown() override {
        app.StandardRequester = nullptr;
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    // Both sides read the folder; the left one is active.
    void ShowBoth() {
        for (int side : {1, 0}) {
            SetActiveSide(app, side);
            ReadDirectory(app, "T:\\f");
        }
    }
    SideState& Side(int side) { return app.Sides[static_cast<size_t>(side)]; }
    int32_t IndexOf(int side, const std::string& name) {
        const SideState& s = Side(side);
        for (int32_t i = 0; !IsSet(s.SideEmpty) && i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        return -1;
    }
    void Select(int side, const std::string& name) {
        const int32_t i = IndexOf(side, name);
        ASSERT_GE(i, 0) << name;
        Side(side).DirEntries[static_cast<size_t>(i)].Selected = kTrue;
    }
    std::set<std::string> Shown(int side) {
        std::set<std::string> names;
        const SideState& s = Side(side);
        for (int32_t i = 0; !IsSet(s.SideEmpty) && i <= s.LastEntry; ++i)
            names.insert(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    }
    std::set<std::string> OnDisk() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path() / "f")) names.insert(e.path().filename().string());
        return names;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    AnsweringRequester requester;
};

TEST_F(SameFolder, WhatACommandChangesThereShowsOnBothSides) {
    struct Case {
        std::string What;
        std::function<void()> Run;
        std::set<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {"copy under a new name",
         [&] {
             Select(0, "a.txt");
             requester.Answers = {"copied.txt"};
             ExecuteCommand(app, 32, 0);  // "*!!CopyAs"
         },
         {"a.txt", "b.txt", "copied.txt"}},
        {"move under a new name",
         [&] {
             Select(0, "a.txt");
             requester.Answers = {"moved.txt"};
             ExecuteCommand(app, 33, 0);  // "*!!MoveAs"
         },
         {"b.txt", "moved.txt"}},
        {"delete",
         [&] {
             Select(0, "a.txt");
             ExecuteCommand(app, 8, 0);
         },
         {"b.txt"}},
        {"rename",
         [&] {
             Select(0, "a.txt");
             requester.Answers = {"renamed.txt"};
             ExecuteCommand(app, 5, 0);
         },
         {"b.txt", "renamed.txt"}},
        {"make a directory",
         [&] {
             requester.Answers = {"made"};
             ExecuteCommand(app, 3, 0);
         },
         {"a.txt", "b.txt", "made"}},
        {"make a directory and one below it, named by the argument",
         [&] { ExecuteCommandWithArgument(app, 3, "T:\\f\\new\\deeper"); },
         {"a.txt", "b.txt", "new"}},
        {"a new file",
         [&] {
             app.Opt.CommandPaths[0] = "true";  // the editor it starts
             requester.Answers = {"new.txt"};
             ExecuteCommand(app, 13, 0);
         },
         {"a.txt", "b.txt", "new.txt"}},
        {"external command that reads its side again",
         [&] {
             ButtonDef& button = app.Opt.Buttons[1][0];
             button = {};
             button.Command = kExternalCommandCode;
             button.Lines[0] = "echo x > written.txt";
             button.Flags = kButtonWait | kButtonReReadSource;
             ExecuteCommand(app, kExternalCommandCode, 1);
         },
         {"a.txt", "b.txt", "written.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(dir.path() / "f");
        dir.write("f/a.txt", "a");
        dir.write("f/b.txt", "bb");
        requester = {};
        ShowBoth();
        c.Run();
        ASSERT_EQ(OnDisk(), c.Expected);
        EXPECT_EQ(Shown(0), c.Expected);
        EXPECT_EQ(Shown(1), c.Expected);
    }
}

// The other side is read again as it was: what it had selected stays selected, and it stays
// where it was scrolled to.
TEST_F(SameFolder, TheOtherSideKeepsItsSelectionAndPlace) {
    for (int i = 0; i < 60; ++i) dir.write("f/n" + std::to_string(100 + i) + ".txt", "n");
    ShowBoth();
    Select(1, "n150.txt");
    ScrollListingTo(app, 1, 40);
    Select(0, "a.txt");
    ExecuteCommand(app, 8, 0);
    EXPECT_LT(IndexOf(1, "a.txt"), 0);
    const int32_t kept = IndexOf(1, "n150.txt");
    ASSERT_GE(kept, 0);
    EXPECT_EQ(Side(1).DirEntries[static_cast<size_t>(kept)].Selected, kTrue);
    EXPECT_EQ(Side(1).SelectedCount, 1);
    EXPECT_EQ(Side(1).TopLine, 40);
}

// Members copied out of an archive land in the folder the other side shows; the listing of the
// folder that the archive view was opened from comes back with them.
TEST_F(SameFolder, TheListingUnderAnArchiveViewShowsWhatWasExtractedIntoItsFolder) {
    dir.write("f/t.tar", test::UstarHeader("inner.txt", 3) + "ddd" + std::string(509, '\0') + test::TarEnd());
    FileTypeDef& tar = app.Opt.FileTypes[2];
    tar.Pattern = ".TAR";
    tar.Caption = ".TAR: Archives";
    tar.Actions[0] = "<Generic Archive>";
    app.Opt.FileTypeCount = 3;
    ShowBoth();
    int row = IndexOf(0, "t.tar") - Side(0).TopLine;
    ASSERT_GE(row, 0);
    app.Input.RowMouseButton = ui::kLeftButton;
    LRLineDblClick(app, row);
    ASSERT_EQ(Side(0).DirType, kDirTypeArchive);
    Select(0, "inner.txt");
    ExecuteCommand(app, 6, 0);  // "*!Copy" out of the archive, into the right side's folder
    ASSERT_TRUE(fs::exists(dir.path() / "f" / "inner.txt"));
    EXPECT_GE(IndexOf(1, "inner.txt"), 0);

    CommandParentBClick(app, 0);  // "P": out of the archive, back to its folder
    ASSERT_EQ(Side(0).DirType, kDirTypeDirectory);
    EXPECT_GE(IndexOf(0, "inner.txt"), 0);
    EXPECT_GE(IndexOf(0, "t.tar"), 0);
}

}  // namespace
}  // namespace zarvik

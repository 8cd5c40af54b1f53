// The parent bars, the ":\", "R", side-copy and "V" buttons, the scroll bars and the output
// list of the main window, on a headless window system with real directories.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/archive_view.h"
#include "archives/archives_provider.h"
#include "commands/dispatcher.h"
#include "mainwindow/controls_fixture.h"
#include "mainwindow/main_controls.h"
#include "mainwindow/row_mouse.h"
#include "platform/process.h"

namespace zarvik {
namespace {

using test::ControlsFixture;

class MainControls : public ControlsFixture {
protected:
    // An archive listing on the side, its folder inside the archive given.
    void ShowArchive(int side, const std::string& type, const std::string& folder) {
        Read(side, "T:\\data");
        test::RowSpec member{"member.bin"};
        Fill(side, {member}, "T:\\data");
        SideState& s = app.Sides[side];
        ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
        s.DirType = kDirTypeArchive;
        v.ArchiveType = type;
        v.ArchiveFile = "T:\\data\\file.txt";
        v.ArchivePath = folder;
    }
    // The command run with the side active.
    std::function<void()> Command(int side, int16_t code) {
        return [this, side, code] {
            app.ActiveSide = static_cast<int16_t>(side);
            ExecuteCommand(app, code, 0);
        };
    }
    // Shows the lines in the output list and presses the mouse on one of them.
    void PressOnLine(const std::vector<std::string>& lines, int line, int button = ui::kLeftButton) {
        app.Main->ShowOutputList(lines);
        PressOnShownLine(line, button);
    }
    void PressOnShownLine(int line, int button = ui::kLeftButton) {
        const double lineTwips = ws.TextHeightPx(form.List.GetFont(), "Ag") * ws.TwipsPerPixelY();
        form.List.UserMouseDown(button, 0, 30, (line + 0.5) * lineTwips);
    }
};

// A right press on a parent bar while the mouse is held in the window puts the pointer 300
// twips beyond that edge and holds the mouse again.
TEST_F(MainControls, RightPressOnAParentBarLetsThePointerOutOverThatEdge) {
    struct Case {
        int side, button, hold, dx;
    };
    const int step = static_cast<int>(300 / ws.TwipsPerPixelX());
    test::Install<test::ScriptedWindowOrder>(app.WindowOrder, app);  // the pointer alone, no clip
    for (const Case& c : {Case{0, ui::kRightButton, 1, -step}, Case{1, ui::kRightButton, 1, step},
                          Case{0, ui::kLeftButton, 1, 0}, Case{1, ui::kRightButton, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.side) + " " + std::to_string(c.button) + " " + std::to_string(c.hold));
        form.CheckHoldMouse.SetValue(c.hold);
        ws.SetCursorPos({200, 100});
        form.LabelParent[c.side].UserMouseDown(c.button, 0, 30, 30);
        EXPECT_EQ(ws.CursorPos(), (ui::PointPx{200 + c.dx, 100}));
        EXPECT_EQ(form.CheckHoldMouse.Value(), c.hold);
    }
}

// The parent bar climbs one archive folder per click, then to the archive's top; one more
// click leaves the archive only with "Parent only in Archives" off.
TEST_F(MainControls, ParentBarClimbsArchiveFoldersOneLevelPerClick) {
    struct Case {
        int16_t parentOnlyInArchives;
        int16_t dirTypeAfter;
        bool directoryListedAfter;
    };
    for (const Case& c : {Case{1, kDirTypeArchive, false}, Case{0, kDirTypeDirectory, true}}) {
        SCOPED_TRACE(c.parentOnlyInArchives);
        std::vector<std::string> shown;
        test::Install<test::ScriptedArchives>(app.Archives, app).On.DisplayArchiveInWindow =
            [&](const std::string& folder) { shown.push_back(folder); };
        app.Opt.UseParentInArchives = c.parentOnlyInArchives;
        ShowArchive(1, "ZIP", "top/middle/inner");
        app.ActiveSide = 0;
        for (int click = 0; click < 4; ++click) form.LabelParent[1].UserMouseUp(ui::kLeftButton, 0, 30, 30);
        EXPECT_EQ(shown, (std::vector<std::string>{"top/middle", "top", ""}));
        EXPECT_EQ(app.ActiveSide, 1);
        EXPECT_EQ(app.Sides[1].DirType, c.dirTypeAfter);
        EXPECT_EQ(IndexOf(1, "file.txt") >= 0, c.directoryListedAfter);
        EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\data");
    }
}

// "P" in an archive view climbs its folders; at the archive's top it shows the directory that
// holds the archive with the cursor on it, whatever "Parent only in Archives" says, and the
// active side stays.
TEST_F(MainControls, ParentButtonInAnArchiveEndsInTheArchivesDirectory) {
    for (int i = 0; i < 30; ++i) disk.write("data/a" + std::to_string(100 + i), "x");
    for (int16_t parentOnlyInArchives : {1, 0}) {
        SCOPED_TRACE(parentOnlyInArchives);
        std::vector<std::string> shown;
        test::Install<test::ScriptedArchives>(app.Archives, app).On.DisplayArchiveInWindow =
            [&](const std::string& folder) { shown.push_back(folder); };
        app.Opt.UseParentInArchives = parentOnlyInArchives;
        ShowArchive(1, "ZIP", "top/inner");
        app.ActiveSide = 0;
        for (int click = 0; click < 3; ++click) form.CommandParentB[1].UserClick();
        EXPECT_EQ(shown, (std::vector<std::string>{"top", ""}));
        const SideState& s = app.Sides[1];
        EXPECT_EQ(s.DirType, kDirTypeDirectory);
        EXPECT_EQ(s.CurrentPath, "T:\\data");
        ASSERT_GE(IndexOf(1, "file.txt"), 0);
        EXPECT_EQ(s.TopLine + s.CursorRow, IndexOf(1, "file.txt"));
        EXPECT_EQ(app.ActiveSide, 0);
        // Outside the archive "P" goes on to the parent directory.
        form.CommandParentB[1].UserClick();
        EXPECT_EQ(s.CurrentPath, "T:\\");
    }
}

// At the top of an inner archive the parent bar goes back to the folder of the outer archive
// that it was opened from, and deletes the extracted copy.
TEST_F(MainControls, ParentBarAtTheTopOfAnInnerArchiveReturnsToTheOuterOne) {
    app.Archives = std::make_unique<ArchivesProvider>(app);
    app.Opt.TempDir = "T:\\tmp";
    const std::string inner = test::TarMember("deep.txt", 4) + test::TarEnd();
    disk.write("data/outer.tar", test::TarMember("docs/inner.tar", inner.size()) + test::TarEnd());
    disk.write("tmp/docs/inner.tar", inner);
    Read(1, "T:\\data");
    SideState& s = app.Sides[1];
    ArchiveListing& v = app.ArchiveListings[1];
    std::string file = "outer.tar";
    app.Archives->ReadArchive(file);
    v.ArchiveFile = file;
    v.ArchivePath = "docs";
    app.Archives->DisplayArchiveInWindow(v.ArchivePath);
    app.Archives->CallArchiveNestingStack(1, 1, "", "", "", "TAR");
    app.Archives->CallArchiveNestingStack(1, 2, "T:\\tmp\\docs\\inner.tar", v.ArchiveFile, v.ArchivePath, "TAR");
    file = "T:\\tmp\\docs\\inner.tar";
    app.Archives->ReadArchive(file);
    v.ArchiveFile = file;
    v.ArchivePath.clear();
    app.Archives->DisplayArchiveInWindow(v.ArchivePath);
    ASSERT_GE(IndexOf(1, "deep.txt"), 0);

    form.LabelParent[1].UserMouseUp(ui::kLeftButton, 0, 30, 30);
    EXPECT_EQ(s.DirType, kDirTypeArchive);
    EXPECT_EQ(v.ArchiveFile, "T:\\data\\outer.tar");
    EXPECT_EQ(v.ArchivePath, "docs");
    EXPECT_GE(IndexOf(1, "inner.tar"), 0);
    EXPECT_TRUE(app.NestedArchives[1].empty());
    EXPECT_FALSE(std::filesystem::exists(disk.path() / "tmp/docs"));
    form.LabelParent[1].UserMouseUp(ui::kLeftButton, 0, 30, 30);
    EXPECT_EQ(v.ArchivePath, "");
    EXPECT_GE(IndexOf(1, "docs"), 0);
}

// An image listing holds one folder of the image: each click reads the folder's parent from
// the image, then shows the listing; at the image's root the side leaves the image.
TEST_F(MainControls, ParentBarInAnImageReadsTheParentImageFolder) {
    std::vector<std::string> calls;
    auto& archives = test::Install<test::ScriptedArchives>(app.Archives, app);
    archives.On.ReadIsoDirectory = [&](const std::string& file, int64_t offset) {
        calls.push_back(file + " at " + std::to_string(offset));
        app.ArchiveListings[0].ImageParentOffset = 2048 * 18;
    };
    archives.On.DisplayArchiveInWindow = [&](const std::string& folder) { calls.push_back("show " + folder); };
    ShowArchive(0, "ISO", "DISC/SUB");
    app.ArchiveListings[0].ImageParentOffset = 2048 * 20;
    app.Opt.UseParentInArchives = 0;
    for (int click = 0; click < 3; ++click) form.LabelParent[0].UserMouseUp(ui::kLeftButton, 0, 30, 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"T:\\data\\file.txt at 40960", "show DISC",
                                               "T:\\data\\file.txt at 36864", "show "}));
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
    EXPECT_GE(IndexOf(0, "file.txt"), 0);
}

// In a disc image Enter on a folder row reads that folder from the image; the parent bar
// reads each parent back from the image, and at the image's root leaves the image.
TEST_F(MainControls, FoldersOfADiscImageAreEnteredAndLeftOneAtATime) {
    disk.write("src/docs/deep/c.txt", "c");
    disk.write("src/top.txt", "top");
    if (!platform::FindProgram("genisoimage") ||
        std::system(("genisoimage -quiet -o '" + disk.str() + "/data/disc.iso' '" + disk.str() + "/src' 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << "genisoimage is not installed";
    app.Archives = std::make_unique<ArchivesProvider>(app);
    app.Opt.UseParentInArchives = 0;
    app.FileTypeAction = 0;  // Enter
    Read(0, "T:\\data");
    std::string file = "disc.iso";
    app.Archives->ReadArchive(file);
    SetArchiveFile(app, 0, file);
    app.Archives->DisplayArchiveInWindow("");
    const ArchiveListing& v = app.ArchiveListings[0];
    const auto enter = [&](const std::string& name) {
        int row = IndexOf(0, name) - app.Sides[0].TopLine;
        ASSERT_GE(row, 0) << name;
        ActivateEntry(app, row);
    };
    const auto shown = [&](const std::string& name) { return IndexOf(0, name) >= 0; };
    enter("DOCS");
    EXPECT_EQ(v.ArchivePath, "DOCS");
    EXPECT_TRUE(shown("DEEP"));
    EXPECT_FALSE(shown("TOP.TXT"));
    enter("DEEP");
    EXPECT_EQ(v.ArchivePath, "DOCS/DEEP");
    EXPECT_TRUE(shown("C.TXT"));
    form.LabelParent[0].UserMouseUp(ui::kLeftButton, 0, 30, 30);
    EXPECT_EQ(v.ArchivePath, "DOCS");
    EXPECT_TRUE(shown("DEEP"));
    form.LabelParent[0].UserMouseUp(ui::kLeftButton, 0, 30, 30);
    EXPECT_EQ(v.ArchivePath, "");
    EXPECT_TRUE(shown("TOP.TXT"));
    EXPECT_TRUE(shown("DOCS"));
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    form.LabelParent[0].UserMouseUp(ui::kLeftButton, 0, 30, 30);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
    EXPECT_TRUE(shown("disc.iso"));
}

// A right release on a parent bar, the ":\" button and "*!Root" all show the side's drive root.
TEST_F(MainControls, RootButtonRightParentReleaseAndRootCommandShowTheDriveRoot) {
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"right release on the bar", [&] { form.LabelParent[1].UserMouseUp(ui::kRightButton, 0, 30, 30); }},
        {"root button", [&] { form.CommandRoot[1].UserClick(); }},
        {"*!Root", Command(1, 23)},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        Read(1, "T:\\data\\sub\\deep");
        app.ActiveSide = 0;
        act();
        EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\");
        EXPECT_GE(IndexOf(1, "data"), 0);
        EXPECT_EQ(app.ActiveSide, 1);
    }
}

// ":\" on a network path shows the network list; "R" on the network list scans it again.
TEST_F(MainControls, RootAndReReadOnTheNetworkShowTheNetworkList) {
    int networkShows = 0;
    test::Install<test::ScriptedDriveTable>(app.DriveTable, app).On.ShowNetwork = [&](int) { ++networkShows; };
    app.Sides[0].CurrentPath = "\\\\server\\share\\dir";
    form.CommandRoot[0].UserClick();
    EXPECT_EQ(networkShows, 1);
    EXPECT_EQ(app.Sides[0].CurrentPath, "\\\\server\\share\\dir");

    app.Sides[0].DirType = kDirTypeNetworkList;
    app.NetworkInfoRead = kTrue;
    form.CommandReRead[0].UserClick();
    EXPECT_EQ(networkShows, 2);
    EXPECT_EQ(app.NetworkInfoRead, kFalse);
    EXPECT_EQ(app.NetworkRefresh, kTrue);  // whatever the list file's age
}

// "R" and "*!ReRead" on a directory read it again from the disk.
TEST_F(MainControls, ReReadReadsTheDirectoryAgain) {
    const std::vector<std::pair<std::string, std::function<void()>>> ways = {
        {"button", [&] { form.CommandReRead[1].UserClick(); }},
        {"command", Command(1, 21)},
    };
    for (const auto& [name, act] : ways) {
        SCOPED_TRACE(name);
        Read(1, "T:\\data");
        disk.write("data/new " + name + ".txt", "n");
        ASSERT_LT(IndexOf(1, "new " + name + ".txt"), 0);
        app.ActiveSide = 0;
        act();
        EXPECT_GE(IndexOf(1, "new " + name + ".txt"), 0);
        EXPECT_EQ(app.ActiveSide, 1);
    }
}

// While the output list covers the rows or a command runs, the side buttons do nothing.
TEST_F(MainControls, SideButtonsRestWhileTheOutputListIsShownOrACommandRuns) {
    const std::vector<std::pair<std::string, std::function<void()>>> blockers = {
        {"output list", [&] { app.Main->ShowOutputList({"line"}); }},
        {"command", [&] { app.CommandBusy = kTrue; }},
    };
    const std::vector<std::pair<std::string, std::function<void()>>> actions = {
        {"parent bar", [&] { form.LabelParent[0].UserMouseUp(ui::kLeftButton, 0, 30, 30); }},
        {"right on parent bar", [&] { form.LabelParent[0].UserMouseUp(ui::kRightButton, 0, 30, 30); }},
        {"root", [&] { form.CommandRoot[0].UserClick(); }},
        {"side copy", [&] { form.CommandSideCopy.UserClick(); }},
    };
    for (const auto& [blocker, block] : blockers) {
        for (const auto& [action, act] : actions) {
            SCOPED_TRACE(blocker + ", " + action);
            Read(1, "T:\\data");
            Read(0, "T:\\data\\sub");
            block();
            act();
            app.CommandBusy = kFalse;
            app.Main->HideOutputList();
            EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
            EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\data");
        }
    }
}

// The side copy with the right side active copies right to left: the listing, its place and
// the path box; the left storage grows to hold a longer listing; the left archive fields stay.
TEST_F(MainControls, SideCopyMakesTheOtherSideAnIdenticalView) {
    Read(0, "T:\\data\\sub");
    app.ArchiveListings[0].ArchiveFile = "T:\\old.zip";
    std::vector<test::RowSpec> rows;
    for (int i = 0; i < 300; ++i) rows.push_back({"f" + std::to_string(1000 + i), false, i % 7 == 0, 10.0 + i});
    Fill(1, rows, "T:\\many");
    SideState& right = app.Sides[1];
    right.TotalBytes = 12345;
    app.StatusText[1] = "right status";
    right.SortKey = kSortBySize;
    right.PathShown = "T:\\many";
    form.TextCurDir[1].SetText("T:\\many");
    form.VerticalScroll[1].SetMax(295);
    form.VerticalScroll[1].SetValue(120);
    right.TopLine = 120;
    right.CursorRow = 3;
    ASSERT_LT(app.Sides[0].DirEntries.size(), 300u);
    app.ActiveSide = 1;

    form.CommandSideCopy.UserClick();

    const SideState& left = app.Sides[0];
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_EQ(left.CurrentPath, "T:\\many");
    ASSERT_EQ(left.LastEntry, 299);
    for (int32_t i = 0; i <= 299; ++i) {
        EXPECT_EQ(left.DirEntries[static_cast<size_t>(i)].Name, right.DirEntries[static_cast<size_t>(i)].Name);
        EXPECT_EQ(left.DirEntries[static_cast<size_t>(i)].Selected, right.DirEntries[static_cast<size_t>(i)].Selected);
    }
    EXPECT_EQ(left.TotalBytes, 12345);
    EXPECT_EQ(app.StatusText[0], "right status");
    EXPECT_EQ(left.SortKey, kSortBySize);
    EXPECT_EQ(left.TopLine, 120);
    EXPECT_EQ(left.CursorRow, 3);
    EXPECT_EQ(form.VerticalScroll[0].Max(), 300 - app.VisibleRows);
    EXPECT_EQ(form.VerticalScroll[0].Value(), 120);
    EXPECT_EQ(form.TextCurDir[0].Text(), "T:\\many");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveFile, "T:\\old.zip");
    EXPECT_EQ(form.LRLine[0].Caption().substr(0, 5), "f1120");
    // The left listing went into its ring first.
    bool stored = false;
    for (const DirBuffer& slot : app.DirBuffers[0]) stored = stored || slot.Path == "T:\\data\\sub";
    EXPECT_TRUE(stored);
}

// Nothing is copied from an archive view; an archive view on the other side is replaced
// without being stored.
TEST_F(MainControls, SideCopyAndArchiveViews) {
    ShowArchive(0, "ZIP", "inner");
    Read(1, "T:\\data\\sub");
    app.ActiveSide = 0;
    ExecuteCommand(app, 20, 0);
    form.CommandSideCopy.UserClick();
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\data\\sub");

    app.ActiveSide = 1;
    const std::vector<DirBuffer> ringBefore = app.DirBuffers[0];
    ExecuteCommand(app, 20, 0);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
    EXPECT_GE(IndexOf(0, "deep"), 0);
    for (size_t k = 0; k < ringBefore.size(); ++k) EXPECT_EQ(app.DirBuffers[0][k].Path, ringBefore[k].Path);
}

// Lines 0 and 1 of the buffer list only hide it; line k + 2 restores slot k; past the ring
// nothing.
TEST_F(MainControls, BufferListLineRestoresItsSlot) {
    struct Case {
        int line;
        std::string pathAfter;
    };
    const int lastLine = app.Opt.BufferCount + 2;
    for (const Case& c : {Case{0, "T:\\data\\sub\\deep"}, Case{1, "T:\\data\\sub\\deep"}, Case{2, "T:\\data"},
                          Case{3, "T:\\data\\sub"}, Case{lastLine + 1, "T:\\data\\sub\\deep"}}) {
        SCOPED_TRACE(c.line);
        InitDirectoryBuffers(app);
        Read(0, "T:\\data");
        StoreDirBuffer(app);
        Read(0, "T:\\data\\sub");
        StoreDirBuffer(app);
        Read(0, "T:\\data\\sub\\deep");
        ShowBuffers(app);
        ASSERT_TRUE(form.List.Visible());
        ASSERT_EQ(form.List.ListCount(), lastLine + 1);
        PressOnShownLine(c.line);
        EXPECT_FALSE(form.List.Visible());
        EXPECT_EQ(app.BufferListShown, kFalse);
        EXPECT_EQ(app.Sides[0].CurrentPath, c.pathAfter);
        EXPECT_EQ(app.ActiveSide, 0);
    }
}

// A result line "path : reason" offers to go to the file; the name reaches the selection as
// it stands, whatever characters it holds.
TEST_F(MainControls, ResultLineGoesToTheFileItNames) {
    for (const std::string hostName : {"two words.txt", "it's \"quoted\".txt", "semi;colon*.txt"}) {
        SCOPED_TRACE(hostName);
        disk.write("data/" + hostName, "q");
        Read(0, "T:\\data");
        std::string name;
        for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i) {
            const std::string& n = app.Sides[0].DirEntries[static_cast<size_t>(i)].Name;
            if (n.substr(0, 4) == hostName.substr(0, 4)) name = n;
        }
        ASSERT_FALSE(name.empty());
        Read(0, "T:\\data\\sub");
        ws.AnswerMessageBoxes(ui::mb::Yes);
        const size_t asked = ws.MessageBoxes().size();
        PressOnLine({"Copy failed", "T:\\data\\" + name + " : Sourcefile not found !"}, 1);
        ASSERT_EQ(ws.MessageBoxes().size(), asked + 1);
        EXPECT_EQ(ws.MessageBoxes().back().Prompt, "Move to " + name + "\r\nin T:\\data");
        const SideState& s = app.Sides[0];
        EXPECT_EQ(s.CurrentPath, "T:\\data");
        const int32_t entry = IndexOf(0, name);
        ASSERT_GE(entry, 0);
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            EXPECT_EQ(s.DirEntries[static_cast<size_t>(i)].Selected == kTrue, i == entry) << i;
        EXPECT_EQ(s.TopLine + s.CursorRow, entry);
        EXPECT_FALSE(form.List.Visible());
    }
}

// A line naming no reachable directory, a "No" answer and a right click only hide the list.
TEST_F(MainControls, OtherOutputListPressesOnlyHideTheList) {
    struct Case {
        std::string line;
        int button;
        int answer;
        bool asks;
    };
    for (const Case& c : {Case{"T:\\nowhere\\file.txt : gone", ui::kLeftButton, ui::mb::Yes, false},
                          Case{"T:\\data\\file.txt : failed", ui::kLeftButton, ui::mb::No, true},
                          Case{"T:\\data\\file.txt : failed", ui::kRightButton, ui::mb::Yes, false}}) {
        SCOPED_TRACE(c.line + " " + std::to_string(c.button));
        Read(0, "T:\\data\\sub");
        ws.AnswerMessageBoxes(c.answer);
        const size_t asked = ws.MessageBoxes().size();
        PressOnLine({c.line}, 0, c.button);
        EXPECT_EQ(ws.MessageBoxes().size() > asked, c.asks);
        EXPECT_FALSE(form.List.Visible());
        EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
    }
}

TEST_F(MainControls, OutputListLineSplitsIntoDirectoryAndName) {
    struct Case {
        std::string line, directory, name;
    };
    for (const Case& c : {Case{"C:\\a\\b.txt : reason : more", "C:\\a", "b.txt"},
                          Case{"C:\\top.txt", "C:\\", "top.txt"},
                          Case{"\\\\srv\\share\\x y.txt", "\\\\srv\\share", "x y.txt"},
                          Case{"no separator here", "no separator here", ""},
                          Case{"C:\\dir\\", "C:\\dir", ""}}) {
        SCOPED_TRACE(c.line);
        const OutputListTarget t = SplitOutputListLine(c.line);
        EXPECT_EQ(t.Directory, c.directory);
        EXPECT_EQ(t.Name, c.name);
    }
}

// "V" shows the output list again; Esc hides it as a right press does.
TEST_F(MainControls, ReviewButtonShowsTheListAndEscHidesIt) {
    app.Main->ShowOutputList({"kept"});
    app.Main->HideOutputList();
    form.CommandReviewList.UserClick();
    EXPECT_TRUE(form.List.Visible());
    EXPECT_EQ(form.List.List(0), "kept");
    app.MainControls->CloseOutputList();
    EXPECT_FALSE(form.List.Visible());
}

// A scroll bar taking the focus makes its side active and forgets the remembered click.
TEST_F(MainControls, ScrollBarFocusActivatesItsSide) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        app.ActiveSide = 0;
        app.Input.LastClickTime = 5;
        app.Input.LastClickIndex = 7;
        app.Input.LeftButtonDown = -1;
        if (kind == 0)
            form.VerticalScroll[1].SetFocus();
        else
            form.HorizontalScroll[1].SetFocus();
        EXPECT_EQ(app.ActiveSide, 1);
        EXPECT_EQ(app.Input.LastClickTime, -1);
        EXPECT_EQ(app.Input.LastClickIndex, -1);
        EXPECT_EQ(app.Input.LeftButtonDown, 0);
        form.TextCurDir[0].SetFocus();
    }
}

// Dragging the thumb scrolls the listing as the step does.
TEST_F(MainControls, DraggingTheThumbScrollsTheListing) {
    std::vector<test::RowSpec> rows;
    for (int i = 0; i < 30; ++i) rows.push_back({"g" + std::to_string(100 + i)});
    Fill(1, rows);
    form.VerticalScroll[1].SetMax(26);
    form.VerticalScroll[1].UserScroll(9, true);
    EXPECT_EQ(app.Sides[1].TopLine, 9);
    EXPECT_EQ(form.LRLine[100].Caption().substr(0, 4), "g109");
}

}  // namespace
}  // namespace zarvik

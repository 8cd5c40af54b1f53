// The selection dragged onto rows and parent bars, and files dropped from the desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mainwindow/controls_fixture.h"
#include "mainwindow/drag_drop.h"
#include "mainwindow/row_mouse.h"

namespace zarvik {
namespace {

class DragDrop : public test::ControlsFixture {
protected:
    DragDrop() {
        disk.write("data/pack.zip", std::string("PK\x03\x04", 4) + std::string(60, '\0'));
        auto& files = test::Install<test::ScriptedFileOperations>(app.FileOps, app);
        files.On.InternalCopy = [this] { commands.push_back("copy from " + std::to_string(app.ActiveSide)); };
        files.On.InternalMove = [this] { commands.push_back("move " + app.CommandArgument); };
        test::Install<test::ScriptedArchives>(app.Archives, app).On.InvokeArchiveRequester = [this] {
            commands.push_back("add " + app.CommandArgument);
        };
        test::Install<test::ScriptedButtonBank>(app.Bank, app).On.OpenByFileType = [this] {
            opened.push_back(app.Sides[app.ActiveSide].CurrentPath + " " +
                             app.Sides[app.ActiveSide].DirEntries[static_cast<size_t>(app.OpenedEntry)].Name);
        };
        for (int s : {0, 1}) form.TextCurDir[s].SetLocked(true);
        app.Opt.DirectDragDrop = 1;
        ws.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            questions.push_back(r.Prompt);
            return answer;
        });
    }
    // The label index of the entry's row (the side shows it from its top).
    int Label(int side, const std::string& name) const { return 100 * side + IndexOf(side, name); }
    // The selection of the left side (T:\data: file.txt selected) dragged from its row.
    void DragFromLeft() {
        Read(1, "T:\\data\\sub");
        Read(0, "T:\\data");
        app.Sides[0].DirEntries[static_cast<size_t>(IndexOf(0, "file.txt"))].Selected = kTrue;
        app.Input.DragSourceRow = Label(0, "file.txt");
        app.Input.RowDragRunning = kTrue;
    }

    std::vector<std::string> commands;
    std::vector<std::string> opened;
    std::vector<std::string> questions;
    int answer = ui::mb::OK;
};

// Both buttons pressed on a selected row drag the selection's files.
TEST_F(DragDrop, BothButtonsOnASelectedRowDragTheSelection) {
    Read(0, "T:\\data");
    app.Sides[0].DirEntries[static_cast<size_t>(IndexOf(0, "file.txt"))].Selected = kTrue;
    app.Sides[0].DirEntries[static_cast<size_t>(IndexOf(0, "sub"))].Selected = kTrue;
    const int label = Label(0, "file.txt");
    LRLineMouseDown(app, label, ui::kLeftButton, 0, 30, 30);
    LRLineMouseDown(app, label, ui::kRightButton, 0, 30, 30);
    std::vector<std::string> dragged = ws.LastDrag();
    std::sort(dragged.begin(), dragged.end());
    EXPECT_EQ(dragged, (std::vector<std::string>{"T:\\data\\file.txt", "T:\\data\\sub"}));
    EXPECT_EQ(app.Input.RowDragRunning, kFalse);
}

// Where the dragged selection lands decides the question and the command.
TEST_F(DragDrop, SelectionDroppedOnRowsAsksAndRunsTheCommand) {
    struct Case {
        std::string what;
        int side;
        std::string row;
        int answer;
        std::vector<std::string> questions, commands;
    };
    const std::string copyTo = app.Language.Text(516) + "\r\n";
    const std::string moveTo = app.Language.Text(517) + "\r\n";
    const std::string addTo = app.Language.Text(518) + "\r\n";
    const std::vector<Case> cases = {
        {"a directory row of the other window", 1, "deep", ui::mb::OK, {copyTo + "T:\\data\\sub"}, {"copy from 0"}},
        {"cancelled", 1, "deep", ui::mb::Cancel, {copyTo + "T:\\data\\sub"}, {}},
        {"an unselected directory of the same window", 0, "sub", ui::mb::OK, {moveTo + "sub"},
         {"move T:\\data\\sub"}},
        {"the dragged row itself", 0, "file.txt", ui::mb::OK, {}, {}},
        {"an archive of the same window", 0, "pack.zip", ui::mb::Yes, {addTo + "T:\\data\\pack.zip"},
         {"add T:\\data\\pack.zip"}},
        {"an archive, not added", 0, "pack.zip", ui::mb::No, {addTo + "T:\\data\\pack.zip"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DragFromLeft();
        questions.clear();
        commands.clear();
        answer = c.answer;
        app.Sides[c.side].TopLine = 0;
        RowDragDrop(app, Label(c.side, c.row));
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(commands, c.commands);
    }
}

// Both windows on the same directory: a drop on the other window does nothing.
TEST_F(DragDrop, DropIntoTheOtherWindowOnTheSameDirectoryDoesNothing) {
    DragFromLeft();
    Read(1, "T:\\data");
    RowDragDrop(app, 100);
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(commands.empty());
}

// Only the source side's parent bar takes the drop: it moves the selection one level up.
TEST_F(DragDrop, ParentBarOfTheSourceSideMovesTheSelectionUp) {
    DragFromLeft();
    form.LabelParent[1].UserDrop({"T:\\data\\file.txt"});
    EXPECT_TRUE(questions.empty());
    form.LabelParent[0].UserDrop({"T:\\data\\file.txt"});
    EXPECT_EQ(questions, (std::vector<std::string>{app.Language.Text(517) + "\r\nT:\\"}));
    EXPECT_EQ(commands, (std::vector<std::string>{"move T:\\"}));
}

// Files from the desktop: the directory is shown; with "Handle dropped files directly" and
// no modifier key the first file is opened.
TEST_F(DragDrop, DesktopDropShowsTheDirectoryAndOpensTheFile) {
    struct Case {
        std::string what;
        std::vector<std::string> files;
        int shift;
        int16_t direct;
        std::string shown;
        std::vector<std::string> opened;
    };
    const std::vector<Case> cases = {
        {"a directory", {"T:\\data\\sub"}, 0, 1, "T:\\data\\sub", {}},
        {"a file", {"T:\\data\\file.txt"}, 0, 1, "T:\\data", {"T:\\data file.txt"}},
        {"a file with Shift", {"T:\\data\\file.txt"}, 1, 1, "T:\\data", {}},
        {"a file, option off", {"T:\\data\\file.txt"}, 0, 0, "T:\\data", {}},
        {"several files", {"T:\\data\\sub\\deep\\inner.txt", "T:\\data\\file.txt"}, 0, 1, "T:\\data\\sub\\deep",
         {"T:\\data\\sub\\deep inner.txt"}},
        {"a file in a drive root", {"C:\\root.txt"}, 0, 1, "C:\\", {"C:\\ root.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read(1, "T:\\data\\sub");
        app.ActiveSide = 0;
        opened.clear();
        app.Opt.DirectDragDrop = c.direct;
        form.LRLine[100].UserDrop(c.files, 30, 30, ui::kLeftButton, c.shift);
        EXPECT_EQ(app.ActiveSide, 1);
        EXPECT_EQ(app.Sides[1].CurrentPath, c.shown);
        EXPECT_EQ(opened, c.opened);
    }
}

// A drop from a directory that cannot be read leaves the old listing, and a same-named
// entry of it is not opened.
TEST_F(DragDrop, DesktopDropFromAnUnreadableDirectoryOpensNothing) {
    Read(1, "T:\\data");
    form.LRLine[100].UserDrop({"T:\\gone\\file.txt"});
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\data");
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace zarvik

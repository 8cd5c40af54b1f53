// Typing a path into a path box: Enter reads it, shortened to the nearest directory that
// exists; leaving a changed box reads it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dirwindows/listing_access.h"
#include "mainwindow/controls_fixture.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/path_boxes.h"
#include "shared/strings.h"

namespace zarvik {
namespace {

// A clock that moves on by a step each time it is read: a search that reads it often runs
// out of time without any real waiting.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(double step) : step_(step) {}
    double TimeOfDay() const override { return now_ += step_; }
    double Seconds() const override { return now_; }

private:
    double step_;
    mutable double now_ = 36000;
};

class PathBoxes : public test::ControlsFixture {
protected:
    PathBoxes() { Read(0, "T:\\data\\sub"); }
    // Clicks into the box (unlocking it), types the text over its content and presses the key.
    void Type(int side, const std::string& text, int shift = 0) {
        ui::TextBox& box = form.TextCurDir[side];
        box.SetFocus();
        box.UserClick();
        box.SetText(text);
        box.UserKey(key::Enter, shift);
    }
};

// Enter reads the typed path; a path that does not exist is shortened to its nearest
// existing parent (with its trailing backslash), or ends on "c:\" where nothing of it exists
// (a Unix path), and the status line says that the typed path was not found and what is
// shown; placeholders are resolved; an empty box reads the program directory.
TEST_F(PathBoxes, EnterReadsTheTypedPathShortenedToAnExistingDirectory) {
    struct Case {
        std::string typed, read, box;
        bool found = true;
    };
    for (const Case& c : {Case{"T:\\data", "T:\\data", "T:\\data"},
                          Case{"t:\\DATA\\sub\\deep", "T:\\data\\sub\\deep", "T:\\data\\sub\\deep"},
                          Case{"T:\\data\\nothere", "T:\\data", "T:\\data\\", false},
                          Case{"T:\\data\\sub\\deep\\x\\y", "T:\\data\\sub\\deep", "T:\\data\\sub\\deep\\", false},
                          Case{"ZARVIK:\\sub", "T:\\data\\sub", "T:\\data\\sub"},
                          Case{"", "T:\\data", "T:\\data"},
                          Case{"?", "C:\\", "c:\\", false},
                          Case{"~/free", "C:\\", "c:\\", false}}) {
        SCOPED_TRACE(c.typed);
        Read(0, "C:\\");
        std::vector<std::string> boxTexts;
        form.TextCurDir[0].Change = [&] { boxTexts.push_back(form.TextCurDir[0].Text()); };
        Type(0, c.typed);
        form.TextCurDir[0].Change = nullptr;
        EXPECT_TRUE(EqualsNoCase(app.Sides[0].CurrentPath, c.read)) << app.Sides[0].CurrentPath;
        // The box showed the text the search ended with before the listing took it.
        EXPECT_TRUE(std::any_of(boxTexts.begin(), boxTexts.end(),
                                [&](const std::string& t) { return EqualsNoCase(t, c.box); }));
        // Once the window has drawn the side.
        const std::string said = form.TextStatusbar.Text();
        if (c.found)
            EXPECT_EQ(said.find("not found"), std::string::npos) << said;
        else
            EXPECT_EQ(said, "\"" + c.typed + "\" was not found; " + app.Sides[0].CurrentPath + " is shown.");
    }
}

// A text that stays unreachable for more than five seconds ends as "c:\", which is said.
TEST_F(PathBoxes, SearchThatRunsOutOfTimeReadsTheFallbackRoot) {
    app.Clock = std::make_unique<SteppingClock>(1.0);
    Type(0, "T:\\data\\sub\\this-name-is-far-too-long-to-shorten-in-time");
    EXPECT_TRUE(EqualsNoCase(app.Sides[0].CurrentPath, "C:\\")) << app.Sides[0].CurrentPath;
    EXPECT_GE(IndexOf(0, "root.txt"), 0);
    EXPECT_EQ(form.TextStatusbar.Text(),
              "\"T:\\data\\sub\\this-name-is-far-too-long-to-shorten-in-time\" was not found; c:\\ is shown.");
}

// When not even "c:\" can be read, the search stops: the side keeps its listing and the
// status line says that the path could not be reached.
TEST_F(PathBoxes, UnreachableFallbackRootKeepsTheListing) {
    platform::SetDriveMap("T=" + disk.str());
    Type(0, "Q:\\missing");
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
    EXPECT_GE(IndexOf(0, "deep"), 0);
    EXPECT_EQ(form.TextCurDir[0].Text(), "T:\\data\\sub");
    EXPECT_EQ(form.TextStatusbar.Text(), app.Language.Text(30) + ": Q:\\missing");
}

// Only Enter without Shift, Ctrl or Alt in an unlocked box reads; a locked box reads nothing.
TEST_F(PathBoxes, EnterWithAShiftKeyOrInALockedBoxReadsNothing) {
    for (int shift : {1, 2, 4}) {
        SCOPED_TRACE(shift);
        Type(0, "T:\\data", shift);
        EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
    }
    form.TextCurDir[0].SetText("T:\\data");
    form.TextCurDir[0].SetLocked(true);
    int keyCode = key::Enter;
    PathBoxKeyDown(app, 0, keyCode, 0);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
}

// Leaving a box reads its text unless it is the side's path or the path of the last row
// click, or the side shows an archive or an explorer tree.
TEST_F(PathBoxes, LeavingAChangedBoxReadsItsText) {
    struct Case {
        std::string text;
        std::string savedPath;
        int16_t dirType;
        std::string pathAfter;
    };
    for (const Case& c : {Case{"T:\\data", "", kDirTypeDirectory, "T:\\data"},
                          Case{"T:\\data\\sub", "", kDirTypeDirectory, "T:\\data\\sub"},
                          Case{"T:\\data", "T:\\data", kDirTypeDirectory, "T:\\data\\sub"},
                          Case{"T:\\data", "", kDirTypeArchive, "T:\\data\\sub"},
                          Case{"T:\\data", "", kDirTypeExplorerTree, "T:\\data\\sub"}}) {
        SCOPED_TRACE(c.text + " " + c.savedPath + " " + std::to_string(c.dirType));
        Read(0, "T:\\data\\sub");
        app.Sides[0].DirType = c.dirType;
        app.SavedPath = c.savedPath;
        form.TextCurDir[0].SetFocus();
        form.TextCurDir[0].SetText(c.text);
        form.TextCurDir[1].SetFocus();
        EXPECT_EQ(app.Sides[0].CurrentPath, c.pathAfter);
        app.Sides[0].DirType = kDirTypeDirectory;
    }
}

// The box shows the side's place once the window draws it: left before that, it holds the place
// before, which was not typed; a command that pointed the side elsewhere for a while leaves
// nothing behind, and a typed path is read again.
TEST_F(PathBoxes, AChangeOfPlaceNotYetDrawnIsNoTypedPath) {
    form.TextCurDir[0].SetFocus();
    {
        ui::InputPass pass(ws);
        ReadDirectory(app, "T:\\data");
        EXPECT_EQ(form.TextCurDir[0].Text(), "T:\\data\\sub");
        form.TextCurDir[1].SetFocus();
        EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data");
    }
    EXPECT_EQ(form.TextCurDir[0].Text(), "T:\\data");

    {
        ui::InputPass pass(ws);
        SetCurrentPath(app, 0, "T:\\data\\sub");
        SetCurrentPath(app, 0, "T:\\data");
    }
    app.SavedPath.clear();
    form.TextCurDir[0].SetFocus();
    form.TextCurDir[0].SetText("T:\\data\\sub");
    form.TextCurDir[1].SetFocus();
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
}

// A click into the right box makes the right side active, colours both boxes, unlocks the
// box and turns the side-copy caption to "<".
TEST_F(PathBoxes, ClickIntoTheRightBoxActivatesTheRightSide) {
    form.TextCurDir[0].SetFocus();
    form.TextCurDir[1].SetLocked(true);
    ASSERT_EQ(form.CommandSideCopy.Caption(), ">");
    form.TextCurDir[1].SetFocus();
    form.TextCurDir[1].UserClick();
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_FALSE(form.TextCurDir[1].Locked());
    EXPECT_EQ(form.CommandSideCopy.Caption(), "<");
    EXPECT_EQ(form.TextCurDir[1].BackColor(), Slot(kColorActivePathBarBack));
    EXPECT_EQ(form.TextCurDir[0].BackColor(), Slot(kColorPathBarBack));
}

// The box that is clicked is the one typed into, also when the window system hands it the
// focus only after the click (it does so once the program is no longer held): Enter then
// reads the typed path instead of opening the other side's cursor row.
TEST_F(PathBoxes, TheClickedBoxTakesTheEnterWhenItsFocusComesLate) {
    Read(1, "T:\\data");
    form.TextCurDir[0].SetFocus();
    app.Main->ShowActualSide();
    form.TextCurDir[1].SetLocked(true);  // as the side left it when it was last shown
    ASSERT_EQ(app.ActiveSide, 0);
    {
        ui::InputPass pass(ws);
        form.TextCurDir[1].UserMouseUp(ui::kLeftButton, 0, 100, 100);
    }
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_FALSE(form.TextCurDir[1].Locked());
    form.TextCurDir[1].SetFocus();
    form.TextCurDir[1].SetText("T:\\data\\sub");
    form.TextCurDir[1].UserKey(key::Enter, 0);
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\data\\sub");
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
}

// A dialog gives the focus back to the path box of the side that was active: that box is then
// the one that had the focus last, so that the next activation does not take it again.
TEST_F(PathBoxes, ABoxGivenTheFocusIsRememberedAsTheLastOne) {
    for (const int side : {1, 0}) {
        SCOPED_TRACE(side);
        app.LastFocusSide = -1;
        app.ActiveSide = static_cast<int16_t>(side);
        app.Main->FocusPathBox(side);
        EXPECT_EQ(app.LastFocusSide, side);
    }
}

}  // namespace
}  // namespace zarvik

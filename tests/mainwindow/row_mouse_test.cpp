/*
 * Drives the mouse handlers of the row labels directly and checks what presses, releases, moves
 * and double clicks do to the selection, the cursor row, the active side and the recorded hooks.
 * Time comes from a clock the tests move by hand, and the gap between two clicks helps decide
 * whether they count separately or together. Presses leave state in app.Input that releases, moves
 * and later clicks depend on, so the order of calls matters, and a case that must start afresh
 * resets that state. Labels from 100 up belong to the right window.
 */
#include <gtest/gtest.h>

#include "mainwindow/row_input_fixture.h"

namespace zarvik {
namespace {

using test::RowInputFixture;

class RowMouse : public RowInputFixture {
protected:
    // Both windows start with ten files, rows 0 to 9, so a click on a higher row hits a label
    // without an entry.
    RowMouse() {
        app.Opt.UseShiftForMultiSelect = 1;
        FillCount(0, 10);
        FillCount(1, 10);
    }
    // Clicks far enough apart in time to be plain clicks.
    void Later() { now += 2; }
    // The form gets the Shift key before the click, in the order a user's input arrives, and the
    // click carries Shift as well. The key code is passed as a variable because the handler can
    // change it.
    void ShiftClick(int index) {
        int k = key::Shift;
        int s = 1;
        MainFormKeyDown(app, k, s);
        Click(index, ui::kLeftButton, 1);
    }
};

struct ClickCase {
    const char* what;
    // The sign carries the Shift key, so label 0 cannot be Shift-clicked in this table; -100 means
    // row 0 of the right window.
    std::vector<int> indexes;  // left clicks in order, each plain (Shift where negative)
    std::vector<int> wantLeft, wantRight;
};

TEST_F(RowMouse, ClickAndRangeTable) {
    // A range uses up its anchor. In {1, -3, -5} the click anchors row 1, the first Shift click
    // selects 1 to 3, and the second finds no anchor and just toggles row 5. The range also takes
    // on the state of its anchor: in {1, -4, 2, -4} rows 1 to 4 are selected, the click on 2
    // deselects it, and the last Shift click clears 2 to 4, leaving row 1.
    const ClickCase cases[] = {
        {"click toggles", {2}, {2}, {}},
        {"second click untoggles", {2, 2}, {}, {}},
        {"Shift range downwards", {1, -4}, {1, 2, 3, 4}, {}},
        {"Shift range upwards", {4, -1}, {1, 2, 3, 4}, {}},
        {"Shift range in the right window", {103, -100}, {}, {0, 1, 2, 3}},
        {"Shift on the anchor row toggles it", {3, -3}, {}, {}},
        {"Shift without an anchor toggles and anchors", {1, -3, -5}, {1, 2, 3, 5}, {}},
        {"a deselecting anchor clears the range", {1, -4, 2, -4}, {1}, {}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillCount(0, 10);
        FillCount(1, 10);
        // The anchors are kept in app.Input, apart from the listings. One left over from the
        // previous case could turn a single Shift click into a range.
        for (int s : {0, 1}) app.Input.SelectAnchor[static_cast<size_t>(s)] = -1;
        for (int i : c.indexes) {
            // Without the pause the case {2, 2} would be the two halves of a double click and
            // toggle row 2 once instead of twice.
            Later();
            if (i < 0) {
                ShiftClick(-i);
            } else {
                Click(i);
            }
        }
        EXPECT_EQ(SelectedEntries(0), c.wantLeft);
        EXPECT_EQ(SelectedEntries(1), c.wantRight);
    }
}

TEST_F(RowMouse, ClickMovesTheCursorAndActivatesTheWindow) {
    app.ActiveSide = 0;
    Click(103);
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_EQ(app.Sides[1].CursorRow, 3);
    EXPECT_EQ(Row(1, 3).BorderStyle(), 1);
    EXPECT_EQ(app.Input.SelectAnchor[1], 3);
    // Ctrl is no modifier of its own on a row: it toggles like a plain click.
    Later();
    Click(104, ui::kLeftButton, 2);
    EXPECT_EQ(SelectedEntries(1), (std::vector<int>{3, 4}));
    // Without "Cursor follows click" the frame stays.
    app.Opt.KeyLineToClick = 0;
    Later();
    Click(101);
    // The frame is still on row 4, where the Ctrl click put it, although row 1 was clicked last.
    EXPECT_EQ(app.Sides[1].CursorRow, 4);
}

TEST_F(RowMouse, ReleaseOutsideTheRowForgetsThePress) {
    // The label height is in pixels and mouse positions are in twips, so the height is converted;
    // 30 twips more lies just below the row. The second click misses on the left, with a negative
    // x.
    const double below = form.LRLine[2].Height() * app.TwipsPerPixelY + 30;
    Click(2, ui::kLeftButton, 0, 300, below);
    Later();
    Click(2, ui::kLeftButton, 0, -15, 60);
    EXPECT_TRUE(SelectedEntries(0).empty());
    EXPECT_EQ(app.Input.LeftButtonDown, 0);
}

TEST_F(RowMouse, DoubleClickEntersADirectoryAndTheTrailingReleaseDoesNotToggle) {
    UseDataDrive("a.txt");
    Later();
    // DoubleClick sends a whole click, the double click and another click. By the last one the
    // window already lists sub, so its release lands on inner.txt in row 0, which must not become
    // selected.
    DoubleClick(0);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data\\sub");
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "inner.txt");
    EXPECT_TRUE(SelectedEntries(0).empty());
    EXPECT_EQ(app.Input.RangeDragArmed[0], 0);
    // A double click on a file opens it through its file type, deselected.
    FillNames(0, {"sub/", "a.txt"}, "T:\\data");
    Later();
    DoubleClick(1);
    ASSERT_EQ(opened.size(), 1u);
    // Kind 0 stands for a plain double click; the two-click kinds are numbered from 1.
    EXPECT_EQ(opened[0], std::make_pair(1, 0));
    EXPECT_TRUE(SelectedEntries(0).empty());
}

TEST_F(RowMouse, DoubleClickInAnArchiveEntersTheFolderOrKeepsTheFileSelected) {
    std::vector<std::string> shown;
    test::Install<test::ScriptedArchives>(app.Archives, app).On.DisplayArchiveInWindow = [&](const std::string& p) {
        shown.push_back(p);
    };
    // The scripted archive port just records the path and leaves the listing alone, so row 1 is
    // still readme.txt for the second double click. The folder path is the current archive path
    // joined with the name: "top" and "docs" give "top/docs".
    FillNames(0, {"docs/", "readme.txt"}, "C:\\a.zip");
    app.Sides[0].DirType = kDirTypeArchive;
    app.ArchiveListings[0].ArchivePath = "top";
    Later();
    DoubleClick(0);
    EXPECT_EQ(shown, (std::vector<std::string>{"top/docs"}));
    Later();
    DoubleClick(1);
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{1}));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(RowMouse, RightDoubleClickOpensTheDrivePopup) {
    int driveChanges = 0;
    test::Install<test::FakeDriveTable>(app, app.DriveTable).OnDriveChange = [&] { ++driveChanges; };
    // LRLineDblClick is told the label but not the button, so the right button has to be known
    // from this press.
    LRLineMouseDown(app, 102, ui::kRightButton, 0, 300, 60);
    int i = 102;
    LRLineDblClick(app, i);
    EXPECT_EQ(driveChanges, 1);
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_TRUE(opened.empty());
}

struct KindCase {
    const char* what;
    int first, firstButton, second, secondButton;
    int wantEntry, wantKind;  // -1: no activation
};

TEST_F(RowMouse, TwoClickKindsTable) {
    // The entry opened is that of the first click, and its window ends up active even when the
    // second click hits the other one: 104 then 2 opens entry 4 on the right. Labels 1 and 60 are
    // 59 apart, which is over the limit of 50. The second row needs no entry, as 60 lies past the
    // ten files, but the first does, so 70 then 4 opens nothing.
    const KindCase cases[] = {
        {"left then right on the same row", 3, 1, 3, 2, 3, 1},
        {"right then left on the same row", 3, 2, 3, 1, 3, 2},
        {"left then left in the other window", 2, 1, 100, 1, 2, 3},
        {"left then left more than 50 rows apart", 1, 1, 60, 1, 1, 3},
        {"left then right far apart", 104, 1, 2, 2, 4, 4},
        {"left row 99 and right row 0 are close", 99, 1, 100, 1, -1, -1},
        {"first row past the listing does nothing", 70, 1, 4, 1, -1, -1},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The hook adds to this list, so results of an earlier case would spoil the size check.
        opened.clear();
        Later();
        app.ActiveSide = static_cast<int16_t>(SideOfLabel(c.first));
        Click(c.first, c.firstButton);
        // Short enough to pair the two clicks; Later() before the first one keeps it from pairing
        // with the previous case.
        now += 0.2;
        Click(c.second, c.secondButton);
        if (c.wantKind < 0) {
            EXPECT_TRUE(opened.empty());
        } else {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], std::make_pair(c.wantEntry, c.wantKind));
            EXPECT_EQ(app.ActiveSide, SideOfLabel(c.first));
        }
    }
}

// Two quick left clicks on different rows of one window each toggle their row; two on the
// same row are the halves of a double click and toggle it once.
TEST_F(RowMouse, QuickClicksOnDifferentRowsEachCount) {
    struct Case {
        const char* what;
        int first, second;
        std::vector<int> want;
    };
    for (const Case& c : {Case{"neighbouring rows", 2, 3, {2, 3}}, Case{"rows apart", 1, 7, {1, 7}},
                          Case{"the same row", 4, 4, {4}}}) {
        SCOPED_TRACE(c.what);
        FillCount(0, 10);
        Later();
        Click(c.first);
        now += 0.1;
        Click(c.second);
        EXPECT_EQ(SelectedEntries(0), c.want);
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(RowMouse, ClickKindsWaitForTheDoubleClickTimeAfterANewListing) {
    Later();
    // The fixture sets this to 0 so that other tests are not held back. Here the listing has just
    // appeared, and a left and right click on row 3, otherwise kind 1, must open nothing.
    app.DirShownTime = static_cast<int32_t>(now);
    Click(3);
    now += 0.2;
    Click(3, ui::kRightButton);
    EXPECT_TRUE(opened.empty());
    // Coordinates of 0 (as Space sends them) never form a kind either.
    Later();
    Click(3, ui::kLeftButton, 0, 0, 0);
    now += 0.2;
    Click(3, ui::kRightButton, 0, 0, 0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(RowMouse, RightButtonMakesTheWindowActiveOrOpensThePopupMenu) {
    app.ActiveSide = 0;
    Later();
    Click(102, ui::kRightButton);  // short
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_EQ(popups, 0);
    EXPECT_TRUE(SelectedEntries(1).empty());

    Later();
    // Press and release are sent separately so that the clock can move while the button is down.
    LRLineMouseDown(app, 2, ui::kRightButton, 0, 300, 60);
    now += 1;  // held longer than the double-click time
    int i = 2;
    int b = ui::kRightButton;
    LRLineMouseUp(app, i, b, 0, 300, 60);
    EXPECT_EQ(popups, 1);

    Later();
    Click(3, ui::kRightButton, 1);  // with Shift
    EXPECT_EQ(popups, 2);

    app.Opt.RightButtonPopup = 1;
    Later();
    LRLineMouseDown(app, 4, ui::kRightButton, 0, 300, 60);
    // The release handler takes the label and button by reference and may rewrite them, so both
    // are set again before each call and b can be checked afterwards.
    i = 4;
    b = ui::kRightButton;
    LRLineMouseUp(app, i, b, 0, 300, 60);
    EXPECT_EQ(popups, 3);
    EXPECT_EQ(b, ui::kMiddleButton) << "the pop-up key is reported as the middle button";
}

TEST_F(RowMouse, PopupChoiceRunsACommandOrAButtonLayer) {
    std::vector<int> tops;
    test::FakeCommandRows rows(app);
    // Recording ExecBank shows which layer ran. "30" is a command number and runs with layer 0;
    // "+7.5" is button 7 with its second layer and runs with 1; "+7" finds command 0 in the first
    // layer and runs nothing, as does the empty choice.
    rows.Set(30, [&](App&, int16_t) { tops.push_back(app.ExecBank); });
    app.Opt.Buttons.resize(10);
    app.Opt.Buttons[7][1].Command = 30;
    app.Opt.Buttons[7][0].Command = 0;
    for (const char* tag : {"30", "+7.5", "+7", ""}) {
        popupTag = tag;
        Later();
        Click(2, ui::kRightButton, 1);
    }
    EXPECT_EQ(tops, (std::vector<int>{0, 1}));
    EXPECT_EQ(popups, 4);
}

// An entry of a button the bank no longer has runs nothing, whatever the record past the
// bank still holds.
TEST_F(RowMouse, APopupButtonPastTheBankRunsNothing) {
    int runs = 0;
    test::FakeCommandRows rows(app);
    rows.Set(30, [&](App&, int16_t) { ++runs; });
    // The record is larger than the bank on purpose: button 7 holds a runnable command but lies
    // past a ButtonCount of 5. Button 5 itself still counts, so "+5" gives the single run, while
    // the huge and the negative number must be turned away before they serve as an index.
    app.Opt.Buttons.resize(40);
    app.Opt.ButtonCount = 5;
    app.Opt.Buttons[5][0].Command = 30;
    app.Opt.Buttons[7][0].Command = 30;
    for (const char* tag : {"+7", "+1e30", "+-1", "+5"}) {
        popupTag = tag;
        Later();
        Click(2, ui::kRightButton, 1);
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(RowMouse, MiddleButtonRunsItsCommandOrThePopupMenu) {
    int tops = 0;
    test::FakeCommandRows rows(app);
    rows.Set(30, [&](App&, int16_t) { ++tops; });
    app.ActiveSide = 0;
    app.Opt.ThirdButtonAction = 31;  // command 30
    Later();
    Click(101, ui::kMiddleButton);
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(app.ActiveSide, 1);
    // The option holds the command number plus one, so this value means a command other than 30.
    // Nothing is counted, yet the clicked window still becomes active.
    app.Opt.ThirdButtonAction = static_cast<int16_t>(app.Language.CommandCount + 1);
    Later();
    Click(1, ui::kMiddleButton);
    EXPECT_EQ(tops, 1);
    EXPECT_EQ(app.ActiveSide, 0);
    // The value 1 stands for the pop-up menu instead of a command.
    app.Opt.ThirdButtonAction = 1;
    Later();
    Click(1, ui::kMiddleButton);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(SelectedEntries(0).empty());
}

TEST_F(RowMouse, BothButtonsOnASelectedRowStartADrag) {
    Later();
    Click(2);
    Later();
    // The right button goes down first and is still held when the left one follows; that pair on
    // the selected row starts the drag. The left press is then forgotten, so its release cannot
    // act as a click.
    LRLineMouseDown(app, 2, ui::kRightButton, 0, 300, 60);
    LRLineMouseDown(app, 2, ui::kLeftButton, 0, 300, 60);
    EXPECT_EQ(drags, (std::vector<int>{2}));
    EXPECT_EQ(app.Input.LeftButtonDown, 0);
    // On a row that is not selected nothing starts.
    app.Input = {};
    LRLineMouseDown(app, 3, ui::kRightButton, 0, 300, 60);
    LRLineMouseDown(app, 3, ui::kLeftButton, 0, 300, 60);
    EXPECT_EQ(drags.size(), 1u);
}

TEST_F(RowMouse, ARightClickTakenAsThePopupKeyDoesNotArmALaterDrag) {
    app.Opt.RightButtonPopup = 1;
    Later();
    Click(2);
    Later();
    Click(2, ui::kRightButton);  // short: the pop-up key
    EXPECT_EQ(popups, 1);
    Later();
    // The right release was reported as the middle button, yet the right press must be forgotten
    // all the same. Otherwise this left press on the selected row would look like both buttons
    // held and start a drag.
    LRLineMouseDown(app, 2, ui::kLeftButton, 0, 300, 60);
    EXPECT_TRUE(drags.empty());
}

TEST_F(RowMouse, MovingWithoutButtonsRearmsAndShiftDragExtendsTheRange) {
    // Both flags use -1 for armed and 0 for used up; a move with no button down arms them again.
    app.Input.PaintSelecting[0] = 0;
    app.Input.RangeDragArmed[0] = 0;
    LRLineMouseMove(app, 1, 0, 0, 300, 60);
    EXPECT_EQ(app.Input.PaintSelecting[0], -1);
    EXPECT_EQ(app.Input.RangeDragArmed[0], -1);
    Later();
    Click(1);
    Later();
    LRLineMouseMove(app, 2, ui::kLeftButton, 0, 300, 60);
    EXPECT_EQ(app.Input.PaintSelecting[0], 0);
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{1, 2}));
    app.ShiftHeld = 1;
    LRLineMouseMove(app, 4, ui::kLeftButton, 1, 300, 60);
    // Row 3 never got a move of its own: with Shift held, the drag fills the gap between row 2 and
    // row 4.
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{1, 2, 3, 4}));
    // Within a second after a double click moves are ignored.
    app.ShiftHeld = 0;
    app.Input.LastRowClickTime = now;
    LRLineMouseMove(app, 6, ui::kLeftButton, 0, 300, 60);
    EXPECT_EQ(SelectedEntries(0), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RowMouse, NothingWhileACommandRuns) {
    // Press, release and double click each have to respect this flag, since all three handlers are
    // called here.
    app.CommandBusy = kTrue;
    Click(2);
    int i = 2;
    LRLineDblClick(app, i);
    EXPECT_TRUE(SelectedEntries(0).empty());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace zarvik

/*
 * Checks the pixel positions, sizes and scroll ranges that a layout pass gives the main window on
 * the headless window system. The tests change options or listings, resize the window so that the
 * connected handler runs the pass, and read the results back from the form and from the app. Row
 * labels form one array, 0 to 99 for the left side and 100 to 199 for the right. Font, row height
 * and bank grid options take effect through their own calls, which have to run again after such an
 * option changes.
 */
#include "mainwindow/main_layout.h"

#include <gtest/gtest.h>

#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "support/scripted_ports.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// The main window without a display, its row labels and bank cells made as start-up makes
// them, laid out by resizing it as a user would.
class MainWindowLayout : public ::testing::Test {
protected:
    // The labels and cells must exist before the later calls set fonts and sizes on them.
    // ConnectLayout has to come before the first Resize, since the tests rely on the size change
    // itself to start the pass.
    void SetUp() override {
        form.Load = [] {};  // the window alone, without the program's start-up
        ui::Load(form);
        CreateDirLines(form);
        LoadButtons(app);
        ConnectLayout(app, form);
        ApplyRowFont(app);
        FixSmallControlSizes(app);
    }
    // Gives the window this client size in pixels; the size change runs the layout pass.
    void Resize(double w, double h) {
        // The form takes its outer size in twips, so the frame is added in pixels first and the
        // sum is converted. The scale is read on each call, which keeps this right after a test
        // has changed it.
        const ui::FrameMetrics fm = ws.FrameOf(form);
        form.SizeChangedBySystem((w + fm.Left + fm.Right) * ws.TwipsPerPixelX(),
                                 (h + fm.Top + fm.Bottom) * ws.TwipsPerPixelY());
    }
    int ShownRows(int side) {
        int n = 0;
        for (int i = 0; i < 100; ++i) n += form.LRLine[i + 100 * side].Visible() ? 1 : 0;
        return n;
    }

    // app is built on ws and form refers into app, so this order must stay: members are
    // constructed from top to bottom and destroyed in reverse.
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
};

// The expected numbers hang together. Rows are 14 pixels apart from 24 on, so 21 rows end at 24 +
// 21 * 14 = 318 and the horizontal scroll bar follows at 319. Label 120 is row 20 of the right
// side, the last one shown. A row 280.333 pixels wide holds 35 characters of 8 pixels, the
// remainder being dropped.
TEST_F(MainWindowLayout, ResizingPlacesTheControlsAsComputed) {
    Resize(640, 480);
    EXPECT_EQ(app.VisibleRows, 21);
    EXPECT_EQ(ShownRows(0), 21);
    EXPECT_EQ(ShownRows(1), 21);
    EXPECT_DOUBLE_EQ(form.LRLine[0].Top(), 24);
    EXPECT_DOUBLE_EQ(form.LRLine[120].Top(), 24 + 20 * 14);
    EXPECT_NEAR(form.LRLine[150].Left(), 351.667, 0.001);
    EXPECT_NEAR(form.LRLine[7].Width(), 280.333, 0.001);
    EXPECT_DOUBLE_EQ(form.HorizontalScroll[1].Top(), 319);
    EXPECT_DOUBLE_EQ(form.CommandMenuLine[4].Top(), 360);
    EXPECT_DOUBLE_EQ(form.LabelParent[1].Left(), 632);
    EXPECT_DOUBLE_EQ(form.Line1.X1(), 324);
    EXPECT_DOUBLE_EQ(form.TextCurDir[0].Top(), 336);
    // Courier at 10 points: blanks of 8 pixels.
    EXPECT_EQ(app.Sides[0].CharsPerRow, 35);
    EXPECT_EQ(app.Sides[1].DisplayWidth, 29);
    EXPECT_EQ(app.ListWidthChars, 75);

    // The bank under the rows, its cells recorded for the bank.
    ASSERT_EQ(form.LabelCommand.Count(), 30);
    EXPECT_DOUBLE_EQ(form.LabelCommand[7].Left(), 126);
    EXPECT_DOUBLE_EQ(form.LabelCommand[7].Top(), 399);
    EXPECT_DOUBLE_EQ(form.ImageLabel[7].Width(), 92);
    EXPECT_DOUBLE_EQ(app.ButtonCells[7].Top, 399);
    EXPECT_DOUBLE_EQ(app.ButtonCells[29].Height, 16);
    EXPECT_TRUE(form.VSlider[0].Visible());
    EXPECT_TRUE(form.VSlider[1].Visible());
    EXPECT_DOUBLE_EQ(form.VSlider[1].Top(), 378);

    // Very tall: every label but the last of each side; small: three rows.
    Resize(640, 2000);
    EXPECT_EQ(ShownRows(0), 99);
    EXPECT_FALSE(form.LRLine[99].Visible());
    EXPECT_FALSE(form.LRLine[199].Visible());
    Resize(200, 100);
    EXPECT_EQ(ShownRows(1), 3);
    EXPECT_GE(form.LRLine[100].Width(), 1);
}

TEST_F(MainWindowLayout, ScrollRangesFollowTheListings) {
    // The vertical range follows LastEntry and not the single stored entry: index 100 with 21
    // visible rows gives 100 - 21 + 1 = 80, and a page is 21 - 1 = 20 rows.
    app.Sides[1].LastEntry = 100;
    app.Sides[1].DirEntries.resize(1);
    app.Sides[1].DirEntries[0].Line() = std::string(50, 'x');
    app.ActiveSide = kLeftSide;
    Resize(640, 480);
    EXPECT_EQ(form.VerticalScroll[0].Max(), 0);
    EXPECT_EQ(form.VerticalScroll[1].Max(), 80);
    EXPECT_EQ(form.VerticalScroll[1].LargeChange(), 20);
    EXPECT_EQ(form.HorizontalScroll[1].Max(), 15);  // 50 characters in rows of 35
    // Setting the ranges of both sides must leave the active side as it was, and the synchronising
    // flag must be off again afterwards.
    EXPECT_EQ(app.ActiveSide, kLeftSide);
    EXPECT_EQ(app.ScrollSyncing, kFalse);
}

TEST_F(MainWindowLayout, WhileStartingUpThePassPlacesButLeavesTheRanges) {
    app.StartingUp = kTrue;
    // The 7 can survive only if the pass leaves the range alone, while the new count of 29 rows
    // shows that the pass did run.
    form.HorizontalScroll[0].SetMax(7);
    Resize(800, 600);
    EXPECT_EQ(app.VisibleRows, 29);
    EXPECT_EQ(form.HorizontalScroll[0].Max(), 7);
    app.CommandBusy = kTrue;  // a running command leaves the window as it is
    Resize(640, 480);
    EXPECT_EQ(app.VisibleRows, 29);
}

TEST_F(MainWindowLayout, RowFontFallsBackToCourierAndRestacksTheRows) {
    ws.SetAvailableFonts({"Courier", "Arial"});
    app.Opt.DirFontName = "arial";  // the system knows it only as "Arial"
    app.Opt.LineHeight = 20;
    ApplyRowFont(app);
    EXPECT_EQ(form.LRLine[0].FontName(), "Courier");
    EXPECT_EQ(form.LRLine[199].FontName(), "Courier");
    EXPECT_EQ(app.ProportionalFont, kFalse);
    // No resize has happened yet, so ApplyRowFont itself must restack the labels: row 5 lies 5 *
    // 20 = 100 pixels below row 0 on both sides.
    EXPECT_DOUBLE_EQ(form.LRLine[5].Top(), form.LRLine[0].Top() + 100);
    EXPECT_DOUBLE_EQ(form.LRLine[105].Top(), form.LRLine[100].Top() + 100);
    EXPECT_DOUBLE_EQ(form.LRLine[150].Height(), 20);

    app.Opt.DirFontName = "Arial";
    app.Opt.DirFontBold = kTrue;
    ApplyRowFont(app);
    EXPECT_EQ(form.LRLine[42].FontName(), "Arial");
    EXPECT_TRUE(form.LRLine[42].FontBold());
    EXPECT_EQ(app.ProportionalFont, kTrue);
    Resize(640, 480);
    EXPECT_EQ(app.Sides[0].CharsPerRow, 35);  // estimated at 8 pixels for 10 points
}

TEST_F(MainWindowLayout, ARowHeightOfZeroStillLaysOut) {
    app.Opt.LineHeight = 0;
    ApplyRowFont(app);
    EXPECT_DOUBLE_EQ(form.LRLine[3].Height(), kLeastRowHeight);
    Resize(640, 480);
    // The count stops at 99, the same limit that the very tall window reaches.
    EXPECT_EQ(app.VisibleRows, 99);
}

TEST_F(MainWindowLayout, BankOnTopRestacksTheRowsOnEveryResize) {
    app.Opt.ButtonsAtTop = 1;
    Resize(640, 480);
    // The bank pushes the first row down from 24 to 128, while the rows stay 14 pixels apart: row
    // 10 is 140 lower.
    EXPECT_DOUBLE_EQ(form.LRLine[0].Top(), 128);
    EXPECT_DOUBLE_EQ(form.LRLine[10].Top(), 128 + 140);
    EXPECT_DOUBLE_EQ(form.LabelCommand[0].Top(), form.TextStatusbar.Top() + 22);
    Resize(640, 600);
    EXPECT_DOUBLE_EQ(form.LRLine[110].Top(), form.LRLine[100].Top() + 140);
}

TEST_F(MainWindowLayout, DividerDragAndCentre) {
    Resize(640, 480);
    // Dragged towards the left edge and released: the divider stops at its limit.
    form.CommandMiddle.UserMouseDown(ui::kLeftButton, 0, 0, 0);
    // Mouse distances are in twips: 300 pixels to the left at 15 twips each.
    form.CommandMiddle.UserMouseMove(ui::kLeftButton, 0, -300 * 15, 0);
    EXPECT_NEAR(form.CommandMiddle.Left(), 18, 1);
    form.CommandMiddle.UserMouseUp(ui::kLeftButton, 0, 0, 0);
    EXPECT_EQ(app.Opt.DividerPercent, -32);
    // The option is a percentage of the window width: 32 percent of 640 is 204.8 pixels, which the
    // left rows lose, leaving 75.533.
    EXPECT_NEAR(form.LRLine[0].Width(), 280.333 - 204.8, 0.001);

    form.CommandShowMiddle.UserMouseDown(ui::kLeftButton, 0, 0, 0);  // only the right button centres
    EXPECT_EQ(app.Opt.DividerPercent, -32);
    form.CommandShowMiddle.UserMouseDown(ui::kRightButton, 0, 0, 0);
    EXPECT_EQ(app.Opt.DividerPercent, 0);
    EXPECT_NEAR(form.LRLine[0].Width(), 280.333, 0.001);
}

TEST_F(MainWindowLayout, MinimisingReleasesTheMouseAndGoesToTheTrayOnce) {
    Resize(640, 480);
    form.Show();
    form.CheckHoldMouse.SetValue(1);
    ws.ClipCursor(ui::RectPx{0, 0, 100, 100});
    app.Opt.UseTrayWhenMinimized = 1;
    int hooks = 0;
    // Counting the calls reveals a second hook, which the tray state alone would not show.
    test::Install<test::ScriptedWindowOrder>(app.WindowOrder, app).On.HookWindow = [&] { ++hooks; };
    form.SetWindowState(ui::WindowState::Minimized);
    EXPECT_FALSE(ws.CursorClip().has_value());
    EXPECT_TRUE(ws.TrayShown());
    EXPECT_EQ(app.InTray, kTrue);
    EXPECT_FALSE(form.Visible());
    LayoutMainWindow(app);  // already in the tray: no second icon, no second hook
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(app.LastWindowState, 0);
}

TEST_F(MainWindowLayout, SmallControlsOnADenserScreen) {
    EXPECT_DOUBLE_EQ(form.TextCurDir[1].Height(), 24);
    EXPECT_DOUBLE_EQ(form.CommandNextBuffer[0].FontSize(), 14);
    ws.SetTwipsPerPixel(12, 12);
    Resize(640, 480);
    // SetUp fixed the sizes at the former scale, so this has to run again. At 12 twips a pixel, an
    // inch of 1440 twips has 120 pixels.
    FixSmallControlSizes(app);
    EXPECT_DOUBLE_EQ(form.CommandPreviousBuffer[1].FontSize(), 11);
    EXPECT_DOUBLE_EQ(form.CommandMenuLine[8].Height(), 14);
}

TEST_F(MainWindowLayout, BankCellsFollowTheGrid) {
    app.Opt.ButtonColumns = 4;
    app.Opt.ButtonRows = 2;
    // LoadButtons can be called again and fits the cell arrays to columns times rows: the 30 cells
    // made in SetUp shrink to 4 * 2 = 8, then grow to 4 * 3 = 12.
    LoadButtons(app);
    EXPECT_EQ(form.LabelCommand.Count(), 8);
    EXPECT_EQ(form.ImageLabel.Count(), 8);
    app.Opt.ButtonRows = 3;
    LoadButtons(app);
    ASSERT_EQ(form.LabelCommand.Count(), 12);
    EXPECT_TRUE(form.LabelCommand[11].Visible());
    EXPECT_FALSE(form.ImageLabel[11].Visible());

    app.Opt.ButtonCount = 100;
    SetSliderMain(app);
    EXPECT_EQ(app.Opt.ButtonCount, 100);  // 25 rows of 4
    // With 3 of the 25 rows showing, the last possible top row is 25 - 3 = 22, and one page is 3
    // rows.
    EXPECT_EQ(form.VSlider[0].Max(), 22);
    EXPECT_EQ(form.VSlider[1].LargeChange(), 3);
    EXPECT_EQ(app.CommandBusy, kFalse);
    Resize(640, 480);
    EXPECT_DOUBLE_EQ(app.ButtonCells[11].Top, form.LabelCommand[11].Top());
    // Cell 11 is 2 * 4 + 3, so it stands in column 3 of row 2 and shares its left edge with cell
    // 3.
    EXPECT_DOUBLE_EQ(app.ButtonCells[11].Left, form.LabelCommand[3].Left());
}

}  // namespace
}  // namespace zarvik

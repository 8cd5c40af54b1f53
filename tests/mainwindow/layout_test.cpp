/*
 * Checks the window layout as pure arithmetic: a client size, a row height and the options go in,
 * and pixel places come out. ComputeMainLayout first settles the number of visible rows, then
 * derives from it the lower edge of the rows, the controls beneath and the button bank, which
 * ComputeBankGeometry splits into cells. Most expected values belong to a worked window of 640 by
 * 480 with rows 14 high. Places are optional values, and an empty one means that the control keeps
 * what it has.
 */
#include "mainwindow/layout.h"

#include <gtest/gtest.h>

#include "shared/options.h"

namespace zarvik {
namespace {

// The window as it stands at 15 twips per pixel before the first pass (design places).
MainLayoutInput Window(double w, double h) {
    // Fields not set here keep their defaults, and tests that need a font, scroll data or earlier
    // widths fill them in afterwards.
    MainLayoutInput in;
    in.ClientWidth = w;
    in.ClientHeight = h;
    in.RowHeight = 14;
    in.RowsLeft = 9;
    return in;
}

// A half goes to the even neighbour, so 2.5 goes down and 3.5 up. Adding 0.5 and flooring would
// give 3 for the first and shift controls by a pixel.
TEST(MainLayout, RoundsHalvesToEven) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.51), 3);
    EXPECT_EQ(RoundHalfEven(-0.4), 0);
}

TEST(MainLayout, WorkedExampleOf640By480) {
    Options opt;
    const MainLayout L = ComputeMainLayout(Window(640, 480), opt);
    // (480 - 156) / 14 - 2 = 21.14, cut to 21 rows. The block height is then 21 * 14 + 21 = 315.
    EXPECT_EQ(L.VisibleRows, 21);
    EXPECT_DOUBLE_EQ(L.UpperBlock, 315);
    EXPECT_DOUBLE_EQ(L.RowsTop, 24);
    EXPECT_DOUBLE_EQ(L.LowerEdge, 318);
    EXPECT_DOUBLE_EQ(L.RowsTop + L.VisibleRows * 14, 318);  // the rows end at the lower edge
    EXPECT_DOUBLE_EQ(*L.HorizontalScroll[0].Top, 319);
    EXPECT_DOUBLE_EQ(*L.HorizontalScroll[1].Top, 319);
    EXPECT_DOUBLE_EQ(*L.CommandMenuLine[0].Top, 360);
    // The bank starts 60 below the lower edge: 318 + 60 = 378. The sliders beside it share this
    // top and take 480 - 315 - 65 = 100 in height.
    EXPECT_DOUBLE_EQ(L.Bank.Top, 378);
    EXPECT_DOUBLE_EQ(*L.VSlider[0].Height, 100);
    EXPECT_DOUBLE_EQ(*L.VSlider[0].Top, 378);
    EXPECT_DOUBLE_EQ(L.Middle, 320);
    EXPECT_NEAR(*L.LeftRows.Width, 280.333, 0.001);
    EXPECT_FALSE(L.LeftRows.Left.has_value());  // the left rows keep their left edge
    // The two row blocks are not placed evenly about the middle: the right one starts 475 / 15 =
    // 31.67 after it, and its width of 280.33 brings it to the right parent bar at 632.
    EXPECT_NEAR(*L.RightRows.Left, 351.667, 0.001);
    EXPECT_NEAR(*L.RightRows.Left + *L.RightRows.Width, 632, 1e-9);
    EXPECT_DOUBLE_EQ(*L.LabelParent[1].Left, 632);
    EXPECT_DOUBLE_EQ(*L.LabelParent[0].Height, 315);

    // The middle column, rounded to whole pixels.
    EXPECT_DOUBLE_EQ(*L.CheckAlwaysOnTop.Left, 313);   // 320 - 6.67
    EXPECT_DOUBLE_EQ(*L.CommandMenu.Left, 292);        // 320 - 28
    EXPECT_DOUBLE_EQ(*L.VerticalScroll[1].Left, 332);  // 320 + 12
    EXPECT_DOUBLE_EQ(*L.CommandShowMiddle.Left, 314);  // 320 - 6
    EXPECT_DOUBLE_EQ(L.Line2.X, 316);
    EXPECT_DOUBLE_EQ(L.Line1.X, 324);
    EXPECT_DOUBLE_EQ(L.Line1.Y2, 318);
    // The scroll bars start below the middle column's upper controls, at about 39.27. This value
    // is not rounded, unlike the left edges above.
    const double M = 24 + 229.0 / 15;
    EXPECT_DOUBLE_EQ(*L.VerticalScroll[0].Top, M + 1);
    EXPECT_DOUBLE_EQ(*L.VerticalScroll[0].Height, 318 - M);
    EXPECT_DOUBLE_EQ(*L.CommandMiddle.Height, 315 - 40);
    EXPECT_NEAR(*L.CommandMiddle.Left, 320 - 7.0 / 3, 1e-9);

    // Under the rows: the path row sits under the horizontal scroll bars.
    EXPECT_DOUBLE_EQ(*L.TextCurDir[0].Top, 336);
    EXPECT_DOUBLE_EQ(*L.CommandParentB[1].Top, 319);
    EXPECT_DOUBLE_EQ(*L.CommandReRead[0].Top, 336);
    EXPECT_DOUBLE_EQ(*L.CommandDragAdd.Top, 355);
    // Nine menu buttons share 640 - 16 = 624 pixels from x = 8, about 69.33 each, so the last one
    // ends at 632.
    EXPECT_NEAR(*L.CommandMenuLine[8].Left, 8 + 624.0 * 8 / 9, 1e-9);
    EXPECT_NEAR(*L.CommandMenuLine[3].Width, 624.0 / 9, 1e-9);
    EXPECT_DOUBLE_EQ(*L.TextStatusbar.Width, 624);
    EXPECT_EQ(L.ListWidthChars, 75);  // (640 - 8 - 8) / 8 - 3
}

TEST(MainLayout, BankOfTheWorkedExampleFollowsTheRows) {
    Options opt;  // 6 x 5 cells, gaps 4 and 3, borders, both sliders, 96 buttons
    const MainLayout L = ComputeMainLayout(Window(640, 480), opt);
    const BankGeometry& g = L.Bank;
    EXPECT_TRUE(g.LeftSliderShown);
    EXPECT_TRUE(g.RightSliderShown);
    // Drawn borders add 2 to both gaps, 4 to 6 and 3 to 5. The last cell needs no gap after it,
    // hence the height (100 + 5) / 5 - 5 = 16.
    EXPECT_DOUBLE_EQ(g.GapH, 6);
    EXPECT_DOUBLE_EQ(g.GapV, 5);
    EXPECT_DOUBLE_EQ(g.CellHeight, 16);
    // (640 - 25 - 28 + 6) / 6 - 6 = 92.83, cut to whole pixels so that the six columns cannot run
    // into the right slider.
    EXPECT_DOUBLE_EQ(g.CellWidth, 92);
    ASSERT_EQ(g.Cells.size(), 30u);
    // Cells are stored row by row, so index 7 is the second column of the second row: 28 + 98 =
    // 126 and 378 + 21 = 399.
    EXPECT_DOUBLE_EQ(g.Cells[7].Left, 126);
    EXPECT_DOUBLE_EQ(g.Cells[7].Top, 399);
    EXPECT_DOUBLE_EQ(g.Cells[7].Width, 92);
    EXPECT_DOUBLE_EQ(g.Cells[7].Height, 16);
    EXPECT_DOUBLE_EQ(g.Cells[0].Left, 28);
    EXPECT_DOUBLE_EQ(g.Cells[29].Top, 378 + 4 * 21);
    // The grid fills the slider height and stays left of the right slider.
    EXPECT_LE(g.Cells[29].Top + g.CellHeight, 378 + 100);
    EXPECT_LE(g.Cells[5].Left + g.CellWidth, 640 - 25);
}

TEST(MainLayout, WindowSizes) {
    struct Case {
        double w, h;
        int rows;
    };
    // The row count is held between 3 and 99. Between these limits it is (h - 156) / 14 - 2 cut to
    // a whole number, so 240 gives 4, while 1600 would give 101 and stops at 99.
    const Case cases[] = {
        {640, 480, 21},
        {1, 1, 3},        // smallest: three rows whatever the room
        {120, 180, 3},    // 180 - 156 leaves less than five rows
        {640, 226, 3},    // exactly five rows of room
        {640, 240, 4},
        {6000, 480, 21},  // very wide
        {640, 1600, 99},  // as many rows as there are labels
        {640, 20000, 99}, // very tall
    };
    Options opt;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const MainLayout L = ComputeMainLayout(Window(c.w, c.h), opt);
        EXPECT_EQ(L.VisibleRows, c.rows);
        // The edge follows the limited row count, so in a tiny window it lies below the window
        // itself.
        EXPECT_DOUBLE_EQ(L.LowerEdge, 24 + c.rows * 14);
        EXPECT_GE(*L.LeftRows.Width, 1);
        EXPECT_GE(*L.RightRows.Width, 1);
        EXPECT_GE(*L.TextCurDir[0].Width, 1);
        EXPECT_GE(*L.TextCurDir[1].Width, 1);
        EXPECT_GE(*L.HorizontalScroll[1].Width, 1);
        // A size no control can take is left out instead of set.
        for (const PlacePx* p : {&L.VSlider[0], &L.CommandMiddle, &L.TextStatusbar, &L.List, &L.CommandMenuLine[0]}) {
            // An empty size counts as 0 here: the test only rules out that a negative size is
            // handed to a control.
            EXPECT_GE(p->Width.value_or(0), 0);
            EXPECT_GE(p->Height.value_or(0), 0);
        }
        EXPECT_GE(L.Bank.CellWidth, 1);
        EXPECT_GE(L.Bank.CellHeight, 1);
        EXPECT_EQ(L.VScrollLargeChange, c.rows - 1);
    }
    // Where there is room, the right rows end at the right parent bar.
    const MainLayout wide = ComputeMainLayout(Window(6000, 480), opt);
    EXPECT_NEAR(*wide.RightRows.Left + *wide.RightRows.Width, *wide.LabelParent[1].Left, 1e-9);
    // A low window has no room for the bank sliders: their height stays as it was.
    EXPECT_FALSE(ComputeMainLayout(Window(640, 120), opt).VSlider[0].Height.has_value());
}

TEST(MainLayout, BankExtraHeightTakesRowsAway) {
    Options opt;
    opt.BankExtraHeight = 70;
    const MainLayout L = ComputeMainLayout(Window(640, 480), opt);
    EXPECT_EQ(L.VisibleRows, 16);  // (480 - 156 - 70) / 14 - 2
    // The 70 pixels cost exactly five rows of 14, and the sliders gain the same amount: 170
    // instead of 100.
    EXPECT_DOUBLE_EQ(*L.VSlider[0].Height, 480 - (16 * 14 + 21) - 65);
}

TEST(MainLayout, RowHeightOfZeroKeepsALeastHeight) {
    Options opt;
    MainLayoutInput in = Window(640, 480);
    // Zero would divide by zero and a negative height would give a negative row count. The least
    // height replaces both, and the count then reaches its limit of 99.
    for (double r : {0.0, -3.0}) {
        in.RowHeight = r;
        const MainLayout L = ComputeMainLayout(in, opt);
        EXPECT_EQ(L.VisibleRows, 99);
        EXPECT_DOUBLE_EQ(L.UpperBlock, 99 * kLeastRowHeight + 21);
    }
}

TEST(MainLayout, DividerShiftsBothWindows) {
    struct Case {
        int percent;
        double w, left, right;
    };
    // Half the width less the offset of the right block and its margin: 320 - 30.67 - 9 = 280.33.
    // A divider shift is added on one side and taken from the other.
    const double wr = 320 - 460.0 / 15 - 9;  // base row width at 640
    const Case cases[] = {
        {32, 640, wr + 204.8, wr - 204.8},
        {-32, 640, wr - 204.8, wr + 204.8},
        {10, 640, wr + 64, wr - 64},
        {32, 200, 100 - 460.0 / 15 - 9 + 64, 1},   // never below one pixel
        {-32, 200, 1, 100 - 460.0 / 15 - 9 + 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Options opt;
        opt.DividerPercent = static_cast<int16_t>(c.percent);
        const MainLayout L = ComputeMainLayout(Window(c.w, 480), opt);
        // The shift in pixels: 32 percent of 640 is 204.8. In the 200 wide window it is 64, more
        // than the base width of 60.33, so the losing side stops at 1.
        const double d = c.w / 100 * c.percent;
        EXPECT_NEAR(*L.LeftRows.Width, c.left, 1e-9);
        EXPECT_NEAR(*L.RightRows.Width, c.right, 1e-9);
        EXPECT_NEAR(*L.HorizontalScroll[0].Width, c.left, 1e-9);
        // The left edge moves by the full shift even where the width had to stop at one pixel.
        EXPECT_NEAR(*L.RightRows.Left, c.w / 2 + 475.0 / 15 + d, 1e-9);
        EXPECT_DOUBLE_EQ(*L.CheckModal.Left, RoundHalfEven(c.w / 2 - 100.0 / 15 + d));
        // The offset is rounded before it is applied to the middle: at 32 percent 4 - 204.8 =
        // -200.8 becomes -201, which puts the line at 521.
        EXPECT_DOUBLE_EQ(L.Line2.X, c.w / 2 - RoundHalfEven(4 - d));
        EXPECT_DOUBLE_EQ(L.Line1.X, c.w / 2 + RoundHalfEven(d + 4));
    }
}

// The percent is the place of the divider within the list width less 50, so the middle gives 0. It
// is held within 32 either way, which keeps positions outside the list, such as -50, usable.
TEST(MainLayout, DividerReleaseStoresAPercentWithinRange) {
    EXPECT_EQ(DividerPercentAt(312, 624), 0);
    EXPECT_EQ(DividerPercentAt(400, 624), 14);  // 64.1 - 50
    EXPECT_EQ(DividerPercentAt(0, 624), -32);
    EXPECT_EQ(DividerPercentAt(-50, 624), -32);
    EXPECT_EQ(DividerPercentAt(620, 624), 32);
    EXPECT_FALSE(DividerPercentAt(300, 0).has_value());  // no list width: nothing to measure
}

TEST(MainLayout, CharactersPerRowByFont) {
    Options opt;
    MainLayoutInput in = Window(640, 480);
    struct Case {
        bool proportional;
        double size, blank;
        int16_t chars;
    };
    // A fixed font divides the row width by the blank's width. A proportional one ignores the
    // blank and estimates from the font size, so size 12 gives 28 even with a blank of 5.
    const Case cases[] = {
        {false, 9.75, 7.8, 35},   // 280.33 / 7.8: whole blanks only
        {false, 9.75, 7, 40},
        {true, 9.75, 7.8, 35},    // estimated at 8 pixels a character
        {true, 12, 5, 28},        // 280.33 / 10
        {true, 1, 7.8, 17},       // too small to estimate: as before
        {false, 9.75, 0, 17},     // a blank without width measures nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.proportional << " " << c.size << " " << c.blank);
        in.ProportionalFont = c.proportional;
        in.RowFontSize = c.size;
        in.BlankWidth = c.blank;
        // The earlier count is given so that a font that cannot be measured shows up as an
        // unchanged 17.
        in.CharsPerRow = {17, 17};
        const MainLayout L = ComputeMainLayout(in, opt);
        EXPECT_EQ(L.CharsPerRow[0], c.chars);
        EXPECT_EQ(L.CharsPerRow[1], c.chars);
        // The name column leaves 6 characters for the rest of the row but never falls below 11: 35
        // gives 29 and 17 just reaches 11.
        EXPECT_EQ(L.DisplayWidth[0], std::max(c.chars - 6, 11));
    }
    // Without the automatic width the name column stays.
    opt.AutoAdjustDisplayWidth = 0;
    in.DisplayWidth = {25, 30};
    EXPECT_EQ(ComputeMainLayout(in, opt).DisplayWidth, (std::array<int16_t, 2>{25, 30}));
}

TEST(MainLayout, ScrollRanges) {
    Options opt;
    MainLayoutInput in = Window(640, 480);  // 21 rows
    in.BlankWidth = 7.8;                    // 35 characters per row
    // These are the indexes of the last entries, not counts: 20 means 21 entries, which exactly
    // fill the 21 rows.
    in.LastEntry = {20, 500};
    // Side 1 has no first line to measure, so its range comes from the name column plus 32
    // characters instead.
    in.FirstLineLength = {60, 0};
    const MainLayout L = ComputeMainLayout(in, opt);
    EXPECT_EQ(L.VScrollMax[0], 0);    // the listing fits
    EXPECT_EQ(L.VScrollMax[1], 480);  // 500 - 21 + 1
    EXPECT_EQ(L.VScrollLargeChange, 20);
    EXPECT_EQ(L.HScrollMax[0], 25);             // 60 - 35
    EXPECT_EQ(L.HScrollMax[1], 29 + 32 - 35);   // name column 35 - 6 = 29, plus 32
    in.FirstLineLength = {10, 10};
    // Ten characters fit into 35, and the negative difference becomes 0.
    EXPECT_EQ(ComputeMainLayout(in, opt).HScrollMax, (std::array<int32_t, 2>{0, 0}));
}

TEST(MainLayout, BankOnTop) {
    Options opt;
    opt.ButtonsAtTop = 1;
    const MainLayout L = ComputeMainLayout(Window(640, 480), opt);
    EXPECT_EQ(L.VisibleRows, 21);
    // The rows move to the bottom: 480 - 315 - 37 = 128. Their lower edge is 128 + 21 * 14 = 422,
    // the same value the next line reaches from the block height.
    EXPECT_DOUBLE_EQ(L.RowsTop, 480 - 315 - 37);
    EXPECT_DOUBLE_EQ(L.LowerEdge, 315 + 128 - 21);
    EXPECT_DOUBLE_EQ(L.Bank.Top, 0 + 22);  // 22 below the top of the status line
    EXPECT_DOUBLE_EQ(*L.LeftRows.Top, 128);
}

TEST(BankGeometry, Sliders) {
    struct Case {
        int16_t useSliders, count;
        bool left, right;
        double firstLeft, cellWidth;
    };
    const Case cases[] = {
        {0, 96, true, true, 28, 92},
        {1, 96, true, false, 28, 96},   // (640 - 25 - 28 + 21 + 6) / 6 - 6 = 96.33
        {2, 96, false, true, 5, 96},    // (640 - 25 - 5 + 6) / 6 - 6 = 96.67
        {0, 30, false, false, 5, 100},  // every button fits: no slider at all
        {1, 12, false, false, 5, 100},
    };
    // Whether a slider shows depends on the button count first: 30 buttons fill the 6 x 5 grid, so
    // the slider option no longer matters. Without the left slider the grid starts at 5 instead of
    // 28, and without the right one it gains 21 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.useSliders << " " << c.count);
        Options opt;
        opt.UseSliders = c.useSliders;
        opt.ButtonCount = c.count;
        const BankGeometry g = ComputeBankGeometry(opt, 640, 318, 100);
        EXPECT_EQ(g.LeftSliderShown, c.left);
        EXPECT_EQ(g.RightSliderShown, c.right);
        EXPECT_DOUBLE_EQ(g.FirstLeft, c.firstLeft);
        EXPECT_DOUBLE_EQ(g.CellWidth, c.cellWidth);
        const double right = g.Cells[5].Left + g.CellWidth;
        // The last column may use the 21 pixels of a hidden right slider, but must end before a
        // visible one.
        EXPECT_LE(right, 640 - 25 + (c.right ? 0 : 21));
    }
}

TEST(BankGeometry, NarrowLowAndBorderless) {
    Options opt;
    BankGeometry g = ComputeBankGeometry(opt, 50, 318, 10);
    // (50 - 25 - 28 + 6) / 6 - 6 is negative, so the least width applies. The height, (10 + 5) / 5
    // - 5 = -2, has a different least value of 1.
    EXPECT_DOUBLE_EQ(g.CellWidth, 10);  // no room: ten pixels, not one
    EXPECT_DOUBLE_EQ(g.CellHeight, 1);
    EXPECT_DOUBLE_EQ(g.Cells[6].Top, 378 + 1 + 5);

    opt.DrawBorder = 0;
    opt.ButtonColumns = 4;
    opt.ButtonRows = 2;
    g = ComputeBankGeometry(opt, 640, 318, 100);
    EXPECT_DOUBLE_EQ(g.GapH, 4);
    EXPECT_DOUBLE_EQ(g.GapV, 3);
    EXPECT_DOUBLE_EQ(g.CellHeight, 48);  // (100 + 3) / 2 - 3 = 48.5
    ASSERT_EQ(g.Cells.size(), 8u);
    // Index 7 is now the last of 4 x 2 cells. With 96 buttons for 8 cells both sliders still show,
    // so the grid starts at 28.
    EXPECT_DOUBLE_EQ(g.Cells[7].Left, 28 + 3 * (g.CellWidth + 4));
    EXPECT_DOUBLE_EQ(g.Cells[7].Top, 378 + 51);
}

TEST(BankGeometry, ButtonCountBecomesWholeRows) {
    struct Case {
        int16_t columns, rows, count;
        int32_t scroll;
        int16_t after;
    };
    // The count is rounded up to full rows: 100 buttons in 6 columns need 17 rows, which makes
    // 102. The returned value is the rows beyond the visible ones, 17 - 5 = 12.
    const Case cases[] = {
        {6, 5, 96, 11, 96},
        {6, 5, 100, 12, 102},
        {6, 5, 20, 0, 30},  // at least one full grid
        {4, 3, 100, 22, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows << " " << c.count);
        Options opt;
        opt.ButtonColumns = c.columns;
        opt.ButtonRows = c.rows;
        opt.ButtonCount = c.count;
        // Button 50 lies past the count of 30 in the third case, so it survives there only because
        // the spare buttons are kept as well.
        opt.Buttons[50][1].Caption = "kept";
        EXPECT_EQ(SizeBankToWholeRows(opt), c.scroll);
        EXPECT_EQ(opt.ButtonCount, c.after);
        ASSERT_EQ(opt.Buttons.size(), static_cast<size_t>(c.after) + kSpareButtons + 1);
        EXPECT_EQ(opt.Buttons[50][1].Caption, "kept");
    }
}

}  // namespace
}  // namespace zarvik

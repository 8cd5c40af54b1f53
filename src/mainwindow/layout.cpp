/*
 * Turns the client size, the options and a few measured control places into new places for the
 * main window's controls, without touching a window. ComputeMainLayout builds on its own figures:
 * the row count N gives the block height U and its top T, these give the menu bottom M and the
 * lower edge E, and most later places are sums on them, the middle C and the divider shift D.
 * Order matters, since each figure is read further down. The small helpers guard against sizes and
 * numbers that a control or field cannot hold.
 */
#include "mainwindow/layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shared/options.h"

namespace zarvik {

// 2.5 rounds to 3, which is odd, so 1 comes off and the result is 2; 3.5 gives 4 and stays.
// copysign turns the correction towards zero for negative values too: -2.5 becomes -3, then -2.
double RoundHalfEven(double v) {
    const double r = std::round(v);
    // std::round takes halves away from zero; pull those back to the even neighbour.
    if (std::fabs(v - std::trunc(v)) == 0.5 && std::fmod(r, 2.0) != 0) return r - std::copysign(1.0, v);
    return r;
}

std::optional<int16_t> DividerPercentAt(double left, double listWidth) {
    if (!(listWidth > 0)) return std::nullopt;
    // A release at 450 in a list 600 wide is 75 percent, so the divider goes 25 percent right of
    // the middle; at 0 the -50 is held at -32. The clamp also keeps the cast within int16_t.
    const double percent = RoundHalfEven(std::floor(left / listWidth * 100) - 50);
    return static_cast<int16_t>(std::clamp(percent, -32.0, 32.0));
}

namespace {

constexpr int kMostRows = 99;  // labels 99 and 199 are never shown

std::optional<double> Length(double v) {
    if (!(v >= 0)) return std::nullopt;  // no control takes a negative size
    return v;
}

// Clamped first, because casting a double outside the target's range is undefined; the cast then
// drops a fraction.
int16_t ToInt16(double v) {
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

int32_t ToInt32(double v) {
    return static_cast<int32_t>(std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

}  // namespace

MainLayout ComputeMainLayout(const MainLayoutInput& in, const Options& opt) {
    MainLayout L;
    const double W = in.ClientWidth;
    const double H = in.ClientHeight;
    // Lengths given in twips; most horizontal ones go by the vertical factor as well.
    auto X = [&](double twips) { return twips / in.TwipsPerPixelX; };
    auto Y = [&](double twips) { return twips / in.TwipsPerPixelY; };

    const double D = W / 100 * opt.DividerPercent;
    L.DividerShift = D;

    // Rows per side: whatever room the window leaves, at least three.
    const double R = std::max(in.RowHeight, kLeastRowHeight);
    double A = H - 156 - opt.BankExtraHeight;
    // Two row heights of A are set aside, so five of them leave the minimum of three. With H 600,
    // no extra bank height and R 14, A is 444: 31 whole rows, less 2, is 29.
    if (5 * R > A) A = 5 * R;
    const double rows = std::min<double>(std::floor(A / R) - 2, kMostRows);
    const int N = static_cast<int>(rows);
    L.VisibleRows = N;

    const double U = N * R + in.StatusTop + in.StatusHeight + 2;
    // With ButtonsAtTop at 0 the rows start at 24; otherwise the block is placed so that 37 pixels
    // remain below it.
    const double T = opt.ButtonsAtTop == 0 ? 24 : H - U - 37;
    L.UpperBlock = U;
    L.RowsTop = T;
    L.LeftRows.Top = T;
    L.RightRows.Top = T;

    L.CommandMenu.Top = T;
    const double M = T + in.MenuHeight;
    L.MenuBottom = M;

    // Empty in a low window; the bank then falls back on the sliders' present height further down.
    const std::optional<double> sliderHeight = Length(H - U - 65);
    for (int s = 0; s < 2; ++s) {
        L.VerticalScroll[s].Top = M + 1;
        L.VSlider[s].Height = sliderHeight;
        L.LabelParent[s].Height = U;
        L.LabelParent[s].Top = T;
    }
    L.List.Top = T;
    L.List.Height = U;
    L.Line1.Y1 = L.Line2.Y1 = M + 1;
    L.CommandMiddle.Height = Length(U - Y(600));

    L.CheckAlwaysOnTop.Top = M + 3;
    L.CheckAlwaysInBack.Top = M + 20;
    L.CommandMiddle.Top = M + 1;
    L.CommandShowMiddle.Top = M + 37;
    L.CommandReviewList.Top = M + 58;
    L.CheckModal.Top = M + 78;
    L.CheckHoldMouse.Top = M + 98;

    // The bottom of the last row: the status line is 19 pixels high from the top.
    const double E = U + T - 21;
    L.LowerEdge = E;
    L.CheckTreeFiles.Top = E - 15;
    L.CheckFilter.Top = E - 31;
    L.CommandSideCopy.Top = E + 1;
    L.CommandClearBuffer.Top = E + 18;
    L.CommandDragAdd.Top = E + 37;

    // The nine menu-line buttons share the width from the first one's fixed left edge.
    const std::optional<double> menuLineWidth = Length((W - 16) / 9);
    for (int i = 0; i < 9; ++i) {
        L.CommandMenuLine[i].Top = E + 42;
        L.CommandMenuLine[i].Left = in.MenuLineLeft + (W - 16) * i / 9;
        L.CommandMenuLine[i].Width = menuLineWidth;
    }

    const double C = W / 2;
    L.Middle = C;
    L.VSlider[0].Left = W - Y(320);
    L.LabelParent[1].Left = W - Y(120);

    // Line2 is the left edge and Line1 the right: with C 500, D 50 and 15 twips per pixel they
    // stand at 546 and 554.
    L.Line2.X = C - RoundHalfEven(Y(60) - D);
    L.Line1.X = C + RoundHalfEven(D + Y(60));
    L.Line1.Y2 = L.Line2.Y2 = E;

    const double checks = RoundHalfEven(C - Y(100) + D);
    for (PlacePx* p : {&L.CheckAlwaysOnTop, &L.CheckAlwaysInBack, &L.CheckModal, &L.CheckHoldMouse, &L.CheckTreeFiles,
                       &L.CheckFilter, &L.CommandSideCopy, &L.CommandClearBuffer})
        p->Left = checks;
    const double leftBars = RoundHalfEven(C - Y(420) + D);
    for (PlacePx* p : {&L.CommandMenu, &L.VerticalScroll[0], &L.CommandParentB[0], &L.CommandReRead[0], &L.CommandDragAdd})
        p->Left = leftBars;
    const double rightBars = RoundHalfEven(C + Y(180) + D);
    for (PlacePx* p : {&L.VerticalScroll[1], &L.CommandParentB[1], &L.CommandReRead[1]}) p->Left = rightBars;
    const double middleButtons = RoundHalfEven(C + D - Y(90));
    L.CommandShowMiddle.Left = middleButtons;
    L.CommandReviewList.Left = middleButtons;

    L.TextStatusbar.Width = Length(W - Y(120) - in.StatusLeft);
    L.List.Width = Length(W - Y(120) - in.ListLeft);
    L.CommandMiddle.Left = C + D - Y(35);

    const int32_t largeChange = static_cast<int32_t>(RoundHalfEven(N - 1));
    const double pathTop = RoundHalfEven(E + in.HScrollHeight + 1);
    for (int s = 0; s < 2; ++s) {
        L.HorizontalScroll[s].Top = E + 1;
        L.VerticalScroll[s].Height = Length(E - M);
        // The highest top line that still fills the page: 100 entries (LastEntry 99) with 29 rows
        // give 71, showing 71 to 99. The subtraction runs in double, so it cannot overflow before
        // ToInt32 clamps it.
        L.VScrollMax[s] = ToInt32(RoundHalfEven(std::max<double>(static_cast<double>(in.LastEntry[s]) - N + 1, 0)));
        L.CommandParentB[s].Top = E + 1;
        L.CommandReRead[s].Top = E + 18;
        for (PlacePx* p : {&L.CommandRoot[s], &L.CommandAdditional[s], &L.CommandNextBuffer[s],
                           &L.CommandPreviousBuffer[s], &L.TextCurDir[s]})
            p->Top = pathTop;
    }
    L.VScrollLargeChange = largeChange;

    // The bank hangs from the rows' lower edge, or above the status line when it is on top;
    // its cells fill the height the sliders were given.
    const double bankBase = opt.ButtonsAtTop == 1 ? in.StatusTop - 38 : E;
    L.Bank = ComputeBankGeometry(opt, W, bankBase, sliderHeight.value_or(in.SliderHeight));
    L.VSlider[0].Top = L.Bank.Top;
    L.VSlider[1].Top = L.Bank.Top;

    const double Wr = C - Y(460) - in.RowsLeft;
    L.BaseRowWidth = Wr;
    L.CommandRoot[0].Left = Wr - Y(610) + D;
    L.CommandAdditional[0].Left = *L.CommandRoot[0].Left - in.AdditionalWidth[0] + 1;
    L.CommandPreviousBuffer[0].Left = Wr - Y(370) + D;
    L.CommandNextBuffer[0].Left = Wr - Y(130) + D;
    L.CommandRoot[1].Left = C + Y(955) + D;
    L.CommandAdditional[1].Left = *L.CommandRoot[1].Left + in.RightRootWidth;
    L.CommandNextBuffer[1].Left = C + Y(715) + D;
    L.CommandPreviousBuffer[1].Left = C + Y(475) + D;

    // The divider takes from one side what it gives the other: Wr 460 and D 50 make 510 and 410.
    // The minimum of 1 keeps a far shifted divider from giving a zero or negative width.
    const double leftWidth = std::max(1.0, Wr + D);
    const double rightWidth = std::max(1.0, Wr - D);
    L.LeftRows.Width = leftWidth;
    L.RightRows.Width = rightWidth;
    L.RightRows.Left = C + Y(475) + D;

    // Characters per row: a proportional font is estimated from its size, a fixed one measured.
    L.CharsPerRow = in.CharsPerRow;
    const std::array<double, 2> rowWidths{leftWidth, rightWidth};
    if (in.ProportionalFont) {
        // A 9.75 point font counts as 8 pixels per character, so a row 510 wide holds 63.
        const double perChar = std::floor(in.RowFontSize / 1.2);
        if (perChar > 0) {
            for (int s = 0; s < 2; ++s)
                L.CharsPerRow[s] = ToInt16(RoundHalfEven(std::max(1.0, std::floor(rowWidths[s] / perChar))));
        }
    } else if (in.BlankWidth > 0) {
        for (int s = 0; s < 2; ++s) L.CharsPerRow[s] = ToInt16(std::floor(rowWidths[s] / in.BlankWidth));
    }
    L.DisplayWidth = in.DisplayWidth;
    if (opt.AutoAdjustDisplayWidth == 1) {
        // Follows the counts just computed: 63 characters give 57, and narrow rows stop at 11.
        for (int s = 0; s < 2; ++s) L.DisplayWidth[s] = std::max<int16_t>(static_cast<int16_t>(L.CharsPerRow[s] - 6), 11);
    }

    L.ListWidthChars = ToInt32(RoundHalfEven(std::floor((W - X(120) - in.ListLeft) / 8) - 3));

    L.HorizontalScroll[1].Left = C + Y(475) + D;
    L.HorizontalScroll[0].Width = leftWidth;
    L.HorizontalScroll[1].Width = rightWidth;

    L.TextCurDir[1].Left = C + X(1195) + D + 15.33;
    L.TextCurDir[0].Width = std::max(1.0, Wr + D - X(720) - 15.33);
    L.TextCurDir[1].Width = std::max(1.0, Wr - D - X(720) - 15.33);

    // A side without a display line in entry 0 scrolls over its name column and the columns after it.
    for (int s = 0; s < 2; ++s) {
        // Needs the adjusted DisplayWidth: 57 + 32 is 89 characters, of which 63 are visible,
        // leaving a range of 26.
        const double length = in.FirstLineLength[s] > 0 ? in.FirstLineLength[s] : L.DisplayWidth[s] + 32.0;
        L.HScrollMax[s] = ToInt32(RoundHalfEven(std::max(length - L.CharsPerRow[s], 0.0)));
    }
    return L;
}

}  // namespace zarvik

/*
 * Turns the bank options and the window's measurements into a grid of equal cells, and rounds the
 * button count to whole grid rows. The choice of sliders comes first, because it sets where the
 * first column starts and how much width the columns share. Gaps, cell size and places then follow
 * by plain arithmetic.
 */
#include "mainwindow/bank_geometry.h"

#include <algorithm>
#include <cmath>

#include "shared/option_changes.h"
#include "shared/options.h"

namespace zarvik {

namespace {

constexpr int kLeftSliderBit = 2;   // `VSlider`(1)
constexpr int kRightSliderBit = 1;  // `VSlider`(0)
constexpr double kLeftWithSlider = 28;
constexpr double kLeftWithoutSlider = 5;
constexpr double kRightSliderRoom = 21;  // taken by the cells when the right slider is hidden
constexpr double kFirstRowBelowBase = 60;

}  // namespace

BankGeometry ComputeBankGeometry(const Options& opt, double clientWidth, double baseLine, double sliderHeight) {
    BankGeometry g;
    // `UseSliders` 0 asks for both, 1 for the left one, 2 for the right one.
    int sliders = opt.UseSliders ^ 3;
    const int columns = std::max<int>(1, opt.ButtonColumns);
    const int rows = std::max<int>(1, opt.ButtonRows);
    if (columns * rows >= opt.ButtonCount) sliders = 0;  // every button fits: nothing to scroll

    g.LeftSliderShown = (sliders & kLeftSliderBit) != 0;
    g.RightSliderShown = (sliders & kRightSliderBit) != 0;
    g.FirstLeft = g.LeftSliderShown ? kLeftWithSlider : kLeftWithoutSlider;
    const double rightRoom = g.RightSliderShown ? 0 : kRightSliderRoom;

    const double border = opt.DrawBorder == 1 ? 2 : 0;
    g.GapH = opt.ButtonHGap + border;
    g.GapV = opt.ButtonVGap + border;

    // One gap is added before dividing because the last row has none below it. With height 100,
    // gap 2 and 3 rows, 102 / 3 = 34, less 2 gives 32, and 3 × 32 + 2 × 2 fills the 100.
    g.CellHeight = std::floor((sliderHeight + g.GapV) / rows) - g.GapV;
    if (g.CellHeight < 1) g.CellHeight = 1;
    g.CellWidth = std::floor((clientWidth - 25 - g.FirstLeft + rightRoom + g.GapH) / columns - g.GapH);
    // Written as a negated test so that a width that is not a number also falls back to 10 pixels.
    if (!(g.CellWidth >= 1)) g.CellWidth = 10;

    g.Top = baseLine + kFirstRowBelowBase;
    g.Cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            ButtonCell& cell = g.Cells[static_cast<size_t>(r * columns + c)];
            cell.Left = g.FirstLeft + c * (g.CellWidth + g.GapH);
            cell.Top = g.Top + r * (g.CellHeight + g.GapV);
            cell.Width = g.CellWidth;
            cell.Height = g.CellHeight;
        }
    }
    return g;
}

int32_t SizeBankToWholeRows(Options& opt) {
    const WholeRowsBank bank = BankInWholeRows(opt.ButtonCount, opt.ButtonColumns, opt.ButtonRows);
    SetButtonCount(opt, static_cast<int16_t>(bank.ButtonCount));
    return bank.ScrollRows;
}

}  // namespace zarvik

#pragma once
// The grid of the button bank: which of the two bank sliders stand beside it, one cell size
// for the whole grid, and the place of every cell, from the client width, the bank's base line
// and its height. Pure arithmetic in pixels of the main window, so that it runs without a
// window system; the layout pass applies it to the bank labels.
#include <array>
#include <cstdint>
#include <vector>

#include "commands/commands_state.h"

namespace zarvik {

struct Options;

// One bank cell as the layout placed its label, in pixels of the main window. The bank fills
// the cells from these places and lays embedded requesters over them.
struct ButtonCell {
    double Left = 0;
    double Width = 0;
    double Top = 0;
    double Height = 0;
};
using ButtonCellTable = std::array<ButtonCell, kButtonCellCount>;

struct BankGeometry {
    bool LeftSliderShown = false;   // `VSlider`(1), left of the grid
    bool RightSliderShown = false;  // `VSlider`(0), right of the grid
    double FirstLeft = 5;           // left of the first column
    double CellWidth = 0;
    double CellHeight = 0;
    double GapH = 0;  // between columns, the border included
    double GapV = 0;  // between rows
    double Top = 0;   // first row, and the top of both sliders
    // Cell k = row × columns + column, numbered row by row from the top left.
    std::vector<ButtonCell> Cells;
};

// baseLine is where the bank hangs from (the rows' lower edge, or above the status line with
// the bank on top); sliderHeight is the height the bank sliders have, which the grid fills.
BankGeometry ComputeBankGeometry(const Options& opt, double clientWidth, double baseLine, double sliderHeight);

// Makes `ButtonCount` a whole number of grid rows, at least one grid, and sizes `Buttons` to
// match with its spare records, contents kept. Returns how many rows the bank sliders scroll.
int32_t SizeBankToWholeRows(Options& opt);

}  // namespace zarvik

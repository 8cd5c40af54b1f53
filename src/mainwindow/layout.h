#pragma once
// The arrangement of the main window as a computation: from the client size, the options, the
// row font's measurements and the two listings to the place of every control, in pixels of the
// main window. `LayoutMainWindow` gathers the inputs from the window, runs this and applies the
// result, so the arithmetic itself runs (and is tested) without a window system.
#include <array>
#include <cstdint>
#include <optional>

#include "mainwindow/bank_geometry.h"

namespace zarvik {

struct Options;

// Rounds to the nearest whole number, halves to even.
double RoundHalfEven(double v);

// A control's new place. An empty field keeps the control's value: the pass does not move
// that edge, or the value is one no control can take (a negative width or height).
struct PlacePx {
    std::optional<double> Left, Top, Width, Height;
};
// The edges of the divider are vertical lines.
struct VerticalLinePx {
    double X = 0, Y1 = 0, Y2 = 0;
};

// What the pass reads besides the options.
struct MainLayoutInput {
    double ClientWidth = 0;  // W
    double ClientHeight = 0; // H
    double TwipsPerPixelX = 15;
    double TwipsPerPixelY = 15;

    // Places of controls the pass builds on, as they stand.
    double RowHeight = 14;       // `LRLine`(0)
    double RowsLeft = 9;         // `LRLine`(0)
    double StatusLeft = 8;       // `TextStatusbar`
    double StatusTop = 0;
    double StatusHeight = 19;
    double MenuHeight = 229.0 / 15;   // `CommandMenu`
    double HScrollHeight = 17;        // `HorizontalScroll`(0)
    double ListLeft = 8;              // `List`
    double MenuLineLeft = 8;          // `CommandMenuLine`(0)
    std::array<double, 2> AdditionalWidth{16, 16};  // `CommandAdditional`
    double RightRootWidth = 16;       // `CommandRoot`(1)
    double SliderHeight = 1000.0 / 15;  // `VSlider`(0); stays when the new height is impossible

    // The row font.
    bool ProportionalFont = false;
    double RowFontSize = 9.75;  // points
    double BlankWidth = 0;      // pixels of one blank in the row font

    // The two listings.
    std::array<int32_t, 2> LastEntry{};
    std::array<int32_t, 2> FirstLineLength{};  // characters of entry 0's display line
    std::array<int16_t, 2> DisplayWidth{25, 25};
    std::array<int16_t, 2> CharsPerRow{35, 35};
};

struct MainLayout {
    int32_t VisibleRows = 0;
    // The figures every place derives from.
    double DividerShift = 0;  // D: positive moves the divider right
    double UpperBlock = 0;    // U: the rows and the status line
    double RowsTop = 0;       // T
    double MenuBottom = 0;    // M: bottom of `CommandMenu`, where the middle column starts
    double LowerEdge = 0;     // E: bottom of the last visible row
    double Middle = 0;        // C
    double BaseRowWidth = 0;  // Wr: the row width with the divider in the middle

    // The rows: row 0 of a side takes Top, every row of the side Left (right side) and Width;
    // the other rows stand one row height apart under row 0 (`ApplyRowFont` stacks them).
    PlacePx LeftRows, RightRows;
    PlacePx TextStatusbar, CommandMenu, List, CommandMiddle;
    PlacePx CheckAlwaysOnTop, CheckAlwaysInBack, CommandShowMiddle, CommandReviewList, CheckModal, CheckHoldMouse;
    PlacePx CheckTreeFiles, CheckFilter, CommandSideCopy, CommandClearBuffer, CommandDragAdd;
    std::array<PlacePx, 9> CommandMenuLine;
    VerticalLinePx Line1, Line2;
    std::array<PlacePx, 2> LabelParent, VerticalScroll, VSlider, HorizontalScroll, CommandParentB, CommandReRead;
    std::array<PlacePx, 2> TextCurDir, CommandAdditional, CommandRoot, CommandPreviousBuffer, CommandNextBuffer;

    // Scroll ranges (vertical values go to 0; horizontal ones too when the pass completes).
    std::array<int32_t, 2> VScrollMax{};
    int32_t VScrollLargeChange = 0;
    std::array<int32_t, 2> HScrollMax{};

    // Measures of the rows after the pass (unchanged where they cannot be computed).
    std::array<int16_t, 2> CharsPerRow{};
    std::array<int16_t, 2> DisplayWidth{};
    int32_t ListWidthChars = 0;

    BankGeometry Bank;
};

// Least row height the pass works with: a row font whose height comes out at 0 would leave
// the number of rows undefined.
inline constexpr double kLeastRowHeight = 1;

MainLayout ComputeMainLayout(const MainLayoutInput& in, const Options& opt);

// The divider percent for the divider button released at left, measured against the width of
// the output list; kept within -32..32. Nothing when there is no width to measure against.
std::optional<int16_t> DividerPercentAt(double left, double listWidth);

}  // namespace zarvik

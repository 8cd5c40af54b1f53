// A plain placement of the main window from its client size: the status line on top, the two
// columns of rows with the middle column between them, scroll bars, small buttons and path
// boxes under the rows, and the menu line. No divider, no button bank.
#include <algorithm>
#include <cmath>

#include "dirwindows/cursor_row.h"
#include "dirwindows/draw_rows.h"
#include "mainwindow/form_main.h"
#include "mainwindow/startup.h"
#include "shared/app.h"
#include "ui/window_system.h"

namespace zarvik {

void InterimLayout(App& app, FormMain& f) {
    // These two returns come before ScrollSyncing is set, so a skipped layout leaves the flag and
    // all positions as they were.
    if (IsSet(app.CommandBusy) || IsSet(app.Opt.LoadingLayout)) return;
    if (f.WindowState() == ui::WindowState::Minimized) return;
    ui::WindowSystem& ws = f.System();
    app.TwipsPerPixelX = ws.TwipsPerPixelX();
    app.TwipsPerPixelY = ws.TwipsPerPixelY();
    // At 15 twips per pixel, Y(120) is 8 pixels.
    auto Y = [&](double twips) { return twips / app.TwipsPerPixelY; };

    const double W = f.ScaleWidth();
    const double H = f.ScaleHeight();
    // A row height of at least 1 keeps the divisions by R from failing on an empty label.
    const double R = std::max(1.0, f.LRLine[0].Height());
    const double A = std::max(H - 156, 5 * R);
    // With H = 556 and R = 16, A is 400, which holds 25 rows; less 2 gives 23. The floor of 5 * R
    // for A yields 3 rows, and 99 is the upper limit.
    const int rows = std::clamp(static_cast<int>(std::floor(A / R)) - 2, 3, 99);

    const int16_t active = app.ActiveSide;
    // The flag stays set until the scroll bars have their new limits, and the active side is put
    // back afterwards.
    app.ScrollSyncing = kTrue;
    for (int i = 0; i < 100; ++i) {
        // The last label of each column, 99 and 199, is hidden at any window height.
        const bool shown = i < rows && i < 99;
        f.LRLine[i].SetVisible(shown);
        f.LRLine[i + 100].SetVisible(shown);
    }
    app.VisibleRows = rows;

    const double T = 24;
    const double E = T + rows * R;  // bottom of the last row
    const double C = W / 2;
    // The left column ends 460 twips before the centre and the right one starts 475 after it; the
    // middle column lies in that gap. Wr can fall below zero in a narrow window, so widths made
    // from it are held at 1 or more.
    const double Wr = C - Y(460) - f.LRLine[0].Left();
    const double rightLeft = C + Y(475);
    const double rightWidth = std::max(1.0, W - Y(120) - rightLeft);

    f.TextStatusbar.Move(Y(120), 0, std::max(1.0, W - Y(240)), 19);
    // Hidden rows are placed too. With 23 rows of 16 pixels, E is 24 + 368 = 392, exactly where
    // the first hidden row starts.
    for (int i = 0; i < 100; ++i) {
        f.LRLine[i].Move(f.LRLine[0].Left(), T + i * R, std::max(1.0, Wr), R);
        f.LRLine[i + 100].Move(rightLeft, T + i * R, rightWidth, R);
    }
    f.LabelParent[0].Move(0, T, f.LRLine[0].Left() - 1, E - T);
    f.LabelParent[1].Move(W - Y(120), T, Y(120), E - T);
    f.List.Move(Y(120), T, std::max(1.0, W - Y(240)), E - T);

    f.CommandMenu.Move(std::round(C - Y(420)), T);
    // The upper controls of the middle column hang from M, the bottom of the menu button, and the
    // lower ones from E, so the two groups draw closer as the window gets shorter.
    const double M = T + f.CommandMenu.Height();
    const double midCheck = std::round(C - Y(100));
    f.CheckAlwaysOnTop.Move(midCheck, M + 3);
    f.CheckAlwaysInBack.Move(midCheck, M + 20);
    f.CommandShowMiddle.Move(std::round(C - Y(90)), M + 37);
    f.CommandReviewList.Move(std::round(C - Y(90)), M + 58);
    f.CheckModal.Move(midCheck, M + 78);
    f.CheckHoldMouse.Move(midCheck, M + 98);
    f.CheckTreeFiles.Move(midCheck, E - 15);
    f.CheckFilter.Move(midCheck, E - 31);
    f.CommandSideCopy.Move(midCheck, E + 1);
    f.CommandClearBuffer.Move(midCheck, E + 18);
    f.CommandDragAdd.Move(std::round(C - Y(420)), E + 37);
    f.CommandMiddle.Move(C - Y(35), M + 1, f.CommandMiddle.Width(), std::max(1.0, E - M - Y(600) + 21));
    for (ui::LineControl* line : {&f.Line2, &f.Line1}) {
        const double x = line == &f.Line2 ? C - std::round(Y(60)) : C + std::round(Y(60));
        line->SetX1(x);
        line->SetX2(x);
        line->SetY1(M + 1);
        line->SetY2(E);
    }

    // The path row sits one pixel below the horizontal bars, whose height is kept when they are
    // moved.
    const double pathTop = std::round(E + f.HorizontalScroll[0].Height() + 1);
    for (int s = 0; s < 2; ++s) {
        const double barLeft = std::round(s == 0 ? C - Y(420) : C + Y(180));
        f.VerticalScroll[s].Move(barLeft, M + 1, f.VerticalScroll[s].Width(), std::max(1.0, E - M));
        f.CommandParentB[s].Move(barLeft, E + 1);
        f.CommandReRead[s].Move(barLeft, E + 18);
        f.HorizontalScroll[s].Move(s == 0 ? Y(120) : rightLeft, E + 1, s == 0 ? std::max(1.0, Wr) : rightWidth,
                                   f.HorizontalScroll[s].Height());
        f.TextCurDir[s].SetTop(pathTop);
        f.CommandRoot[s].SetTop(pathTop);
        f.CommandAdditional[s].SetTop(pathTop);
        f.CommandPreviousBuffer[s].SetTop(pathTop);
        f.CommandNextBuffer[s].SetTop(pathTop);
    }
    f.CommandRoot[0].SetLeft(Wr - Y(610));
    // This reads the position CommandRoot was given just above, so the order matters; the two
    // buttons overlap by one pixel.
    f.CommandAdditional[0].SetLeft(f.CommandRoot[0].Left() - f.CommandAdditional[0].Width() + 1);
    f.CommandPreviousBuffer[0].SetLeft(Wr - Y(370));
    f.CommandNextBuffer[0].SetLeft(Wr - Y(130));
    f.CommandRoot[1].SetLeft(C + Y(955));
    f.CommandAdditional[1].SetLeft(f.CommandRoot[1].Left() + f.CommandRoot[1].Width());
    f.CommandNextBuffer[1].SetLeft(C + Y(715));
    f.CommandPreviousBuffer[1].SetLeft(C + Y(475));
    const double pathRight = f.CommandAdditional[1].Left() + f.CommandAdditional[1].Width();
    // The path boxes come last because they fill what the buttons leave: the left one ends at its
    // buttons, the right one starts after them.
    f.TextCurDir[0].SetWidth(std::max(1.0, f.CommandAdditional[0].Left() - f.TextCurDir[0].Left()));
    f.TextCurDir[1].Move(pathRight, pathTop, std::max(1.0, W - Y(120) - pathRight), f.TextCurDir[1].Height());

    // A client width of 800 gives (800 - 16) / 9, about 87 pixels per button. Button 0 keeps its
    // own left edge, from which the others are measured.
    const double lineWidth = (W - 16) / 9;
    for (int i = 0; i < 9; ++i) {
        f.CommandMenuLine[i].Move(f.CommandMenuLine[0].Left() + lineWidth * i, E + 42, lineWidth,
                                  f.CommandMenuLine[i].Height());
    }

    const ui::Font& font = f.LRLine[0].GetFont();
    for (int s = 0; s < 2; ++s) {
        const double width = f.LRLine[100 * s].Width();
        // A proportional font gets an estimated character width: size 9 gives floor(7.5) = 7
        // pixels, so a 360 pixel row holds 51. Otherwise the width of a blank is measured, and 8
        // pixels give 45. If the width comes out as zero, the old count stays.
        if (IsSet(app.ProportionalFont)) {
            const double px = std::floor(font.Size / 1.2);
            if (px >= 1) app.Sides[s].CharsPerRow = static_cast<int16_t>(std::max(1.0, std::floor(width / px)));
        } else {
            const double blank = ws.TextWidthPx(font, " ");
            if (blank > 0) app.Sides[s].CharsPerRow = static_cast<int16_t>(std::floor(width / blank));
        }
        // With 45 characters per row the display width becomes 39; it does not drop below 11.
        if (app.Opt.AutoAdjustDisplayWidth == 1)
            app.Sides[s].DisplayWidth = static_cast<int16_t>(std::max(app.Sides[s].CharsPerRow - 6, 11));
        // This is the highest top line that still fills the window: with LastEntry 99 and 23 rows
        // it is 77, showing entries 77 to 99. A listing that fits gives 0.
        const int32_t max = std::max(app.Sides[s].LastEntry - app.VisibleRows + 1, 0);
        f.VerticalScroll[s].SetMax(std::min(max, 32767));
        // A page step is one row short of the window, so one row stays in view as a reference.
        f.VerticalScroll[s].SetLargeChange(std::max(1, rows - 1));
    }
    app.ScrollSyncing = kFalse;
    app.ActiveSide = active;
    // During start-up only the geometry and the limits are set; drawing the rows and moving the
    // cursor are left out.
    if (IsSet(app.StartingUp)) return;

    RedrawBothSides(app);
    for (int s = 0; s < 2; ++s) {
        // The frame stays on a row the window still shows.
        SideState& side = app.Sides[s];
        // Visible rows run from 0 to rows - 1: with 23 rows, a cursor on row 30 moves to 22. The
        // frame is hidden before the row changes and shown after it, so none is left on the old
        // row.
        if (side.CursorRow < rows) continue;
        HideCursorLine(app, s);
        side.CursorRow = rows - 1;
        ShowCursorLine(app, s);
    }
}

}  // namespace zarvik

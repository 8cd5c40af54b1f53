// The mouse wheel over the main window and the drags on the rows that paint the selection
// or scroll, with the automatic scrolling while the pointer is held beyond the rows.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/form_main.h"
#include "mainwindow/row_mouse.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr double kWheelPause = 2;        // seconds after which the wheel starts slow again
constexpr double kWheelQuick = 0.6;      // notches closer than this speed it up
constexpr int kPaintPauseMs = 40;
constexpr int kScrollPauseMs = 100;

// Height of a row in pixels (the form's scale).
double RowHeight(const App& app) {
    if (app.MainWindow == nullptr || !app.MainWindow->LRLine.Exists(0)) return 0;
    return app.MainWindow->LRLine[0].Height();
}

// Whole rows the pointer lies beyond the start row's edge.
int RowsAway(const App& app, double pixels) {
    const double height = RowHeight(app);
    return height > 0 ? static_cast<int>(std::floor(pixels / height)) : 0;
}

// The top line never goes past the one that shows the last entry in the bottom row.
int32_t ClampTop(const App& app, int32_t top) {
    const SideState& s = app.Sides[app.ActiveSide];
    return std::max(std::min(top, s.LastEntry - app.VisibleRows + 1), 0);
}

// Paints entries from..to; never past the listing's last entry, as a short listing has
// blank rows below it.
void Paint(App& app, int32_t from, int32_t to, int16_t value) {
    const SideState& s = app.Sides[app.ActiveSide];
    if (IsSet(s.SideEmpty)) return;
    SetEntriesSelected(app, app.ActiveSide, from, std::min(to, s.LastEntry), value);
}

void SetScrollBar(App& app, int32_t top) {
    SetScrollSyncing(app, true);
    if (app.MainWindow != nullptr) app.MainWindow->VerticalScroll[app.ActiveSide].SetValue(top);
}

// The cursor moves one pixel to one side and back on the next step, so that the window
// system keeps sending moves while the hand holds the button still beyond the rows.
void NudgeCursor(App& app) {
    if (app.Windows == nullptr) return;
    app.Input.CursorWiggle = static_cast<int16_t>(-app.Input.CursorWiggle);
    ui::PointPx p = app.Windows->CursorPos();
    p.X += app.Input.CursorWiggle;
    app.Windows->SetCursorPos(p);
}

}  // namespace

void MouseWheelRolled(App& app, bool up) {
    RowInputState& in = app.Input;
    const int s = app.ActiveSide;
    const double now = app.Clock->TimeOfDay();
    const int32_t whole = static_cast<int32_t>(std::lround(now));
    int32_t& steps = in.WheelSteps[static_cast<size_t>(s)];
    if (s != in.WheelSide) {
        in.WheelSide = s;
        in.WheelLastTime = whole;
        steps = 0;
    }
    const double gap = std::fabs(now - in.WheelLastTime);
    if (gap > kWheelPause) steps = 10;
    if (gap < kWheelQuick) steps += 3;
    in.WheelLastTime = whole;
    const int step = std::max(steps / 5, 1);

    if (app.MainWindow != nullptr && app.MainWindow->List.Visible()) {
        ui::ListBox& list = app.MainWindow->List;
        const int line = up ? std::max(list.ListIndex() - step, 0) : std::min(list.ListIndex() + step, list.ListCount() - 1);
        list.SetListIndex(line);
        return;
    }
    if (app.MainWindow == nullptr) return;
    ui::VScrollBar& bar = app.MainWindow->VerticalScroll[s];
    bar.SetValue(up ? std::max(bar.Value() - step, 0) : std::min(bar.Value() + step, bar.Max()));
}

void DragSelectScroll(App& app, int row, int mode, int /*shift*/, double& x, double& y) {
    RowInputState& in = app.Input;
    const int side = app.ActiveSide;
    const SideState& s = app.Sides[side];
    int16_t& paint = in.DragPaintValue[static_cast<size_t>(side)];
    int16_t& painting = in.PaintSelecting[static_cast<size_t>(side)];
    int32_t& anchor = in.SelectAnchor[static_cast<size_t>(side)];
    if (painting == -1) {
        const int32_t start = s.TopLine + row;
        const bool selected = start >= 0 && start < static_cast<int32_t>(s.DirEntries.size()) &&
                              s.DirEntries[static_cast<size_t>(start)].Selected == -1;
        paint = selected ? 0 : -1;
    }
    x /= app.TwipsPerPixelX;
    y /= app.TwipsPerPixelY;
    NudgeCursor(app);
    double step = 1;

    if (mode == 1) {
        painting = 0;
        if (y > 0) {
            const int n = RowsAway(app, y);
            for (int i = 0; i <= n; ++i) {
                if (row + i < app.VisibleRows) {
                    Paint(app, s.TopLine + row + i, s.TopLine + row + i, paint);
                    anchor = s.TopLine + row;
                    in.SelectAnchorValue[static_cast<size_t>(side)] = paint;
                } else {
                    ScrollListingTo(app, side, ClampTop(app, s.TopLine + static_cast<int32_t>(step)));
                    step += 1;
                    Paint(app, anchor, s.TopLine + app.VisibleRows - 1, paint);
                    SetScrollBar(app, s.TopLine);
                }
            }
        } else {
            const int n = RowsAway(app, -y);
            for (int i = 0; i <= n; ++i) {
                if (i < row) {
                    Paint(app, s.TopLine + row - i - 1, s.TopLine + row - i - 1, paint);
                    anchor = s.TopLine + row;
                    in.SelectAnchorValue[static_cast<size_t>(side)] = paint;
                } else {
                    ScrollListingTo(app, side, std::max(s.TopLine - static_cast<int32_t>(step), 0));
                    step += 1;
                    Paint(app, s.TopLine, anchor, paint);
                    SetScrollBar(app, s.TopLine);
                }
            }
        }
        if (step > 1 && step < 10) app.Clock->Sleep(kPaintPauseMs);
    } else if (mode == 2) {
        app.Clock->Sleep(kScrollPauseMs);
        const int n = RowsAway(app, std::fabs(y));
        for (int i = 0; i < n; ++i) {
            const int32_t by = static_cast<int32_t>(step);
            ScrollListingTo(app, side, y > 0 ? ClampTop(app, s.TopLine + by) : std::max(s.TopLine - by, 0));
            step += 0.5;
            SetScrollBar(app, s.TopLine);
            in.DragScrolled = -1;
        }
    }
    MarkSelectionChanged(app);
    RedrawSide(app, s.TopLine);
    SetScrollSyncing(app, false);
}

void RowDragOver(App& app, int index, double x, double y) {
    const int side = SideOfLabel(index);
    const int row = RowOfLabel(index);
    SetActiveSide(app, side);
    int offset = 0;
    if (row <= 2) {
        offset = -200 * (4 - row);
    } else if (row > app.VisibleRows - 4) {
        offset = 200 * std::abs(4 - (app.VisibleRows - row));
    }
    if (offset == 0 || IsSet(app.Sides[side].SideEmpty)) return;
    y = offset;
    DragSelectScroll(app, row, 2, 0, x, y);
}

}  // namespace zarvik

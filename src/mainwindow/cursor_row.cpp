#include "mainwindow/cursor_row.h"

#include <algorithm>

#include "mainwindow/listing_view.h"
#include "dirwindows/listing_access.h"
#include "mainwindow/form_main.h"
#include "shared/run_flags.h"

namespace zarvik {

namespace {

ui::Label* CursorLabel(App& app, int side) {
    if (app.MainWindow == nullptr) return nullptr;
    const int32_t row = app.Sides[side].CursorRow;
    if (row < 0 || row > 99 || !app.MainWindow->LRLine.Exists(row + 100 * side)) return nullptr;
    return &app.MainWindow->LRLine[row + 100 * side];
}

// The last top line at which the window is still full.
int32_t LastFullTop(const App& app) { return app.Sides[app.ActiveSide].LastEntry - app.VisibleRows + 1; }

ui::VScrollBar* VerticalScrollOf(App& app, int side) {
    return app.MainWindow != nullptr ? &app.MainWindow->VerticalScroll[side] : nullptr;
}

// Sets a side's scroll bar as the user would, so that its change handler moves the top line
// and redraws; a running command would make the handler return at once.
void ScrollWhileFree(App& app, int32_t value) {
    ui::VScrollBar* bar = VerticalScrollOf(app, app.ActiveSide);
    if (bar == nullptr) return;
    SetCommandBusy(app, kFalse);
    bar->SetValue(value == -1 ? bar->Max() : value);
    SetCommandBusy(app, kTrue);
}

}  // namespace

// The frame is the side's state; drawing the side draws it too. Here it is drawn at once.
void ShowCursorLine(App& app, int side) {
    if (IsSet(app.Sides[side].SideEmpty)) return;
    SetCursorShown(app, side, true);
    if (ui::Label* l = CursorLabel(app, side)) l->SetBorderStyle(1);
}

void HideCursorLine(App& app, int side) {
    SetCursorShown(app, side, false);
    if (ui::Label* l = CursorLabel(app, side)) l->SetBorderStyle(0);
}

int32_t TopIndexToShow(const App& app, int32_t entry) {
    const SideState& s = app.Sides[app.ActiveSide];
    if (entry - s.TopLine >= 0 && entry - s.TopLine < app.VisibleRows) return s.TopLine;
    int32_t t = entry - app.VisibleRows / 2;
    t = std::min(t, LastFullTop(app));
    return std::max(t, 0);
}

void DirTop(App& app) {
    const int side = app.ActiveSide;
    ScrollWhileFree(app, 0);
    HideCursorLine(app, side);
    SetCursorRow(app, side, 0);
    ShowCursorLine(app, side);
    RedrawSide(app, 0);
}

void DirBottom(App& app) {
    const int side = app.ActiveSide;
    const SideState& s = app.Sides[side];
    ScrollWhileFree(app, -1);
    HideCursorLine(app, side);
    SetCursorRow(app, side, std::min(app.VisibleRows - 1, s.LastEntry));
    ShowCursorLine(app, side);
    RedrawSide(app, s.TopLine);
}

void GotoFirstSelected(App& app) {
    const int32_t e = FirstSelected(app, 0);
    if (e == -1) return;
    PutCursorOnEntry(app, e);
}

void PutCursorOnEntry(App& app, int32_t e) {
    const int side = app.ActiveSide;
    const SideState& s = app.Sides[side];
    HideCursorLine(app, side);
    ui::VScrollBar* bar = VerticalScrollOf(app, side);
    const int32_t max = bar != nullptr ? bar->Max() : std::max(LastFullTop(app), 0);
    // The entry goes to the first row, or as high as the last full window lets it.
    ScrollListingTo(app, side, std::min(e, max));
    SetCursorRow(app, side, e - s.TopLine);
    ShowCursorLine(app, side);
    if (bar != nullptr) bar->SetValue(s.TopLine);
    RedrawSide(app, s.TopLine);
}

}  // namespace zarvik

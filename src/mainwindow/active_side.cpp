/*
 * Keeps the main window's two path boxes in step with the active side. ShowActualSide hides the
 * buffer list, then focuses that side's box; both steps do nothing while the window is missing,
 * hidden or disabled. PathBoxGotFocus goes the other way: the focused box's side becomes the
 * active one.
 */
#include "mainwindow/active_side.h"

#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/form_main.h"
#include "app/app.h"

namespace zarvik {

void ShowActualSide(App& app) {
    HideBufferList(app);
    FocusActualSide(app);
}

void HideBufferList(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    // On an early return BufferListShown stays as it is, so a later call can still hide the list.
    if (!form.Visible() || !form.Enabled() || !IsSet(app.BufferListShown)) return;
    form.List.SetVisible(false);
    MarkBufferListHidden(app);
}

void FocusActualSide(App& app) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    if (!form.Visible() || !form.Enabled()) return;
    // Focus moves only when the side differs from the last one focused here; a repeated call
    // leaves it where it is.
    if (app.LastFocusSide != app.ActiveSide) {
        form.TextCurDir[app.ActiveSide].SetFocus();
        app.WindowOrder->ConfineMouse(0);
        app.LastFocusSide = app.ActiveSide;
    }
    form.TextCurDir[app.ActiveSide].SetLocked(true);
}

void PathBoxGotFocus(App& app, FormMain& form, int side) {
    // Sides are 0 and 1, so side 1 gives other 0.
    const int other = 1 - side;
    SetActiveSide(app, side);
    const auto& colors = app.Opt.Colors;
    form.TextCurDir[side].SetBackColor(static_cast<ui::Color>(colors[kColorActivePathBarBack]));
    form.TextCurDir[side].SetForeColor(static_cast<ui::Color>(colors[kColorActivePathBarText]));
    form.TextCurDir[other].SetBackColor(static_cast<ui::Color>(colors[kColorPathBarBack]));
    form.TextCurDir[other].SetForeColor(static_cast<ui::Color>(colors[kColorPathBarText]));
    form.TextStatusbar.SetText(app.StatusText[static_cast<size_t>(side)]);
    HideCursorLine(app, other);
    if (app.Opt.KeyLineToClick == 1) ShowCursorLine(app, side);
    form.CommandSideCopy.SetCaption(side == 0 ? ">" : "<");
}

}  // namespace zarvik

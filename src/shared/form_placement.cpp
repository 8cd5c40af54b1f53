/*
 * Brings a window up in the right place and puts the focus back afterwards. ShowFormAt turns a
 * placement code into a centre point, PlaceForm turns that point into a corner held inside the
 * screen, and KeepMainWindowUnder takes topmost from the main window before the dialog shows.
 * DialogShown and PresetAction are plain values in App that the small functions here set, clear or
 * take.
 */
#include "shared/form_placement.h"

#include <cmath>
#include <utility>

#include "app/app.h"
#include "shared/mouse.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// Assigning a fraction to a whole number rounds half to even.
int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The left (or top) edge that keeps an extent of size inside the screen with the margin.
int32_t KeepInside(int32_t pos, int32_t size, double screen) {
    constexpr int32_t kMargin = 500;
    if (pos < kMargin) pos = kMargin;
    // The far edge is checked last and so wins over the near one. On a screen of 15000 a window of
    // 4000 at 12000 moves to 10500; one of 14800 gets -300, which PlaceForm raises to 0.
    if (pos + size > screen - kMargin) pos = Round(screen - size - kMargin);
    return pos;
}

bool MouseOver(const ui::Form& f, int32_t x, int32_t y) {
    return f.Left() <= x && x <= f.Left() + f.Width() && f.Top() <= y && y <= f.Top() + f.Height();
}

}  // namespace

void PlaceForm(App& app, ui::Form& w, int32_t cx, int32_t cy) {
    const ui::WindowSystem& ws = w.System();
    const int32_t wd = Round(w.Width());
    const int32_t ht = Round(w.Height());
    int32_t x = Round(cx - wd / 2.0);
    int32_t y = Round(cy - ht / 2.0);
    x = KeepInside(x, wd, ws.ScreenWidth());
    y = KeepInside(y, ht, ws.ScreenHeight());
    w.Move(x < 0 ? 0 : x, y < 0 ? 0 : y);
    KeepMainWindowUnder(app);
}

void KeepMainWindowUnder(App& app) {
    NoteDialogShown(app);
    if (app.Opt.AlwaysOnTop != 0 && app.MainForm != nullptr) SetTopMost(app, *app.MainForm, 0);
}

void SetTopMost(const App& app, ui::Form& w, int16_t flag) {
    if (app.MainForm != nullptr && app.MainForm->WindowState() == ui::WindowState::Minimized) return;
    w.SetTopMost(flag == -1);
}

void NoteDialogShown(App& app) { app.DialogShown = kTrue; }

void ClearDialogShown(App& app) { app.DialogShown = kFalse; }

void SetPresetAction(App& app, int16_t action) { app.PresetAction = action; }

int16_t TakePresetAction(App& app) { return std::exchange(app.PresetAction, int16_t{0}); }

void ShowFormAt(App& app, ui::Form& w, int16_t modal, int16_t& placement) {
    // Read before Show, because ActiveSide may have changed by the time Show returns.
    const int16_t side = app.ActiveSide;
    int32_t mx = 0, my = 0;
    CursorPosTwips(w.System(), mx, my);
    const ui::Form* main = app.MainForm;

    if (placement == kPlaceOnMouseOverMain)
        placement = main != nullptr && MouseOver(*main, mx, my) ? kPlaceOnMouse : kPlaceOnMainWindow;
    if (placement == kPlaceOnMainWindow) {
        if (main != nullptr) {
            PlaceForm(app, w, Round(main->Width() / 2 + main->Left()), Round(main->Height() / 2 + main->Top()));
        } else {
            PlaceForm(app, w, Round(w.System().ScreenWidth() / 2), Round(w.System().ScreenHeight() / 2));
        }
    } else if (placement == kPlaceOnMouse) {
        PlaceForm(app, w, mx, my);
    }

    // kPlaceNone matches no branch above, so the window stays put and the main window keeps its
    // topmost state.
    w.Show(modal == 1);

    if (main == nullptr || !main->Visible() || !main->Enabled()) return;
    // Nothing to restore when the remembered side is still active and LastFocusSide names it too.
    if (side == app.LastFocusSide && side == app.ActiveSide) return;
    app.ActiveSide = side;
    app.Main->FocusPathBox(side);
}

}  // namespace zarvik

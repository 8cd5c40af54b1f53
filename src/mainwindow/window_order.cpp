#include "mainwindow/window_order.h"

#include <array>
#include <cmath>

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "mainwindow/self_replace.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/program_file.h"
#include "shared/mouse.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

int Px(double twips, double twipsPerPixel) { return static_cast<int>(std::lround(twips / twipsPerPixel)); }

void CopyMainExeRow(App& app, int16_t /*index*/) { CopyMainExe(app); }

constexpr std::array kWindowOrderCommands = {
    CommandRow{.Code = 102, .Name = "*!!CopyMainExe", .Guard = CommandGuard::NotInArchive,
               .Provider = CommandProvider::WindowOrder, .Handler = CopyMainExeRow},
};

}  // namespace

bool RegisterWindowOrderCommands(CommandRegistry& rows) { return rows.Register(kWindowOrderCommands); }

// The handlers reach the provider through `app.WindowOrder`, so a provider put in later
// (or none) gets them, and none of them outlives what it refers to.
WindowOrderProvider::WindowOrderProvider(App& app, FormMain& form) : WindowOrderPort(app), form_(form) {
    // Changing a box from code raises its Click, so ticking one box clears the other through
    // the other's own handler, and restoring the value applies the chosen state last.
    form.CheckAlwaysOnTop.Click = [&app, &form] {
        const int v = form.CheckAlwaysOnTop.Value();
        form.CheckAlwaysInBack.SetValue(0);
        form.CheckAlwaysOnTop.SetValue(v);
        app.WindowOrder->ApplyAlwaysOnTop();
    };
    form.CheckAlwaysInBack.Click = [&app, &form] {
        const int v = form.CheckAlwaysInBack.Value();
        form.CheckAlwaysOnTop.SetValue(0);
        form.CheckAlwaysInBack.SetValue(v);
        app.WindowOrder->KeepWindowInBack();
    };
    form.CheckAlwaysInBack.MouseDown = [&form](int button, int, double, double) {
        if (button != ui::kRightButton) return;
        form.CheckAlwaysOnTop.SetValue(0);
        form.System().SendToBack(form);
    };
    form.CheckHoldMouse.Click = [&app, &form] {
        int32_t x = 0;
        int32_t y = 0;
        CursorPosTwips(form.System(), x, y);
        // A toggle by keyboard while the mouse lies beside the window leaves the clip alone.
        if (x > form.Left() && x < form.Left() + form.Width()) app.WindowOrder->ConfineMouse(1);
    };
    form.RestoreFromTray.Click = [&app](int index) {
        if (auto* p = dynamic_cast<WindowOrderProvider*>(app.WindowOrder.get())) p->RestoreFromTrayClick(index);
    };
    form.System().TrayEvent = [&app](ui::TrayClick click) {
        auto* p = dynamic_cast<WindowOrderProvider*>(app.WindowOrder.get());
        if (p != nullptr && IsSet(p->WindowHooked) && IsSet(app.InTray))
            p->SysTrayMouseEventHandler(static_cast<int>(click));
    };
}

void WindowOrderProvider::ApplyAlwaysOnTop() { form_.SetTopMost(form_.CheckAlwaysOnTop.Value() != 0); }

void WindowOrderProvider::KeepWindowInBack() {
    const bool inBack = form_.CheckAlwaysInBack.Value() == 1;
    form_.SetBottomMost(inBack);
    if (inBack && !IsSet(app_.DialogShown)) form_.System().SendToBack(form_);
}

void WindowOrderProvider::ConfineMouse(int release) {
    ui::WindowSystem& ws = form_.System();
    const double tx = ws.TwipsPerPixelX();
    const double ty = ws.TwipsPerPixelY();
    const ui::RectPx screen{0, 0, Px(ws.ScreenWidth(), tx), Px(ws.ScreenHeight(), ty)};
    const bool hold = form_.CheckHoldMouse.Value() == 1;
    if (release == 0 && !hold) return;
    if (!hold || !form_.Enabled()) {
        ws.ClipCursor(std::nullopt);  // the whole screen
        return;
    }
    const ui::RectPx window{Px(form_.Left(), tx) + 5, Px(form_.Top(), ty), Px(form_.Left() + form_.Width(), tx) - 5,
                            Px(form_.Top() + form_.Height(), ty)};
    ws.ClipCursor(window == screen ? std::nullopt : std::optional<ui::RectPx>(window));
}

void WindowOrderProvider::HookWindow() {
    if (RunningInIde() || IsSet(WindowHooked)) return;
    // The wheel needs no hook here: the window system hands every window its wheel turns.
    WindowHooked = kTrue;
}

void WindowOrderProvider::UnhookWindow() {
    if (RunningInIde() || !IsSet(WindowHooked)) return;
    WindowHooked = kFalse;
    form_.System().DoEvents();
}

void WindowOrderProvider::SysTrayMouseEventHandler(int command) {
    form_.System().BringToFront(form_);
    if (command != 0)
        RestoreFromTrayClick(2);
    else
        form_.PopupMenu(form_.ZarvikPopUp);
}

void WindowOrderProvider::RestoreFromTrayClick(int index) {
    if (index == 1) {
        const auto exe = platform::ToHostPath(JoinPath(platform::ProgramDirectory(), platform::ExecutableName()));
        if (exe) platform::StartDetached({*exe});
        return;
    }
    if (index != 2) return;
    if (app_.Opt.UseWindowMessages != 1) UnhookWindow();
    form_.Show();
    form_.SetWindowState(static_cast<ui::WindowState>(app_.LastWindowState));
    TrayRemove();
}

void WindowOrderProvider::TrayRemove() {
    form_.System().TrayRemove();
    app_.InTray = kFalse;
}

}  // namespace zarvik

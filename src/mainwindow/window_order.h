#pragma once
// The main window towards the desktop: always on top, always in back, the mouse held inside
// the window, the window hook (mouse wheel and tray clicks) and the tray icon with its menu.
#include "shared/command_row.h"
#include "shared/flag.h"
#include "shared/ports/window_order.h"

namespace zarvik {

class FormMain;

class WindowOrderProvider final : public WindowOrderPort {
public:
    // Takes over the three check boxes, the tray menu and the tray icon's clicks.
    WindowOrderProvider(App& app, FormMain& form);

    void ApplyAlwaysOnTop() override;
    void KeepWindowInBack() override;
    void ConfineMouse(int release) override;
    void HookWindow() override;
    void UnhookWindow() override;

    // A click on the tray icon: -1 the left double click (restore), 0 the right button (menu).
    void SysTrayMouseEventHandler(int command);
    // The tray menu: 1 "Spawn", 2 "Restore".
    void RestoreFromTrayClick(int index);

    Flag WindowHooked = kFalse;

private:
    void TrayRemove();

    FormMain& form_;
};

// "*!!CopyMainExe" and the other commands of window order and self-replace.
bool RegisterWindowOrderCommands(CommandRegistry& rows);

}  // namespace zarvik

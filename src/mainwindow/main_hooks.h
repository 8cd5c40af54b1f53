#pragma once
// What start-up, shutdown and the main window's small handlers call in pieces that are
// built elsewhere (layout, row font, window order, status timer, tray, button bank, drive
// window, configuration menu). Their owners fill these in; an empty hook is a step that is
// skipped. The settings hooks (`App::OptHooks`) already carry `ReadDrives`,
// `InitDirectoryBuffers` and `LoadButtons`; start-up calls those.
#include <functional>
#include <string_view>

#include "shared/ports/config_editor.h"

namespace zarvik {

class FormMain;


struct MainWindowHooks {
    // ---- main window ---------------------------------------------------------------------
    std::function<void()> ApplyRowFont;
    std::function<void()> ApplyBackColors;
    std::function<void()> FixSmallControlSizes;
    std::function<void()> ApplyAlwaysOnTop;
    std::function<void()> KeepWindowInBack;
    std::function<void(int flag)> ConfineMouse;
    std::function<void()> FindPagingDirectory;       // the swap directory the caption shows
    std::function<void()> CloseChangeNotifications;  // both sides
    std::function<void()> HookWindow;                // mouse wheel and tray messages
    std::function<void()> UnhookWindow;

    // ---- other windows -------------------------------------------------------------------
    std::function<void()> SetButtons;            // fills the visible bank cells
    std::function<void()> ShowDriveWindow;       // `FormDrives2`, modeless at its own place
    std::function<bool()> DriveWindowIsVisible;  // `FormDrives2` is shown
    std::function<void()> UnloadDriveWindow;
    std::function<void()> HideConverterWindow;   // the decimal and hexadecimal converter
    // Lays the embedded requester of a bank cell over the cell (pixels of the main window).
    std::function<void(int cell, double left, double top, double width, double height)> PlaceEmbeddedRequester;
    std::function<void(int box)> HideForbidDllBox;  // `CheckAllowDLL`(box) of the options window
    // The configuration menu's save command; unset: the settings file is written to
    // `ConfigFile` as it stands.
    std::function<SaveOutcome()> MenuSaveConfig;

    // ---- the process ---------------------------------------------------------------------
    // Ends the program: the window system stops its event loop.
    std::function<void()> EndProgram;
};

}  // namespace zarvik

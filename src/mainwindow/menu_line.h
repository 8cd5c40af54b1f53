#pragma once
// The "&Menu" button and the menu line below the directory windows: the configuration menu
// and what it changed brought into the window, window height, redraw, sort order, refresh,
// reselect, drives and quit.
#include "shared/command_row.h"

namespace zarvik {

struct App;
class FormMain;

enum MenuLineButton : int {
    kMenuLineMenu = 0,
    kMenuLineBig = 1,
    kMenuLineSmall = 2,
    kMenuLineRedraw = 3,
    kMenuLineSortOrder = 4,
    kMenuLineRefresh = 5,
    kMenuLineReselect = 6,
    kMenuLineDrives = 7,
    kMenuLineQuit = 8,
};

// The menu button: the configuration menu, then its changes applied to the window.
void RunMenuButton(App& app, FormMain& form);
void MenuLineClick(App& app, FormMain& form, int index);
// A right release on "Drives" opens or closes the path log window.
void MenuLineMouseUp(App& app, int index, int button);

// The menu button, the menu line, the "O" buttons and the filter box's right button.
void ConnectMenuLine(App& app, FormMain& form);

// The rows of the commands that run menu-line buttons.
bool RegisterMenuLineCommands(CommandRegistry& rows);

}  // namespace zarvik

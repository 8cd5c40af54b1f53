#include "app/wiring.h"

#include <memory>

#include "app/app.h"
#include "commands/button_argument.h"
#include "dirwindows/dir_windows_provider.h"
#include "dirwindows/drive_table.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_view_provider.h"

namespace zarvik {

void ConnectCoreProviders(App& app) {
    app.Dirs = std::make_unique<DirWindowsProvider>(app);
    app.DriveTable = std::make_unique<DriveTableProvider>(app);
    app.Commands = std::make_unique<CommandsProvider>(app);
}

void ConnectProviders(App& app, FormMain& form) {
    ConnectCoreProviders(app);
    app.Main = std::make_unique<MainViewProvider>(app, form);
}

}  // namespace zarvik

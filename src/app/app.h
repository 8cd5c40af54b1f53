#pragma once
// The program's state: one owner for each module-wide value, gathered in one App that is
// passed by reference. Each subsystem declares its part in its folder's *_state.h; App
// puts them together, so `app.Sides` and `app.Opt` read as the program's own names. A test
// builds a fresh App on a temporary directory and a headless window system.
#include "commands/commands_state.h"
#include "dirwindows/dirwindows_state.h"
#include "mainwindow/mainwindow_state.h"
#include "requesters/requesters_state.h"
#include "shared/shared_state.h"
// -- hooks still to be replaced by provider interfaces
#include "shared/settings_hooks.h"
#include "shared/shared_hooks.h"
#include "dirwindows/listing_hooks.h"
#include "dirwindows/draw_hooks.h"
#include "dirwindows/navigation_hooks.h"
#include "mainwindow/main_hooks.h"
#include "commands/command_host.h"
#include "commands/command_procedures.h"

namespace zarvik {

namespace ui {
class WindowSystem;
class Form;
}  // namespace ui

struct App : SharedState, DirWindowsState, MainFormState, CommandsState, RequestersState {
    ui::WindowSystem* Windows = nullptr;  // what every window is shown on; outlives the App
    ui::Form* MainForm = nullptr;         // the main window, once it exists

    SettingsHooks OptHooks;
    SharedHooks Hooks;
    ListingHooks DirHooks;
    RowDrawHooks DrawHooks;
    NavigationHooks NavHooks;
    MainWindowHooks MainHooks;
    CommandProcedures Procs;
    CommandHost* Host = nullptr;
};

}  // namespace zarvik

#pragma once
// The program's state: one owner for each module-wide value, gathered in one App that is
// passed by reference. Each subsystem declares its part in its folder's *_state.h; App
// puts them together, so `app.Sides` and `app.Opt` read as the program's own names. A test
// builds a fresh App on a temporary directory and a headless window system.
//
// The platform layer's state (drive map, registry file ...) is App's too. The layer's free
// functions find it as the current state of the calling thread: an App makes its own
// current on the thread that makes it, until it ends, and the threads the program starts
// carry it over from their starter. A new App starts with what the state current before it
// was configured with, so a test may set the drive map before it makes the App.
//
// App also holds the one interface of every provider that lower floors call upwards. Each is
// empty until src/app/wiring.cpp puts in the real provider, at start-up before anything can
// call one; a test gets its App connected the same way (tests/support/test_app.h). Null
// providers are for tests only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "archives/archives_state.h"
#include "commands/commands_state.h"
#include "dirwindows/dirwindows_state.h"
#include "fileops/fileops_state.h"
#include "mainwindow/mainwindow_state.h"
#include "platform/platform_state.h"
#include "requesters/requesters_state.h"
#include "shared/clock.h"
#include "shared/network_connector.h"
#include "shared/ports/archives.h"
#include "shared/ports/button_bank.h"
#include "shared/ports/commands.h"
#include "shared/ports/config_editor.h"
#include "shared/ports/dir_windows.h"
#include "shared/ports/drive_table.h"
#include "shared/ports/external_commands.h"
#include "shared/ports/file_operations.h"
#include "shared/ports/histories.h"
#include "shared/ports/main_controls.h"
#include "shared/ports/main_view.h"
#include "shared/ports/requester_dialogs.h"
#include "shared/ports/selection.h"
#include "shared/ports/status_watch.h"
#include "shared/ports/tools.h"
#include "shared/ports/trees.h"
#include "shared/ports/window_order.h"
#include "shared/shared_state.h"
#include "tools/tools_state.h"

namespace zarvik {

namespace ui {
class WindowSystem;
}  // namespace ui

// The first base of App: its platform state is there before anything else of App is made
// and until all else is gone, since any part may call the platform as it ends.
struct AppPlatform {
    platform::PlatformState Platform{platform::State().Configuration()};
    platform::CurrentState PlatformCurrent{Platform};
};

struct App : AppPlatform, SharedState, DirWindowsState, MainFormState, CommandsState, RequestersState,
             FileOpsState, ArchivesState, ToolsState {
    App() = default;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    ui::WindowSystem* Windows = nullptr;  // what every window is shown on; outlives the App
    std::string CommandLine;              // the program's arguments, joined by blanks
    std::unique_ptr<zarvik::Clock> Clock = std::make_unique<zarvik::Clock>();
    std::unique_ptr<NetworkConnector> Network = std::make_unique<NetworkConnector>();

    // ---- providers, lowest floor first
    std::unique_ptr<DirWindowsPort> Dirs;
    std::unique_ptr<SelectionPort> Selection;
    std::unique_ptr<DriveTablePort> DriveTable;
    std::unique_ptr<TreesPort> Trees;
    std::unique_ptr<HistoriesPort> Histories;
    std::unique_ptr<FileOperationsPort> FileOps;
    std::unique_ptr<ArchivesPort> Archives;
    std::unique_ptr<CommandsPort> Commands;
    std::unique_ptr<ButtonBankPort> Bank;
    std::unique_ptr<ExternalCommandsPort> ExternalCommands;
    std::unique_ptr<RequesterDialogsPort> RequesterDialogs;
    std::unique_ptr<MainView> Main;
    std::unique_ptr<MainControlsPort> MainControls;
    std::unique_ptr<StatusWatchPort> StatusWatch;
    std::unique_ptr<WindowOrderPort> WindowOrder;
    std::unique_ptr<ConfigEditorPort> ConfigEditor;
    std::unique_ptr<ToolsPort> Tools;
};

// The thread's link to the App's platform state would dangle if an App were moved.
static_assert(!std::is_copy_constructible_v<App> && !std::is_move_constructible_v<App>);

// The two sides as commands see them: the active side is the source, the other the destination.
inline SideState& Side(App& app, int side) { return app.Sides[static_cast<size_t>(side)]; }
inline const SideState& Side(const App& app, int side) { return app.Sides[static_cast<size_t>(side)]; }
inline SideState& Active(App& app) { return Side(app, app.ActiveSide); }
inline const SideState& Active(const App& app) { return Side(app, app.ActiveSide); }
inline int OtherSide(int side) { return side == kLeftSide ? kRightSide : kLeftSide; }
inline int Other(const App& app) { return OtherSide(app.ActiveSide); }
inline SideState& OtherSide(App& app) { return Side(app, Other(app)); }

// The last row of the active side that holds an entry, -1 when the side is empty.
inline int32_t LastRow(const App& app) {
    const SideState& s = Active(app);
    return IsSet(s.SideEmpty) ? -1 : std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
}

// Lets the window system handle what waits (a click on Cancel) during a long walk.
void LetEventsRun(App& app);

}  // namespace zarvik

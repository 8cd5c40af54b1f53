#pragma once
// The life cycle of the main window: start-up (its Load event), the small Activate and
// Paint handlers, the timer option, and the quit handling through which every quit passes.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/window_services.h"

#include "ui/types.h"

namespace zarvik {

struct App;
class FormMain;

// The companion library must report at least this version.
inline constexpr int16_t kRequiredCompanionVersion = 80;

// The operating-system tag that a version code adds to the caption ("" for codes the
// program does not know).
std::string_view OperatingSystemTag(int16_t versionCode);

// The settings file the command line names: the program directory's default file for an
// empty line; a program path ("C:\cfg\my.cfg", "\\server\share\my.cfg") as it stands; a host
// path ("/home/me/my.cfg", or a relative one, "my.cfg", "./my.cfg", "../cfg/my.cfg", taken from
// `startedIn`, the directory the program was started in) as the program path of that file.
std::string SettingsFileOfCommandLine(std::string_view line, std::string_view startedIn);

// Lets the listing code, the settings code and the companion library reach the main
// window's controls (status line, path boxes, scroll bars, row font, window place).
void ConnectMainWindow(App& app, FormMain& form);

// The Load event of the main window: builds the running state and shows both windows.
void StartUp(App& app, FormMain& form);

// Enables the status timer unless the option disables it; the caption shows the version.
void ApplyTimerOption(App& app);
// The window system counts a second press as a double click within the option's double-click
// time: the row handlers take a second release within that time for the end of one.
void ApplyDoubleClickTime(App& app);

// The saved place, pulled back onto the screen: at most 5 pixels may lie beyond the left,
// right and top edges, nothing beyond the bottom. Only a normal window with the option to
// save its position on.
void ApplySavedWindowPosition(App& app, FormMain& form);

// The QueryUnload event: decides whether the program ends, asking whether to save the
// settings when they changed. Sets cancel when the program runs on.
void QueryUnloadMain(App& app, FormMain& form, int& cancel, ui::UnloadMode mode);

// The Activate and Paint events.
void ActivateMain(App& app);
void PaintMain(App& app);

}  // namespace zarvik

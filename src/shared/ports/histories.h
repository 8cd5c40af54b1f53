#pragma once
// Path and filter histories, the path log, the drive window, the menu button and the menu line.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/ports/port.h"

#include "shared/window_place.h"

namespace zarvik {

class HistoriesPort : public Port {
public:
    explicit HistoriesPort(App& app) : Port("Histories, drive window and menu button"), app_(app) {}
    // The side's path history.
    virtual void AddToHistory(int side, std::string_view path) = 0;
    // The menu button's click: the configuration menu, which sees `ReloadPending`.
    virtual void RunMenuButton() = 0;
    // Moves and sizes the drive window `FormDrives2`; gives back the place it took.
    virtual WindowPlace PlaceDriveWindow(const WindowPlace& wanted) = 0;
    // The drive window `FormDrives2`, modeless at its own place.
    virtual void ShowDriveWindow() = 0;
    virtual bool DriveWindowIsVisible() = 0;
    virtual void UnloadDriveWindow() = 0;
    // The path log window `FormLogPath`.
    virtual bool PathLogWindowVisible() = 0;
    virtual void ShowPathLogWindow(bool show) = 0;
    // The "O" button of the side: the history window.
    virtual void ShowPathHistory(int side) = 0;
    // A mouse button released on the filter box `CheckFilter`.
    virtual void EditFileFilter(int button) = 0;
protected:
    App& app_;
};

}  // namespace zarvik

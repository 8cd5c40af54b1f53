#pragma once
// Path and filter histories, the path log, the drive window, the menu button and the menu line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

#include "shared/window_place.h"

namespace zarvik {

class HistoriesPort : public Port {
public:
    explicit HistoriesPort(App& app, bool null = true) : Port("Histories, drive window and menu button", null), app_(app) {}
    // The side's path history.
    virtual void AddToHistory(int /*side*/, std::string_view /*path*/) {}
    // The menu button's click: the configuration menu, which sees `ReloadPending`.
    virtual void RunMenuButton() {
        NotAvailable(app_, "The menu button");
    }
    // Moves and sizes the drive window `FormDrives2`; gives back the place it took.
    virtual WindowPlace PlaceDriveWindow(const WindowPlace& wanted) {
        return wanted;
    }
    // The drive window `FormDrives2`, modeless at its own place.
    virtual void ShowDriveWindow() {
        NotAvailable(app_, "The drive window");
    }
    virtual bool DriveWindowIsVisible() {
        return false;
    }
    virtual void UnloadDriveWindow() {}
    // The path log window `FormLogPath`.
    virtual bool PathLogWindowVisible() {
        return false;
    }
    virtual void ShowPathLogWindow(bool /*show*/) {
        NotAvailable(app_, "The path log");
    }
protected:
    App& app_;
};

}  // namespace zarvik

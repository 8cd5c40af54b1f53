#pragma once
// The drive pop-up list, the network view and the drive commands (the drive rows
// themselves come with the directory windows).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class DriveTablePort : public Port {
public:
    explicit DriveTablePort(App& app) : Port("Drive table and network view"), app_(app) {}
    // The drive pop-up `FormDrives` centred at (x, y) in screen twips, modal; leaves the chosen row in `RequestText`.
    virtual void ShowDrivePopup(int32_t x, int32_t y) = 0;
    // "*!DriveChange": the drive list in the active window.
    virtual void DriveChange() = 0;
    // The network view in the active window: 0 the computers, -1 the shares of the computer
    // in the active side's `CurrentPath`.
    virtual void ShowNetwork(int mode) = 0;
protected:
    App& app_;
};

}  // namespace zarvik

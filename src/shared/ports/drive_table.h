#pragma once
// The drive table, the drive pop-up list and the network view.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class DriveTablePort : public Port {
public:
    explicit DriveTablePort(App& app, bool null = true) : Port("Drive table and network view", null), app_(app) {}
    // Rebuilds the drive rows of `DriveList` and drops the user rows.
    virtual void ReadDrives() {}
    // "[" + volume label + "]" of the path's root; nullopt: the caller asks the platform.
    virtual std::optional<std::string> DriveName(std::string_view /*path*/) {
        return std::nullopt;
    }
    // The drive pop-up `FormDrives` centred at (x, y) in screen twips, modal; leaves the chosen row in `RequestText`.
    virtual void ShowDrivePopup(int32_t /*x*/, int32_t /*y*/) {
        NotAvailable(app_, "The drive list");
    }
    // "*!DriveChange": the drive list in the active window.
    virtual void DriveChange() {
        NotAvailable(app_, "*!DriveChange");
    }
    // The network view in the active window.
    virtual void ShowNetwork(int /*mode*/) {
        NotAvailable(app_, "*!ShowNetwork");
    }
protected:
    App& app_;
};

}  // namespace zarvik

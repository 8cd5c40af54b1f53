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
    explicit DriveTablePort(App& app, bool null = true) : Port("Drive table and network view", null), app_(app) {}
    // The drive pop-up `FormDrives` centred at (x, y) in screen twips, modal; leaves the chosen row in `RequestText`.
    virtual void ShowDrivePopup(int32_t /*x*/, int32_t /*y*/) {
        NotAvailable(app_, "The drive list");
    }
    // "*!DriveChange": the drive list in the active window.
    virtual void DriveChange() {
        NotAvailable(app_, "*!DriveChange");
    }
    // "*!RefreshDriveDir": the drive table read again.
    virtual void RefreshDriveDir() {
        NotAvailable(app_, "*!RefreshDriveDir");
    }
    // Forgets what is cached of the drive that holds the path; messages when asked.
    virtual void ClearDriveCacheOfPath(const std::string& /*path*/, bool /*messages*/) {
        NotAvailable(app_, "*!ClearDriveCache");
    }
    // The network view in the active window.
    virtual void ShowNetwork(int /*mode*/) {
        NotAvailable(app_, "*!ShowNetwork");
    }
protected:
    App& app_;
};

}  // namespace zarvik

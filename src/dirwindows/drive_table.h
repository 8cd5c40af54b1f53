#pragma once
// The drive rows of the drive table: one row a drive the system reports, with its label.
// The drive pop-up list, the network view and the drive commands are not built yet: the
// provider answers those as its stand-in does.
#include <string>
#include <string_view>

#include "shared/ports/drive_table.h"

namespace zarvik {

struct App;

// Rebuilds the drive rows of `DriveList` and drops the user rows (callers append them again).
void ReadDrives(App& app);

// "[" + the volume label of the path's root + "]"; "[]" for a volume without a label.
std::string GetDriveName(std::string_view path);

class DriveTableProvider final : public DriveTablePort {
public:
    explicit DriveTableProvider(App& app) : DriveTablePort(app, false) {}
    void ReadDrives() override { zarvik::ReadDrives(app_); }
    std::optional<std::string> DriveName(std::string_view path) override { return GetDriveName(path); }
};

}  // namespace zarvik

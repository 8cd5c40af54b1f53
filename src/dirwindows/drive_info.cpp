#include "dirwindows/drive_info.h"

#include <cmath>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "platform/filesystem.h"
#include "shared/network.h"
#include "shared/strings.h"

namespace zarvik {


std::string GetRootOfPath(std::string_view path) {
    if (path.substr(0, 2) == "\\\\") return NetworkShare(path) + "\\";
    return std::string(path.substr(0, 1)) + ":\\";
}

void UpdateDriveInfo(App& app, int side) {
    SideState& s = app.Sides[side];
    const std::string root = GetRootOfPath(s.CurrentPath);
    // Whole seconds of the day, as the figures are timed.
    const double now = std::floor(app.Clock->TimeOfDay());
    const double age = std::nearbyint(now - s.DriveInfoTime);
    if (root == s.DriveInfoRoot && age >= 0 && age <= 2) return;

    s.FreeBytes = 0;
    s.DriveTotalBytes = 0;
    s.FileSystemName.clear();
    const companion::Companion& c = *app.Companion;
    const int16_t fs = c.CDriveIsFat32(root);
    s.FileSystemName = StripNull(c.CGetFileSystemName(root));
    double freeToCaller = 0, total = 0, freeBytes = 0;
    if (IsSet(app.UseDllDiskFree) && (fs == companion::kFsFat32 || fs == companion::kFsExFat)) {
        if (c.MyGetDiskFreeSpace(root, freeToCaller, total, freeBytes) != 0) {
            s.FreeBytes = freeBytes;
            s.DriveTotalBytes = total;
        }
    } else if (const auto space = platform::GetDiskFreeSpace(root)) {
        s.FreeBytes = static_cast<double>(space->Free);
        s.DriveTotalBytes = static_cast<double>(space->Total);
    }
    s.DriveType = static_cast<int16_t>(platform::GetDriveType(root));
    s.DriveInfoRoot = root;
    s.DriveInfoTime = static_cast<int32_t>(std::floor(now));
}

}  // namespace zarvik

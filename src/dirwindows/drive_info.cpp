#include "dirwindows/drive_info.h"

#include <cmath>
#include <optional>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/network.h"
#include "shared/strings.h"

namespace zarvik {


std::string GetRootOfPath(std::string_view path) {
    if (path.substr(0, 2) == "\\\\") return NetworkShare(path) + "\\";
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 1)) + ":\\";
    // The path is read as the file system reads it: on the current folder's drive.
    const std::string current = platform::GetCurrentDirectory();
    if (current.substr(0, 2) == "\\\\") return NetworkShare(current) + "\\";
    return current.size() >= 2 && current[1] == ':' ? current.substr(0, 1) + ":\\" : std::string(path.substr(0, 1)) + ":\\";
}

void UpdateDriveInfo(App& app, int side) {
    SideState& s = app.Sides[side];
    const std::string root = GetRootOfPath(s.CurrentPath);
    // The file system the folder lies on, which need not be its drive root's (a drive mapped
    // to "/" holds "/tmp" on a file system of its own); the root's where the folder cannot
    // be reached.
    const std::optional<platform::DiskSpace> folderSpace = platform::GetDiskFreeSpace(s.CurrentPath);
    const std::string& place = folderSpace ? s.CurrentPath : root;
    const std::string held = folderSpace ? root + "|" + std::to_string(folderSpace->Device) : root;
    // Whole seconds of the day, as the figures are timed.
    const double now = std::floor(app.Clock->TimeOfDay());
    const double age = std::nearbyint(now - s.DriveInfoTime);
    if (held == s.DriveInfoRoot && age >= 0 && age <= 2) return;

    s.FreeBytes = 0;
    s.DriveTotalBytes = 0;
    s.FileSystemName.clear();
    const companion::Companion& c = *app.Companion;
    const int16_t fs = c.CDriveIsFat32(place);
    s.FileSystemName = StripNull(c.CGetFileSystemName(place));
    double freeToCaller = 0, total = 0, freeBytes = 0;
    if (IsSet(app.UseDllDiskFree) && (fs == companion::kFsFat32 || fs == companion::kFsExFat)) {
        if (c.MyGetDiskFreeSpace(place, freeToCaller, total, freeBytes) != 0) {
            s.FreeBytes = freeBytes;
            s.DriveTotalBytes = total;
        }
    } else if (const auto space = folderSpace ? folderSpace : platform::GetDiskFreeSpace(root)) {
        s.FreeBytes = static_cast<double>(space->Free);
        s.DriveTotalBytes = static_cast<double>(space->Total);
    }
    s.DriveType = static_cast<int16_t>(platform::GetDriveType(root));
    s.DriveInfoRoot = held;
    s.DriveInfoTime = static_cast<int32_t>(std::floor(now));
}

}  // namespace zarvik

#include "dirwindows/drive_table.h"

#include <algorithm>

#include "app/app.h"
#include "dirwindows/drive_info.h"
#include "platform/filesystem.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// The system's drive strings fill at most 240 characters: 60 drives.
constexpr size_t kMostDrives = 60;

}  // namespace

std::string GetDriveName(std::string_view path) {
    const auto info = platform::GetVolumeInformation(GetRootOfPath(path));
    return "[" + (info ? info->Label : std::string()) + "]";
}

void ReadDrives(App& app) {
    Options& o = app.Opt;
    const std::vector<std::string> roots = platform::LogicalDrives();
    const size_t count = std::min({roots.size(), kMostDrives, static_cast<size_t>(kDriveListMax)});
    for (size_t i = 0; i < count; ++i) {
        const std::string& root = roots[i];
        if (root.empty()) continue;
        const char letter = UpperCase(root.substr(0, 1))[0];
        DriveEntry& row = o.DriveList[i];
        row.Root = std::string(1, letter) + ":\\";
        if (letter == 'A' || letter == 'B') {
            row.Name.clear();  // no label is read for the floppy drives
        } else if (platform::GetDriveType(row.Root) == platform::DriveType::Remote) {
            auto shownOn = [&](int side) {
                const std::string& p = app.Sides[static_cast<size_t>(side)].CurrentPath;
                return !p.empty() && UpperCase(p.substr(0, 1))[0] == letter;
            };
            row.Name = shownOn(0) || shownOn(1) ? GetDriveName(row.Root) : "~Remote~";
        } else {
            row.Name = GetDriveName(row.Root);
        }
    }
    o.DriveListCount = static_cast<int16_t>(count);
}

}  // namespace zarvik

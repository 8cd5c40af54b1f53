/*
 * Fills the active side with the computers of the network or one computer's shares, taken from a
 * text list that a companion scan writes to the temporary directory. ShowNetwork decides whether
 * that list can be reused, scans when it cannot, and passes the names from NetworkListNames as
 * directory entries through the read buffer and ShowNewDirectory, like a disk directory.
 * RequestNetworkRescan only sets flags, which the next ShowNetwork acts on.
 */
#include "dirwindows/network_view.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "app/app.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "shared/window_services.h"

namespace zarvik {

namespace {

// A list file younger than 150/10000 of a day (21.6 minutes) is used without a scan.
constexpr double kFreshSeconds = 150.0 / 10000.0 * 86400.0;
// The room the read buffer starts with; more names make it grow.
constexpr int32_t kNetworkEntries = 100;
// A list of computers and shares is small; a bigger file is not read beyond this.
constexpr uint64_t kMostListBytes = 4u << 20;
// How many names before a computer's are searched for its repeat.
constexpr size_t kRepeatWindow = 4;

// A list written 20 minutes ago has an age of 1200 seconds and passes the limit of 1296; one of 22
// minutes (1320) does not. A write time in the future gives a negative age and counts as fresh.
bool FileIsFresh(const platform::FindData& info) {
    const auto now = platform::UnixToFileTime(static_cast<int64_t>(std::time(nullptr)));
    const double age = (static_cast<double>(now) - static_cast<double>(info.LastWriteTime)) /
                       static_cast<double>(platform::kFileTimeTicksPerSecond);
    return age < kFreshSeconds;
}

}  // namespace

std::vector<std::string> NetworkListNames(const std::vector<std::string>& lines, int16_t below,
                                          std::string_view computer) {
    std::vector<std::string> names;
    std::vector<std::string> upperNames;
    // The added backslash keeps \\PC1 from also matching the shares of \\PC10, so the computer
    // must come without one at its end.
    const std::string prefix = UpperCase(std::string(computer) + "\\");
    for (const std::string& line : lines) {
        if (!line.starts_with("\\\\")) continue;
        if (below != 0) {
            if (UpperCase(line.substr(0, prefix.size())) == prefix) names.push_back(line);
            continue;
        }
        const size_t slash = line.find('\\', 2);
        std::string name =
            slash == std::string::npos ? line : "\\\\" + UpperCase(line.substr(2, slash - 2));
        // With six names kept, from is 2 and only names 2 to 5 are compared; a computer that comes
        // back after four others is listed again.
        const size_t from = upperNames.size() > kRepeatWindow ? upperNames.size() - kRepeatWindow : 0;
        if (std::find(upperNames.begin() + static_cast<std::ptrdiff_t>(from), upperNames.end(), name) !=
            upperNames.end())
            continue;
        upperNames.push_back(UpperCase(name));
        names.push_back(std::move(name));
    }
    return names;
}

void ShowNetwork(App& app, int16_t below) {
    SideState& side = app.Sides[static_cast<size_t>(app.ActiveSide)];
    SetBusyPointer(app, true);
    // Has to run before the side's type, path and cursor row are overwritten below.
    StoreDirBuffer(app);
    if (below == 0) app.NetworkInfoRead2 = kFalse;
    const std::string listFile = JoinPath(app.Opt.TempDir, kNetworkListFile);

    // A missing file forces a scan and a fresh one spares it. An old file leaves the flag alone,
    // so a list already read in this run stays in use.
    const auto info = platform::GetFileInfo(listFile);
    if (!info) {
        app.NetworkInfoRead = kFalse;
    } else if (!IsSet(app.NetworkRefresh) && FileIsFresh(*info)) {
        app.NetworkInfoRead = kTrue;
    }
    app.NetworkRefresh = kFalse;
    if (!IsSet(app.NetworkInfoRead)) {
        // Deleted first, so that a scan that writes nothing gives an empty view instead of the old
        // names.
        platform::DeleteFile(listFile);
        app.Companion->DoDisplayNetworkDrives(0, 0, listFile);
        app.NetworkInfoRead = kTrue;
    }

    side.NoWatch = kTrue;  // no change notification for this listing
    app.DisplayFilterActive = kFalse;
    side.DirType = kDirTypeNetworkList;
    app.LongestName = side.DisplayWidth;
    SetCursorShown(app, app.ActiveSide, false);
    side.CursorRow = 0;
    if (below == 0) side.CurrentPath.clear();
    StartReadBuffer(app, kNetworkEntries);
    int32_t next = 1;

    std::vector<std::string> lines;
    if (const auto bytes = platform::ReadWholeFile(listFile, kMostListBytes)) lines = DecodeTextLines(*bytes);
    for (std::string& name : NetworkListNames(lines, below, side.CurrentPath)) {
        platform::FindData found;
        found.Name = std::move(name);
        found.Attributes = platform::kAttrDirectory;
        AddFindDataEntry(app, std::move(found), next);
    }
    if (below == 0 && next > 1) app.NetworkInfoRead2 = kTrue;
    ShowNewDirectory(app, next, -1, -1);
}

// Clearing NetworkInfoRead brings the scan about; NetworkRefresh keeps a file that is still fresh
// from setting it back.
void RequestNetworkRescan(App& app) {
    app.NetworkRefresh = kTrue;
    app.NetworkInfoRead = kFalse;
}

}  // namespace zarvik

/*
 * Fills the drive table in the app's options from the drives the platform reports, and runs the
 * commands that act on the active side's path. ReadDrives replaces the rows, so a caller that
 * wants to keep the user's rows must save them first, as RefreshDriveDir does. RelabelDrive ends
 * in that same refresh, which puts the new label into the table. GetDriveName gives the bracketed
 * label to both the table and the relabel prompt.
 */
#include "dirwindows/drive_table.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/app.h"
#include "dirwindows/drive_info.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"

namespace zarvik {

namespace {

// The system's drive strings fill at most 240 characters: 60 drives.
constexpr size_t kMostDrives = 60;
// What a volume label holds at most.
constexpr int kLabelLength = 11;
constexpr int16_t kRequestRelabel = 16;
constexpr int kTextRelabelFailed = 15;

}  // namespace

std::string GetDriveName(std::string_view path) {
    const auto info = platform::GetVolumeInformation(GetRootOfPath(path));
    return "[" + (info ? info->Label : std::string()) + "]";
}


void ReadDrives(App& app) {
    const std::vector<std::string> roots = platform::LogicalDrives();
    const size_t most = std::min(kMostDrives, static_cast<size_t>(kDriveListMax));
    std::vector<DriveEntry> rows;
    for (const std::string& root : roots) {
        if (rows.size() == most) break;
        if (root.empty()) continue;
        const char letter = UpperCase(root.substr(0, 1))[0];
        DriveEntry& row = rows.emplace_back();
        row.Root = std::string(1, letter) + ":\\";
        if (letter == 'A' || letter == 'B') {
            row.Name.clear();  // no label is read for the floppy drives
        } else if (platform::GetDriveType(row.Root) == platform::DriveType::Remote) {
            // A remote label is read only if either side's path starts with this drive's letter; a
            // path starting with a backslash never matches.
            auto shownOn = [&](int side) {
                const std::string& p = app.Sides[static_cast<size_t>(side)].CurrentPath;
                return !p.empty() && UpperCase(p.substr(0, 1))[0] == letter;
            };
            row.Name = shownOn(0) || shownOn(1) ? GetDriveName(row.Root) : "~Remote~";
        } else {
            row.Name = GetDriveName(row.Root);
        }
    }
    SetDriveRows(app.Opt, rows);
}

void RefreshDriveDir(App& app) {
    Options& o = app.Opt;
    std::vector<DriveEntry> userRows;
    const int count = std::clamp<int>(o.DriveListCount, 0, kDriveListRows);
    for (int i = 0; i < count; ++i) {
        const DriveEntry& row = o.DriveList[static_cast<size_t>(i)];
        // Rows whose root counts as a drive's are left out, since ReadDrives makes those anew. The
        // copies must be taken before that call.
        if (!row.Root.empty() && !IsDriveRowRoot(row.Root)) userRows.push_back(row);
    }
    ReadDrives(app);
    for (DriveEntry& row : userRows) {
        // The first row that does not fit ends the loop, so the rows after it are dropped too.
        if (!AddToDriveList(o, std::move(row))) break;
    }
}

void PathToDrivelist(App& app) {
    const std::string name = IsSet(app.CommandHasArgument) ? app.CommandArgument : std::string();
    AddPathToDriveList(app, {Active(app).CurrentPath, name});
}

void RelabelDrive(App& app) {
    const std::string path = Active(app).CurrentPath;
    const std::string name = GetDriveName(path);
    // Takes off the brackets GetDriveName always adds: "[DATA]" has 6 characters, so 4 are taken
    // from index 1, giving "DATA"; "[]" gives an empty text.
    const RequestReply reply = AskRequester(app, kRequestRelabel, name.substr(1, name.size() - 2));
    if (reply.Result != kRequestOk) return;
    const std::string label = reply.Text.substr(0, ui::ByteOffsetOf(reply.Text, kLabelLength));
    // A network path has no drive letter to relabel.
    const bool letter = !path.empty() && std::isalpha(static_cast<unsigned char>(path[0]));
    // A path without a leading letter skips the call and ends at the failure message, as a refused
    // label does.
    if (letter && platform::SetVolumeLabel(path.substr(0, 1) + ":\\", label)) {
        RefreshDriveDir(app);
        return;
    }
    MessageBox(app, app.Language.Text(kTextRelabelFailed), ui::mb::OKOnly);
}

void ClearDriveCacheOfPath(App& app, std::string_view pathIn, int16_t quiet) {
    std::string path(pathIn.empty() ? std::string_view(Active(app).CurrentPath) : pathIn);
    if (path.empty()) return;
    path = UpperCase(path);
    // Network paths begin with a backslash and leave here without a message, even when quiet is 0.
    if (path[0] < 'A' || path[0] > 'Z') return;
    if (app.Companion->ClearDriveCache(path) < 0 && quiet == 0)
        MessageBox(app, "Clear drive cache failed", ui::mb::OKCancel);
}

}  // namespace zarvik

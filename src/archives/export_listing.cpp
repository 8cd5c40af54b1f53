/*
 * Builds the whole listing as text in memory from the member table already loaded for the active
 * side, then writes it with one call. The target is settled first, so an empty name or a refused
 * overwrite ends the command before the pointer turns busy or a file is touched.
 */
#include "archives/export_listing.h"

#include "app/app.h"
#include "dirwindows/navigation.h"
#include "platform/filesystem.h"
#include "shared/common_dialogs.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int kTextSaveOutputList = 432;

// Each half goes through uint32_t first, as a negative low half would otherwise sign-extend over
// the high one: low -1 with high 1 gives 8589934591.
uint64_t Whole(int32_t low, int32_t high) {
    return static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | static_cast<uint32_t>(low);
}

}  // namespace

std::string ExportLine(const ArchiveEntry& e) {
    const size_t dot = e.Name.rfind('.');
    // A name without a dot stands in the extension column whole; "a.tar.gz" gives "gz".
    const std::string extension = dot == std::string::npos ? e.Name : e.Name.substr(dot + 1);
    return std::to_string(Whole(e.PackedLow, e.PackedHigh)) + ";" + std::to_string(Whole(e.SizeLow, e.SizeHigh)) +
           ";" + extension + ";" + e.Name;
}

void ExportArchiveContents(App& app) {
    const int side = app.ActiveSide;
    const std::string& dir = app.Sides[static_cast<size_t>(side)].CurrentPath;
    std::string target;
    if (IsSet(app.CommandHasArgument) && !app.CommandArgument.empty()) {
        target = JoinPath(dir, app.CommandArgument);
    } else {
        int32_t flags = 0;
        int16_t save = 1;
        target = ShowFileDialog(app, nullptr, app.Language.Text(kTextSaveOutputList), dir, "Archive.txt",
                                "All Files (*.*)|*.*", "", flags, save);
    }
    if (target.empty()) return;
    if (platform::PathExists(target) && app.FileOps->CheckOverwrite(target) != 0) return;

    SetBusyPointer(app, true);
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    const std::vector<ArchiveEntry>& entries = app.ArchiveEntries[static_cast<size_t>(side)];
    const bool filtered = app.Switches.Filter;
    std::string text;
    // ArchiveLast is the last index, not a count, so -1 runs no pass; the size test keeps a
    // shorter table from being overrun.
    for (int32_t i = 0; i <= v.ArchiveLast && static_cast<size_t>(i) < entries.size(); ++i) {
        const ArchiveEntry& e = entries[static_cast<size_t>(i)];
        if (filtered && !app.FileOps->MemberMatchesFilter(e.Name, static_cast<double>(Whole(e.SizeLow, e.SizeHigh)),
                                                          app.Opt.FilterPattern))
            continue;
        text += ExportLine(e) + "\r\n";
    }
    const bool written = platform::WriteWholeFile(target, text);
    // Reset before the result is looked at, so the error message does not appear under a busy
    // pointer.
    SetBusyPointer(app, false);
    if (!written) {
        MessageBox(app, "Cannot write " + ui::ControlPictures(target));
        return;
    }
    CheckAndReRead(app, target);
}

}  // namespace zarvik

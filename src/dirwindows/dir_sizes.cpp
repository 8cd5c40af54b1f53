#include "dirwindows/dir_sizes.h"

#include <algorithm>
#include <vector>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/drive_info.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "shared/debuglog.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"
#include "ui/types.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kTextCounting = 62;
constexpr int kTextSpaceTitle = 3;
constexpr int kTextSpaceSelected = 431;
constexpr int kTextSpaceFree = 1;
constexpr int kTextSpaceBytesFree = 2;

struct Walk {
    App& app;
    int32_t row;
    const CountVisitor* collect;
    bool filtered;
    std::vector<platform::DirectoryIdentity> inside;  // the directories the walk is in
};

// The directory at `path` counted: the top opened by its path (`parent` none), each one
// below through the open directory it lies in, by its name and never through a symbolic
// link, so that a directory swapped for a link while the count lets events run cannot lead
// it (or the work list it builds) out of the tree. `lastOfParent` closes the parent once
// its last subdirectory is open: a deep tree keeps few descriptors open.
double CountInto(Walk& w, const std::string& path, platform::WalkedDirectory* parent, std::string_view name,
                 bool lastOfParent) {
    App& app = w.app;
    // Deeper than any walk goes, the tree grows while it is counted (or is no person's): the
    // count stops there, and a visitor hears of the folder it left out.
    if (w.inside.size() > platform::kDeepestWalk) {
        if (w.collect != nullptr) (*w.collect)(path, kTooDeepDirectory, w.row, nullptr);
        return 0;
    }
    app.Main->SetStatusText(app.Language.Text(kTextCounting) + " : " + path);
    if (app.Windows != nullptr) app.Windows->DoEvents();
    if (IsSet(app.UserAbort)) return 0;

    platform::WalkedDirectory dir;
    // A work list takes a link as an entry of its own: its top is a directory, not a link.
    const bool opened = parent == nullptr ? dir.OpenTop(path, w.collect != nullptr) : dir.OpenBelow(*parent, name);
    if (parent != nullptr && lastOfParent) parent->Close();
    std::vector<platform::SizeEntry> entries;
    platform::DirectoryIdentity self;
    if (!opened || !dir.Sizes(entries, self)) {
        if (w.collect != nullptr) (*w.collect)(path, kUnlistedDirectory, w.row, nullptr);
        return 0;
    }
    // A bind mount can lead back into a directory the walk is already in.
    if (std::find(w.inside.begin(), w.inside.end(), self) != w.inside.end()) return 0;

    double total = 0;
    std::string entryPath;
    const platform::SizeEntry* lastDirectory = nullptr;
    for (const platform::SizeEntry& e : entries) {
        if (e.IsDirectory) {
            lastDirectory = &e;
            if (w.collect != nullptr) {
                JoinPathInto(entryPath, path, e.Name);
                (*w.collect)(entryPath, -1, w.row, &e);
            }
            continue;
        }
        const double size = static_cast<double>(e.Size);
        if (w.filtered || w.collect != nullptr) {
            JoinPathInto(entryPath, path, e.Name);
            if (w.filtered && !app.FileOps->MatchesFilter(entryPath, app.Opt.FilterPattern, 0)) continue;
            if (w.collect != nullptr) (*w.collect)(entryPath, size, w.row, &e);
        }
        total += size;
    }
    w.inside.push_back(self);
    for (const platform::SizeEntry& e : entries) {
        if (!e.IsDirectory) continue;
        total += CountInto(w, JoinPath(path, e.Name), &dir, e.Name, &e == lastDirectory);
        if (IsSet(app.UserAbort)) break;
    }
    w.inside.pop_back();
    return total;
}

}  // namespace

double CountDirectoryBytes(App& app, std::string_view path, int32_t row, const CountVisitor* collect) {
    Walk w{app, row, collect, app.Switches.Filter, {}};
    return CountInto(w, std::string(path), nullptr, {}, false);
}

void ShowDirectorySize(App& app, int32_t index, double bytes) {
    SideState& side = Active(app);
    if (index < 0 || index >= static_cast<int32_t>(side.DirEntries.size())) return;
    DirEntry& entry = side.DirEntries[static_cast<size_t>(index)];
    int32_t w = side.NameColumn;
    if (side.NameColumn > side.DisplayWidth && app.Opt.AutoSenseNameLength == 1) w += 4;
    const bool tree = side.DirType == kDirTypeTreeList || side.DirType == kDirTypeExplorerTree;
    const int32_t e = tree ? std::max<int32_t>(side.CharsPerRow, w + 7) : w + 7;
    // The line keeps what it shows; only the columns written below change.
    KeepLine(entry);
    entry.Size = bytes;
    // Plain digits, as a read leaves them; the digit groups are only shown.
    std::string digits = NumberText(static_cast<int64_t>(bytes));
    if (digits.starts_with(' ')) digits.erase(0, 1);
    const std::string shown = app.Opt.EnableKSeparators == 1 ? FormatNumberText(digits) : digits;
    entry.SizeText() = std::move(digits);
    std::string& line = entry.Line().Edit();
    if (!tree) {
        OverwriteColumns(line, 0, std::string(static_cast<size_t>(w + 5), ' '));
        OverwriteColumns(line, 0, LeadingColumns(EntryName(app, index), w));
    }
    OverwriteColumns(line, e - 1 - ui::DisplayColumns(shown), shown);
    side.TotalBytes = SumEntrySizes(app);
    AnnounceChange(app, app.ActiveSide, ListingChange::Rows);
}

void CalculateDirSizes(App& app, int32_t index, const CountVisitor* collect) {
    const int s = app.ActiveSide;
    SideState& side = Active(app);

    SetCursorShown(app, s, false);
    SetBusyPointer(app, true);
    int32_t first = index;
    int32_t last = index;
    if (index < 0) {
        first = 0;
        last = IsSet(side.SideEmpty) ? -1 : side.LastEntry;
    }
    last = std::min<int32_t>(last, static_cast<int32_t>(side.DirEntries.size()) - 1);
    for (int32_t i = std::max(first, 0); i <= last; ++i) {
        DirEntry& entry = side.DirEntries[static_cast<size_t>(i)];
        if (!IsSet(entry.IsDir) || !IsSet(entry.Selected)) continue;
        // The row being counted comes into view first.
        int32_t top = side.TopLine;
        if (i < top || i >= top + app.VisibleRows) top = std::max(0, i - app.VisibleRows / 2);
        ListingShown(app, s, top);

        const double bytes = CountDirectoryBytes(app, JoinPath(side.CurrentPath, entry.Name), index, collect);
        ShowDirectorySize(app, i, bytes);
        if (IsSet(app.UserAbort)) break;
    }
    side.TotalBytes = SumEntrySizes(app);
    // The sizes count for the selection now: the operation that asked for them reads it.
    MarkSelectionChanged(app);
    if (index == -1) ListingShown(app, s, side.TopLine);
    SetBusyPointer(app, false);
    if (app.Opt.KeyLineToClick == 1 && !IsSet(side.SideEmpty)) SetCursorShown(app, s, true);
}

void ByteCount(App& app) { CalculateDirSizes(app, -1); }

double GetFreeSpaceAndOverhead(App& app, std::string_view path, int side, double& freeBytes) {
    const std::string root = GetRootOfPath(path);
    double cluster = 1;
    freeBytes = 0;
    if (const auto space = platform::GetDiskFreeSpace(root)) {
        if (space->ClusterSize != 0) cluster = space->ClusterSize;
        freeBytes = static_cast<double>(space->Free);
    }
    const companion::Companion& c = *app.Companion;
    if (IsSet(app.UseDllDiskFree) && c.CDriveIsFat32(root) == companion::kFsFat32) {
        double toCaller = 0, total = 0, free = 0;
        freeBytes = c.MyGetDiskFreeSpace(path, toCaller, total, free) != 0 ? toCaller : 0;
    }
    return cluster * app.ClustersNeeded[static_cast<size_t>(side)];
}

bool CheckDestinationSpace(App& app, int sourceSide, int destinationSide, std::string_view destinationPath) {
    double freeDest = 0;
    const double needed = GetFreeSpaceAndOverhead(app, destinationPath, destinationSide, freeDest);
    UpdateDriveInfo(app, destinationSide);
    const SideState& src = app.Sides[static_cast<size_t>(sourceSide)];
    const SideState& dst = app.Sides[static_cast<size_t>(destinationSide)];
    const bool applies = IsSet(app.IsNT) || destinationPath.substr(0, 2) != "\\\\";
    if (!applies || dst.FreeBytes >= needed) return true;

    const std::string text = app.Language.Text(kTextSpaceSelected) + FormatThousands(NumberText(src.SelectedBytes)) +
                             ")\r" + app.Language.Text(kTextSpaceFree) + FormatThousands(NumberText(dst.FreeBytes)) +
                             " " + app.Language.Text(kTextSpaceBytesFree);
    const int answer = MessageBox(app, text, ui::mb::Critical | ui::mb::OKCancel, app.Language.Text(kTextSpaceTitle));
    const bool goOn = answer == ui::mb::OK;
    if (app.Opt.TestMode == 1) {
        DebugLog(app, "Files-Overhead Source:" + NumberText(app.ClustersNeeded[static_cast<size_t>(sourceSide)]) +
                     "  Blocksize S:" + NumberText(src.ClusterSize) + "   Files-Overhead Dest:" +
                     NumberText(app.ClustersNeeded[static_cast<size_t>(destinationSide)]) +
                     "  Blocksize D:" + NumberText(dst.ClusterSize) + "   FreeDest:" + NumberText(freeDest) +
                     "/DiskFree:" + NumberText(dst.FreeBytes) + "   NeededDest:" + NumberText(needed), 0);
    }
    return goOn;
}

}  // namespace zarvik

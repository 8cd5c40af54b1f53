#include "dirwindows/dir_sizes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/drive_info.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "platform/tree_walk.h"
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

// The count is a visitor of the one walk: each directory below the top is opened through the
// open directory it lies in, by its name and never through a symbolic link, so that a
// directory swapped for a link while the count lets events run cannot lead it (or the work
// list it builds) out of the tree.
class SizeCount : public platform::TreeVisitor {
public:
    SizeCount(App& app, int32_t row, const CountVisitor* collect)
        : app_(app), row_(row), collect_(collect), filtered_(app.Switches.Filter) {}
    double Total() const { return total_; }

    bool Stop(std::string_view path) override {
        app_.Main->SetStatusText(app_.Language.Text(kTextCounting) + " : " + std::string(path));
        if (app_.Windows != nullptr) app_.Windows->DoEventsWhileWorking();
        return IsSet(app_.UserAbort);
    }

    platform::WalkStep Entered(const platform::WalkFolder& folder, std::vector<platform::WalkEntry>& entries) override {
        const std::string path(folder.Path);
        for (platform::WalkEntry& e : entries) {
            if (e.IsDirectory) {
                if (collect_ != nullptr) {
                    // A folder of a work list is known by its device and inode too, so that
                    // one put in its place is not taken for it.
                    platform::LookAtIdentity(folder, e);
                    JoinPathInto(entryPath_, path, e.Name);
                    (*collect_)(entryPath_, -1, row_, &e, nullptr);
                }
                continue;
            }
            const double size = static_cast<double>(e.Size);
            if (filtered_ || collect_ != nullptr) {
                JoinPathInto(entryPath_, path, e.Name);
                if (filtered_ && !app_.FileOps->MatchesFilter(entryPath_, app_.Opt.FilterPattern, 0)) continue;
                if (collect_ != nullptr) (*collect_)(entryPath_, size, row_, &e, nullptr);
            }
            total_ += size;
        }
        return platform::WalkStep::Below;
    }

    // The count has nothing to do as it leaves a folder: the walk needs no way back up a
    // chain.
    bool LeftUsesFolders() const override { return false; }
    bool LeftUsesEntry() const override { return false; }

    void Missed(const platform::WalkMiss& miss, const platform::WalkFolder&, const platform::WalkEntry&) override {
        if (collect_ != nullptr) (*collect_)(miss.Path, 0, row_, nullptr, &miss);
    }

private:
    App& app_;
    int32_t row_;
    const CountVisitor* collect_;
    bool filtered_;
    double total_ = 0;
    std::string entryPath_;
};

}  // namespace

double CountDirectoryBytes(App& app, std::string_view path, int32_t row, const CountVisitor* collect) {
    SizeCount count(app, row, collect);
    platform::TreeWalk walk(count);
    // A work list takes a link as an entry of its own: its top is a directory, not a link.
    if (!walk.Run({.Path = path, .RefuseLink = collect != nullptr})) {
        const platform::WalkMiss miss{std::string(path), platform::WalkMissReason::NotOpened, errno};
        if (collect != nullptr) (*collect)(miss.Path, 0, row, nullptr, &miss);
        return 0;
    }
    return IsSet(app.UserAbort) ? 0 : count.Total();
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
    // The file system that holds the folder, which need not be its drive root's.
    auto space = platform::GetDiskFreeSpace(path);
    if (!space) space = platform::GetDiskFreeSpace(root);
    if (space) {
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

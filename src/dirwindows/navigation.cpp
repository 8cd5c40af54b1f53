/*
 * Moves the sides between directories and keeps their listings in step with the disk. Much of the
 * code acts on the active side, so work on the other one switches `ActiveSide` for the time of the
 * call and then puts it back. After a reread or a file operation, AnnounceFolderChange first marks
 * other listings of the same folder as changed, then SyncOtherSideIfSame may copy the fresh
 * listing across. ReadChangedListings reads the marked sides again and keeps their selection and
 * place.
 */
#include "dirwindows/navigation.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"

namespace zarvik {
namespace {

void LogInTestMode(const App& app, const std::string& line) {
    if (app.Opt.TestMode == 1) DebugLog(app, line, 0);
}

void ShowActualSide(App& app) {
    app.Main->ShowActualSide();
}

bool AnySelected(const SideState& side) {
    // An emptied side has a `LastEntry` of 0, as ReBuildSource leaves it, so only this mark tells
    // it from a side with one entry.
    if (IsSet(side.SideEmpty)) return false;
    const int32_t last = std::min<int32_t>(side.LastEntry, static_cast<int32_t>(side.DirEntries.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        if (side.DirEntries[static_cast<size_t>(i)].Selected == kTrue) return true;
    }
    return false;
}

// Runs f with the other side active, then makes the first side active again.
template <class F>
void OnOtherSide(App& app, F&& f) {
    const int16_t before = app.ActiveSide;
    app.ActiveSide = static_cast<int16_t>(OtherSide(before));
    f();
    app.ActiveSide = before;
}

// Moves the cursor frame to the last entry of a listing that became shorter.
void PullCursorIntoListing(App& app) {
    SideState& s = Active(app);
    // Only with the top line at 0 is the cursor row also the entry's index. ReBuildSource limits
    // any other top line so that the window stays full.
    if (s.TopLine != 0 || s.CursorRow <= s.LastEntry) return;
    s.CursorRow = s.LastEntry;
    SetCursorShown(app, app.ActiveSide, !IsSet(s.SideEmpty));
}

}  // namespace

void GoParent(App& app, std::string_view pathView) {
    // A copy, since the view may point into the `CurrentPath` that SetCurrentPath replaces below,
    // as it does when ReadParentOfSide calls.
    const std::string path(pathView);
    const int side = app.ActiveSide;
    SideState& s = Active(app);
    StoreDirBuffer(app);
    // The parent goes into the slot before this one; from slot 0 it goes round to the last slot.
    s.CurrentBuffer = static_cast<int16_t>(s.CurrentBuffer - 1);
    if (s.CurrentBuffer < 0) s.CurrentBuffer = LastBufferSlot(app, side);

    SetCurrentPath(app, side, ParentPath(path));
    const bool serverRoot = s.CurrentPath == "\\\\" + NetworkServer(s.CurrentPath);
    const bool atRoot = s.CurrentPath == path;
    const bool networkKnown = IsSet(app.NetworkInfoRead) && IsSet(app.NetworkInfoRead2);
    // A bare server name such as \\host is shown through the network view, not read as a
    // directory. An unchanged path means the start was a root already; the option then decides
    // what is shown, and no parent directory is read.
    if (serverRoot || (atRoot && app.Opt.ParentFromRootShowsDrives == 0 && networkKnown)) {
        app.DriveTable->ShowNetwork(0);
        return;
    }
    if (atRoot) {
        if (app.Opt.ParentFromRootShowsDrives == 1) app.DriveTable->DriveChange();
        return;
    }
    DirBufferChange(app);
}

void ReadParentOfSide(App& app, int side) {
    if (app.Main->OutputListVisible() || IsSet(app.CommandBusy) || IsSet(app.TetrisRunning)) return;
    app.SelectionChanged = kTrue;
    // GoParent acts on the active side, so the side asked for is made active during the call.
    const int16_t before = app.ActiveSide;
    app.ActiveSide = static_cast<int16_t>(side);
    GoParent(app, app.Sides[static_cast<size_t>(side)].CurrentPath);
    app.ActiveSide = before;
    ShowActualSide(app);
}

void ChangeSide(App& app) {
    app.ActiveSide = static_cast<int16_t>(app.ActiveSide == kRightSide ? kLeftSide : kRightSide);
    ShowActualSide(app);
}

void GotoDir(App& app, int16_t button) {
    const std::string path = ResolvePath(app, app.Commands->GetButtonArgument(button));
    if (CheckPathAccess(app, path, kTrue) == 0) return;
    ReadDirectory(app, path);
}

void DisplayDirInOtherWindow(App& app) {
    const int32_t index = FirstSelected(app, 0);
    if (index < 0) return;
    SideState& s = Active(app);
    DirEntry& entry = s.DirEntries[static_cast<size_t>(index)];
    if (entry.IsDir == 0) return;
    const std::string path = JoinPath(s.CurrentPath, entry.Name);
    if (CheckPathAccess(app, path, kTrue) == 0) return;
    // `s` and `entry` still refer to the side the command started on, while Active(app) means the
    // other side inside the call.
    OnOtherSide(app, [&] {
        StoreDirBuffer(app);
        ReadDirectory(app, path);
    });
    app.SelectionChanged = kTrue;
    entry.Selected = 0;
    ListingShown(app, app.ActiveSide, s.TopLine);
}

void ReReadCurrentWindow(App& app) {
    SideState& s = Active(app);
    // Taken before the read, which replaces the listing; KeepTopLine puts the top line back at the
    // end if the option asks for it.
    int32_t top = s.TopLine;
    const int16_t mode = s.DirType;
    app.SelectionChanged = kTrue;
    ReadDirectory(app, s.CurrentPath);
    if (mode == kDirTypeTreeList) app.Trees->ShowTree();
    if (mode == kDirTypeExplorerTree) app.Trees->ToggleExplorerTreeNode(std::string(s.CurrentPath));
    // A window is read again because its directory changed: the other listings of it follow.
    // Before the copy to the other side, which then finds that side's listing of it current.
    AnnounceFolderChange(app, s.CurrentPath, app.ActiveSide);
    SyncOtherSideIfSame(app);
    int16_t force = kFalse;
    KeepTopLine(app, top, force);
}

void KeepTopLine(App& app, int32_t& top, Flag& force) {
    if (!IsSet(force) && app.Opt.StickAtPosOnReread != 1) return;
    const SideState& s = Active(app);
    // With `LastEntry` 99 and 30 visible rows the highest top line is 70, so 85 becomes 70; a
    // listing shorter than the window gives 0. The caller's variable gets the result too.
    top = std::max(std::min(top, s.LastEntry - app.VisibleRows + 1), 0);
    ScrollListingTo(app, app.ActiveSide, top);
}

void ReReadOtherWindow(App& app) {
    OnOtherSide(app, [&] { ReReadCurrentWindow(app); });
    ShowActualSide(app);
}

void CheckAndReRead(App& app, std::string_view filePath) {
    for (int side = 0; side < 2; ++side) {
        const std::string& path = app.Sides[static_cast<size_t>(side)].CurrentPath;
        if (!StartsWithNoCase(filePath, path)) continue;
        // For C:\Data\a.txt and the place C:\Data the rest is a.txt, which lies directly there; a
        // rest of sub\a.txt lies deeper and is passed over.
        std::string_view rest = filePath.substr(path.size());
        if (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
        if (rest.find('\\') != std::string_view::npos) continue;  // the file lies deeper
        if (side == app.ActiveSide) {
            ReReadCurrentWindow(app);
        } else {
            ReReadOtherWindow(app);
        }
    }
}

void ReBuildSource(App& app, std::span<const CopyListEntry> workList, bool failed) {
    LogInTestMode(app, "ReBuildSource called ...");
    SideState& s = Active(app);
    s.NoWatch = kTrue;
    // Each of the three ways out must run this, or the side would be left with `NoWatch` set and
    // its watch not marked for rearming.
    auto finish = [&] {
        s.NoWatch = kFalse;
        s.WatchRearm = kTrue;
        LogInTestMode(app, "ReBuildSource exited ...");
    };
    if (app.Opt.ReReadAlways == 1 || failed) {
        ReReadCurrentWindow(app);
        finish();
        return;
    }
    app.DisplayFilterActive = kFalse;

    // Listing and work list are both in listing order, so one walk in step finds each
    // finished entry; entries the work list added while expanding directories are passed.
    std::vector<DirEntry> kept;
    const int32_t last = IsSet(s.SideEmpty) ? -1
                                            : std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    kept.reserve(static_cast<size_t>(last + 1));
    // A source matches its entry without regard to case, unless the host holds a name that
    // differs from it only in case: then only the exact name is the source's entry. Such a
    // name cannot stand before j, which the walk in step has passed.
    auto isSource = [&](int32_t j, const std::string& source) {
        const std::string path = JoinPath(s.CurrentPath, EntryName(app, j));
        if (path == source) return true;
        if (!EqualsNoCase(path, source)) return false;
        for (int32_t k = j + 1; k <= last; ++k) {
            if (JoinPath(s.CurrentPath, EntryName(app, k)) == source) return false;
        }
        return true;
    };
    size_t i = 0;
    // With a, b, c listed and a (State 0) and c (State 1) in the work list, a is dropped, b is
    // kept while i waits at c, and c is matched but kept because its State is not 0.
    for (int32_t j = 0; j <= last;) {
        if (i < workList.size()) {
            const CopyListEntry& item = workList[i];
            if (item.TopLevel == 0) {
                ++i;
                continue;
            }
            if (isSource(j, item.Source)) {
                ++i;
                if (item.State == 0) {
                    ++j;
                    continue;
                }
            }
        }
        // Moving the entry out does not disturb the walk, because isSource looks only at entries
        // from j on.
        kept.push_back(std::move(s.DirEntries[static_cast<size_t>(j)]));
        ++j;
    }
    const int32_t n = static_cast<int32_t>(kept.size());

    // A directory listing that no longer fills the window is read anew instead of being patched;
    // that read also replaces the storage the kept entries were moved out of.
    if (s.DirType == kDirTypeDirectory && n < app.VisibleRows) {
        ReReadCurrentWindow(app);
        finish();
        return;
    }

    // An operation that finished every entry leaves an empty side, not a last entry of -1.
    s.SideEmpty = n == 0 ? kTrue : kFalse;
    s.LastEntry = std::max(n - 1, 0);
    app.ReadCount = n;
    const int32_t scrollMax = std::max(n - app.VisibleRows, 0);
    if (s.TopLine > scrollMax) s.TopLine = scrollMax;
    PullCursorIntoListing(app);

    app.SelectionChanged = kTrue;
    // Blank entries follow the kept ones: 40 kept and 30 visible rows give 71, and an empty side
    // gets 32.
    kept.resize(static_cast<size_t>(std::max(n, 1)) + static_cast<size_t>(std::max(app.VisibleRows, 0)) + 1);
    s.DirEntries.swap(kept);
    s.TotalBytes = SumEntrySizes(app);
    ListingShown(app, app.ActiveSide, s.TopLine);
    AnnounceFolderChange(app, s.CurrentPath, app.ActiveSide);
    SyncOtherSideIfSame(app);
    finish();
}

// Copies the active listing over the other side when both show the same folder in the same mode
// and the option is on. The copy would replace a selection or a different sort there, so in those
// cases, and for archives, the other side keeps its listing. Its watch is marked for rearming
// either way.
void SyncOtherSideIfSame(App& app) {
    SideState& a = Active(app);
    SideState& o = app.Sides[static_cast<size_t>(OtherSide(app.ActiveSide))];
    if (!SameFolderPath(a.CurrentPath, o.CurrentPath) || a.DirType != o.DirType || app.Opt.ReReadIfSame != 1) return;
    o.WatchRearm = kTrue;
    if (AnySelected(o) || a.SortOrder != o.SortOrder || a.SortKey != o.SortKey || a.DirType == kDirTypeArchive ||
        o.DirType == kDirTypeArchive) {
        return;
    }
    const Flag busy = app.CommandBusy;
    SetCommandBusy(app, kFalse);
    app.MainControls->CommandSideCopy();
    SetCommandBusy(app, busy);
}

void AnnounceFolderChange(App& app, std::string_view folder, int freshSide) {
    if (folder.empty()) return;
    for (int side = 0; side < 2; ++side) {
        SideState& s = app.Sides[static_cast<size_t>(side)];
        // The fresh side was just read, so its shown listing is not marked; buffered listings of
        // the folder are marked on both sides.
        if (side != freshSide && s.DirType == kDirTypeDirectory && SameFolderPath(s.CurrentPath, folder))
            s.ChangedOnDisk = true;
        for (DirBuffer& slot : app.DirBuffers[static_cast<size_t>(side)])
            if (slot.DirType == kDirTypeDirectory && SameFolderPath(slot.Path, folder)) slot.ChangedOnDisk = true;
    }
    // Inside a command the marks are only left in place, and the reading waits for a later call of
    // ReadChangedListings.
    if (app.CommandDepth == 0) ReadChangedListings(app);
}

void ReadChangedListings(App& app) {
    bool read = false;
    for (int side = 0; side < 2; ++side) {
        const SideState& s = app.Sides[static_cast<size_t>(side)];
        if (!s.ChangedOnDisk || s.DirType != kDirTypeDirectory) continue;
        ReadAgainKeepingPlace(app, side);
        read = read || side != app.ActiveSide;
    }
    // The status line shows the active side's figures again, not those of the side read.
    if (read) AnnounceChange(app, app.ActiveSide, ListingChange::Counts);
}

void ReadAgainKeepingPlace(App& app, int side) {
    SideState& s = app.Sides[static_cast<size_t>(side)];
    // Names are kept rather than indexes, since entries may have come, gone or moved by the time
    // of the read.
    std::unordered_set<std::string> selected;
    for (int32_t i = 0; i <= s.LastEntry && !IsSet(s.SideEmpty) && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        if (e.Selected == kTrue) selected.insert(e.Name);
    }
    const int32_t top = s.TopLine;
    const int32_t cursorRow = s.CursorRow;
    const bool cursorShown = IsSet(s.CursorShown);

    const int16_t before = app.ActiveSide;
    // MarkSelectionChanged below counts the active side, so `side` has to stay active until the
    // end.
    SetActiveSide(app, side);
    ReadDirectory(app, s.CurrentPath);
    if (!selected.empty() && !IsSet(s.SideEmpty)) {
        for (int32_t i = 0; i <= s.LastEntry && static_cast<size_t>(i) < s.DirEntries.size(); ++i) {
            DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
            if (selected.contains(e.Name)) e.Selected = kTrue;
        }
        AnnounceChange(app, side, ListingChange::Selection);
    }
    MarkSelectionChanged(app);
    const int32_t lastTop = std::max(s.LastEntry - app.VisibleRows + 1, 0);
    // With 40 entries and 30 visible rows the highest top line is 10, so a former 25 becomes 10
    // and the cursor row can be at most 29. The cursor keeps its row, not its entry.
    const int32_t newTop = std::clamp(top, 0, lastTop);
    if (newTop != s.TopLine) ScrollListingTo(app, side, newTop);
    SetCursorRow(app, side, std::clamp(cursorRow, 0, std::max(s.LastEntry - newTop, 0)));
    SetCursorShown(app, side, cursorShown && !IsSet(s.SideEmpty));
    SetActiveSide(app, before);
}

}  // namespace zarvik

/*
 * Keeps a ring of stored directory listings for each side, so that a folder can be shown again
 * without being read. StoreDirBuffer copies the active side's listing into the slot at
 * CurrentBuffer and moves that index on, and RestoreDirBuffer brings a slot back without moving
 * it. Both work on app.ActiveSide, which a caller has to set first. A slot with an empty path
 * counts as empty, whatever else it holds. Stepping, choosing from the list and changing to a
 * folder differ only in how they pick the slot.
 */
#include "dirwindows/buffer_ring.h"

#include <algorithm>
#include <cmath>

#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "dirwindows/read_directory.h"
#include "app/app.h"
#include "dirwindows/drive_info.h"
#include "shared/window_services.h"
#include "shared/debuglog.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/strings.h"

namespace zarvik {
namespace {

constexpr int kTextBuffersCleared = 526;  // "All buffers have been cleared !"
constexpr int kTextBuffersAvailable = 83;  // "Buffers available :"
constexpr int kTextEmptyBuffer = 84;       // "<empty>"

int32_t SlotCountFor(const App& app) {
    // One slot more than the limited count: a BufferCount of 10 makes 11 slots, numbered 0 to 10.
    return std::clamp<int32_t>(app.Opt.BufferCount, 1, 100) + 1;
}

// The side's ring, created on first use when start-up has not made it yet.
std::vector<DirBuffer>& Ring(App& app, int side) {
    std::vector<DirBuffer>& ring = app.DirBuffers[static_cast<size_t>(side)];
    if (ring.empty()) ring.resize(static_cast<size_t>(SlotCountFor(app)));
    return ring;
}

// The highest slot index of the side's ring: `BufferCount` as the ring was made.
int16_t LastSlot(App& app, int side) {
    return static_cast<int16_t>(Ring(app, side).size() - 1);
}

// `CurrentBuffer` of the side, brought into the ring should the ring have been made smaller.
int16_t CurrentSlot(App& app, int side) {
    // Taken by reference, so a corrected index is written back to the side.
    int16_t& current = app.Sides[static_cast<size_t>(side)].CurrentBuffer;
    const int16_t last = LastSlot(app, side);
    if (current < 0 || current > last) current = 0;
    return current;
}

void Log(const App& app, const std::string& line) {
    if (app.Opt.TestMode == 1) DebugLog(app, line, 0);
}

bool FilterBoxTicked(const App& app) { return app.Switches.Filter; }

bool OutputListShown(const App& app) {
    return app.Main->OutputListVisible();
}

void EmptySlot(DirBuffer& slot) {
    slot.Path.clear();
    slot.TopLine = 0;
    slot.LastEntry = 0;
    slot.TotalBytes = 0;
    slot.Empty = kTrue;
    slot.SortOrder = kDirsFirst;
    slot.SortKey = kSortByName;
    slot.ChangedOnDisk = false;
    // Swapping with a temporary frees the memory, which clear() would keep reserved.
    std::vector<DirEntry>().swap(slot.Entries);
}

// Entries 0..last of `from`, copied over `to`; records already in `to` are reused.
void CopyEntries(const std::vector<DirEntry>& from, int32_t last, std::vector<DirEntry>& to) {
    // `last` is an index, so 4 copies five records. A negative one still copies record 0 if there
    // is one, and the count never exceeds what `from` holds.
    const size_t count = std::min(static_cast<size_t>(std::max(last, 0)) + 1, from.size());
    to.assign(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
}

// Shared by PreviousBuffer and NextBuffer. The listing on show is stored first, the target slot is
// worked out from the index that leaves, and the slot is then restored.
void StepBuffer(App& app, int side, bool forward) {
    if (IsSet(app.CommandBusy) || IsSet(app.TetrisRunning) || OutputListShown(app)) return;
    app.ActiveSide = static_cast<int16_t>(side);
    SideState& s = app.Sides[static_cast<size_t>(side)];
    const int16_t last = LastSlot(app, side);
    int16_t current = CurrentSlot(app, side);
    const bool leftArchive = s.DirType == kDirTypeArchive;
    if (leftArchive) {
        // An archive is not stored, so the index has not moved and the neighbours are simply one
        // slot away.
        current = static_cast<int16_t>(forward ? (current >= last ? 0 : current + 1) : current - 1);
        // RestoreDirBuffer refuses a slot whose type differs from the side's, so the archive type
        // has to go before the call.
        s.DirType = kDirTypeDirectory;
    } else {
        StoreDirBuffer(app);
        current = s.CurrentBuffer;
        // Storing moved the index one past the listing just left. Shown at slot 3, it leaves the
        // index at 4, and 4 - 2 = 2 is the slot before it.
        if (!forward) current = static_cast<int16_t>(current - 2);
    }
    // Wraps backwards: with 11 slots -1 becomes 10.
    if (!forward && current < 0) current = static_cast<int16_t>(current + last + 1);
    // The index rests on the restored slot, so the next store writes the listing back to the same
    // place.
    s.CurrentBuffer = current;
    const bool restored = RestoreDirBuffer(app, current);
    if (leftArchive && !restored) {
        // The rows still hold the archive's members; they must not pass for the directory.
        ReadDirectory(app, s.CurrentPath);
        return;
    }
    ListingShown(app, side, s.TopLine);
}

}  // namespace

int16_t LastBufferSlot(App& app, int side) { return LastSlot(app, side); }

void InitDirectoryBuffers(App& app) {
    const size_t slots = static_cast<size_t>(SlotCountFor(app));
    for (size_t side = 0; side < 2; ++side) {
        // Clearing before the resize drops the old slots; resize alone would keep those that still
        // fit.
        app.DirBuffers[side].clear();
        app.DirBuffers[side].resize(slots);
        app.Sides[side].CurrentBuffer = 0;
    }
}

void StoreDirBuffer(App& app) {
    const int side = app.ActiveSide;
    SideState& s = app.Sides[static_cast<size_t>(side)];
    // Archive contents are not buffered, and with buffering disabled both the ring and the index
    // stay untouched.
    if (s.DirType != kDirTypeArchive && app.Opt.DisableDirectoryBuffering == 0) {
        std::vector<DirBuffer>& ring = Ring(app, side);
        for (DirBuffer& slot : ring) {
            // A folder is kept only once: older copies lose their path, which frees them for the
            // list and the search. This must come before the new path is written, or it would be
            // cleared as well.
            if (!slot.Path.empty() && SameFolderPath(slot.Path, s.CurrentPath)) slot.Path.clear();
        }
        const int16_t current = CurrentSlot(app, side);
        DirBuffer& slot = ring[static_cast<size_t>(current)];
        CopyEntries(s.DirEntries, s.LastEntry, slot.Entries);
        slot.Path = s.CurrentPath;
        slot.TopLine = s.TopLine;
        slot.LastEntry = s.LastEntry;
        slot.TotalBytes = s.TotalBytes;
        slot.Empty = s.SideEmpty;
        slot.CursorRow = s.CursorRow;
        slot.DirType = s.DirType;
        slot.NameColumn = s.NameColumn;
        slot.SortKey = s.SortKey;
        slot.SortOrder = s.SortOrder;
        slot.LineWidth = s.LineWidth;
        // An unticked filter is stored as an empty pattern, which DirBufferChange compares when
        // the filter is on.
        slot.Filter = FilterBoxTicked(app) ? app.Opt.FilterPattern : std::string();
        slot.ChangedOnDisk = s.ChangedOnDisk;
        // Moves on to the slot to be overwritten next, from the last one back to 0.
        s.CurrentBuffer = static_cast<int16_t>(current >= LastSlot(app, side) ? 0 : current + 1);
    }
    Log(app, "Buffer stored: Path " + s.CurrentPath + " Side " + NumberText(side));
}

bool RestoreDirBuffer(App& app, int16_t slotIndex) {
    const int side = app.ActiveSide;
    SideState& s = app.Sides[static_cast<size_t>(side)];
    // Set before the checks, so it holds even when the slot cannot be restored.
    app.SelectionChanged = kTrue;
    std::vector<DirBuffer>& ring = Ring(app, side);
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= ring.size()) return false;
    const DirBuffer& slot = ring[static_cast<size_t>(slotIndex)];
    // The cheap tests stand first and the path is only checked when they pass. On failure the
    // side's listing and path are still untouched, which StepBuffer and DirBufferChange rely on.
    if (slot.Path.empty() || slot.DirType != s.DirType || app.Opt.DisableDirectoryBuffering != 0 ||
        CheckPathAccess(app, slot.Path, kTrue) == 0) {
        return false;
    }

    s.DirType = kDirTypeDirectory;
    s.CurrentPath = slot.Path;
    s.TotalBytes = slot.TotalBytes;
    s.LastEntry = slot.LastEntry;
    // The largest top line that still fills the window: last entry 100 with 30 visible rows gives
    // 71.
    const int32_t scrollMax = std::max(0, s.LastEntry - app.VisibleRows + 1);
    s.SideEmpty = slot.Empty;
    UpdateDriveInfo(app, side);

    // Room for every visible row past the last entry; those rows stay blank.
    CopyEntries(slot.Entries, slot.LastEntry, s.DirEntries);
    // Last entry 4 with 20 visible rows makes 26 records, so drawing below the last entry stays
    // inside the vector.
    s.DirEntries.resize(static_cast<size_t>(std::max(s.LastEntry, 0)) + static_cast<size_t>(std::max(app.VisibleRows, 0)) +
                        2);

    s.TopLine = slot.TopLine;
    SetCursorShown(app, side, false);
    // The window may show more rows now than when the slot was stored; a top line past the limit
    // goes to 0, not to the limit.
    if (s.TopLine > scrollMax) s.TopLine = 0;

    s.DirType = slot.DirType;
    s.CursorRow = slot.CursorRow;
    s.NameColumn = slot.NameColumn;
    s.LineWidth = slot.LineWidth;
    // The cursor row is shown again only when the option asks for it and the side has entries.
    if (app.Opt.KeyLineToClick == 1 && !IsSet(s.SideEmpty)) SetCursorShown(app, side, true);
    s.SortKey = slot.SortKey;
    s.SortOrder = slot.SortOrder;
    // Clears the side's mark only; the slot's own mark is still needed at the end.
    s.ChangedOnDisk = false;
    // Counted now: a command reads the restored selection right after (a multi copy).
    ListingShown(app, side, s.TopLine);
    ShowPath(app, side);
    app.DisplayFilterActive = kFalse;
    Log(app, "Directory read from Buffer. New Path is " + s.CurrentPath + " on side " + NumberText(side));
    // The directory changed since the listing was stored: it is read again, with the
    // selection and place the slot kept.
    if (slot.ChangedOnDisk) ReadAgainKeepingPlace(app, side);
    return true;
}

// Looks for the side's current path in the ring, starting at the current slot and going backwards,
// and reads the directory when no slot can be used.
void DirBufferChange(App& app) {
    const int side = app.ActiveSide;
    SideState& s = app.Sides[static_cast<size_t>(side)];
    const std::vector<DirBuffer>& ring = Ring(app, side);
    const int32_t slots = static_cast<int32_t>(ring.size());
    const int32_t start = CurrentSlot(app, side);
    const bool filtered = FilterBoxTicked(app);
    int32_t restored = -1;
    for (int32_t i = 0; i < slots && restored < 0; ++i) {
        // In C++ the remainder of a negative number is negative, hence the added `slots`: start 1,
        // step 3 and 11 slots give -2 and then 9.
        const int32_t n = ((start - i) % slots + slots) % slots;
        const DirBuffer& slot = ring[static_cast<size_t>(n)];
        if (slot.Path.empty() || !SameFolderPath(slot.Path, s.CurrentPath)) continue;
        // With the filter on, a listing stored under another pattern would show the wrong rows.
        if (filtered && slot.Filter != app.Opt.FilterPattern) continue;
        // A slot that cannot be restored does not end the search; older ones are still tried.
        if (RestoreDirBuffer(app, static_cast<int16_t>(n))) restored = n;
    }
    if (restored >= 0) {
        app.Histories->AddToHistory(side, s.CurrentPath);
        s.CurrentBuffer = static_cast<int16_t>(restored);
        ListingShown(app, side, s.TopLine);
        return;
    }
    // Steps back one slot before the read, so 0 becomes -1; a value still negative afterwards is
    // turned into the last slot.
    s.CurrentBuffer = static_cast<int16_t>(s.CurrentBuffer - 1);
    ReadDirectory(app, s.CurrentPath);
    if (s.CurrentBuffer < 0) s.CurrentBuffer = LastSlot(app, side);
}

void PreviousBuffer(App& app, int side) { StepBuffer(app, side, false); }

void NextBuffer(App& app, int side) { StepBuffer(app, side, true); }

void ClearBuffers(App& app) {
    // Refused as long as either side shows an archive, because both rings are emptied together.
    if (app.Sides[0].DirType == kDirTypeArchive || app.Sides[1].DirType == kDirTypeArchive ||
        IsSet(app.TetrisRunning) || IsSet(app.CommandBusy)) {
        return;
    }
    for (int side = 0; side < 2; ++side) {
        // Slots are emptied in place, so the ring keeps its size and CurrentBuffer its value.
        for (DirBuffer& slot : Ring(app, side)) EmptySlot(slot);
    }
    MessageBox(app, app.Language.Text(kTextBuffersCleared));
}

std::vector<std::string> BufferListLines(const App& app, int32_t listWidthChars) {
    const int side = app.ActiveSide;
    // Half the list's width, halves to the even neighbour.
    const std::string indent =
        side == kLeftSide ? std::string()
                          : std::string(static_cast<size_t>(std::max(0.0, std::nearbyint(listWidthChars / 2.0))), ' ');
    std::vector<std::string> lines;
    // Two heading lines come first and then one line for each slot in ring order, empty ones
    // included, so slot n stands on line n + 2, counted from 0.
    lines.push_back(indent + app.Language.Text(kTextBuffersAvailable));
    lines.emplace_back(" ");
    for (const DirBuffer& slot : app.DirBuffers[static_cast<size_t>(side)]) {
        if (slot.Path.empty()) {
            // A slot emptied by clearing or by a newer copy keeps its mode; it is still empty.
            lines.push_back(indent + app.Language.Text(kTextEmptyBuffer));
            continue;
        }
        const bool tree = slot.DirType == kDirTypeTreeList || slot.DirType == kDirTypeExplorerTree;
        lines.push_back(indent + slot.Path + (tree ? " (Tree)" : ""));
    }
    return lines;
}

void ShowBuffers(App& app) {
    // Called only to create the ring: BufferListLines takes a constant App and would list no slots
    // if the ring had not been made.
    Ring(app, app.ActiveSide);
    const int32_t width = app.ListWidthChars;
    app.Main->ShowOutputList(BufferListLines(app, width));
    app.BufferListShown = kTrue;
}

void MarkBufferListHidden(App& app) { app.BufferListShown = kFalse; }

void ChooseBuffer(App& app, int16_t slot) {
    // RestoreDirBuffer does not move the index itself. It is set first and stays on the chosen
    // slot even when the restore fails.
    app.Sides[static_cast<size_t>(app.ActiveSide)].CurrentBuffer = slot;
    RestoreDirBuffer(app, slot);
}

}  // namespace zarvik

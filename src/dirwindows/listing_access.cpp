/*
 * Gives the rest of the program its way to read and change the two sides' listings. Many changes
 * end in an event that says which side changed and how, and watchers subscribe to these events;
 * some plain setters store their value without one. Costly values are worked out late: short names
 * and file types are kept in the entry once found, and the selection counts are renewed when the
 * shared SelectionChanged flag is set. The walks that search or count entries stop at both the
 * last entry and the end of the storage.
 */
#include "dirwindows/listing_access.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/drive_info.h"
#include "platform/filesystem.h"
#include "shared/paths.h"

namespace zarvik {
namespace {

constexpr int32_t kInitialListingRows = 101;  // indexes 0 to 100

// Entries 0..LastEntry that the side's storage really holds.
int32_t WalkableLast(const SideState& side) {
    // Gives -1 for an empty storage, so that a loop from 0 does not run.
    return std::min<int32_t>(side.LastEntry, static_cast<int32_t>(side.DirEntries.size()) - 1);
}

// Short names that a read left out, all of the listing's at once: each one depends on
// every name of its directory.
void FillPendingShortNames(SideState& side) {
    std::vector<platform::FindData> found;
    platform::FindFiles(side.CurrentPath, "*.*", found, true);
    // Keys and values point into found, which must stay unchanged while the map is in use.
    std::unordered_map<std::string_view, const std::string*> shorts;
    shorts.reserve(found.size());
    for (const platform::FindData& f : found)
        if (!f.ShortName.empty()) shorts.emplace(f.Name, &f.ShortName);
    for (DirEntry& e : side.DirEntries) {
        if (!e.ShortNamePending) continue;
        auto it = shorts.find(e.Name);
        // An entry that has no separate short name, or was not found on the disk, gets its own
        // name.
        e.SetShortName(it != shorts.end() ? std::string_view(*it->second) : e.Name.view());
        e.ShortNamePending = false;
    }
}

}  // namespace

void InitListings(App& app) {
    for (SideState& side : app.Sides) {
        // Taken out first because the reset below clears the whole side.
        std::string path = std::move(side.CurrentPath);  // the start directory is chosen elsewhere
        side = SideState{};
        side.CurrentPath = std::move(path);
        // Blank rows are there from the start, so the first indexes can be used before a directory
        // is read.
        side.DirEntries.resize(kInitialListingRows);
    }
    app.ActiveSide = kLeftSide;
    app.SelectionChanged = kTrue;
}

std::string EntryName(const App& app, int32_t index) { return EntryName(app, app.ActiveSide, index); }

std::string EntryName(const App& app, int sideIndex, int32_t index) {
    const auto& entries = app.Sides[static_cast<size_t>(sideIndex)].DirEntries;
    // An index outside the storage gives the empty name.
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) return {};
    const DirEntry& e = entries[index];
    if (app.Opt.UseDOS83Names == 0) return e.Name;
    // A cache filled on first use: the listing itself is not otherwise changed here.
    if (e.ShortNamePending) {
        SideState& side = const_cast<SideState&>(app.Sides[static_cast<size_t>(sideIndex)]);
        if (side.DirType == kDirTypeTreeList) {
            // A tree row's short name is that of its whole path, each one on its own.
            DirEntry& row = side.DirEntries[static_cast<size_t>(index)];
            row.SetShortName(app.ExternalCommands->ShortPath(JoinPath(side.CurrentPath, row.Name)));
            row.ShortNamePending = false;
        } else {
            // One directory read serves the whole listing, so later names come straight from the
            // entries.
            FillPendingShortNames(side);
        }
    }
    // e refers to the element just filled, so it sees the new short name.
    return std::string(e.ShortName());
}

int32_t FirstSelected(const App& app, int16_t filesOnly) {
    const SideState& side = app.Sides[app.ActiveSide];
    const int32_t last = WalkableLast(side);
    for (int32_t i = 0; i <= last; ++i) {
        const DirEntry& e = side.DirEntries[i];
        // Selected holds -1 for a selected entry.
        if (e.Selected != -1) continue;
        // Directories are not skipped in search of a selected file: a selection that
        // starts with a directory has no "first selected file".
        if (filesOnly != 0 && e.IsDir != 0) return -1;
        return i;
    }
    return -1;
}

int32_t NextSelected(const App& app, int32_t& position, int16_t selectedOnly, int side) {
    const SideState& s = app.Sides[side];
    // The caller's position is changed here: at or past the last entry it wraps to -1 and the
    // search starts at row 0. A hit is returned but not stored in position, so the caller has to
    // move it on.
    if (position >= s.LastEntry) position = -1;
    const int32_t last = WalkableLast(s);
    // With selectedOnly other than -1 the very next row is the answer, selected or not.
    for (int32_t i = std::max(position + 1, 0); i <= last; ++i) {
        if (selectedOnly != -1 || s.DirEntries[i].Selected == -1) return i;
    }
    return -1;
}

double SumEntrySizes(const App& app) {
    const SideState& side = app.Sides[app.ActiveSide];
    if (side.SideEmpty != 0) return 0;
    double total = 0;
    const int32_t last = WalkableLast(side);
    // Adds up selected and unselected entries alike.
    for (int32_t i = 0; i <= last; ++i) total += side.DirEntries[i].Size;
    return total;
}

int16_t EntryFileType(App& app, int32_t index) { return EntryFileType(app, app.ActiveSide, index); }

int16_t EntryFileType(App& app, int sideIndex, int32_t index) {
    SideState& side = app.Sides[static_cast<size_t>(sideIndex)];
    if (index < 0 || static_cast<size_t>(index) >= side.DirEntries.size()) return kFileTypeUnknown;
    DirEntry& e = side.DirEntries[static_cast<size_t>(index)];
    // A type found once is kept until ForgetFileTypes clears it.
    if (e.FileType >= 0) return e.FileType;
    // Stays in place when the loop finds nothing.
    e.FileType = kFileTypeNoMatch;
    const Options& o = app.Opt;
    const int32_t typeCount = std::min<int32_t>(o.FileTypeCount, static_cast<int32_t>(o.FileTypes.size()));
    const std::string name = EntryName(app, sideIndex, index);
    // The first matching type wins, so the order of the table decides between overlapping types.
    for (int t = 0; t < typeCount; ++t) {
        if (app.Bank->FileTypeMatches(t, name, side.CurrentPath, o.DisableContentCheck)) {
            e.FileType = static_cast<int16_t>(t);
            break;
        }
    }
    return e.FileType;
}

void SetActiveSide(App& app, int side) { app.ActiveSide = static_cast<int16_t>(side); }

void MarkSelectionChanged(App& app) {
    const int side = app.ActiveSide;
    // Must be set before RecountSelection, which otherwise returns without counting.
    app.SelectionChanged = kTrue;
    if (app.Sides[static_cast<size_t>(side)].DirType != kDirTypeArchive) UpdateDriveInfo(app, side);
    RecountSelection(app, side);
    AnnounceChange(app, side, ListingChange::Selection);
}

void AnnounceChange(App& app, int side, ListingChange kind, std::optional<int32_t> top) {
    app.ListingChanges.Raise({.Side = side, .Kind = kind, .Top = top});
}

size_t WatchListingChanges(App& app, ListingEvents::Listener listener) {
    // The number returned is what StopWatchingListingChanges needs to end the subscription.
    return app.ListingChanges.Subscribe(std::move(listener));
}

void StopWatchingListingChanges(App& app, size_t subscription) { app.ListingChanges.Unsubscribe(subscription); }

void ListingShown(App& app, int side, int32_t top) {
    // The flag is tested before RecountSelection clears it.
    if (IsSet(app.SelectionChanged) && app.Sides[static_cast<size_t>(side)].DirType != kDirTypeArchive)
        UpdateDriveInfo(app, side);
    RecountSelection(app, side);
    AnnounceChange(app, side, ListingChange::Rows, top);
}

void SetCursorShown(App& app, int side, bool shown) {
    app.Sides[static_cast<size_t>(side)].CursorShown = shown ? kTrue : kFalse;
}

void SetEntriesSelected(App& app, int side, int32_t from, int32_t to, int16_t value) {
    std::vector<DirEntry>& entries = app.Sides[static_cast<size_t>(side)].DirEntries;
    // Both ends belong to the range: with 101 entries, 3 to 200 becomes 3 to 100.
    to = std::min<int32_t>(to, static_cast<int32_t>(entries.size()) - 1);
    from = std::max<int32_t>(from, 0);
    if (from > to) return;
    for (int32_t i = from; i <= to; ++i) entries[static_cast<size_t>(i)].Selected = value;
    // SelectionChanged is not set here, so this call alone does not renew the counts.
    AnnounceChange(app, side, ListingChange::Selection);
}

void ForgetFileTypes(App& app) {
    // The longer listing sets the limit for both sides, and the storage check stops the shorter
    // one in time.
    const int32_t last = std::max(app.Sides[0].LastEntry, app.Sides[1].LastEntry);
    for (SideState& side : app.Sides)
        for (int32_t i = 0; i <= last && static_cast<size_t>(i) < side.DirEntries.size(); ++i)
            side.DirEntries[static_cast<size_t>(i)].FileType = kFileTypeUnknown;
}

void SetEntrySelected(App& app, int side, int32_t index, int16_t value) {
    SetEntriesSelected(app, side, index, index, value);
}

void SetEntryName(App& app, int side, int32_t index, std::string name) {
    std::vector<DirEntry>& entries = app.Sides[static_cast<size_t>(side)].DirEntries;
    // An index outside the storage is ignored, and no event is raised.
    if (index >= 0 && index < static_cast<int32_t>(entries.size())) entries[static_cast<size_t>(index)].Rename(name);
}

int32_t WriteIntoLine(App& app, int side, int32_t index, int32_t column, std::string_view text, int32_t most,
                      int32_t shortOf) {
    std::vector<DirEntry>& entries = app.Sides[static_cast<size_t>(side)].DirEntries;
    // 0 is also the answer for a line that was long enough, so it is no sign of failure.
    if (index < 0 || index >= static_cast<int32_t>(entries.size())) return 0;
    DirEntry& entry = entries[static_cast<size_t>(index)];
    // The line keeps what it shows; only the columns written change.
    KeepLine(entry);
    std::string& line = entry.Line().Edit();
    int32_t length = CharCount(line);
    int32_t lengthened = 0;
    if (length < shortOf) {
        line.append(static_cast<size_t>(shortOf), ' ');
        length += shortOf;
        lengthened = length;
    }
    // Columns count from 1: a line of 40 written at column 31 with most 20 has room for 40 - 30 =
    // 10. A column past the end gives 0. The value of most must not be negative, as clamp needs
    // its limits in order.
    const int32_t room = std::clamp(length - (column - 1), 0, most);
    OverwriteColumns(line, column - 1, LeadingColumns(text, room));
    AnnounceChange(app, side, ListingChange::Rows);
    return lengthened;
}

void SetSelectedBytes(App& app, int side, double bytes) { app.Sides[static_cast<size_t>(side)].SelectedBytes = bytes; }

void RestoreEntries(App& app, int side, std::span<const DirEntry> saved) {
    std::vector<DirEntry>& entries = app.Sides[static_cast<size_t>(side)].DirEntries;
    // Copies what fits: entries beyond the shorter of the two stay as they are, and LastEntry is
    // not touched.
    std::copy_n(saved.begin(), std::min(saved.size(), entries.size()), entries.begin());
    AnnounceChange(app, side, ListingChange::Rows);
}

bool RecountSelection(App& app, int side) {
    const bool marked = IsSet(app.SelectionChanged);
    // One flag serves both sides, so a recount of one side uses it up for the other. It is cleared
    // before the event, so a watcher that calls back here does not count again.
    app.SelectionChanged = kFalse;
    if (!marked) return false;
    SideState& s = app.Sides[static_cast<size_t>(side)];
    int32_t count = 0;
    if (!IsSet(s.SideEmpty)) {
        s.SelectedBytes = 0;
        const int32_t last = WalkableLast(s);
        for (int32_t i = 0; i <= last; ++i) {
            const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
            if (e.Selected != -1) continue;
            ++count;
            s.SelectedBytes += e.Size;
        }
    }
    s.SelectedCount = count;
    AnnounceChange(app, side, ListingChange::Counts);
    return true;
}

void SetCurrentPath(App& app, int side, std::string path) {
    app.Sides[static_cast<size_t>(side)].CurrentPath = std::move(path);
    AnnounceChange(app, side, ListingChange::Path);
}

void ShowPath(App& app, int side) {
    SideState& s = app.Sides[static_cast<size_t>(side)];
    // SetCurrentPath leaves PathShown alone, so a new path can be set before it is shown.
    s.PathShown = s.CurrentPath;
    AnnounceChange(app, side, ListingChange::Path);
}

void SetDirType(App& app, int side, int16_t dirType) {
    app.Sides[static_cast<size_t>(side)].DirType = dirType;
    AnnounceChange(app, side, ListingChange::Rows);
}

void MarkSideEmpty(App& app, int side) {
    app.Sides[static_cast<size_t>(side)].SideEmpty = kTrue;
    AnnounceChange(app, side, ListingChange::Rows);
}

void CopyListing(App& app, int from, int to) {
    const SideState& a = app.Sides[static_cast<size_t>(from)];
    SideState& o = app.Sides[static_cast<size_t>(to)];
    // A LastEntry of -1 still counts as one row.
    const auto count = static_cast<size_t>(std::max(a.LastEntry, 0)) + 1;
    const size_t available = std::min(count, a.DirEntries.size());
    // The storage grows to the copied listing with room for a page of blank rows.
    const size_t room = count + static_cast<size_t>(std::max(app.VisibleRows, 0)) + 2;
    // With LastEntry 99 and 30 visible rows the storage needs 100 + 30 + 2 = 132 entries. It is
    // not made smaller here; LastEntry tells where the copied listing ends.
    if (o.DirEntries.size() < room) o.DirEntries.resize(room);
    std::copy_n(a.DirEntries.begin(), available, o.DirEntries.begin());
    // Fields not named here, such as CursorRow and DisplayWidth, keep the target side's own
    // values.
    o.CurrentPath = a.CurrentPath;
    o.PathShown = a.PathShown;
    o.LastEntry = a.LastEntry;
    o.TotalBytes = a.TotalBytes;
    o.SelectedBytes = a.SelectedBytes;
    o.TopLine = a.TopLine;
    o.DriveType = a.DriveType;
    o.DirType = a.DirType;
    o.SideEmpty = a.SideEmpty;
    o.FreeBytes = a.FreeBytes;
    o.DriveTotalBytes = a.DriveTotalBytes;
    o.SortOrder = a.SortOrder;
    o.SortKey = a.SortKey;
    o.ChangedOnDisk = a.ChangedOnDisk;
    // Raised after the last field is set, so watchers find a complete copy.
    AnnounceChange(app, to, ListingChange::Rows);
    AnnounceChange(app, to, ListingChange::Path);
}

void ScrollListingTo(App& app, int side, int32_t top) {
    app.Sides[static_cast<size_t>(side)].TopLine = top;
    // The new top also travels in the event, so a watcher need not look it up.
    AnnounceChange(app, side, ListingChange::TopLine, top);
}

// Stored without an event, like the setters below.
void SetCursorRow(App& app, int side, int32_t row) { app.Sides[static_cast<size_t>(side)].CursorRow = row; }

void SetRowWidths(App& app, int side, int16_t charsPerRow, int16_t displayWidth) {
    SideState& s = app.Sides[static_cast<size_t>(side)];
    s.CharsPerRow = charsPerRow;
    s.DisplayWidth = displayWidth;
}

void SetDisplayWidth(App& app, int side, int16_t displayWidth) {
    app.Sides[static_cast<size_t>(side)].DisplayWidth = displayWidth;
}

void ClearWatchRearm(App& app, int side) { app.Sides[static_cast<size_t>(side)].WatchRearm = kFalse; }

void SetScrollSyncing(App& app, bool syncing) { app.ScrollSyncing = syncing ? kTrue : kFalse; }

}  // namespace zarvik

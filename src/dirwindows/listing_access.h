#pragma once
// The accessors through which most of the program reads the active listing and walks
// its selection, the start values of the listing state, and the changes of that state that
// other parts of the program make: the directory windows are the one writer of their state.
// Each change is announced on `ListingChanges` (listing_events.h): a caller changes the
// listing and is done, the windows draw what the events told them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dirwindows/dirwindows_state.h"

namespace zarvik {

struct App;

// Start values of both sides (listing storage with indexes 0 to 100, sort by name,
// directories first, name column 25/27, 35 characters per row) and of the shared values.
void InitListings(App& app);

// Name of entry index of the active side: the 8.3 name when `UseDOS83Names` is on at the
// moment of the call, else the long name. Empty for an index outside the listing.
std::string EntryName(const App& app, int32_t index);
// The same of the given side.
std::string EntryName(const App& app, int side, int32_t index);

// Index of the first selected entry of the active side, or -1. With filesOnly set, a
// first selected entry that is a directory gives -1 (directories are not skipped).
int32_t FirstSelected(const App& app, int16_t filesOnly);

// Index of the next entry after position in the side's listing, or -1. A position at or
// past the last entry is set to -1 first (also in the caller's variable), so a walk wraps.
// With selectedOnly exactly -1 only selected entries qualify; any other value walks all.
int32_t NextSelected(const App& app, int32_t& position, int16_t selectedOnly, int side);

// Bytes of the active side's entries 0..LastEntry; 0 when the side is empty.
double SumEntrySizes(const App& app);

// The file type of entry index of the active side (an index into the file-type table, or
// kFileTypeNoMatch): looked up through the button bank on first use and kept in the entry.
// kFileTypeUnknown while no bank can look it up, or for an index outside the listing.
int16_t EntryFileType(App& app, int32_t index);
// The same of the given side.
int16_t EntryFileType(App& app, int side, int32_t index);

// Every entry of both sides looks its file type up again on next use (entries 0 to the
// larger of the two sides' `LastEntry`), after the file-type table changed.
void ForgetFileTypes(App& app);

// The side commands act on from now on; the other is the destination. Nothing is announced.
void SetActiveSide(App& app, int side);

// The active side's selection changed: it is counted now (and the drive figures of the side's
// place brought up to date, as a recount always did), since commands read the counts right
// after. The change and the new counts are announced.
void MarkSelectionChanged(App& app);

// Announces a change of the side's listing on `ListingChanges`; the functions here call it for
// the changes they make, the readers of the directory windows for theirs.
void AnnounceChange(App& app, int side, ListingChange kind, std::optional<int32_t> top = std::nullopt);
// A view's subscription to the changes, and its end; returns what the end takes.
size_t WatchListingChanges(App& app, ListingEvents::Listener listener);
void StopWatchingListingChanges(App& app, size_t subscription);

// The side shows a listing anew, or its rows changed in place, to be shown from entry `top`
// on. What the recount mark (`SelectionChanged`) asks for is done now, since commands read it
// right after: the drive figures of the side's place (not for an archive) and the count of
// its selection. The rows are announced.
void ListingShown(App& app, int side, int32_t top);

// The cursor frame on the side's cursor row, or none; it is drawn with the side's rows.
void SetCursorShown(App& app, int side, bool shown);

// Sets the selection flag (-1 selected, 0 not) of the side's entries from..to, as far as its
// storage holds them; nothing for an empty range. The recount mark is the caller's to set.
void SetEntriesSelected(App& app, int side, int32_t from, int32_t to, int16_t value);
void SetEntrySelected(App& app, int side, int32_t index, int16_t value);
// The name a command finds the side's entry under (its shown line stays as it is): an
// extraction that wrote a member under another name gives the row that name.
void SetEntryName(App& app, int side, int32_t index, std::string name);

// Writes a value into the display line of the side's entry from 1-based column `column` on:
// at most `most` columns of it, and never past the line's end. A line shorter than `shortOf`
// columns first gets `shortOf` blanks appended. The line's new length in columns when it was
// lengthened, else 0.
int32_t WriteIntoLine(App& app, int side, int32_t index, int32_t column, std::string_view text, int32_t most,
                      int32_t shortOf);

// The bytes the side's selection counts for, when an operation counted them itself (a
// directory's contents, the listings of a multi copy); the next recount replaces them.
void SetSelectedBytes(App& app, int side, double bytes);

// Puts entries copied from the side's listing before back over its first entries, as far as
// its storage holds them now; the selection they had comes back with them.
void RestoreEntries(App& app, int side, std::span<const DirEntry> saved);

// The recount the mark asks for: with the mark set, the side's selected entries are counted
// into SelectedCount and SelectedBytes (an empty side counts none and keeps its bytes), the
// new counts are announced and true is returned. The mark is cleared either way.
bool RecountSelection(App& app, int side);

// The directory the side names as its place: a listing read there follows (ReadDirectory,
// DirBufferChange, the network view) and shows it (ShowPath), or a command works there for a
// while. Announced.
void SetCurrentPath(App& app, int side, std::string path);

// The side's path box shows its place (`CurrentPath`) from now on; announced.
void ShowPath(App& app, int side);

// The window mode (DirTypeCode) of the listing the side is given.
void SetDirType(App& app, int side, int16_t dirType);

// The side has no entries: no cursor frame, totals 0, until a listing is shown there.
void MarkSideEmpty(App& app, int side);

// Side `to` becomes a copy of side `from`: entries, path, totals, top line, drive figures,
// window mode and sort. The cursor row is left to the caller, who moves the frame with it.
void CopyListing(App& app, int from, int to);

// The entry the side's window shows in its first row (`TopLine`); announced, so that the
// rows and the scroll bar follow.
void ScrollListingTo(App& app, int side, int32_t top);

// The row of the side's window that holds the cursor (`CursorRow`); the frame follows the
// next time the side is drawn (SetCursorShown).
void SetCursorRow(App& app, int side, int32_t row);

// The widths the layout gives a side's rows: the characters that fit into one row and the
// name column.
void SetRowWidths(App& app, int side, int16_t charsPerRow, int16_t displayWidth);

// The width of the side's name column as the user configured it, in characters.
void SetDisplayWidth(App& app, int side, int16_t displayWidth);

// The change notification of the side was armed anew for its listing.
void ClearWatchRearm(App& app, int side);

// Set while code sets a scroll bar itself: the bar's change handlers then neither redraw nor
// leave the side active; cleared when the code is done.
void SetScrollSyncing(App& app, bool syncing);

}  // namespace zarvik

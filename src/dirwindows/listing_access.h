#pragma once
// The accessors through which most of the program reads the active listing and walks
// its selection, and the start values of the listing state.
#include <cstdint>
#include <string>

namespace zarvik {

struct App;

// Start values of both sides (listing storage with indexes 0 to 100, sort by name,
// directories first, name column 25/27, 35 characters per row) and of the shared values.
void InitListings(App& app);

// Name of entry index of the active side: the 8.3 name when `UseDOS83Names` is on at the
// moment of the call, else the long name. Empty for an index outside the listing.
std::string EntryName(const App& app, int32_t index);

// Index of the first selected entry of the active side, or -1. With filesOnly set, a
// first selected entry that is a directory gives -1 (directories are not skipped).
int32_t FirstSelected(const App& app, int16_t filesOnly);

// Index of the next entry after position in the side's listing, or -1. A position at or
// past the last entry is set to -1 first (also in the caller's variable), so a walk wraps.
// With selectedOnly exactly -1 only selected entries qualify; any other value walks all.
int32_t NextSelected(const App& app, int32_t& position, int16_t selectedOnly, int side);

// Bytes of the active side's entries 0..LastEntry; 0 when the side is empty.
double SumEntrySizes(const App& app);

}  // namespace zarvik

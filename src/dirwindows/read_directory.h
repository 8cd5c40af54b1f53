#pragma once
// Turning a directory (or any listing a reader puts into the read buffer) into the
// listing of the active side.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dirwindows/dirwindows_state.h"
#include "platform/filesystem.h"

namespace zarvik {

struct App;

// The records of one directory as read, before they are placed: both sides that start in
// the same directory list it from one read.
struct DirectoryRead {
    std::string Path;         // resolved; empty while nothing is held
    int16_t NameWidth = 0;    // the configured name column the records were laid out for
    int32_t LongestName = 0;  // characters of the longest name read, at least NameWidth
    bool Sorted = false;      // put in the order of the side that read them
    std::vector<DirEntry> Records;  // read-buffer indexes 0 .. count - 1
};

// Reads the directory into the active side and shows it. A directory that cannot be
// listed gives an empty listing under that path. With `shared`: a read it holds of the
// same directory, laid out for the same name column, is shown instead of reading again
// and is used up; while it holds none, the new read is kept there as well, once sorted.
// The side sorts and places the records by its own settings either way and keeps its own
// listing; a side that shows the directory's own order reads it again when the records
// were sorted.
void ReadDirectory(App& app, std::string_view path, DirectoryRead* shared = nullptr);

// Starts a fresh read buffer with room for at least `expected` entries (indexes 1..). With
// madeAsFilled the room is only reserved: the reader makes each index it fills exist
// through EnsureReadBufferIndex (AddFindDataEntry and PutReadEntry do).
void StartReadBuffer(App& app, int32_t expected = 1000, bool madeAsFilled = false);

// Makes sure read-buffer index `index` exists, growing the buffer in steps of 5000.
void EnsureReadBufferIndex(App& app, int32_t index);

// The start of a reader that lists into the read buffer: a fresh buffer (StartReadBuffer),
// and the longest name read so far is the configured width of the name column.
void StartListingRead(App& app, int32_t expected, bool madeAsFilled = false);

// Puts a reader's entry into read-buffer index `index`, growing the buffer, and counts its
// name towards the longest name read.
void PutReadEntry(App& app, int32_t index, DirEntry entry);

// Fills read-buffer entry `next` from one found entry and advances `next` unless the
// entry is hidden from the listing (hidden or system with `HideSystemFiles`). Without
// shortNamesRead the find left the short names out: a long name's is then pending.
void AddFindDataEntry(App& app, platform::FindData&& findData, int32_t& next, bool shortNamesRead = true);

// Common back end of every listing reader: count is the next free read-buffer index;
// first and last select the range to sort and place (-1, -1 for all).
void ShowNewDirectory(App& app, int32_t count, int32_t first = -1, int32_t last = -1);

// Text after the last "." of read-buffer entry index's name; "" without one. Extensions
// are compared in any case.
std::string_view GetReadEntryExtension(const App& app, int32_t index);

// After an extension sort, puts every run of equal extensions (entries 1..last) in name order.
void SortWithinExtensionGroups(App& app, int32_t last);

// Copies the read buffer into the active side's listing with the placement of directories.
void FillWindowFromReadBuffer(App& app, int32_t first, int32_t last);

// Widens the name column to the longest name when `AutoSenseNameLength` asks for it.
void WidenNameColumn(App& app);

// Bytes per cluster of the path's drive; 4096 when it cannot be read.
int32_t GetClusterSize(std::string_view path);

}  // namespace zarvik

#pragma once
// Recursive sizes of directories written into their rows, and whether the destination
// drive has room for a work list.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/filesystem.h"
#include "platform/tree_walk.h"

namespace zarvik {

struct App;

// Sees every directory (size -1) and every counted file a size count finds, with the row
// it counts for and what the count found of it; a work list is built this way while the
// sizes are counted. A folder the count did not enter (one it saw before, or the top) comes
// once more with `missed` set and no `found`: what the walk says of it (it could not be
// opened or read, it is a folder the walk is already in, or it is a folder no more), and
// what lies below it is not in the count.
using CountVisitor = std::function<void(const std::string& path, double size, int32_t row,
                                        const platform::SizeEntry* found, const platform::WalkMiss* missed)>;

// Bytes of the files below the directory, recursively; only files that pass the file
// filter count while the filter box is ticked. Symbolic links are counted as themselves and
// never followed: each directory below the top is opened through the one it lies in, and
// with a visitor (a work list) the top itself is no link either. A tree of any depth is
// counted whole; a directory that cannot be listed, or that the walk is already inside (a
// bind mount leads back up), counts 0, and a visitor hears of it. Lets pending events run at
// every directory and returns 0 once `UserAbort` is set.
double CountDirectoryBytes(App& app, std::string_view path, int32_t row, const CountVisitor* collect = nullptr);

// Counts the selected directory at entry index of the active side (or, for a negative
// index, every selected directory) and writes the size into its row.
void CalculateDirSizes(App& app, int32_t index, const CountVisitor* collect = nullptr);

// Writes the bytes counted below the directory at entry index of the active side into its
// row: its size, its size text and the size column of its line.
void ShowDirectorySize(App& app, int32_t index, double bytes);

// "*!ByteCount".
void ByteCount(App& app);

// The bytes the work list needs on the drive of path (its clusters on that side times the
// drive's cluster size); sets freeBytes to the drive's free bytes.
double GetFreeSpaceAndOverhead(App& app, std::string_view path, int side, double& freeBytes);

// Asks the user when the destination drive lacks room for the work list: false when the user
// declines to go on.
bool CheckDestinationSpace(App& app, int sourceSide, int destinationSide, std::string_view destinationPath);

}  // namespace zarvik

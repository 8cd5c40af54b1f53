#pragma once
// The work list of a file operation: the selection of the active side made into one flat
// list of jobs, every selected directory followed by everything below it, with the clusters
// the jobs will take on each side's drive. The list is also usable as a plain list of paths
// (`Source` of entries 0..CopyListLast).
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/fileops_state.h"

namespace zarvik {

struct App;

// A new, empty list with room for entries 0 to 100; `CopyListLast` 0, the next free index.
void StartCopyList(App& app);

// The clusters the entries' files take on each side's drive, counted anew.
void CountClustersNeeded(App& app, std::span<const CopyListEntry> entries);

// A list of one job for an operation on one file and its parameters, as those operations
// read them: entry 0 the source, target and count, entry 1 the offset in `Size` and a value
// in `Target`.
std::vector<CopyListEntry> JobList(std::string source = {}, std::string target = {}, double count = 0,
                                   double offset = 0, std::string value = {});

// Whether the entries of a list get their targets on the other side: a delete's need none.
enum class ListTargets { Made, None };

// Builds the list from the active side's selection; afterwards `CopyListLast` is the last
// index (-1 for an empty list). Stops early, with what it has, once `UserAbort` is set.
void CollectSelectionForOperation(App& app, ListTargets targets = ListTargets::Made);

// Entries 0..last of a list (none for a negative last).
inline std::span<CopyListEntry> ListedEntries(std::vector<CopyListEntry>& list, int32_t last) {
    return std::span(list).first(std::min(list.size(), static_cast<size_t>(std::max(last + 1, 0))));
}

// Entries 0..CopyListLast taken out of the App for an operation; the list is empty after.
std::vector<CopyListEntry> TakeWorkList(App& app);

// A new list of one directory of the active side and everything below it, for an operation
// that changes entries where they are: their targets name the entries themselves, so that a
// question about one shows it. The bytes below the directory become the side's selected bytes.
void CollectDirectoryForOperation(App& app, const std::string& path);

// Appends the selected rows of the active side, each directory followed by its contents;
// `CopyListLast` stays the next free index. Clears the cluster counts first.
void AddSelectionToCopyList(App& app, ListTargets targets = ListTargets::Made);

// Writes the entry at `CopyListLast` (its target worked out against the other side's path)
// and keeps it when it passes the filter, counting its clusters; grows the list as needed.
// Without targets (ListTargets::None) the entry's target stays empty.
void AddToCopyList(App& app, const std::string& path, double size, int16_t topLevel, int32_t row, int16_t mode,
                   ListTargets targets = ListTargets::Made);

// The bytes of the files below path that pass the filter, recursively. While
// `CollectIntoCopyList` is set, every directory and counted file is appended as it is found:
// each level's own entries first, then its subdirectories' contents one after another. A
// symbolic link is an entry of its own, never descended into.
double CountDirectory(App& app, std::string_view path, int32_t row);

// A folder of the list copied into itself (its target, or a folder above that, lies in its
// tree) would hold a copy of its own copy: before anything is made, the user is told, and
// the folder is left out with everything in it (`Size` kLeftOutSize, state skipped). As cp
// refuses it.
void LeaveOutCopiesIntoThemselves(App& app, std::span<CopyListEntry> entries);

// Puts the external-command interpreter's cursor on an entry of the list.
void SetCopyListCursor(App& app, int32_t entry);

// The index of the next entry from `CopyListCursor` on that is not a directory (the cursor
// is left on it), or -1 when none is left.
int32_t NextFileInCopyList(App& app);

}  // namespace zarvik

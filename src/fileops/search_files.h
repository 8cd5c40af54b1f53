#pragma once
// Searching the selected files for a byte pattern: the pattern is asked for in the search
// window, every file in which it occurs gets the list of its hit offsets, the user confirms
// the hits (or all of them at once), and the files with hits stay selected.
#include <cstdint>
#include <string>

namespace zarvik {

struct App;
class FormCopy;

// The state of a file in which the pattern was found; its target holds the hits.
inline constexpr int16_t kStatePatternFound = 99;
// The hit list of one file ends once it is this long.
inline constexpr size_t kHitListLimit = 2000;

void InternalSearch(App& app);  // "*!Search"

// The operation "SEARCH": with plain file access, and through the companion library's 64-bit
// files.
void SearchInFiles(FormCopy& window);
void SearchInFilesDLL(FormCopy& window);

// One hit in the hit list: " 1234($4D2)".
std::string HitItem(int64_t offset);

}  // namespace zarvik

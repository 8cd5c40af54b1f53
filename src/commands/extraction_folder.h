#pragma once
// A folder of its own for the members one command extracts, so that cleaning up after the
// command removes exactly what was extracted and nothing else of the temporary directory.
#include <string>
#include <string_view>

namespace zarvik {

// Makes a new, empty folder directly below tempDir and returns its path; "" when none
// could be made.
std::string MakeExtractionFolder(std::string_view tempDir);

// Deletes the folder and everything in it (read-only files included). Refuses an empty path
// and a drive root. True when the folder is gone afterwards.
bool DeleteExtractionFolder(std::string_view folder);

// True when path names the folder or lies inside it (names compared in any case).
bool PathWithinFolder(std::string_view path, std::string_view folder);

}  // namespace zarvik

#pragma once
// The fixed-column display line of a listing entry and the date text it shows.
#include <cstdint>
#include <string>
#include <string_view>

#include "dirwindows/dirwindows_state.h"

namespace zarvik {

struct App;

// Date and time as the rows show it: "YYYY-MM-DD hh:mm:ss", only the date when the time
// is exactly midnight; at most 19 characters. An out-of-range date gives "".
std::string DateTimeText(double oleDate);

// Columns a UTF-8 text takes in a fixed-pitch row (wide characters two, combining marks none).
int32_t CharCount(std::string_view text);

// Builds the entry's line into `line` (reusing its storage) for the active side: the
// normal layout with name column `width`, or the widened one with name column `longest`.
void BuildDisplayLine(const App& app, const DirEntry& entry, int32_t width, std::string& line);
void BuildWidenedLine(const App& app, const DirEntry& entry, int32_t longest, std::string& line);

}  // namespace zarvik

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

// The columns of a line for the active side as things stand: the normal layout with name
// column `width`, or the widened one with name column `longest`.
LineLayout NormalLineLayout(const App& app, int32_t width);
LineLayout WidenedLineLayout(const App& app, int32_t longest);

// Builds the entry's line into `line` (reusing its storage) in one of those layouts.
void BuildDisplayLine(const App& app, const DirEntry& entry, int32_t width, std::string& line);
void BuildWidenedLine(const App& app, const DirEntry& entry, int32_t longest, std::string& line);

// Connector levels a tree row's record holds (DirEntry::TreeMarks); a deeper row keeps its
// line.
inline constexpr int kTreeMarkLevels = 64;
// A tree row's line from its path (a level for each backslash in Name), its connector marks
// and its node mark: "  ", "|" or a blank and a blank for each level above the row, "+" (or
// "\" for an empty node), "-" and the last part of the path, then blanks to the tree's width
// (Layout.Columns); a longer line is kept whole.
void ComposeTreeLine(const DirEntry& entry, std::string& line);

// The entry's display line: the kept one, or composed from the record in its layout.
std::string EntryLine(const DirEntry& entry);
// The entry's size text: the one it holds, or "<DIR>" or the plain digits of its size for
// a row as a directory read leaves it.
std::string EntrySizeText(const DirEntry& entry);
// Puts text into a fixed-column line so that it begins at 0-based column `at`, the line
// lengthened with blanks as far as the text needs; a wide character cut by either edge
// becomes blanks.
void OverwriteColumns(std::string& line, int32_t at, std::string_view text);
// The first `columns` columns of a text, no wide character cut.
std::string_view LeadingColumns(std::string_view text, int32_t columns);

// Makes the entry keep its line (and its size text) as it shows now, for code that writes
// into the line or changes a field the line was composed from without meaning to show the
// change.
void KeepLine(DirEntry& entry);

}  // namespace zarvik

#pragma once
// Drawing a directory window: its row labels, their texts, tool tips, colours and cursor
// frame, and the side's status line. When a side is drawn, listing_view.h decides.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
class FormMain;

// Creates row labels 1..99 and 101..199, stacked under labels 0 and 100.
void CreateDirLines(FormMain& form);

// Fills the visible rows of the side, the first with entry top, and puts the cursor frame
// on the cursor row while the side shows it. Returns the characters of the longest line drawn
// in fixed columns (0 for a proportional font).
int32_t DrawRows(App& app, int side, int32_t top);

// The row text for a proportional row font: name, blanks up to the aligned middle, the
// middle, two blanks and the tail; offset characters dropped in front, cut to the side's row.
std::string FitProportionalLine(App& app, int side, std::string_view name, std::string_view middle,
                                std::string_view tail, int32_t offset, double blankWidth);

// A byte count in the unit of `ByteDisplay`.
std::string FormatStatusBytes(const App& app, double bytes);

// The status line of the side from its counts, drive figures or archive.
std::string BuildStatusText(App& app, int side);


}  // namespace zarvik

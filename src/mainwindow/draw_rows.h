#pragma once
// Drawing a directory window: its row labels, their texts, tool tips and colours, the
// side's drive figures and its status line. Everything draws the active side.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
class FormMain;

// Creates row labels 1..99 and 101..199, stacked under labels 0 and 100.
void CreateDirLines(FormMain& form);

// Fills the visible rows of the active side, the first with entry top; recounts the
// selection and rebuilds the status line when the recount mark is set.
void DrawRows(App& app, int32_t top);

// The redraw entry point: drive figures, rows, the active path box, an immediate repaint.
void RedrawSide(App& app, int32_t top);

// The inactive side, then the active side, each at its own top line and with a recount.
// Without refreshRows the rows are not repainted at once: for a caller that refreshes the
// whole form right after, so that a pass paints the window once.
void RedrawBothSides(App& app, bool refreshRows = true);


// The row text for a proportional row font: name, blanks up to the aligned middle, the
// middle, two blanks and the tail; offset characters dropped in front, cut to the row.
std::string FitProportionalLine(App& app, std::string_view name, std::string_view middle, std::string_view tail,
                                int32_t offset, double blankWidth);

// A byte count in the unit of `ByteDisplay`.
std::string FormatStatusBytes(const App& app, double bytes);

// The status line of the active side from its counts, drive figures or archive.
std::string BuildStatusText(App& app);


}  // namespace zarvik

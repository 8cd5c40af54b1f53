#pragma once
// The top line of a directory window and its cursor row, the row with the single border.
#include <cstdint>

#include "app/app.h"

namespace zarvik {

// Shows the frame on the side's cursor row, unless the side is empty, and draws it at once.
void ShowCursorLine(App& app, int side);
// Removes the frame from the side's cursor row.
void HideCursorLine(App& app, int side);

// The top line at which the active side's entry is visible: the current one when it is,
// else the one that puts it in the middle row, never past the last full page.
int32_t TopIndexToShow(const App& app, int32_t entry);

// The commands "*!DirTop", "*!DirBottom" and "*!FirstSelected".
void DirTop(App& app);
void DirBottom(App& app);
void GotoFirstSelected(App& app);

// Scrolls the active side so that the entry is shown (on the first row, or as high as the
// last full window lets it) and puts the cursor frame on it.
void PutCursorOnEntry(App& app, int32_t entry);

}  // namespace zarvik

#pragma once
// The main window's layout pass and the small operations that give its controls their fonts,
// sizes and colours: the window side of the arrangement computed in layout.h.
#include "mainwindow/layout.h"

namespace zarvik {

struct App;
class FormMain;

// Gives the pass's operations and the divider's handlers to the main window and to the hooks
// through which the settings code and start-up reach them.
void ConnectLayout(App& app, FormMain& form);

// The layout pass: places every control from the client size, decides the rows shown per side,
// the characters per row and the scroll ranges, and redraws both listings (unless `StartingUp`).
// Minimised, it hides the floating windows and, when asked, moves the program to the tray.
void LayoutMainWindow(App& app);

// What the pass reads of the window, the options aside.
MainLayoutInput GatherLayoutInput(App& app, FormMain& form);

// The row labels take the row font and row height and are stacked under rows 0 and 100;
// `ProportionalFont` tells afterwards whether the font is proportional.
void ApplyRowFont(App& app);
// The background parts of the main window and the status line's text colour.
void ApplyBackColors(App& app);
// Clears what was drawn on the main window's surface.
void ClearFormBackground(App& app);
// Fixed pixel heights and font sizes of the small controls under the directory windows.
void FixSmallControlSizes(App& app);

// The bank labels and their pictures match the grid: exactly columns × rows of each.
void LoadButtons(App& app);
// Ranges of both bank sliders; `ButtonCount` becomes a whole number of rows.
void SetSliderMain(App& app);

}  // namespace zarvik

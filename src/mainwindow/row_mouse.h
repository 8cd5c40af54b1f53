#pragma once
// The mouse on the rows of both directory windows (`LRLine` 0..99 left, 100..199 right):
// selecting, Shift ranges, the five click kinds, the pop-up menu, the middle button, and the
// activation of a row (entering a directory or opening a file through its file type).
#include <cstdint>

namespace zarvik {

struct App;
class FormMain;

// Side and row of a row label index.
inline int SideOfLabel(int index) { return index / 100; }
inline int RowOfLabel(int index) { return index - 100 * SideOfLabel(index); }

void LRLineMouseDown(App& app, int index, int button, int shift, double x, double y);
void LRLineMouseMove(App& app, int index, int button, int shift, double x, double y);
// x and y are twips relative to the row. The handler may rewrite index (to the row) and
// button (a right click taken as the pop-up key becomes 4).
void LRLineMouseUp(App& app, int& index, int& button, int shift, double x, double y);
// index becomes the row.
void LRLineDblClick(App& app, int& index);

// Activates the row of the active side with the click kind in `FileTypeAction`.
void ActivateEntry(App& app, int& row);

// Gives the range from the active side's anchor to the row the anchor's value; the caller redraws.
void SelectRange(App& app, int row);

// One notch of the mouse wheel (up: turned away from the user): scrolls the active side, or
// moves the output list's selected line while it is shown, farther for quick notches.
void MouseWheelRolled(App& app, bool up);

// A move with a button held on the rows, from the row the press was on: the left button
// (mode 1) paints the selection over the rows passed, the right button (mode 2) only
// scrolls; beyond the rows the window scrolls on. x and y (twips from the start row's
// corner) come back in pixels.
void DragSelectScroll(App& app, int row, int mode, int shift, double& x, double& y);

// A drag passing over a row label: the window scrolls while it is over one of its first or
// last three rows.
void RowDragOver(App& app, int index, double x, double y);

// Connects the row labels' mouse events, the listing's clearing of row input and the path
// at the last row click.
void ConnectRowMouse(App& app, FormMain& form);

}  // namespace zarvik

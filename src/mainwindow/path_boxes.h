#pragma once
// The path boxes `TextCurDir` under the directory windows: locked they only show the side's
// path and mark the active side, unlocked (after a click) the user types a path and Enter
// reads it, shortened to the nearest directory that exists.
namespace zarvik {

struct App;
class FormMain;

void PathBoxClick(App& app, int side);
// Enter with no shift key in the unlocked box reads the typed path into the box's side.
void PathBoxKeyDown(App& app, int side, int& keyCode, int shift);
// Leaving a box whose text was changed reads it as Enter would.
void PathBoxLostFocus(App& app, int side);

// Seconds the search for a reachable part of a typed path may take before it gives up on
// the path and tries "c:\".
inline constexpr double kPathSearchSeconds = 5;

// Connects the path boxes, the status line and the tab stop.
void ConnectPathBoxes(App& app, FormMain& form);

}  // namespace zarvik

#pragma once
// Which side is active is shown by its path box: it has the focus, the active colours and
// is locked (browse mode), and its side carries the cursor frame.
namespace zarvik {

struct App;
class FormMain;

// Gives the active side's path box the focus (when another box had it last) and locks it.
void ShowActualSide(App& app);

// GotFocus of `TextCurDir`(side): the side becomes active and shows it.
void PathBoxGotFocus(App& app, FormMain& form, int side);

}  // namespace zarvik

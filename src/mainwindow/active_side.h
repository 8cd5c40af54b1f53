#pragma once
// Which side is active is shown by its path box: it has the focus, the active colours and
// is locked (browse mode), and its side carries the cursor frame.
namespace zarvik {

struct App;
class FormMain;

// Gives the active side's path box the focus (when another box had it last) and locks it;
// the buffer list, when shown, goes.
void ShowActualSide(App& app);
// Its two halves: a listing that changes hides the buffer list shown over it; the side drawn
// then takes the focus.
void HideBufferList(App& app);
void FocusActualSide(App& app);

// GotFocus of `TextCurDir`(side): the side becomes active and shows it.
void PathBoxGotFocus(App& app, FormMain& form, int side);

}  // namespace zarvik

#pragma once
// Where dialogs appear: centred on the main window or on the mouse, and always at least
// 500 twips inside every edge of the screen (unless they are too big for that).
#include <cstdint>

namespace zarvik {

struct App;
namespace ui {
class Form;
}

// Placement codes of `ShowFormAt`.
enum FormPlacement : int16_t {
    kPlaceNone = 0,          // leave the window where it is
    kPlaceOnMainWindow = 1,  // centred on the main window
    kPlaceOnMouse = 2,       // centred on the mouse pointer
    kPlaceOnMouseOverMain = 3,  // on the mouse when it lies over the main window, else on it
};

// Places w as placement says and shows it, modal when modal is 1. Placement 3 is rewritten
// to the 1 or 2 it resolved to. Afterwards the side that was active when the window was
// opened is active again and its path box has the focus (while the main window can take
// it). Without a main window, placement 1 centres on the screen.
void ShowFormAt(App& app, ui::Form& w, int16_t modal, int16_t& placement);
inline void ShowFormAt(App& app, ui::Form& w, int16_t modal, int16_t&& placement) {
    ShowFormAt(app, w, modal, placement);
}

// Moves w so that its centre is at (cx, cy) in screen twips, then pulls it 500 twips inside
// the screen edges; a window too big for that starts at 0. Sets `DialogShown`, and takes
// "always on top" from the main window so that it cannot cover w.
void PlaceForm(App& app, ui::Form& w, int32_t cx, int32_t cy);

// A dialog comes up where it is: the main window, kept on top, must not cover it. Sets
// `DialogShown` and takes "always on top" from the main window, as PlaceForm does.
void KeepMainWindowUnder(App& app);

// Makes w topmost for flag -1 and not topmost for any other value; nothing while the main
// window is minimised.
void SetTopMost(const App& app, ui::Form& w, int16_t flag);

// A window of the program came up over the main window: "always in back" stays off until the
// command ends, when `ClearDialogShown` lets it apply again.
void NoteDialogShown(App& app);
void ClearDialogShown(App& app);

// The selection window and the archive requester run an action at once on opening (1 to 5),
// when the command that opens them says so; 0 none.
void SetPresetAction(App& app, int16_t action);
// The action for the dialog that is opening; it is taken, so that activating the dialog
// again does not run it twice.
int16_t TakePresetAction(App& app);

}  // namespace zarvik

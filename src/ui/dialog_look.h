#pragma once
// The look the program's fixed dialog windows share.
#include "ui/controls.h"

namespace zarvik::ui {

// A dialog of fixed size: single border, no control box, no minimise or maximise button, not
// in the task bar, with `insideWidth` x `insideHeight` twips inside its frame (the frame
// comes on top, or the lowest controls would be cut off).
void SetFixedDialogLook(Form& form, double insideWidth, double insideHeight);

}  // namespace zarvik::ui

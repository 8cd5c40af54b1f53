#pragma once
// The state the scripted requesters share with the rest of the program. Plain data.
#include <string>

#include "requesters/requester_model.h"
#include "shared/flag.h"

namespace zarvik {

struct RequestersState {
    // The element being edited, exchanged between a requester in design mode and the editor.
    requesters::RequesterElement DesignElement;
    // The answer of the last COMMAND button pressed in any requester; the command-line
    // interpreter takes it for the requester lines of a button that hosts an embedded one.
    std::string RequesterResult;
    // -1 while an embedded requester's text or combo box has the focus: the main window leaves
    // the keys to it.
    int16_t RequesterHasFocus = 0;
};

}  // namespace zarvik

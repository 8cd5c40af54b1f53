#pragma once
// The state the scripted requesters share with the rest of the program. Plain data.
#include "requesters/requester_model.h"

namespace zarvik {

struct RequestersState {
    // The element being edited, exchanged between a requester in design mode and the editor.
    requesters::RequesterElement DesignElement;
};

}  // namespace zarvik

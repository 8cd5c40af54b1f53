#pragma once
// The state the scripted requesters share with the rest of the program. Plain data.
#include <string>

#include "requesters/requester_model.h"
#include "shared/flag.h"

namespace zarvik {

struct RequestersState {
    // The element being edited, exchanged between a requester in design mode and the editor.
    requesters::RequesterElement DesignElement;
    std::string RequesterResult;      // command text of the bank requester's button pressed last
    Flag RequesterInCommand = kFalse; // the requester only asks; its answer stays in RequestText
};

}  // namespace zarvik

#pragma once
// Scripted requesters on screen: hosting, embedding in bank cells and the designer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class RequesterDialogsPort : public Port {
public:
    explicit RequesterDialogsPort(App& app, bool null = true) : Port("Scripted requesters", null), app_(app) {}
    // Lays the embedded requester of a bank cell over the cell (pixels of the main window).
    virtual void PlaceEmbeddedRequester(int /*cell*/, double /*left*/, double /*top*/, double /*width*/, double /*height*/) {}
    // Shows the requester file named by `CommandArgument`; with `RequesterInCommand` set its
    // answer stays in `RequestText`.
    virtual void RunRequester() {
        NotAvailable(app_, "*!Requester");
    }
    // Modal; edits the requester file named by `RequestText`.
    virtual void ShowRequesterDesign() {
        NotAvailable(app_, "*!RequesterDesign");
    }
protected:
    App& app_;
};

}  // namespace zarvik

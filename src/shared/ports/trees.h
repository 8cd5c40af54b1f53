#pragma once
// Tree views, the mouse wheel and drag scrolling.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class TreesPort : public Port {
public:
    explicit TreesPort(App& app, bool null = true) : Port("Tree views and drag scrolling", null), app_(app) {}
    // "*!ShowTree": the tree list of the active side's drive.
    virtual void ShowTree() {
        NotAvailable(app_, "*!ShowTree");
    }
    // Opens or closes the node of an explorer tree.
    virtual void ToggleExplorerTreeNode(const std::string& /*path*/) {
        NotAvailable(app_, "The explorer tree");
    }
    // Drag painting of the selection and scrolling when the pointer leaves the rows.
    virtual void DragSelectScroll(int /*row*/, int /*button*/, int /*shift*/, double /*x*/, double /*y*/) {}
    // The wheel over the main window (up: turned away from the user).
    virtual void MouseWheelRolled(bool /*up*/) {}
protected:
    App& app_;
};

}  // namespace zarvik

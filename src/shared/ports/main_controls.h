#pragma once
// The main window's path boxes, parent bars, side buttons, output list handling and drag and drop.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class MainControlsPort : public Port {
public:
    explicit MainControlsPort(App& app, bool null = true) : Port("Path boxes, parent bars and drag and drop", null), app_(app) {}
    // Esc on the shown output list: as a right click on it (hides it, focuses the path box).
    virtual void CloseOutputList() {
        NotAvailable(app_, "Closing the output list");
    }
    // Both buttons pressed on a selected row: the row label starts a drag of the selection.
    virtual void StartRowDrag(int /*labelIndex*/) {
        NotAvailable(app_, "Dragging files");
    }
    // The "=" button: the other side shows the active side's listing.
    virtual void CommandSideCopy() {
        NotAvailable(app_, "*!SideCopy");
    }
protected:
    App& app_;
};

}  // namespace zarvik

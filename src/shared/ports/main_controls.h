#pragma once
// The main window's path boxes, parent bars, side buttons, output list handling and drag and drop.
#include "shared/ports/port.h"

namespace zarvik {

class MainControlsPort : public Port {
public:
    explicit MainControlsPort(App& app)
        : Port("Path boxes, parent bars and drag and drop"), app_(app) {}
    // Esc on the shown output list: as a right click on it (hides it, focuses the path box).
    virtual void CloseOutputList() = 0;
    // Both buttons pressed on a selected row: the row label starts a drag of the selection.
    virtual void StartRowDrag(int labelIndex) = 0;
    // The side-copy button: the other side shows the active side's listing.
    virtual void CommandSideCopy() = 0;

protected:
    App& app_;
};

}  // namespace zarvik

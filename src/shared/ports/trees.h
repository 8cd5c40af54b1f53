#pragma once
// Tree views of a directory window.
#include <string>

#include "shared/ports/port.h"

namespace zarvik {

class TreesPort : public Port {
public:
    explicit TreesPort(App& app) : Port("Tree views"), app_(app) {}
    // "*!Tree": every subdirectory below the active side's directory as a tree list; also
    // rebuilds a tree list on a re-read.
    virtual void ShowTree() = 0;
    // Opens or closes the node of an explorer tree; outside one, builds the tree anew with
    // the path as its root.
    virtual void ToggleExplorerTreeNode(const std::string& path) = 0;

protected:
    App& app_;
};

}  // namespace zarvik

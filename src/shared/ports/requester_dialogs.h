#pragma once
// Scripted requesters on screen: hosting, embedding in bank cells and the designer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

// Requesters that bank cells may hold at once.
inline constexpr int kMaxEmbeddedRequesters = 100;

class RequesterDialogsPort : public Port {
public:
    explicit RequesterDialogsPort(App& app) : Port("Scripted requesters"), app_(app) {}
    // Lays the embedded requester of a bank cell over the cell (pixels of the main window).
    virtual void PlaceEmbeddedRequester(int cell, double left, double top, double width, double height) = 0;
    // A requester control on the bank cell, hidden and in front of the cell's label.
    virtual void CreateEmbeddedRequester(int /*cell*/) {}
    // Loads the requester file for button `button` into the cell's control (a file already
    // loaded is not loaded again); the control is visible exactly when the file is valid.
    virtual void InitializeEmbeddedRequester(int /*cell*/, int16_t /*button*/, const std::string& /*path*/) {}
    // Hides the cell's control, forgets its file and removes it.
    virtual void RemoveEmbeddedRequester(int /*cell*/) {}
    // The cell's requester clicks, toggles or focuses its control with this shortcut.
    virtual bool EmbeddedRequesterShortcut(int /*cell*/, std::string_view /*keyName*/) { return false; }
    // Modal; edits the requester file named by `RequestText`.
    virtual void ShowRequesterDesign() = 0;
    // "*!Requester" from button `button` (0 from a requester line of a command): shows the
    // requester file modally and runs its answer, or leaves it in `RequestText` while
    // `RequesterInCommand` is set.
    virtual void RunRequester(int16_t button) = 0;
protected:
    App& app_;
};

}  // namespace zarvik

#pragma once
// Small records that windows of several subsystems exchange.
#include <string>

namespace zarvik {

// One label of the pop-up menu window: its caption and the tag the window returns.
struct PopupLabel {
    std::string Caption;
    std::string Tag;  // "+" for a button, the number, ".5" for the button's second layer

    bool operator==(const PopupLabel&) const = default;
};

struct WindowPlace {
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;
};

}  // namespace zarvik

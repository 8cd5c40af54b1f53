#pragma once
// One line of the user's pop-up menu of the directory rows.
#include <cstdint>
#include <string>

namespace zarvik {

struct PopupEntry {
    std::string Caption;
    int16_t Number = 0;          // a bank button or an internal command
    int16_t SecondFunction = 0;  // -1: the button's second layer (tag suffix ".5")
    int16_t IsButton = 0;        // -1: Number is a bank button (tag prefix "+")

    bool operator==(const PopupEntry&) const = default;
};

}  // namespace zarvik

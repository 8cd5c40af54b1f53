#pragma once
// One button of the bank, for one mouse button. The bank keeps every button twice:
// layer 0 for the left and layer 1 for the right mouse button.
#include <array>
#include <cstdint>
#include <string>

namespace zarvik {

inline constexpr int kButtonLines = 51;  // command lines 0 to 50

struct ButtonDef {
    std::string Caption;
    int16_t Command = 0;  // 1..135 internal command, 255 external command lines, 0 none
    std::array<std::string, kButtonLines> Lines;
    int32_t Flags = 0;     // flag word
    std::string Shortcut;  // key name
    int32_t ForeColor = 0;
    int32_t BackColor = 0;
    int16_t FontSize = 0;
    std::string FontName;
    int16_t Italic = 0;  // -1 on
    int16_t Bold = 0;    // -1 on
    std::string Picture;  // picture file path

    bool operator==(const ButtonDef&) const = default;
};

// Buttons[button][layer]: the record of one button for both mouse buttons.
using ButtonPair = std::array<ButtonDef, 2>;

}  // namespace zarvik

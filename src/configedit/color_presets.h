#pragma once
// The five colour schemes of the options window's colours page: each sets slots 0 to 9 of
// the colour table and the main window's back colour; slots 10 to 12 stay.
#include <array>
#include <cstdint>
#include <string_view>

#include "shared/options.h"

namespace zarvik {

struct ColorPreset {
    std::string_view Name;
    std::array<int32_t, 10> Slots;
    int32_t WindowBack;
};

inline constexpr std::array<ColorPreset, 5> kColorPresets = {{
    {"Standard",
     {Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(56, 112, 98), Rgb(0, 0, 0), Rgb(216, 227, 206), Rgb(240, 119, 176),
      Rgb(216, 227, 206), Rgb(240, 119, 176), Rgb(191, 191, 191), Rgb(232, 70, 232)},
     Rgb(112, 144, 144)},
    {"Grey",
     {Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(95, 95, 95), Rgb(0, 0, 0), Rgb(207, 207, 207), Rgb(95, 95, 95),
      Rgb(207, 207, 207), Rgb(95, 95, 95), Rgb(207, 207, 207), Rgb(95, 95, 95)},
     Rgb(143, 143, 143)},
    {"8Bit",
     {Rgb(0, 0, 0), Rgb(0, 0, 0), Rgb(128, 128, 128), Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(128, 0, 64),
      Rgb(255, 255, 255), Rgb(128, 0, 64), Rgb(255, 255, 255), Rgb(128, 0, 64)},
     Rgb(192, 192, 192)},
    {"Tasteless",
     {Rgb(0, 128, 128), Rgb(0, 0, 0), Rgb(255, 128, 0), Rgb(0, 0, 0), Rgb(255, 255, 0), Rgb(255, 0, 0),
      Rgb(255, 255, 0), Rgb(255, 0, 0), Rgb(255, 255, 0), Rgb(255, 0, 0)},
     Rgb(255, 128, 255)},
    {"Nasty",
     {Rgb(0, 128, 128), Rgb(128, 255, 0), Rgb(143, 143, 143), Rgb(0, 0, 0), Rgb(240, 220, 89), Rgb(255, 104, 104),
      Rgb(255, 128, 255), Rgb(255, 0, 0), Rgb(255, 255, 123), Rgb(168, 0, 0)},
     Rgb(145, 255, 255)},
}};

// Red, green and blue of a colour value red + 256 x green + 65536 x blue.
struct RgbParts {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    bool operator==(const RgbParts&) const = default;
};
constexpr RgbParts SplitColor(int32_t c) {
    const int blue = c / 65536;
    const int green = (c - 65536 * blue) / 256;
    return {.Red = c - 65536 * blue - 256 * green, .Green = green, .Blue = blue};
}

}  // namespace zarvik

#pragma once
// A window's place for one screen resolution, all in twips.
#include <cstdint>

namespace zarvik {

struct WindowSizeRow {
    int32_t ScreenWidth = 0;
    int32_t ScreenHeight = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const WindowSizeRow&) const = default;
};

}  // namespace zarvik

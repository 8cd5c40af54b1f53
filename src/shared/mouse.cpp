/*
 * Answers button and pointer queries from the window system's state, converting pixels to twips on
 * each axis separately.
 */
#include "shared/mouse.h"

#include <cmath>

#include "ui/window_system.h"

namespace zarvik {

int16_t MouseButtonDown(const ui::WindowSystem& windows, int16_t button) {
    if (button != ui::kLeftButton && button != ui::kRightButton && button != ui::kMiddleButton) return 0;
    return windows.IsButtonDown(button) ? -1 : 0;
}

void CursorPosTwips(const ui::WindowSystem& windows, int32_t& x, int32_t& y) {
    const ui::PointPx p = windows.CursorPos();
    // Halves round away from zero: pixel 3 at 12.5 twips per pixel gives 38.
    x = static_cast<int32_t>(std::lround(p.X * windows.TwipsPerPixelX()));
    y = static_cast<int32_t>(std::lround(p.Y * windows.TwipsPerPixelY()));
}

}  // namespace zarvik

#pragma once
// The mouse as the handlers ask for it: a button held now, and the pointer in screen twips.
#include <cstdint>

namespace zarvik {

namespace ui {
class WindowSystem;
}

// -1 while the button (1 left, 2 right, 4 middle) is held down; any other value gives 0.
int16_t MouseButtonDown(const ui::WindowSystem& windows, int16_t button);

// The mouse position in screen twips, rounded to whole numbers.
void CursorPosTwips(const ui::WindowSystem& windows, int32_t& x, int32_t& y);

}  // namespace zarvik

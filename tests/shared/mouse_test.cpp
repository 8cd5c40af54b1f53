/*
 * Checks against a headless window system that single mouse buttons are reported as -1 or 0 and
 * that the cursor position is converted to twips.
 */
#include "shared/mouse.h"

#include <gtest/gtest.h>

#include "ui/headless.h"

namespace zarvik {
namespace {

TEST(MouseButtonDown, OnlyTheThreeButtons) {
    ui::HeadlessWindowSystem windows;
    windows.SetButtonDown(ui::kLeftButton, true);
    windows.SetButtonDown(ui::kRightButton, true);
    EXPECT_EQ(MouseButtonDown(windows, 1), -1);
    EXPECT_EQ(MouseButtonDown(windows, 2), -1);
    EXPECT_EQ(MouseButtonDown(windows, 4), 0);
    EXPECT_EQ(MouseButtonDown(windows, 3), 0);  // no combination of buttons
    EXPECT_EQ(MouseButtonDown(windows, 0), 0);
    windows.SetButtonDown(ui::kMiddleButton, true);
    EXPECT_EQ(MouseButtonDown(windows, 4), -1);
}

TEST(CursorPosTwips, PixelsTimesTwipsPerPixel) {
    ui::HeadlessWindowSystem windows;
    // Different factors per axis reveal a mix-up of the two: 101 x 15 = 1515 across, 3 x 12.5 =
    // 37.5 down.
    windows.SetTwipsPerPixel(15, 12.5);
    windows.SetCursorPos({101, 3});
    int32_t x = 0, y = 0;
    CursorPosTwips(windows, x, y);
    EXPECT_EQ(x, 1515);
    EXPECT_EQ(y, 38);  // 37.5 rounded
}

}  // namespace
}  // namespace zarvik

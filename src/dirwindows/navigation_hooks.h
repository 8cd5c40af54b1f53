#pragma once
// What the buffer ring and the navigation between directories need of the drawing, the
// cursor frame and the main window's output list. Their owners fill these in; an empty
// hook is a step that is skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zarvik {

struct NavigationHooks {
    // Drive figures of a side, at most every few seconds per drive root.
    std::function<void(int side)> UpdateDriveInfo;
    // The cursor frame on the side's cursor row.
    std::function<void(int side)> ShowCursorLine;
    // The active side's top line, clamped; kept only when forced or when the option to
    // stick at the position on a re-read is on. The clamped value is written back.
    std::function<void(int32_t& top, int16_t& force)> SetTopLine;
    // Gives the active side's path box the focus and locks it.
    std::function<void()> ShowActualSide;
    // Empties the output list `List`, fills it with the lines and makes it visible.
    std::function<void(const std::vector<std::string>& lines)> ShowOutputList;
    // Width of the output list in characters.
    std::function<int32_t()> ListWidthChars;
};

}  // namespace zarvik

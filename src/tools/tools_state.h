#pragma once
// The state of the tools: the byte pattern of the search inside files as the search window
// leaves it for the progress window. Plain data.
#include <array>
#include <cstdint>

namespace zarvik {

struct ToolsState {
    std::array<int16_t, 101> SearchPattern{};  // the pattern values (0..255) from slot 1 on
    int16_t SearchPatternLength = 1;           // the number of values + 1; 1 (or 0) none
    int16_t SearchMaxDistance = 100;           // the most bytes a wildcard passes over, 1..500
};

}  // namespace zarvik

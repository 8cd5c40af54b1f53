#pragma once
// The state of the tools: what a tool window keeps between its uses (the byte pattern of the
// search inside files as the search window leaves it for the progress window, the byte-block
// editor's second file). Plain data.
#include <array>
#include <cstdint>
#include <string>

namespace zarvik {

struct ToolsState {
    std::array<int16_t, 101> SearchPattern{};  // the pattern values (0..255) from slot 1 on
    int16_t SearchPatternLength = 1;           // the number of values + 1; 1 (or 0) none
    int16_t SearchMaxDistance = 100;           // the most bytes a wildcard passes over, 1..500
    // The byte-block editor's second file, the one a block is extracted into or inserted
    // from, with its size when it was last read and the count of bytes a job takes from it.
    std::string SourceDestFile;
    int64_t SourceDestSize = 0;
    double SourceDestCount = 0;
};

}  // namespace zarvik

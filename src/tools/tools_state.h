#pragma once
// The state of the tools: what a tool window keeps between its uses. Plain data.
#include <cstdint>
#include <string>

namespace zarvik {

struct ToolsState {
    // The byte-block editor's second file, the one a block is extracted into or inserted
    // from, with its size when it was last read and the count of bytes a job takes from it.
    std::string SourceDestFile;
    int64_t SourceDestSize = 0;
    double SourceDestCount = 0;
};

}  // namespace zarvik

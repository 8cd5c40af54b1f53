#pragma once
// One file type: a name pattern or byte signature and what the five click kinds do.
#include <array>
#include <cstdint>
#include <string>

namespace zarvik {

inline constexpr int kClickKinds = 5;

struct FileTypeDef {
    std::string Pattern;  // ".BAT", "#0-4D,1-5A" (byte signature), or a catch-all "*!F" / "*!D"
    std::string Caption;  // the pattern, a colon and a description
    std::array<std::string, kClickKinds> Actions;  // one per click kind
    int32_t BackColor = 0;  // -1: the standard file background
    int32_t ForeColor = 0;
    std::array<int16_t, kClickKinds> UseOptions{};

    bool operator==(const FileTypeDef&) const = default;
};

}  // namespace zarvik

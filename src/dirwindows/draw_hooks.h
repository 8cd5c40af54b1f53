#pragma once
// What drawing the rows needs from pieces built elsewhere: the file types of the button
// bank, the drive table and the clock. An empty hook is a step that is skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zarvik {

struct RowDrawHooks {
    // -1 semantics as a bool: the entry (name in directory) belongs to file type `type`.
    std::function<bool(int type, std::string_view name, std::string_view directory, int16_t noContentCheck)>
        FileTypeMatches;
    // "[" + volume label + "]" of the path's root; unset: the label the platform reports.
    std::function<std::string(std::string_view path)> GetDriveName;
    // Seconds since midnight; unset: the system clock.
    std::function<double()> TimeOfDay;
};

}  // namespace zarvik

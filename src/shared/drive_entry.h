#pragma once
// One row of the drive list: a drive root or a user-defined path, and its label.
#include <string>

namespace zarvik {

inline constexpr int kDriveListRows = 101;  // room in the table; rows past the count are scratch
inline constexpr int kDriveListMax = 90;    // `DriveListMax`: counted rows at most

struct DriveEntry {
    std::string Root;  // "C:\" or a user path as typed
    std::string Name;  // "[label]", "~Remote~", or the user's name for the path

    bool operator==(const DriveEntry&) const = default;
};

}  // namespace zarvik

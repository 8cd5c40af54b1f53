#pragma once
// The drive rows of the drive table: one row a drive the system reports, with its label.
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// Rebuilds the drive rows of `DriveList` and drops the user rows (callers append them again).
void ReadDrives(App& app);

// "[" + the volume label of the path's root + "]"; "[]" for a volume without a label.
std::string GetDriveName(std::string_view path);

}  // namespace zarvik

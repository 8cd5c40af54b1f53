#pragma once
// The drive figures a directory window shows: free and total space, file system, drive
// type and label of the drive its listing is on.
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// Refreshes the side's drive figures, at most every 3 seconds per drive root.
void UpdateDriveInfo(App& app, int side);

// The root of a path: "\\server\share\" for a network path, else "X:\".
std::string GetRootOfPath(std::string_view path);

}  // namespace zarvik

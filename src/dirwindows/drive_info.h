#pragma once
// The drive figures a directory window shows: free and total space, file system, drive
// type and label of the drive its listing is on.
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// Refreshes the side's drive figures, at most every 3 seconds per drive root and file system
// within it. Free and total space and the file system's name are those of the file system
// that holds the side's folder (a drive mapped to "/" holds several); the drive type is its
// drive's.
void UpdateDriveInfo(App& app, int side);

// The root of a path: "\\server\share\" for a network path, else "X:\"; a path without its
// drive ("\tmp", "/tmp", or one relative to the current folder) lies on the current folder's.
std::string GetRootOfPath(std::string_view path);

}  // namespace zarvik

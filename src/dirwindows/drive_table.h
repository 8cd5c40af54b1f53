#pragma once
// The drive table: one row a drive the system reports, with its label, then the user's
// paths with their names.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// Rebuilds the drive rows of `DriveList` and drops the user rows (callers append them again).
void ReadDrives(App& app);

// "[" + the volume label of the path's root + "]"; "[]" for a volume without a label.
std::string GetDriveName(std::string_view path);


// Reads the drives again and keeps the user rows after them, as far as the table holds them.
void RefreshDriveDir(App& app);

// Appends the active side's path as a user row named by the command's argument; on a full
// table it replaces the last row.
void PathToDrivelist(App& app);

// Asks for a new label of the active side's drive and sets it.
void RelabelDrive(App& app);

// Writes the cache of the path's drive (the active path when empty) to the medium; network
// paths are left alone. A failure is shown unless quiet.
void ClearDriveCacheOfPath(App& app, std::string_view path, int16_t quiet);

}  // namespace zarvik

#pragma once
// Reading an archive or image file into the active side's entry table: the type decided by
// the name and the file's signature, then the reader that readers/registry.cpp lists for it.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// The type name of a code of the companion's `testArchive`; "" for an unknown code.
std::string ArchiveTypeName(int16_t code);

// The type chosen for a file name from its last three characters, before the signature check.
std::string ArchiveTypeOfName(std::string_view fileName);

// The type ReadArchive lists the file as: the whole suffix a format is known by (a TAR
// packed by a compressor), else the name's last three characters, the companion's answer
// when the automatic check is on, and the endings a format claims for itself.
std::string ArchiveTypeOfFile(App& app, std::string_view fileName);

// q split into its 32-bit halves: high the whole part of q / 2^32, low the rest's bits.
void SplitInt64(double q, int32_t& low, int32_t& high);

// Reads the file into the active side's table and sets its `DirType`, `ArchiveLast` and
// `SideEmpty`; fileName may be replaced by its full path. A file the reader finds to be
// none of its type (its `ReadFailure`) says why and leaves the side a directory.
void ReadArchive(App& app, std::string& fileName);

// "Hard Error", the file and why it cannot be read, in a message box.
void ReportUnreadableArchive(App& app, std::string_view file, std::string_view why);

// Appends entry `counter` of the active side and advances the counter; the table grows by
// the entries stored, and the progress shows every 10000 of them.
void AddArchiveEntry(App& app, int32_t& counter, std::string name, double packed, double size, std::string info,
                     int nameLength, int16_t isDir);

// The member name climbs out of a folder (".."), names a drive or is absolute. A control
// character is none of these: the host holds such a name.
bool IsUnsafeMemberName(std::string_view name);

// "Files read : " and the count in the status line, then the pending window events.
void ShowReadProgress(App& app, int32_t count);

}  // namespace zarvik

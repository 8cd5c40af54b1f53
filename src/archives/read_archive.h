#pragma once
// Reading an archive or image file into the active side's entry table: the type decided by
// the name and the file's signature, and the one table of readers.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zarvik {

struct App;
struct ArchiveReader;

// A reader lists the file (a name in the active side's directory, or a full path) into the
// active side's table; `type` is the type text it was chosen for.
using ArchiveReadFunction = void (*)(App& app, std::string& fileName, const ArchiveReader& reader,
                                     std::string_view type);

// One row of the reader table: the type names it lists and how. A reader of another kind
// (a library, a lister program, a container or image reader) is one more row.
struct ArchiveReader {
    std::array<std::string_view, 7> Types;
    ArchiveReadFunction Read = nullptr;  // nullptr: not built in this version, lists nothing
    int Profile = 0;                     // the lister profile of the program readers
};

// Every row of the table, in the order types are tested.
std::span<const ArchiveReader> ArchiveReaders();

// The row that lists the type; nullptr for a type no reader lists.
const ArchiveReader* FindArchiveReader(std::string_view type);

// The type name of a code of the companion's `testArchive`; "" for an unknown code.
std::string ArchiveTypeName(int16_t code);

// The type chosen for a file name from its last three characters, before the signature check.
std::string ArchiveTypeOfName(std::string_view fileName);

// The type ReadArchive lists the file as: the name's last three characters, the companion's
// answer when the automatic check is on, and the names that stand for another type.
std::string ArchiveTypeOfFile(App& app, std::string_view fileName);

// q split into its 32-bit halves: high the whole part of q / 2^32, low the rest's bits.
void SplitInt64(double q, int32_t& low, int32_t& high);

// Reads the file into the active side's table and sets its `DirType`, `ArchiveLast` and
// `SideEmpty`; fileName may be replaced by its full path.
void ReadArchive(App& app, std::string& fileName);

// Appends entry `counter` of the active side and advances the counter; the table grows in
// steps of 10000 entries and shows the progress at each step.
void AddArchiveEntry(App& app, int32_t& counter, std::string_view name, double packed, double size,
                     std::string_view info, int nameLength, int16_t isDir);

// The member name climbs out of a folder (".."), is absolute or holds control characters.
bool IsUnsafeMemberName(std::string_view name);

// "Files read : " and the count in the status line, then the pending window events.
void ShowReadProgress(App& app, int32_t count);

// The own readers.
void ReadTarDirectory(App& app, std::string& fileName, const ArchiveReader& reader, std::string_view type);
void ReadCabDirectory(App& app, std::string& fileName, const ArchiveReader& reader, std::string_view type);
void ReadInstallShieldZDirectory(App& app, std::string& fileName, const ArchiveReader& reader,
                                 std::string_view type);

}  // namespace zarvik

#pragma once
// The one table of archive and image readers (registry.cpp): which reader lists a type.
#include <array>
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
    ArchiveReadFunction Read = nullptr;  // nullptr: a row of the stand-in ledger, the reader is still to come
    int Profile = 0;                     // the lister profile of the program readers
};

// Every row of the table, in the order types are tested.
std::span<const ArchiveReader> ArchiveReaders();

// The row that lists the type; nullptr for a type no reader lists.
const ArchiveReader* FindArchiveReader(std::string_view type);

}  // namespace zarvik

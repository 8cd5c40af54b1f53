// The registration list of the archive and image readers, in the order the types are tested.
//
// A new reader is a file of its own in this folder, named after its format (tar.cpp,
// cab.cpp ...): the cheap check of its signature, its walk over the bytes (a List* function
// over a ByteSource) and its Read*Directory function that fills the side's table through
// reader_support.h. It becomes reachable by one row below, and gets a fuzz target of the same
// name in fuzz/readers/ beside the others. A row without its reader yet is also a row of the
// stand-in ledger (shared/stand_ins.h), which opening such a file reports; the reader takes
// that row out.
#include "archives/readers/registry.h"

#include <algorithm>

#include "archives/readers/cab.h"
#include "archives/readers/d64.h"
#include "archives/readers/game_container.h"
#include "archives/readers/installshield_z.h"
#include "archives/readers/iso9660.h"
#include "archives/readers/libarchive.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/t64.h"
#include "archives/readers/tar.h"

namespace zarvik {

namespace {

// At most one row lists a type.
constexpr ArchiveReader kReaders[] = {
    {.Types = {"ARJ", "TCF", "RAR", "ZIP", "LHA", "LZH", "ACE"}, .Read = ReadArchiveViaLibrary},
    {.Types = {"JAR"}, .Read = ReadJarDirectory},
    {.Types = {"D64"}, .Read = ReadD64Directory},
    {.Types = {"T64"}, .Read = ReadT64Directory},
    {.Types = {"CAB"}, .Read = ReadCabDirectory},
    {.Types = {"Z"}, .Read = ReadInstallShieldZDirectory},
    {.Types = {"WAD", "VFS1", "VFS2"}, .Read = ReadGameArchiveDirectory},
    {.Types = {"I5C"}, .Read = ReadArchiveViaTool, .Profile = 1},
    {.Types = {"I6C"}, .Read = ReadArchiveViaTool, .Profile = 3},
    {.Types = {"ADF"}, .Read = ReadArchiveViaTool, .Profile = 4},
    {.Types = {"UHA"}, .Read = ReadArchiveViaTool, .Profile = 5},
    {.Types = {"7Z"}, .Read = ReadArchiveViaTool, .Profile = 6},
    {.Types = {"TAR"}, .Read = ReadTarDirectory},
    {.Types = {"TAR.GZ", "TGZ", "TAR.BZ2", "TAR.XZ", "TAR.ZST"}, .Read = ReadCompressedTarDirectory},
    {.Types = {"FCD", "ISO"}, .Read = ReadImageDirectory},  // and Xbox images, listed as "XBX"
};

}  // namespace

std::span<const ArchiveReader> ArchiveReaders() { return kReaders; }

const ArchiveReader* FindArchiveReader(std::string_view type) {
    for (const ArchiveReader& r : kReaders)
        if (std::find(r.Types.begin(), r.Types.end(), type) != r.Types.end() && !type.empty()) return &r;
    return nullptr;
}

}  // namespace zarvik

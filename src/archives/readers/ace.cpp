/*
 * Describes ACE archives to the rest of the program: the shared library reader lists them, and
 * copying onto such a listing adds to the archive.
 */
#include "archives/readers/ace.h"

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"
#include "shared/companion/companion.h"

namespace zarvik {

constinit const ArchiveFormat kAceFormat{
    .Name = "ACE", .Types = {"ACE"}, .CompanionCodes = {companion::kArchiveAce}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library, .Library = {.Letter = 2, .ForbidBox = 6}, .ArchiverCrcCode = 9,
    .VolumeLetter = 'C', .CopyOnto = CopyOntoListing::AddToArchive};

}  // namespace zarvik

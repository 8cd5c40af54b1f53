/*
 * Describes RAR to the format registry as constant data: listing runs through the shared library
 * reader, and copying onto a listing adds files to the archive.
 */
#include "archives/readers/rar.h"

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"
#include "shared/companion/companion.h"

namespace zarvik {

// Renaming is refused because a header checksum covers the stored name.
constinit const ArchiveFormat kRarFormat{
    .Name = "RAR", .Types = {"RAR"}, .CompanionCodes = {companion::kArchiveRar}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 0, .ForbidBox = 4, .Code = companion::kArchiveRar, .CrcCode = 12, .Status = "UnRAR.dll ..."},
    .ArchiverCrcCode = 12, .VolumeLetter = 'R', .ListsShownFolder = true, .CopyOnto = CopyOntoListing::AddToArchive,
    .Rename = RenameRule::ChecksumCovers};

}  // namespace zarvik

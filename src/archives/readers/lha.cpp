/*
 * Holds only constant data that describes LHA archives; the listing itself is done by the shared
 * ReadArchiveViaLibrary.
 */
#include "archives/readers/lha.h"

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"
#include "shared/companion/companion.h"

namespace zarvik {

// The reader ignores this descriptor and goes by the signature it finds, so a ZIP opened as LZH is
// listed as ZIP.
constinit const ArchiveFormat kLhaFormat{
    .Name = "LHA", .Types = {"LHA", "LZH"}, .CompanionCodes = {companion::kArchiveLha}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 4, .ForbidBox = 3, .Code = companion::kArchiveLha, .CrcCode = 1, .Status = "ArcTrial.dll ..."},
    .ArchiverCrcCode = 1, .CopyOnto = CopyOntoListing::AddToArchive};

}  // namespace zarvik

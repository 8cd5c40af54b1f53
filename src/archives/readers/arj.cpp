/*
 * Describes ARJ archives as constant data: the shared library reader lists them, extraction takes
 * the library road too, and RenewHeader points to a function made for this format's headers.
 */
#include "archives/readers/arj.h"

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"
#include "shared/companion/arj_headers.h"
#include "shared/companion/companion.h"

namespace zarvik {

constinit const ArchiveFormat kArjFormat{
    .Name = "ARJ", .Types = {"ARJ"}, .CompanionCodes = {companion::kArchiveArj}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library, .Library = {.Letter = 3, .ForbidBox = 0}, .ArchiverCrcCode = 1,
    .VolumeLetter = 'A', .ListsShownFolder = true, .CopyOnto = CopyOntoListing::AddToArchive,
    .RenewHeader = companion::RenewArjHeaderCrc};

}  // namespace zarvik

/*
 * Describes ZIP to the shared reading, extraction and renaming code, and hands over member names
 * together with the places of their local headers.
 */
#include "archives/readers/zip.h"

#include <utility>

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"

namespace zarvik {

namespace {

// The listing decodes a name its own way; the member's local header may hold another.
MemberNames ZipNamesInDataOrder(const std::string& archive) {
    // The two lists are moved out unchanged, so their order stays the companion's.
    companion::ZipMemberNames names = companion::ZipNamesInDataOrder(archive);
    return {std::move(names.Listed), std::move(names.HeaderPlaces)};
}

}  // namespace

// Rename is Refused, so RenameInsideArchive shows its message and returns before it touches a row.
// StoredMembers takes Library.Code ahead of CompanionCodes; both name ZIP here.
constinit const ArchiveFormat kZipFormat{
    .Name = "ZIP", .Types = {"ZIP"}, .CompanionCodes = {companion::kArchiveZip}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 1, .ForbidBox = 2, .PresentUnlessA = true, .Code = companion::kArchiveZip, .CrcCode = 1,
                .Status = "UnZIP32.dll ..."},
    .ListsShownFolder = true, .AsksBeforeReplace = true, .CopyOnto = CopyOntoListing::AddToArchive,
    .Rename = RenameRule::Refused, .NamesInDataOrder = ZipNamesInDataOrder, .LibraryChecksData = true};

}  // namespace zarvik

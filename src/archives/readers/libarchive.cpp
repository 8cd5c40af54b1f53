#include "archives/readers/libarchive.h"

#include <algorithm>

#include "app/app.h"
#include "archives/read_archive.h"
#include "archives/readers/reader_support.h"
#include "dirwindows/listing_access.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/arj_headers.h"
#include "shared/companion/companion.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

using ReadNext = int16_t (companion::ArchiveLister::*)(ArchiveEntry&, std::string&);

// Lists the archive (a full path) of the companion code into the active side's table with
// the lister's routine for that code.
void ListViaLibrary(App& app, const std::string& fileName, int16_t code, ReadNext next) {
    ArchiveListing& v = ActiveArchive(app);
    int32_t count = 0;
    std::vector<ArchiveEntry>& table = ActiveEntries(app);
    companion::ArchiveLister library;
    if (next != nullptr && library.openArchive(fileName, code) >= 0) {
        // Room for the members the archive announces, so that the table is not moved as it
        // grows; an announcement beyond all reason gets no more than a large archive's room.
        table.reserve(static_cast<size_t>(std::min<uint64_t>(library.MemberCount(), kMaxReservedMembers)) + 1);
        ArchiveEntry work;
        std::string name;
        int32_t capacity = 0;
        while (!IsSet(app.UserAbort)) {
            work.Reserved = 0;
            work.SizeHigh = 0;
            work.PackedHigh = 0;
            const int16_t result = (library.*next)(work, name);
            if (result < 0) break;
            if (result > 1) continue;
            work.Name = name;
            if (result == 1 && (code == companion::kArchiveRar || code == companion::kArchiveAce)) work.Name += '/';
            work.UpperName = UpperCase(work.Name);
            work.UnsafeName = IsUnsafeMemberName(work.Name);
            v.ArchiveSizeTotal += Int64ToDouble(work.SizeLow, work.SizeHigh);
            if (table.size() <= static_cast<size_t>(count)) table.resize(static_cast<size_t>(count) + 1);
            table[static_cast<size_t>(count)] = work;
            ++count;
            // The table grows with the members stored (above); the steps pace the progress shown.
            if (count >= capacity) {
                capacity += capacity > 50000 ? 50000 : capacity > 10000 ? 10000 : capacity > 1000 ? 1000 : 100;
                ShowReadProgress(app, count);
            }
        }
        library.closeArchive();
    }
    // A damaged, truncated or locked archive shows what could be listed and says why it stopped.
    if (const std::string& why = library.ListingError(); !why.empty())
        app.Main->SetStatusText(v.ArchiveType + ": " + why);
    if (count > 0) SetDirType(app, app.ActiveSide, kDirTypeArchive);
    v.ArchiveLast = count - 1;
}

}  // namespace

void ReadArchiveViaLibrary(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view /*type*/) {
    ArchiveListing& v = ActiveArchive(app);
    v.ArchiveLast = 0;
    fileName = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    const int16_t code = app.Companion->testArchive(fileName);
    v.ArchiveType = ArchiveTypeName(code);
    ReadNext next = nullptr;
    switch (code) {
        case companion::kArchiveZip: next = &companion::ArchiveLister::readNextZipEntry; break;
        case companion::kArchiveArj: next = &companion::ArchiveLister::readNextArjEntry; break;
        case companion::kArchiveRar: next = &companion::ArchiveLister::readNextRarEntry; break;
        case companion::kArchiveLha: next = &companion::ArchiveLister::readNextLhaEntry; break;
        case companion::kArchiveAce: next = &companion::ArchiveLister::readNextAceEntry; break;
        case companion::kArchiveTcf: next = &companion::ArchiveLister::readNextTCFEntry; break;
        default: break;  // a type with no reading routine lists nothing
    }
    ListViaLibrary(app, fileName, code, next);
}

void ReadCompressedTarDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/,
                                std::string_view type) {
    StartReader(app, type);
    fileName = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    ListViaLibrary(app, fileName, companion::kArchiveCompressedTar,
                   &companion::ArchiveLister::readNextCompressedTarEntry);
}

namespace {
std::vector<std::string> ZipNamesInDataOrder(const std::string& archive) {
    return companion::ZipNamesInDataOrder(archive);
}
}  // namespace

// The archives the companion's library lists. Where the user has its extraction library and
// allows it, that extracts; else the archiver program does.
constinit const ArchiveFormat kArjFormat{
    .Name = "ARJ", .Types = {"ARJ"}, .CompanionCodes = {companion::kArchiveArj}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library, .Library = {.Letter = 3, .ForbidBox = 0}, .ArchiverCrcCode = 1,
    .ListsShownFolder = true, .CopyOnto = CopyOntoListing::AddToArchive, .RenewHeader = companion::RenewArjHeaderCrc};
constinit const ArchiveFormat kTcfFormat{
    .Name = "TCF", .Types = {"TCF"}, .CompanionCodes = {11}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Container, .CopyOnto = CopyOntoListing::ExtractMembers,
    .NameRule = {.Longest = 32, .Pad = 0}};
constinit const ArchiveFormat kRarFormat{
    .Name = "RAR", .Types = {"RAR"}, .CompanionCodes = {companion::kArchiveRar}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 0, .ForbidBox = 4, .Code = companion::kArchiveRar, .CrcCode = 12, .Status = "UnRAR.dll ..."},
    .ArchiverCrcCode = 12, .ListsShownFolder = true, .CopyOnto = CopyOntoListing::AddToArchive,
    .Rename = RenameRule::ChecksumCovers};
constinit const ArchiveFormat kZipFormat{
    .Name = "ZIP", .Types = {"ZIP"}, .CompanionCodes = {companion::kArchiveZip}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 1, .ForbidBox = 2, .PresentUnlessA = true, .Code = companion::kArchiveZip, .CrcCode = 1,
                .Status = "UnZIP32.dll ..."},
    .ListsShownFolder = true, .AsksBeforeReplace = true, .CopyOnto = CopyOntoListing::AddToArchive,
    .Rename = RenameRule::Refused, .NamesInDataOrder = ZipNamesInDataOrder};
constinit const ArchiveFormat kLhaFormat{
    .Name = "LHA", .Types = {"LHA", "LZH"}, .CompanionCodes = {companion::kArchiveLha}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 4, .ForbidBox = 3, .Code = companion::kArchiveLha, .CrcCode = 1, .Status = "ArcTrial.dll ..."},
    .ArchiverCrcCode = 1, .CopyOnto = CopyOntoListing::AddToArchive};
constinit const ArchiveFormat kAceFormat{
    .Name = "ACE", .Types = {"ACE"}, .CompanionCodes = {companion::kArchiveAce}, .Read = ReadArchiveViaLibrary,
    .Road = ExtractionRoad::Library, .Library = {.Letter = 2, .ForbidBox = 6}, .ArchiverCrcCode = 9,
    .CopyOnto = CopyOntoListing::AddToArchive};
// A packed TAR is known by its whole suffix; the library extracts it, and the plain TAR's
// descriptor (tar.cpp) says what its members keep.
constinit const ArchiveFormat kCompressedTarFormat{
    .Name = "TAR.GZ", .Types = {"TAR.GZ", "TGZ", "TAR.BZ2", "TAR.XZ", "TAR.ZST"}, .TypesAreSuffixes = true,
    .Read = ReadCompressedTarDirectory, .Road = ExtractionRoad::Library,
    .Library = {.Code = companion::kArchiveCompressedTar, .CrcCode = 1, .Status = "TAR ..."}};

}  // namespace zarvik

#include "archives/readers/libarchive.h"

#include <algorithm>

#include "app/app.h"
#include "archives/read_archive.h"
#include "archives/readers/reader_support.h"
#include "dirwindows/listing_access.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

using ReadNext = int16_t (companion::ArchiveLister::*)(ArchiveEntry&, std::string&);

// Lists the archive (a full path) of the companion code into the active side's table with
// the lister's routine for that code; `type` is what the file was opened as.
void ListViaLibrary(App& app, const std::string& fileName, std::string_view type, int16_t code, ReadNext next) {
    ArchiveListing& v = ActiveArchive(app);
    int32_t count = 0;
    std::vector<ArchiveEntry>& table = ActiveEntries(app);
    companion::ArchiveLister library;
    if (next != nullptr && library.openArchive(fileName, code) >= 0) {
        // Room for the members the archive announces; an announcement beyond all reason gets
        // no more than a large archive's room.
        ReserveEntries(app, library.MemberCount());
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
    // A damaged, truncated or locked archive shows what could be listed and says why it
    // stopped; one of which nothing could be listed is no archive to enter.
    const std::string& why = library.ListingError();
    if (count == 0 && !why.empty() && !IsSet(app.UserAbort))
        v.ReadFailure = "It cannot be read as " + std::string(type) + ": " + why;
    else if (!why.empty())
        app.Main->SetStatusText(v.ArchiveType + ": " + why);
    if (count > 0) SetDirType(app, app.ActiveSide, kDirTypeArchive);
    v.ArchiveLast = count - 1;
}

}  // namespace

void ReadArchiveViaLibrary(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view type) {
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
    if (next == nullptr) {
        v.ArchiveLast = -1;
        v.ReadFailure = code > 0 ? "It holds " + v.ArchiveType + ", not " + std::string(type) + "."
                                 : "It is no " + std::string(type) + " archive: none of its headers was found.";
        return;
    }
    ListViaLibrary(app, fileName, type, code, next);
}

void ReadCompressedTarDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/,
                                std::string_view type) {
    StartReader(app, type);
    fileName = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    ListViaLibrary(app, fileName, type, companion::kArchiveCompressedTar,
                   &companion::ArchiveLister::readNextCompressedTarEntry);
}

}  // namespace zarvik

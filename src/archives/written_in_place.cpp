/*
 * Checks an in-place write by making the listing's reader parse the file afresh and comparing the
 * resulting entry table with what the caller expected. The reread comes first, since every lookup
 * goes to the side's shared ArchiveEntries and would otherwise see the state before the write.
 * Differences are gathered into one message, and nothing is shown when there are none.
 */
#include "archives/written_in_place.h"

#include <algorithm>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "archives/readers/iso9660.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

// The cast drops the fraction: 1024.0 gives "1024", where std::to_string on the double would give
// "1024.000000".
std::string Digits(double bytes) { return std::to_string(static_cast<int64_t>(bytes)); }

const ArchiveEntry* WrittenEntry(const App& app, int side, const WrittenMember& written) {
    const std::vector<ArchiveEntry>& table = app.ArchiveEntries[static_cast<size_t>(side)];
    // The smaller bound wins: ArchiveLast 9 with 5 table entries stops at index 4, and an empty
    // table gives -1, so the loop never runs.
    const int32_t last = std::min<int32_t>(app.ArchiveListings[static_cast<size_t>(side)].ArchiveLast,
                                           static_cast<int32_t>(table.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        const ArchiveEntry& e = table[static_cast<size_t>(i)];
        // Matching by position ignores the name, so a wrong name found there can still be reported
        // by ReadBackDifference. Matching by name also needs the offset, which tells members of
        // the same name apart.
        const bool found = written.NamePosition != kNoNamePosition
                               ? e.EntryPos == written.NamePosition
                               : e.Name == written.Name && Int64ToDouble(e.PackedLow, e.PackedHigh) == written.Offset;
        if (found) return &e;
    }
    return nullptr;
}

// How the member reads back otherwise; "" when it reads back as written.
std::string ReadBackDifference(const App& app, int side, const WrittenMember& written) {
    const ArchiveEntry* e = WrittenEntry(app, side, written);
    if (e == nullptr)
        return written.Name + (written.NamePosition != kNoNamePosition ? " is not found where its name was written"
                                                                      : " is no longer listed at its place");
    if (e->Name != written.Name) return written.Name + " reads back as " + e->Name;
    // A negative Size skips this test, while an expected 0 is still compared.
    if (const double size = Int64ToDouble(e->SizeLow, e->SizeHigh); written.Size >= 0 && size != written.Size)
        return written.Name + " reads back with " + Digits(size) + " bytes, not " + Digits(written.Size);
    if (written.BytesDiffer) return written.Name + ": its bytes read back other than they were written";
    return {};
}

// The side's listing read again as it was opened: an image's shown folder, any other file whole.
void ReadListingAgain(App& app, int side) {
    const int before = app.ActiveSide;
    SetActiveSide(app, side);
    // A reference, so ArchivePath below is taken from the listing as it stands after the reread.
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    if (IsDiscImage(v.ArchiveType)) {
        ReadIsoDirectory(app, v.ArchiveFile, v.ImageDirOffset);
    } else {
        std::string file = v.ArchiveFile;
        ReadArchive(app, file);
    }
    // A file that no longer reads as its type leaves the listing for its folder.
    if (app.Sides[static_cast<size_t>(side)].DirType == kDirTypeArchive)
        DisplayArchiveInWindow(app, v.ArchivePath);
    else
        DirBufferChange(app);
    SetActiveSide(app, before);
}

}  // namespace

void ReadBackWrittenMembers(App& app, int side, const std::vector<WrittenMember>& written) {
    ReadListingAgain(app, side);
    std::string lines;
    // Each member adds at most one line, its first difference, and the leading "\r" sets it below
    // the heading.
    for (const WrittenMember& w : written)
        if (const std::string line = ReadBackDifference(app, side, w); !line.empty()) lines += "\r" + line;
    if (!lines.empty())
        MessageBox(app, "Read back from " + ui::ControlPictures(app.ArchiveListings[static_cast<size_t>(side)].ArchiveFile) +
                            ", not as written:" + lines);
}

}  // namespace zarvik

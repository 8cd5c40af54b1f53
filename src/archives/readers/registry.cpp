// The registration list of the archive and image formats, in the order the types are tested.
//
// A new format is a file of its own in this folder, named after it (tar.cpp, cab.cpp ...):
// the cheap check of its signature, its walk over the bytes (a List* function over a
// ByteSource), its Read*Directory function that fills the side's table through
// reader_support.h, and its descriptor. It becomes reachable by one row below, and gets a
// fuzz target of the same name in fuzz/readers/ beside the others. A row whose reader is yet
// to come is also a row of the stand-in ledger (shared/stand_ins.h), which opening such a
// file reports; the reader takes that row out.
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
#include "archives/readers/xbox.h"

namespace zarvik {

namespace {

// At most one row opens a type.
constexpr const ArchiveFormat* kFormats[] = {
    &kArjFormat, &kTcfFormat, &kRarFormat, &kZipFormat, &kLhaFormat, &kAceFormat,
    &kJarFormat, &kD64Format, &kT64Format, &kCabFormat, &kInstallShieldZFormat, &kGameContainerFormat,
    &kI5cFormat, &kI6cFormat, &kAdfFormat, &kUhaFormat, &k7zFormat, &kTarFormat,
    &kCompressedTarFormat, &kFcdFormat, &kIsoFormat, &kXboxFormat,
};

constexpr ArchiveFormat kNoFormat{};

bool Opens(const ArchiveFormat& f, std::string_view type) {
    return !type.empty() && std::find(f.Types.begin(), f.Types.end(), type) != f.Types.end();
}

}  // namespace

std::span<const ArchiveFormat* const> ArchiveFormats() { return kFormats; }

const ArchiveFormat* FindArchiveFormat(std::string_view type) {
    for (const ArchiveFormat* f : kFormats)
        if (Opens(*f, type)) return f;
    return nullptr;
}

const ArchiveFormat& FormatOf(std::string_view listingType) {
    for (const ArchiveFormat* f : kFormats)
        if (!listingType.empty() && (f->Name == listingType || Opens(*f, listingType))) return *f;
    return kNoFormat;
}

}  // namespace zarvik

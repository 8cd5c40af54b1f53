// The registration list of the archive and image formats, in the order the types are tested.
//
// A new format is a file of its own in this folder, named after it (tar.cpp, cab.cpp ...):
// the cheap check of its signature, its walk over the bytes (a List* function over a
// ByteSource), its Read*Directory function that fills the side's table through
// reader_support.h, and its descriptor. A format read through shared support (the archive
// library's lister in libarchive.cpp, a lister program in lister_programs.cpp) has a file of
// its own too, holding its descriptor and whatever only it needs. It becomes reachable by one
// row below; a walk of its own gets a fuzz target of the same name in fuzz/readers/. A row
// whose reader is yet to come is also a row of the stand-in ledger (shared/stand_ins.h),
// which opening such a file reports; the reader takes that row out.
#include "archives/readers/registry.h"

#include <algorithm>
#include <string>

#include "archives/readers/ace.h"
#include "archives/readers/adf.h"
#include "archives/readers/arj.h"
#include "archives/readers/cab.h"
#include "archives/readers/d64.h"
#include "archives/readers/game_container.h"
#include "archives/readers/i5c.h"
#include "archives/readers/i6c.h"
#include "archives/readers/installshield_z.h"
#include "archives/readers/iso9660.h"
#include "archives/readers/jar.h"
#include "archives/readers/lha.h"
#include "archives/readers/rar.h"
#include "archives/readers/sevenzip.h"
#include "archives/readers/t64.h"
#include "archives/readers/tar.h"
#include "archives/readers/tcf.h"
#include "archives/readers/uha.h"
#include "archives/readers/xbox.h"
#include "archives/readers/zip.h"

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
    // A listing asks once for each member it adds, always with its own type: the last answer
    // is kept rather than walking every format's types again.
    thread_local std::string lastType;
    thread_local const ArchiveFormat* last = nullptr;
    if (last != nullptr && listingType == lastType) return *last;
    last = &kNoFormat;
    for (const ArchiveFormat* f : kFormats)
        if (!listingType.empty() && (f->Name == listingType || Opens(*f, listingType))) {
            last = f;
            break;
        }
    lastType = listingType;
    return *last;
}

}  // namespace zarvik

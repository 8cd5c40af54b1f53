#pragma once
// 7-Zip archives, listed by the 7z program.
#include <optional>
#include <string_view>

#include "archives/readers/lister_programs.h"

namespace zarvik {

struct ArchiveFormat;

// The names of the 7z's members as the archive library reads them, in this process. The
// program has the library read them only in a bounded child of its own (the lister profile's
// StoredNames), for a header its own reader leaves; a fuzz target reads them here, where its
// coverage guides it.
StoredNamesRead SevenZipNamesHere(std::string_view archive);

// The same names as the program's own reader of the header gives them; nullopt where that
// reader leaves the archive to the library.
std::optional<StoredNamesRead> SevenZipHeaderNames(std::string_view archive);

// The descriptor of the format this file reads.
extern const ArchiveFormat k7zFormat;

}  // namespace zarvik

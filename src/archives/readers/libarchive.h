#pragma once
// The listing the archive formats share that the companion library's archive lister
// (libarchive behind it) reads member by member: zip.cpp, rar.cpp, arj.cpp, lha.cpp, ace.cpp,
// tcf.cpp and the packed TAR of tar.cpp each hold one format's descriptor.
#include <string>
#include <string_view>

namespace zarvik {

struct App;
struct ArchiveFormat;

// Lists an archive of a type the lister's signature check names; that check also gives the
// listing its type.
void ReadArchiveViaLibrary(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// A TAR packed by gzip, bzip2, xz or zstd (known by its name: the type), through the same
// lister; the type is the one its name gave.
void ReadCompressedTarDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

}  // namespace zarvik

#pragma once
// ZIP, RAR, LHA, ARJ, ACE and TCF archives, listed member by member through the companion
// library's archive lister (libarchive behind it), whose signature check also names the type.
#include <string>
#include <string_view>

namespace zarvik {

struct App;
struct ArchiveFormat;

void ReadArchiveViaLibrary(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// A TAR packed by gzip, bzip2, xz or zstd (known by its name: the type), through the same
// lister; the type is the one its name gave.
void ReadCompressedTarDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptors of the formats this file reads.
extern const ArchiveFormat kArjFormat;
extern const ArchiveFormat kTcfFormat;
extern const ArchiveFormat kRarFormat;
extern const ArchiveFormat kZipFormat;
extern const ArchiveFormat kLhaFormat;
extern const ArchiveFormat kAceFormat;
extern const ArchiveFormat kCompressedTarFormat;

}  // namespace zarvik

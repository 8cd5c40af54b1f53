#pragma once
// TAR files of the GNU, ustar, pax and v7 formats, plain or packed by gzip, bzip2, xz or
// zstd. A v7 header has no signature, so a tar file is known by its name alone.
#include <string>
#include <string_view>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// Tar headers of 512 bytes with octal sizes; the packed field holds the data offset.
void ListTar(ByteSource& file, const MemberSink& sink);

// Why the file is no TAR (its first header's checksum does not hold, or it is shorter than a
// header); "" for a TAR, and for an empty file or one that begins with an end block.
std::string TarFailure(ByteSource& file);

void ReadTarDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptors of the plain and the packed TAR.
extern const ArchiveFormat kTarFormat;
extern const ArchiveFormat kCompressedTarFormat;

}  // namespace zarvik

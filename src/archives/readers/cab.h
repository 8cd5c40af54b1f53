#pragma once
// Microsoft cabinets, known by their signature "MSCF".
#include <string>
#include <string_view>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The file begins with "MSCF".
bool IsCabinet(ByteSource& file);

// The cabinet's file entries; false when the file does not begin with "MSCF".
bool ListCab(ByteSource& file, const MemberSink& sink);

// Whether every data block the cabinet's folders hold lies inside the file and unpacks to no
// more than the format's 32 KiB. The archive library writes such a block past its buffer or
// reads a missing one through a null pointer, and would take the program down with it.
bool CabDataBlocksSound(ByteSource& file);

void ReadCabDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptor of the format this file reads.
extern const ArchiveFormat kCabFormat;

}  // namespace zarvik

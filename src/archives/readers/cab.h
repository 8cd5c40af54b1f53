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

void ReadCabDirectory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptor of the format this file reads.
extern const ArchiveFormat kCabFormat;

}  // namespace zarvik

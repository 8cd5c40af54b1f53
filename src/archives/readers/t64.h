#pragma once
// Tape images of the Commodore 64 (".T64"): the programs of the tape directory, each copied
// out later by its data offset and size.
#include <string>
#include <string_view>

#include "archives/readers/reader_support.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// The used slots of the directory: the size from the load addresses (the two address bytes
// included), the packed field the data offset, the image offset the load address, the info
// and `EntryPos` the position of the name.
void ListT64(ByteSource& file, const MemberSink& sink);

void ReadT64Directory(App& app, std::string& fileName, const ArchiveFormat& reader, std::string_view type);

// The descriptor of the format this file reads.
extern const ArchiveFormat kT64Format;

}  // namespace zarvik

#pragma once
// The archive formats listed by reading their directories here: TAR, Microsoft cabinets and
// InstallShield 3 Z archives. Each reader walks its file as outside input: no read past the
// end, no loop beyond the file's size, no allocation sized by a count from the file.
#include <cstdint>
#include <functional>
#include <string>

#include "archives/byte_source.h"

namespace zarvik {

// One member as a reader found it.
struct ListedMember {
    std::string Name;    // UTF-8, "/" between folders
    double Packed = 0;   // packed size, or the byte offset of the member's data
    double Size = 0;
    std::string Info;
    int NameLength = 0;  // characters, at most 255
    int64_t EntryPos = 0;
};

// Takes one member; false stops the reader (the user cancelled).
using MemberSink = std::function<bool(ListedMember&&)>;

// Tar headers of 512 bytes with octal sizes; the packed field holds the data offset.
void ListTar(ByteSource& file, const MemberSink& sink);

// False when the file does not begin with "MSCF".
bool ListCab(ByteSource& file, const MemberSink& sink);

// The directory table and then the file entries of an InstallShield 3 Z archive.
void ListInstallShieldZ(ByteSource& file, const MemberSink& sink);

// Bytes of a name inside an archive as UTF-8 (Windows-1252 when they are not valid UTF-8),
// "\" turned into "/".
std::string ArchiveNameText(std::string_view bytes);

}  // namespace zarvik

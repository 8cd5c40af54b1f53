#pragma once
// The record of one archive member as the companion's lister fills it and the archive
// listings of both sides keep it. Plain data.
#include <cstdint>
#include <string>

namespace zarvik {

// `EntryPos` of a member whose stored name has no known place: a name may stand at 0 (the
// first header of a TAR begins the file), so 0 is a place like any other.
inline constexpr int64_t kNoNamePosition = -1;

// One member of an archive or image listing. Our folder filter is C++ and takes the records
// as they are, so this is an ordinary record; the 64-bit quantities keep their two 32-bit
// halves, the low half holding the unsigned bits.
struct ArchiveEntry {
    int16_t IsDir = 0;          // non-zero a directory
    std::string Name;           // path inside the archive, "/" between folders
    std::string UpperName;
    int32_t SizeLow = 0;
    int32_t PackedLow = 0;      // packed size, or the data offset for members copied out by offset
    int32_t ImageOffsetLow = 0;
    uint8_t NameLength = 0;     // as the reader reported it
    std::string Info;
    // Set by the folder filter: above 0 for an entry shown in the folder, the bytes of the
    // row's name that follow the folder prefix.
    int32_t ShownLength = 0;
    bool ShownAsFolder = false; // the row stands for a folder (explicit, or implied by a deeper member)
    int64_t EntryPos = kNoNamePosition;  // position of the member's name or header in the file
    int32_t SizeHigh = 0;
    int32_t PackedHigh = 0;
    int32_t Reserved = 0;
    int32_t ImageOffsetHigh = 0;
    // The name climbs out of a folder (".."), names a drive or is absolute: shown
    // as it stands, but never a path to write to as it stands.
    bool UnsafeName = false;
};

}  // namespace zarvik

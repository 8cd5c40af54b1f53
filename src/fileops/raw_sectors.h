#pragma once
// Member data inside a disc image of raw sectors (2336, 2352 or 2448 bytes): every 2048 bytes
// of a member sit behind an 8-byte subheader and before the sector's trailing bytes, which
// are stepped over. A Form 2 sector of Mode 2 carries 2324 member bytes.
#include <cstdint>
#include <string_view>

namespace zarvik {

class BlockFile;
class FormCopy;

// A member whose data offset lies before the image belongs to a session that the image's
// ISO-Address leaves out.
inline constexpr std::string_view kEarlierSession =
    "This file belongs to a previous\rsession/track on this CD !\rFile will be skipped !";

// What the transfer does with the image.
enum class RawSectorMode : int {
    Write = 0,    // the other file's bytes into the user data
    Extract = 1,  // the user data into the other file
    Compare = 2,  // the user data against the other file
    Clear = 3,    // the user data set to zero; there is no other file
};

struct RawTransfer {
    int32_t Status = 0;            // 0, kShortRead or kShortWrite
    double FirstDifference = -1;   // Compare: the other file's offset of the first byte that differs
};

// Moves `length` member bytes, one sector per 2048 of them, starting with the image at the
// first sector's subheader. With `markLast`, the last sector written in a Mode 2 image gets
// the submode of a sector that ends the file (0x89) in both copies of its subheader.
RawTransfer TransferRawSectors(FormCopy& window, double length, BlockFile& image, BlockFile* other,
                               RawSectorMode mode, int32_t sectorSize, bool markLast = false);

}  // namespace zarvik

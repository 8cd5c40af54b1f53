#pragma once
// The headers of an ARJ archive as the file holds them: where each member's stored name lies,
// and the CRC-32 that guards each basic header, which a name written in place must renew so
// that arj still accepts the archive.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::companion {

struct ArjHeader {
    int64_t Start = 0;      // the header id 0x60 0xEA
    uint16_t BasicSize = 0; // bytes of the basic header that the CRC covers (after id and size)
    uint8_t FileType = 0;   // 2 the archive's main header
    int64_t NamePos = 0;    // the stored name's first byte
    std::string Name;       // as stored, up to its zero byte
};

// The main header and the member headers in file order, up to the end mark or the first
// header that does not check out (wrong id, a size beyond the file, a wrong CRC).
std::vector<ArjHeader> ReadArjHeaders(std::string_view path);

// Computes the CRC-32 of the basic header that holds the byte at `position` and writes it
// after the header. False when no member header holds that byte or the write fails.
bool RenewArjHeaderCrc(std::string_view path, int64_t position);

}  // namespace zarvik::companion

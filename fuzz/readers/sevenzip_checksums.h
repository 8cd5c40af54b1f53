#pragma once
// A fuzz input taken as a 7z has its two checksums (of the start, and of the header the start
// points to) made to hold, so that a mutation reaches the header's reading instead of
// stopping at the first check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline void MakeSevenZipChecksumsHold(std::string& bytes) {
    if (bytes.size() < 32) return;
    const auto little64 = [&](size_t at) {
        uint64_t v = 0;
        for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return v;
    };
    const auto put = [&](size_t at, std::string_view of) {
        const auto crc = static_cast<uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(of.data()), static_cast<uInt>(of.size())));
        for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(crc >> (8 * i));
    };
    const uint64_t offset = little64(12), length = little64(20);
    if (offset <= bytes.size() - 32 && length <= bytes.size() - 32 - offset)
        put(28, std::string_view(bytes).substr(32 + offset, length));
    put(8, std::string_view(bytes).substr(12, 20));
}

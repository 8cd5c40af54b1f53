// libFuzzer target for the program's own reader of a 7z's header: the input is the archive.
// It reads in this process, so every input is held to the reader's own bounds (the header's
// bytes, the members it may name), under libFuzzer's memory limit. The input's two checksums
// (of the start and of the header) are made to hold before it is read, so that a mutation
// reaches the header's reading instead of stopping at the first check.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archives/byte_source.h"
#include "archives/readers/sevenzip_header.h"

#include "../fuzz_reached.h"

namespace {

uint64_t Little64(const std::string& b, size_t at) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

void PutCrc(std::string& b, size_t at, std::string_view of) {
    const auto crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(of.data()), static_cast<uInt>(of.size())));
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= 32) {
        const uint64_t offset = Little64(bytes, 12), length = Little64(bytes, 20);
        if (offset <= bytes.size() - 32 && length <= bytes.size() - 32 - offset)
            PutCrc(bytes, 28, std::string_view(bytes).substr(32 + offset, length));
        PutCrc(bytes, 8, std::string_view(bytes).substr(12, 20));
    }
    zarvik::MemorySource archive(bytes);
    const auto members = zarvik::ReadSevenZipHeader(archive);
    if (!members) return 0;
    for (const zarvik::SevenZipHeaderMember& m : *members) {
        // A name ends at its terminator: none holds one.
        if (m.Name.find('\0') != std::string::npos) std::abort();
        FuzzReached();
    }
    return 0;
}

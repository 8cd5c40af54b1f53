#include "shared/companion/arj_headers.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/filesystem.h"

namespace zarvik::companion {

namespace {

// Self-extracting archives put a program in front: arj looks this far for the first header.
constexpr int64_t kLongestStub = 512 * 1024;
// The basic header is at most 2600 bytes in every arj version.
constexpr uint16_t kLargestBasicHeader = 2600;
constexpr size_t kFixedFields = 30;

bool ReadExactly(platform::File& f, int64_t at, void* buffer, size_t bytes) {
    if (!f.Seek(at)) return false;
    auto* p = static_cast<char*>(buffer);
    for (size_t done = 0; done < bytes;) {
        const int64_t n = f.Read(p + done, bytes - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

uint32_t Little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The header at `at` with its basic header bytes; nullopt when it is none or the end mark.
struct Read {
    ArjHeader Header;
    std::string Basic;
    int64_t Next = 0;  // the byte after the header and its data
};

std::optional<Read> HeaderAt(platform::File& f, int64_t at, int64_t size) {
    std::array<unsigned char, 4> head{};
    if (!ReadExactly(f, at, head.data(), head.size()) || head[0] != 0x60 || head[1] != 0xEA) return std::nullopt;
    const auto basicSize = static_cast<uint16_t>(head[2] | head[3] << 8);
    if (basicSize < kFixedFields || basicSize > kLargestBasicHeader || at + 8 + basicSize > size) return std::nullopt;
    Read r;
    r.Basic.resize(basicSize);
    std::array<unsigned char, 4> crc{};
    if (!ReadExactly(f, at + 4, r.Basic.data(), basicSize) || !ReadExactly(f, at + 4 + basicSize, crc.data(), 4))
        return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(r.Basic.data());
    if (crc32(0, b, basicSize) != Little32(crc.data())) return std::nullopt;
    const uint8_t firstSize = b[0];
    if (firstSize < kFixedFields || firstSize >= basicSize) return std::nullopt;
    r.Header.Start = at;
    r.Header.BasicSize = basicSize;
    r.Header.FileType = b[6];
    r.Header.NamePos = at + 4 + firstSize;
    const std::string_view rest = std::string_view(r.Basic).substr(firstSize);
    r.Header.Name = std::string(rest.substr(0, rest.find('\0')));
    // Extended headers follow, each with its size and its own CRC, until a size of 0.
    int64_t next = at + 8 + basicSize;
    for (;;) {
        std::array<unsigned char, 2> extended{};
        if (!ReadExactly(f, next, extended.data(), 2)) return std::nullopt;
        const int extendedSize = extended[0] | extended[1] << 8;
        next += 2;
        if (extendedSize == 0) break;
        next += extendedSize + 4;
        if (next > size) return std::nullopt;
    }
    // The main header has no data; a member's packed bytes follow its header.
    if (r.Header.FileType != 2) next += Little32(b + 12);
    r.Next = next;
    return r;
}

int64_t FirstHeader(platform::File& f, int64_t size) {
    std::array<unsigned char, 4096> block{};
    for (int64_t at = 0; at < std::min(size, kLongestStub); at += static_cast<int64_t>(block.size()) - 1) {
        const auto n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
        if (!ReadExactly(f, at, block.data(), n)) return -1;
        for (size_t i = 0; i + 1 < n; ++i)
            if (block[i] == 0x60 && block[i + 1] == 0xEA && HeaderAt(f, at + static_cast<int64_t>(i), size))
                return at + static_cast<int64_t>(i);
    }
    return -1;
}

std::vector<Read> ReadAll(platform::File& f) {
    std::vector<Read> all;
    const int64_t size = f.Size();
    for (int64_t at = FirstHeader(f, size); at >= 0 && at < size;) {
        auto r = HeaderAt(f, at, size);
        if (!r) break;
        at = r->Next;
        all.push_back(std::move(*r));
    }
    return all;
}

}  // namespace

std::vector<ArjHeader> ReadArjHeaders(std::string_view path) {
    platform::File f;
    std::vector<ArjHeader> headers;
    if (!f.Open(path, platform::File::Mode::Read)) return headers;
    for (Read& r : ReadAll(f)) headers.push_back(std::move(r.Header));
    return headers;
}

bool RenewArjHeaderCrc(std::string_view path, int64_t position) {
    platform::File f;
    if (!f.Open(path, platform::File::Mode::ReadWrite)) return false;
    // The headers before the changed one still check out; the changed one is known by its
    // bounds before its CRC is looked at.
    const int64_t size = f.Size();
    for (int64_t at = FirstHeader(f, size); at >= 0 && at < size;) {
        std::array<unsigned char, 4> head{};
        if (!ReadExactly(f, at, head.data(), head.size()) || head[0] != 0x60 || head[1] != 0xEA) return false;
        const auto basicSize = static_cast<uint16_t>(head[2] | head[3] << 8);
        if (basicSize < kFixedFields || basicSize > kLargestBasicHeader) return false;
        if (position >= at + 4 && position < at + 4 + basicSize) {
            std::string basic(basicSize, '\0');
            if (!ReadExactly(f, at + 4, basic.data(), basicSize)) return false;
            const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(basic.data()), basicSize);
            const std::array<char, 4> bytes = {static_cast<char>(crc & 0xFF), static_cast<char>(crc >> 8 & 0xFF),
                                               static_cast<char>(crc >> 16 & 0xFF), static_cast<char>(crc >> 24 & 0xFF)};
            return f.Seek(at + 4 + basicSize) && f.Write(bytes.data(), bytes.size()) == 4;
        }
        auto r = HeaderAt(f, at, size);
        if (!r) return false;
        at = r->Next;
    }
    return false;
}

}  // namespace zarvik::companion

// The version resource of Windows executable images, read without the system's version
// library: every offset in the file is checked before it is used.
#include <algorithm>
#include <cstring>

#include "shared/fileinfo.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

// The version block is a 16-bit-sized record; anything much larger is not one.
constexpr uint32_t kMaxVersionBlock = 1u << 20;
constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kSubdirectoryBit = 0x80000000u;

class ImageReader {
public:
    explicit ImageReader(const ByteReader& read) : read_(read) {}

    std::optional<uint16_t> U16(uint64_t offset) const {
        uint8_t b[2];
        if (!read_(offset, b)) return std::nullopt;
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    std::optional<uint32_t> U32(uint64_t offset) const {
        uint8_t b[4];
        if (!read_(offset, b)) return std::nullopt;
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    }
    bool Bytes(uint64_t offset, std::span<uint8_t> out) const { return read_(offset, out); }

private:
    const ByteReader& read_;
};

struct Section {
    uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

std::optional<uint64_t> RvaToOffset(const std::vector<Section>& sections, uint32_t rva, uint32_t length) {
    for (const auto& s : sections) {
        uint64_t extent = std::max(s.VirtualSize, s.RawSize);
        if (rva < s.VirtualAddress || rva - uint64_t{s.VirtualAddress} >= extent) continue;
        uint64_t within = rva - uint64_t{s.VirtualAddress};
        // Only what the file holds can be read; the rest of a section is zero fill.
        if (within + length > s.RawSize) return std::nullopt;
        return uint64_t{s.RawOffset} + within;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadVersionResource(const ByteReader& read) {
    ImageReader r(read);
    if (r.U16(0) != uint16_t{0x5A4D}) return std::nullopt;  // "MZ"
    auto peOffset = r.U32(0x3C);
    if (!peOffset || r.U32(*peOffset) != uint32_t{0x00004550}) return std::nullopt;  // "PE\0\0"
    uint64_t coff = uint64_t{*peOffset} + 4;
    auto sectionCount = r.U16(coff + 2);
    auto optionalSize = r.U16(coff + 16);
    if (!sectionCount || !optionalSize) return std::nullopt;
    uint64_t opt = coff + 20;
    auto magic = r.U16(opt);
    if (!magic) return std::nullopt;
    uint64_t countField, directories;
    if (*magic == 0x10B) {
        countField = 92, directories = 96;
    } else if (*magic == 0x20B) {
        countField = 108, directories = 112;
    } else {
        return std::nullopt;
    }
    auto directoryCount = r.U32(opt + countField);
    if (!directoryCount || *directoryCount < 3 || directories + 3 * 8 > *optionalSize) return std::nullopt;
    auto resourceRva = r.U32(opt + directories + 2 * 8);
    auto resourceSize = r.U32(opt + directories + 2 * 8 + 4);
    if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize == 0) return std::nullopt;

    std::vector<Section> sections;
    uint64_t table = opt + *optionalSize;
    for (uint16_t i = 0; i < *sectionCount; ++i) {
        uint8_t raw[40];
        if (!r.Bytes(table + uint64_t{i} * 40, raw)) return std::nullopt;
        auto u32 = [&](int at) {
            uint32_t v;
            std::memcpy(&v, raw + at, 4);
            return v;  // the image is little-endian, as is every host this builds for
        };
        sections.push_back({u32(12), u32(8), u32(16), u32(20)});
    }

    // Offsets inside the resource tree are relative to its start.
    auto entryOf = [&](uint32_t relative, uint32_t length) -> std::optional<uint64_t> {
        if (relative > *resourceSize || length > *resourceSize - relative) return std::nullopt;
        return RvaToOffset(sections, *resourceRva + relative, length);
    };
    // One directory level: the first entry that `wanted` accepts.
    auto findEntry = [&](uint32_t dirRelative, auto wanted) -> std::optional<uint32_t> {
        auto dir = entryOf(dirRelative, 16);
        if (!dir) return std::nullopt;
        auto named = r.U16(*dir + 12);
        auto ids = r.U16(*dir + 14);
        if (!named || !ids) return std::nullopt;
        uint32_t count = uint32_t{*named} + *ids;
        auto entries = entryOf(dirRelative + 16, count * 8);
        if (!entries) return std::nullopt;
        for (uint32_t i = 0; i < count; ++i) {
            auto name = r.U32(*entries + i * 8);
            auto target = r.U32(*entries + i * 8 + 4);
            if (!name || !target) return std::nullopt;
            if (wanted(*name, *target)) return *target;
        }
        return std::nullopt;
    };
    auto isSubdirectory = [](uint32_t, uint32_t target) { return (target & kSubdirectoryBit) != 0; };

    auto typeDir = findEntry(0, [](uint32_t name, uint32_t target) {
        return name == kResourceTypeVersion && (target & kSubdirectoryBit);
    });
    if (!typeDir) return std::nullopt;
    auto nameDir = findEntry(*typeDir & ~kSubdirectoryBit, isSubdirectory);
    if (!nameDir) return std::nullopt;
    auto dataEntry = findEntry(*nameDir & ~kSubdirectoryBit,
                               [](uint32_t, uint32_t target) { return (target & kSubdirectoryBit) == 0; });
    if (!dataEntry) return std::nullopt;
    auto data = entryOf(*dataEntry, 16);
    if (!data) return std::nullopt;
    auto blockRva = r.U32(*data);
    auto blockSize = r.U32(*data + 4);
    if (!blockRva || !blockSize || *blockSize == 0 || *blockSize > kMaxVersionBlock) return std::nullopt;
    auto blockOffset = RvaToOffset(sections, *blockRva, *blockSize);
    if (!blockOffset) return std::nullopt;
    std::vector<uint8_t> block(*blockSize);
    if (!r.Bytes(*blockOffset, block)) return std::nullopt;
    return block;
}

std::optional<std::vector<uint8_t>> ReadVersionResource(std::span<const uint8_t> image) {
    ByteReader read = [image](uint64_t offset, std::span<uint8_t> out) {
        if (offset > image.size() || out.size() > image.size() - offset) return false;
        std::memcpy(out.data(), image.data() + offset, out.size());
        return true;
    };
    return ReadVersionResource(read);
}

void FindVersionText(std::span<const uint8_t> versionBlock, bool isNt, FileVersionResult& result) {
    static constexpr uint8_t kKey[13] = {0, 'F', 'i', 'l', 'e', 'V', 'e', 'r', 's', 'i', 'o', 'n', 0};
    result.Found = 0;
    const size_t size = versionBlock.size();
    // The search looks past the block (as far as twice its size), where there are zeros.
    auto at = [&](size_t pos) -> uint8_t { return pos < size ? versionBlock[pos] : 0; };
    std::optional<size_t> found;
    for (size_t i = 0; i <= size && !found; ++i) {
        bool match = true;
        for (size_t k = 0; k < 13 && match; ++k) {
            match = at(i + k) == kKey[k] || (isNt && at(i + 2 * k + 1) == kKey[k]);
        }
        if (match) found = i;
    }
    if (!found) return;
    std::string text;
    const size_t limit = 2 * size + 11;
    size_t pos = *found + (isNt ? 27 : 13);
    while (pos < limit) {
        uint8_t c = at(pos);
        if (c != 0) text += static_cast<char>(c);
        ++pos;
        if (at(pos) == 0 && !(isNt && at(pos + 1) != 0)) break;
    }
    result.Text = Windows1252ToUtf8(text);
    result.Found = -1;
}

}  // namespace zarvik

/*
 * Finds the resources of a Windows executable through a callback that reads bytes at a file
 * offset. Open checks the headers and keeps the section table with the place and size of the
 * resource tree. From there Directory lists one level of the tree, and ResourceData goes from a
 * name entry through a language entry to Data, which copies the bytes. Addresses in the image are
 * turned into file offsets by RvaToOffset, and a failed read or range check ends in an empty
 * result.
 */
#include "shared/pe_resources.h"

#include <algorithm>
#include <cstring>

namespace zarvik {

namespace {

// Set in an entry's target when it leads to another directory; the other 31 bits are an offset
// from the start of the tree.
constexpr uint32_t kSubdirectoryBit = 0x80000000u;

std::optional<uint16_t> U16(const ByteReader& read, uint64_t offset) {
    uint8_t b[2];
    if (!read(offset, b)) return std::nullopt;
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

uint32_t LittleU32At(const uint8_t* p) {
    // The casts come before the shifts because a byte promoted to int and shifted by 24 could
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

std::optional<uint32_t> U32(const ByteReader& read, uint64_t offset) {
    uint8_t b[4];
    if (!read(offset, b)) return std::nullopt;
    return LittleU32At(b);
}

}  // namespace

// The reader keeps the span, not a copy of the bytes, so the storage must outlive it.
ByteReader SpanByteReader(std::span<const uint8_t> bytes) {
    return [bytes](uint64_t offset, std::span<uint8_t> out) {
        // Subtracting after the first test avoids a sum that could wrap: of 100 bytes, offset 90
        // allows 10 bytes and refuses 11.
        if (offset > bytes.size() || out.size() > bytes.size() - offset) return false;
        // An empty directory asks for no bytes, and an empty span may have no storage at all.
        if (!out.empty()) std::memcpy(out.data(), bytes.data() + offset, out.size());
        return true;
    };
}

std::optional<PeResources> PeResources::Open(const ByteReader& read) {
    // An empty optional compares unequal to a value, so a failed read is refused here together
    // with a wrong signature.
    if (U16(read, 0) != uint16_t{0x5A4D}) return std::nullopt;  // "MZ"
    auto peOffset = U32(read, 0x3C);
    if (!peOffset || U32(read, *peOffset) != uint32_t{0x00004550}) return std::nullopt;  // "PE\0\0"
    // Widened to 64 bits so that an offset near the 32-bit limit does not wrap. The COFF header
    // after the 4-byte signature takes 20 bytes.
    uint64_t coff = uint64_t{*peOffset} + 4;
    auto sectionCount = U16(read, coff + 2);
    auto optionalSize = U16(read, coff + 16);
    if (!sectionCount || !optionalSize) return std::nullopt;
    uint64_t opt = coff + 20;
    auto magic = U16(read, opt);
    if (!magic) return std::nullopt;
    uint64_t countField, directories;
    // 0x10B is PE32 and 0x20B is PE32+, whose wider fields put the directories 16 bytes later.
    if (*magic == 0x10B) {
        countField = 92, directories = 96;
    } else if (*magic == 0x20B) {
        countField = 108, directories = 112;
    } else {
        return std::nullopt;
    }
    auto directoryCount = U32(read, opt + countField);
    // Resources are directory 2, so at least three must be declared. Their 24 bytes must also end
    // inside the optional header: at 120 for PE32, 136 for PE32+.
    if (!directoryCount || *directoryCount < 3 || directories + 3 * 8 > *optionalSize) return std::nullopt;
    auto resourceRva = U32(read, opt + directories + 2 * 8);
    auto resourceSize = U32(read, opt + directories + 2 * 8 + 4);
    if (!resourceRva || !resourceSize || *resourceRva == 0 || *resourceSize == 0) return std::nullopt;

    std::vector<Section> sections;
    // The section table starts where the declared size of the optional header ends, not at a fixed
    // place.
    uint64_t table = opt + *optionalSize;
    for (uint16_t i = 0; i < *sectionCount; ++i) {
        uint8_t raw[40];
        if (!read(table + uint64_t{i} * 40, raw)) return std::nullopt;
        sections.push_back({LittleU32At(raw + 12), LittleU32At(raw + 8), LittleU32At(raw + 16), LittleU32At(raw + 20)});
    }
    return PeResources(read, std::move(sections), *resourceRva, *resourceSize);
}

std::optional<uint64_t> PeResources::RvaToOffset(uint32_t rva, uint32_t length) const {
    for (const auto& s : sections_) {
        // Either size may be the larger one, so the larger decides whether the address belongs to
        // the section.
        uint64_t extent = std::max(s.VirtualSize, s.RawSize);
        if (rva < s.VirtualAddress || rva - uint64_t{s.VirtualAddress} >= extent) continue;
        uint64_t within = rva - uint64_t{s.VirtualAddress};
        // Only what the file holds can be read; the rest of a section is zero fill.
        if (within + length > s.RawSize) return std::nullopt;
        // For a section at 0x1000 with raw offset 0x600 and raw size 0x400, address 0x1010 becomes
        // 0x610; 0x20 bytes from 0x13F0 would pass the raw end and are refused above.
        return uint64_t{s.RawOffset} + within;
    }
    return std::nullopt;
}

std::optional<uint64_t> PeResources::InTree(uint32_t offset, uint32_t length) const {
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    return RvaToOffset(rva_ + offset, length);
}

std::optional<std::vector<PeResources::Entry>> PeResources::Directory(uint32_t offset) const {
    auto dir = InTree(offset, 16);
    if (!dir) return std::nullopt;
    auto named = U16(*read_, *dir + 12);
    auto ids = U16(*read_, *dir + 14);
    if (!named || !ids) return std::nullopt;
    // At most 131,070 entries of 8 bytes, and only as many as the tree holds.
    const uint32_t count = uint32_t{*named} + *ids;
    // The first check proved that the 16-byte header fits, so this sum cannot wrap, and the
    // largest count needs 1,048,560 bytes, well within 32 bits.
    auto at = InTree(offset + 16, count * 8);
    if (!at) return std::nullopt;
    std::vector<uint8_t> raw(size_t{count} * 8);
    if (!(*read_)(*at, raw)) return std::nullopt;
    std::vector<Entry> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // 0x80000030 means a directory at 0x30, and 0x48 means a data entry at 0x48.
        const uint32_t target = LittleU32At(raw.data() + i * 8 + 4);
        entries.push_back({LittleU32At(raw.data() + i * 8), target & ~kSubdirectoryBit, (target & kSubdirectoryBit) != 0});
    }
    return entries;
}

std::optional<std::vector<uint8_t>> PeResources::Data(uint32_t offset, uint32_t maxSize) const {
    auto entry = InTree(offset, 16);
    if (!entry) return std::nullopt;
    auto rva = U32(*read_, *entry);
    auto size = U32(*read_, *entry + 4);
    // The limit is tested before the buffer is allocated, so a huge size in the file costs no
    // memory. A size of 0 counts as no data.
    if (!rva || !size || *size == 0 || *size > maxSize) return std::nullopt;
    // The data entry holds an image address, not a tree offset, so the bytes are located through
    // the sections and may lie outside the tree.
    auto at = RvaToOffset(*rva, *size);
    if (!at) return std::nullopt;
    std::vector<uint8_t> bytes(*size);
    if (!(*read_)(*at, bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> PeResources::ResourceData(const Entry& name, uint32_t maxSize) const {
    if (!name.Directory) return std::nullopt;
    // The predicate passes over entries that lead to a further directory, since Data expects the
    // offset of a data entry.
    auto language = First(name.Target, [](const Entry& e) { return !e.Directory; });
    if (!language) return std::nullopt;
    return Data(language->Target, maxSize);
}

}  // namespace zarvik

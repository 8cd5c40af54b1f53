#pragma once
// Disk and disc images made byte by byte: Commodore disks and tapes, Xbox images, and the
// sector layouts a plain ISO image is wrapped in (raw sectors, NRG lead-in, FCD).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/readers/d64.h"

namespace zarvik::test {

// A 1541 disk: 35 tracks (174,848 bytes) or 40 (196,608), all blocks zero.
class D64Image {
public:
    explicit D64Image(int tracks = 35) : bytes(tracks == 40 ? 196608 : 174848, '\0') {}

    size_t At(int track, int sector) const { return static_cast<size_t>(D64SectorOffset(track, sector)); }
    void Link(int track, int sector, int nextTrack, int nextSector) {
        bytes[At(track, sector)] = static_cast<char>(nextTrack);
        bytes[At(track, sector) + 1] = static_cast<char>(nextSector);
    }
    // Entry `index` (0-7) of a directory sector; the name padded with 0xA0 to 16 bytes.
    void Entry(int track, int sector, int index, uint8_t type, int firstTrack, int firstSector,
               const std::string& name) {
        const size_t e = At(track, sector) + static_cast<size_t>(index) * 32;
        bytes[e + 2] = static_cast<char>(type);
        bytes[e + 3] = static_cast<char>(firstTrack);
        bytes[e + 4] = static_cast<char>(firstSector);
        std::string field = name.substr(0, 16);
        field.resize(16, '\xA0');
        bytes.replace(e + 5, 16, field);
    }
    // A program over the blocks in order: 254 bytes a block, the last one's sector byte the
    // count of its bytes plus one.
    void File(const std::vector<std::pair<int, int>>& blocks, const std::string& data) {
        for (size_t i = 0; i < blocks.size(); ++i) {
            const auto [t, s] = blocks[i];
            const std::string part = data.substr(std::min(data.size(), i * 254), 254);
            if (i + 1 < blocks.size())
                Link(t, s, blocks[i + 1].first, blocks[i + 1].second);
            else
                Link(t, s, 0, static_cast<int>(part.size()) + 1);
            bytes.replace(At(t, s) + 2, part.size(), part);
        }
    }
    std::string bytes;
};

// A disk with one program of one block, its directory the one sector 18/1.
inline std::string OneProgramDisk(const std::string& name, const std::string& data) {
    D64Image disk;
    disk.Link(18, 0, 18, 1);
    disk.Link(18, 1, 0, 0xFF);
    disk.File({{17, 0}}, data);
    disk.Entry(18, 1, 0, 0x82, 17, 0, name);
    return disk.bytes;
}

// A disk with two programs of one block each, in this order, its directory the one sector 18/1.
inline std::string TwoProgramDisk(const std::string& first, const std::string& firstData, const std::string& second,
                                  const std::string& secondData) {
    D64Image disk;
    disk.Link(18, 0, 18, 1);
    disk.Link(18, 1, 0, 0xFF);
    disk.File({{17, 0}}, firstData);
    disk.File({{17, 1}}, secondData);
    disk.Entry(18, 1, 0, 0x82, 17, 0, first);
    disk.Entry(18, 1, 1, 0x82, 17, 1, second);
    return disk.bytes;
}

// A tape image: the directory count at 34, the entries from 64, the data after them.
struct T64Program {
    uint8_t type;
    uint16_t start, end;
    uint32_t offset;
    std::string name;  // as stored, padded with blanks to 16 bytes
};
inline std::string T64Image(const std::vector<T64Program>& programs, uint16_t count, size_t length) {
    std::string t(std::max<size_t>(length, 64 + 32 * programs.size()), '\0');
    t.replace(0, 20, "C64S tape image file");
    PutLittle(t, 34, count, 2);
    for (size_t i = 0; i < programs.size(); ++i) {
        const size_t e = 64 + 32 * i;
        t[e] = static_cast<char>(programs[i].type);
        t[e + 1] = static_cast<char>(0x82);
        PutLittle(t, e + 2, programs[i].start, 2);
        PutLittle(t, e + 4, programs[i].end, 2);
        PutLittle(t, e + 8, programs[i].offset, 4);
        std::string name = programs[i].name.substr(0, 16);
        name.resize(16, ' ');
        t.replace(e + 16, 16, name);
    }
    return t;
}

// One entry of an Xbox directory table; the subtree links name other entries of the same
// table by index (-1 none).
struct XboxEntry {
    int left, right;
    uint32_t sector, size;
    uint8_t attributes;
    std::string name;
};

// The table's bytes: entries one after another on 4-byte bounds, the gaps and the rest of
// the sectors filled with 0xFF; links in 4-byte units.
inline std::string XboxTable(const std::vector<XboxEntry>& entries) {
    std::vector<size_t> at;
    size_t p = 0;
    for (const XboxEntry& e : entries) {
        at.push_back(p);
        p = (p + 14 + e.name.size() + 3) / 4 * 4;
    }
    std::string t((p + 2047) / 2048 * 2048, '\xFF');
    for (size_t i = 0; i < entries.size(); ++i) {
        const XboxEntry& e = entries[i];
        PutLittle(t, at[i], e.left < 0 ? 0 : static_cast<uint32_t>(at[static_cast<size_t>(e.left)] / 4), 2);
        PutLittle(t, at[i] + 2, e.right < 0 ? 0 : static_cast<uint32_t>(at[static_cast<size_t>(e.right)] / 4), 2);
        PutLittle(t, at[i] + 4, e.sector, 4);
        PutLittle(t, at[i] + 8, e.size, 4);
        t[at[i] + 12] = static_cast<char>(e.attributes);
        t[at[i] + 13] = static_cast<char>(e.name.size());
        t.replace(at[i] + 14, e.name.size(), e.name);
    }
    return t;
}

// An Xbox image: the volume descriptor at sector 32 naming the root table, and the tables
// (sector, bytes) where they are placed.
inline std::string XboxImage(uint32_t rootSector, uint32_t rootSize,
                             const std::vector<std::pair<uint32_t, std::string>>& tables) {
    std::string image(33 * 2048, '\0');
    image.replace(32 * 2048, 20, "MICROSOFT*XBOX*MEDIA");
    PutLittle(image, 32 * 2048 + 20, rootSector, 4);
    PutLittle(image, 32 * 2048 + 24, rootSize, 4);
    image.replace(32 * 2048 + 2028, 20, "MICROSOFT*XBOX*MEDIA");
    for (const auto& [sector, bytes] : tables) {
        const size_t at = static_cast<size_t>(sector) * 2048;
        if (image.size() < at + bytes.size()) image.resize(at + bytes.size(), '\0');
        image.replace(at, bytes.size(), bytes);
    }
    return image;
}

// Each 2048-byte sector of a plain image inside a sector of `size` bytes whose user data
// begins at `dataAt` (16 Mode 1, 24 Mode 2 with sync and header, 8 Mode 2 without): sync,
// header and subheader as they stand, and filler for the error codes.
inline std::string RawSectors(const std::string& plain, size_t size, size_t dataAt) {
    std::string raw;
    raw.reserve(plain.size() / 2048 * size);
    for (size_t s = 0; s * 2048 < plain.size(); ++s) {
        std::string sector(size, '\x55');
        if (dataAt >= 16) {
            sector.replace(0, 12, std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12));
            sector.replace(12, 4, std::string("\x00\x02\x00", 3) + static_cast<char>(dataAt == 16 ? 1 : 2));
        }
        if (dataAt != 16) sector.replace(dataAt - 8, 8, std::string(8, '\0'));  // Mode 2: the subheader
        sector.replace(dataAt, 2048, plain.substr(s * 2048, 2048));
        raw += sector;
    }
    return raw;
}

}  // namespace zarvik::test

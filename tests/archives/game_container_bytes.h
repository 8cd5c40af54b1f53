#pragma once
// Game data containers made byte by byte, one maker per layout, each from the members' names
// as the layout stores them and their data.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::test {

struct StoredMember {
    std::string Stored;  // the name as the layout stores it
    std::string Data;
};

// Appends fields and fills in numbers at known positions.
struct Bytes {
    std::string b;
    size_t Size() const { return b.size(); }
    Bytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
        return *this;
    }
    Bytes& U32BigEndian(uint32_t v) {
        for (int i = 3; i >= 0; --i) b += static_cast<char>(v >> (8 * i) & 0xFF);
        return *this;
    }
    Bytes& U16(uint16_t v) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& Raw(std::string_view s) {
        b += s;
        return *this;
    }
    Bytes& Nul(std::string_view s) { return Raw(s).Raw(std::string(1, '\0')); }
    // The text in a field of `width` bytes, NUL-padded.
    Bytes& Field(std::string_view s, size_t width) {
        b += s.substr(0, width);
        b.append(width - std::min(width, s.size()), '\0');
        return *this;
    }
    Bytes& PadTo(size_t n) {
        if (b.size() < n) b.append(n - b.size(), '\0');
        return *this;
    }
    void Set32(size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
    }
};

inline size_t DataBytes(const std::vector<StoredMember>& ms) {
    size_t n = 0;
    for (const StoredMember& m : ms) n += m.Data.size();
    return n;
}

inline std::string JoinedData(const std::vector<StoredMember>& ms) {
    std::string d;
    for (const StoredMember& m : ms) d += m.Data;
    return d;
}

// "IWAD"/"PWAD": data from 12, the 16-byte directory after it.
inline std::string WadFile(std::string_view signature, const std::vector<StoredMember>& ms) {
    Bytes f;
    f.Raw(signature).U32(static_cast<uint32_t>(ms.size())).U32(0);
    std::vector<uint32_t> at;
    for (const StoredMember& m : ms) {
        at.push_back(static_cast<uint32_t>(f.Size()));
        f.Raw(m.Data);
    }
    f.Set32(8, static_cast<uint32_t>(f.Size()));
    for (size_t i = 0; i < ms.size(); ++i)
        f.U32(at[i]).U32(static_cast<uint32_t>(ms[i].Data.size())).Field(ms[i].Stored, 8);
    return f.b;
}

inline std::string Wad2File(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.Raw("WAD2").U32(static_cast<uint32_t>(ms.size())).U32(0);
    std::vector<uint32_t> at;
    for (const StoredMember& m : ms) {
        at.push_back(static_cast<uint32_t>(f.Size()));
        f.Raw(m.Data);
    }
    f.Set32(8, static_cast<uint32_t>(f.Size()));
    for (size_t i = 0; i < ms.size(); ++i) {
        const auto size = static_cast<uint32_t>(ms[i].Data.size());
        f.U32(at[i]).U32(size).U32(size + 7).U32(0x01020304).Field(ms[i].Stored, 16);
    }
    return f.b;
}

inline std::string PackFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.Raw("PACK").U32(0).U32(static_cast<uint32_t>(64 * ms.size()));
    std::vector<uint32_t> at;
    for (const StoredMember& m : ms) {
        at.push_back(static_cast<uint32_t>(f.Size()));
        f.Raw(m.Data);
    }
    f.Set32(4, static_cast<uint32_t>(f.Size()));
    for (size_t i = 0; i < ms.size(); ++i)
        f.Field(ms[i].Stored, 56).U32(at[i]).U32(static_cast<uint32_t>(ms[i].Data.size()));
    return f.b;
}

// Big-endian numbers; the directory ends where the data begin. `count` and `end` as stored
// when given.
inline std::string Big4File(const std::vector<StoredMember>& ms, int64_t count = -1, int64_t end = -1) {
    size_t dir = 16;
    for (const StoredMember& m : ms) dir += 8 + m.Stored.size() + 1;
    Bytes f;
    f.Raw("BIG4").U32(0).U32BigEndian(static_cast<uint32_t>(count < 0 ? ms.size() : count));
    f.U32BigEndian(static_cast<uint32_t>(end < 0 ? dir : end));
    size_t data = dir;
    for (const StoredMember& m : ms) {
        f.U32BigEndian(static_cast<uint32_t>(data)).U32BigEndian(static_cast<uint32_t>(m.Data.size())).Nul(m.Stored);
        data += m.Data.size();
    }
    return f.Raw(JoinedData(ms)).b;
}

// The directory end is the last entry's last byte; the data begin 8 bytes after it.
inline std::string VxbgFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.Raw("VXBG").U32(0);
    for (const StoredMember& m : ms) f.Nul(m.Stored).U32(static_cast<uint32_t>(m.Data.size()));
    const size_t end = f.Size() - 1;
    f.Set32(4, static_cast<uint32_t>(end));
    return f.PadTo(end + 8).Raw(JoinedData(ms)).b;
}

// Records 0 to the count (one more than it says), the names after them, then the data.
inline std::string DwfbFile(const std::vector<StoredMember>& ms, uint32_t version = 2) {
    Bytes f;
    f.Raw("DWFB").U32(version).PadTo(72).U32(static_cast<uint32_t>(ms.size() - 1)).PadTo(88);
    size_t names = 88 + 40 * ms.size();
    size_t data = names;
    for (const StoredMember& m : ms) data += m.Stored.size() + 1;
    for (const StoredMember& m : ms) {
        f.U32(0).U32(static_cast<uint32_t>(names)).U32(static_cast<uint32_t>(m.Stored.size() + 1));
        f.U32(static_cast<uint32_t>(data)).U32(static_cast<uint32_t>(m.Data.size())).Field("", 20);
        names += m.Stored.size() + 1;
        data += m.Data.size();
    }
    for (const StoredMember& m : ms) f.Nul(m.Stored);
    return f.Raw(JoinedData(ms)).b;
}

// The bytes 71 6E 00 00; each entry's signed value is its index times -3 plus 7.
inline std::string CountedNamesFile(const std::vector<StoredMember>& ms) {
    size_t data = 20;
    for (const StoredMember& m : ms) data += 4 + m.Stored.size() + 12;
    Bytes f;
    f.Raw(std::string("\x71\x6E\0\0", 4)).PadTo(16).U32(static_cast<uint32_t>(ms.size()));
    int32_t value = 7;
    for (const StoredMember& m : ms) {
        f.U32(static_cast<uint32_t>(m.Stored.size())).Raw(m.Stored).U32(static_cast<uint32_t>(data));
        f.U32(static_cast<uint32_t>(value)).U32(static_cast<uint32_t>(m.Data.size()));
        data += m.Data.size();
        value -= 3;
    }
    return f.Raw(JoinedData(ms)).b;
}

inline std::string GrpFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.Raw("KenSilverman").U32(static_cast<uint32_t>(ms.size()));
    for (const StoredMember& m : ms) f.Field(m.Stored, 12).U32(static_cast<uint32_t>(m.Data.size()));
    return f.Raw(JoinedData(ms)).b;
}

// One DTA record: the 32-byte head with the two sizes, the name, the data.
inline void DtaRecord(Bytes& f, std::string_view name, std::string_view data, uint32_t sizeA) {
    f.U32(0).Raw("abc").U32(sizeA).U32(static_cast<uint32_t>(data.size())).U32(0).U32(0).Raw("xyz");
    f.U16(static_cast<uint16_t>(name.size())).U32(0).Raw(name).Raw(data);
}

inline std::string DtaFile(const std::vector<StoredMember>& ms, char fourth = 'X') {
    Bytes f;
    f.Raw("DTA").Raw(std::string(1, fourth)).PadTo(20);
    for (const StoredMember& m : ms) DtaRecord(f, m.Stored, m.Data, static_cast<uint32_t>(m.Data.size()));
    return f.b;
}

inline std::string Pod2File(const std::vector<StoredMember>& ms) {
    size_t data = 96 + 20 * ms.size();
    for (const StoredMember& m : ms) data += m.Stored.size() + 1;
    Bytes f;
    f.Raw("POD2").PadTo(88).U32(static_cast<uint32_t>(ms.size())).PadTo(96);
    for (const StoredMember& m : ms) {
        f.U32(0).U32(static_cast<uint32_t>(m.Data.size())).U32(static_cast<uint32_t>(data)).Field("", 8);
        data += m.Data.size();
    }
    for (const StoredMember& m : ms) f.Nul(m.Stored);
    return f.Raw(JoinedData(ms)).b;
}

// Length-prefixed entries (the length counts the zero byte), `spare` bytes between the
// offset and the size.
inline void LengthPrefixed(Bytes& f, const std::vector<StoredMember>& ms, size_t data, size_t spare) {
    for (const StoredMember& m : ms) {
        f.U32(static_cast<uint32_t>(m.Stored.size() + 1)).Nul(m.Stored).U32(static_cast<uint32_t>(data));
        f.Field("", spare).U32(static_cast<uint32_t>(m.Data.size()));
        data += m.Data.size();
    }
}

inline size_t LengthPrefixedBytes(const std::vector<StoredMember>& ms, size_t spare) {
    size_t n = 0;
    for (const StoredMember& m : ms) n += 4 + m.Stored.size() + 1 + 8 + spare;
    return n;
}

inline std::string RassFile(const std::vector<StoredMember>& ms) {
    const size_t dir = LengthPrefixedBytes(ms, 4);
    Bytes f;
    f.Raw("rass").U32(0).U32(0).U32(static_cast<uint32_t>(16 + dir - 4));
    LengthPrefixed(f, ms, 16 + dir, 4);
    return f.Raw(JoinedData(ms)).b;
}

inline std::string MtfFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.U32(static_cast<uint32_t>(ms.size()));
    LengthPrefixed(f, ms, 4 + LengthPrefixedBytes(ms, 0), 0);
    return f.Raw(JoinedData(ms)).b;
}

// ".BM": the first size `sizeA` when given, else the member's size.
inline std::string BmFile(const std::vector<StoredMember>& ms, int64_t sizeA = -1) {
    Bytes f;
    f.U32(static_cast<uint32_t>(ms.size())).U32(0);
    size_t data = 8 + 92 * ms.size();
    for (const StoredMember& m : ms) {
        const auto size = static_cast<uint32_t>(m.Data.size());
        f.Field(m.Stored, 64).U32(sizeA < 0 ? size : static_cast<uint32_t>(sizeA)).U32(size);
        f.U32(static_cast<uint32_t>(data)).Field("", 16);
        data += m.Data.size();
    }
    return f.Raw(JoinedData(ms)).b;
}

// One entry of the VFS directory: type 2 a folder; the markers after it (0xFFFFFFFF leaves a
// name part, anything else ends the run).
struct VfsEntry {
    std::string Name;
    bool Folder;
    std::string Data;
    std::vector<uint32_t> Markers;
};

// "VFS1" (skip 0) or "VFS2" (skip 4): the directory at 16 + skip, the data after it, stored
// with their positions `skip` larger.
inline std::string VfsFile(const std::vector<VfsEntry>& es, uint32_t skip) {
    size_t dir = 0;
    for (const VfsEntry& e : es) dir += 4 + e.Name.size() + 1 + 24 + 4 * e.Markers.size();
    const uint32_t table = 16;
    const size_t entries = table + skip + 8 + 37;
    size_t data = entries + dir;
    Bytes f;
    f.Field("", skip).U32(1).U32(2).U32(3).U32(table).PadTo(table + skip + 4);
    // The directory ends at table + 2 skip + 8 + X: the last entry's first byte or after.
    f.U32(static_cast<uint32_t>(entries + dir - 1 - (table + 2 * skip + 8))).Field("", 37);
    for (const VfsEntry& e : es) {
        f.U32(0).Nul(e.Name).U32(0).U32(0).U32(e.Folder ? 0x102 : 0x100).U32(static_cast<uint32_t>(e.Data.size()));
        f.U32(static_cast<uint32_t>(e.Folder ? 0 : data + skip)).U32(0);
        for (uint32_t marker : e.Markers) f.U32(marker);
        data += e.Data.size();
    }
    for (const VfsEntry& e : es) f.Raw(e.Data);
    return f.b;
}

// "SLF": the count at 512, the directory the last 280 bytes a member.
inline std::string SlfFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.PadTo(512).U32(static_cast<uint32_t>(ms.size()));
    std::vector<uint32_t> at;
    for (const StoredMember& m : ms) {
        at.push_back(static_cast<uint32_t>(f.Size()));
        f.Raw(m.Data);
    }
    for (size_t i = 0; i < ms.size(); ++i)
        f.Field(ms[i].Stored, 256).U32(at[i]).U32(static_cast<uint32_t>(ms[i].Data.size())).Field("", 16);
    return f.b;
}

// The names table: records at X (34 bytes) whose first data offset is 16, names at S.
inline std::string NamesTableFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.Raw("XXXX").U32(0).U32(0).U32(0);
    std::vector<uint32_t> at;
    for (const StoredMember& m : ms) {
        at.push_back(static_cast<uint32_t>(f.Size()));
        f.Raw(m.Data);
    }
    f.Set32(12, static_cast<uint32_t>(f.Size()));
    for (const StoredMember& m : ms) f.Nul(m.Stored);
    f.Set32(8, static_cast<uint32_t>(f.Size()));
    for (size_t i = 0; i < ms.size(); ++i)
        f.U32(at[i]).U32(0).U32(static_cast<uint32_t>(ms[i].Data.size())).Field("", 22);
    return f.b;
}

// The fixed tables: name slots from 4, offsets at 48004, sizes at 54004, data at 60004. An
// empty stored name leaves its slot unused.
inline std::string FixedTableFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.U32(static_cast<uint32_t>(ms.size() - 1));
    for (const StoredMember& m : ms) f.Field(m.Stored, 32);
    std::string data;
    size_t k = 0;
    f.PadTo(60004);
    for (const StoredMember& m : ms) {
        if (m.Stored.empty()) continue;
        f.Set32(48004 + 4 * k, static_cast<uint32_t>(60004 + data.size()));
        f.Set32(54004 + 4 * k, static_cast<uint32_t>(m.Data.size()));
        data += m.Data;
        ++k;
    }
    return f.Raw(data).b;
}

inline std::string PboFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    for (const StoredMember& m : ms) f.Nul(m.Stored).U32(0x56657273).U32(0).U32(0).U32(0).U32(static_cast<uint32_t>(m.Data.size()));
    f.Nul("").Field("", 20);
    return f.Raw(JoinedData(ms)).b;
}

// "RES": the count in the low 16 bits of the first u32 (the high ones set, to be ignored).
inline std::string ResFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.U32(static_cast<uint32_t>(0x30000 + ms.size()));
    size_t data = 4 + 136 * ms.size();
    for (const StoredMember& m : ms) {
        f.Field(m.Stored, 128).U32(static_cast<uint32_t>(data)).U32(static_cast<uint32_t>(m.Data.size()));
        data += m.Data.size();
    }
    return f.Raw(JoinedData(ms)).b;
}

// Any other type: entries of 268 bytes from 536 (size before offset), an empty name ends them.
inline std::string DefaultLayoutFile(const std::vector<StoredMember>& ms) {
    Bytes f;
    f.PadTo(536);
    size_t data = 536 + 268 * (ms.size() + 1);
    for (const StoredMember& m : ms) {
        f.Field(m.Stored, 260).U32(static_cast<uint32_t>(m.Data.size())).U32(static_cast<uint32_t>(data));
        data += m.Data.size();
    }
    f.Field("", 268);
    return f.Raw(JoinedData(ms)).b;
}

}  // namespace zarvik::test

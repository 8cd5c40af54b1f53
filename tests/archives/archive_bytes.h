#pragma once
// Small archives made byte by byte, for the cases real tools do not write.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zarvik::test {

inline std::string OctalField(uint64_t value) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + value % 8));
        value /= 8;
    } while (value != 0);
    return std::string(11 - std::min<size_t>(digits.size(), 11), '0') + digits;
}

// The header's checksum written into it: the sum of its bytes with the field as blanks.
inline void PutTarChecksum(std::string& h) {
    h.replace(148, 8, "        ");
    unsigned sum = 0;
    for (const char c : h) sum += static_cast<unsigned char>(c);
    const std::string digits = OctalField(sum);
    h.replace(148, 7, digits.substr(digits.size() - 6) + '\0');
}

// One 512-byte tar header: the name, the size field as given (octal digits), a type flag and
// the checksum.
inline std::string TarHeader(const std::string& name, const std::string& sizeField, char type = '0') {
    std::string h(512, '\0');
    h.replace(0, std::min<size_t>(name.size(), 100), name.substr(0, 100));
    h.replace(124, std::min<size_t>(sizeField.size(), 11), sizeField.substr(0, 11));
    h[156] = type;
    PutTarChecksum(h);
    return h;
}

// A header as a POSIX writer makes it: TarHeader's fields, a mode and a time, the ustar magic
// and the checksum over it all.
inline std::string UstarHeader(const std::string& name, size_t size, char type = '0', unsigned mode = 0644) {
    std::string h = TarHeader(name, OctalField(size), type);
    h.replace(100, 7, OctalField(mode).substr(4));
    h.replace(136, 11, "14000000000");
    h.replace(257, 8, std::string("ustar\0" "00", 8));
    PutTarChecksum(h);
    return h;
}

// A member: header and data padded to whole blocks.
inline std::string TarMember(const std::string& name, size_t size, char type = '0') {
    std::string m = TarHeader(name, OctalField(size), type);
    m += std::string(size, 'd');
    m += std::string((512 - size % 512) % 512, '\0');
    return m;
}

inline std::string TarEnd() { return std::string(1024, '\0'); }

// A whole TAR of files, each name as given (in whatever code) with its bytes.
inline std::string UstarArchive(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string tar;
    for (const auto& [name, data] : files)
        tar += UstarHeader(name, data.size()) + data + std::string((512 - data.size() % 512) % 512, '\0');
    return tar + TarEnd();
}

inline void PutLittle(std::string& bytes, size_t at, uint32_t value, int width) {
    if (bytes.size() < at + static_cast<size_t>(width)) bytes.resize(at + static_cast<size_t>(width), '\0');
    for (int i = 0; i < width; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

struct ZFile {
    std::string Name;
    int Folder;
    uint32_t Size, Packed;
};

// An InstallShield 3 archive: the signature, the directory table at 255 and the file entries
// after it.
inline std::string InstallShieldZ(const std::vector<std::string>& folders, const std::vector<ZFile>& files) {
    std::string z(255, '\0');
    z.replace(0, 4, "\x13\x5D\x65\x8C");
    std::string table;
    for (const std::string& f : folders) {
        std::string rec(6, '\0');
        rec[4] = static_cast<char>(f.size());
        rec += f + std::string(5, '\0');
        table += rec;
    }
    PutLittle(z, 41, 255, 4);
    PutLittle(z, 45, static_cast<uint32_t>(table.size() + 11), 4);
    z += table;
    z += '\0';  // the byte skipped before the file entries
    for (const ZFile& f : files) {
        std::string e(40, '\0');
        e[11] = static_cast<char>(f.Folder);
        PutLittle(e, 13, f.Size, 4);
        PutLittle(e, 17, f.Packed, 4);
        e[39] = static_cast<char>(f.Name.size());
        e += f.Name + std::string(3, '\0');
        z += e;
    }
    return z;
}

}  // namespace zarvik::test

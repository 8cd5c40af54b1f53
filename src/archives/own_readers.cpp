/*
 * Turns the directories of three archive formats into ListedMember values and hands them to the
 * caller's sink one at a time, without unpacking any data. The List functions read into fixed-size
 * buffers and work out the next position from the record just read; each step moves forward, which
 * ends the loops on damaged files too. Names pass through ArchiveNameText and then Member, and a
 * false answer from the sink ends the walk.
 */
#include "archives/own_readers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

constexpr int64_t kTarBlock = 512;
// Longest name taken from a GNU long-name or pax header; the rest of its data is skipped.
constexpr int64_t kMaxLongName = 4096;

// Counts the bytes that are not 10xxxxxx continuation bytes, so the two bytes of "é" count once.
int CharacterCount(std::string_view utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

ListedMember Member(std::string name, double packed, double size, std::string info, int64_t entryPos) {
    ListedMember m;
    m.NameLength = std::min(CharacterCount(name), 255);
    m.Name = std::move(name);
    m.Packed = packed;
    m.Size = size;
    m.Info = std::move(info);
    m.EntryPos = entryPos;
    return m;
}

// Put together byte by byte, so the host's byte order and alignment do not matter; the casts keep
// a high top byte out of an int's sign bit.
uint32_t Little32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Little16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The view points into the caller's buffer and holds only until that is filled again; without a
// NUL it is `max` bytes long.
std::string_view UpToNul(const unsigned char* p, size_t max) {
    const char* s = reinterpret_cast<const char*>(p);
    const void* nul = std::memchr(s, 0, max);
    return {s, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - s) : max};
}

// The "path" record of a pax extended header ("<length> path=<name>\n" records).
std::string PaxPath(std::string_view data) {
    while (!data.empty()) {
        size_t digits = 0;
        size_t length = 0;
        // The length counts the whole record, digits, blank and newline included: "16
        // path=a/b.txt\n" is 16 bytes and leaves a 13-byte record. No digit is taken once the
        // length reaches the data's size, so it cannot overflow.
        while (digits < data.size() && data[digits] >= '0' && data[digits] <= '9' && length < data.size())
            length = length * 10 + static_cast<size_t>(data[digits++] - '0');
        if (digits == 0 || length <= digits || length > data.size()) return {};
        const std::string_view record = data.substr(digits + 1, length - digits - 1);
        if (record.starts_with("path=")) {
            std::string_view value = record.substr(5);
            if (value.ends_with('\n')) value.remove_suffix(1);
            return std::string(value);
        }
        data.remove_prefix(length);
    }
    return {};
}

// A record of `fixed` bytes, the byte at `lengthAt` the length of the name that follows them.
using NamedRecord = std::array<unsigned char, 40 + 255>;

// The record at pos and its name without NUL bytes; false when the file ends inside it.
bool ReadNamedRecord(ByteSource& file, int64_t pos, size_t fixed, size_t lengthAt, NamedRecord& record,
                     std::string& name) {
    record.fill(0);
    const size_t got = file.ReadAt(pos, record.data(), fixed + 255);
    // A short read is fine as long as the record itself is whole: the 255 bytes are only the
    // longest name possible. `lengthAt` must lie within the fixed part, `fixed` be at most 40.
    if (got < fixed || got < fixed + record[lengthAt]) return false;
    name.clear();
    for (size_t i = 0; i < record[lengthAt]; ++i)
        if (record[fixed + i] != 0) name += static_cast<char>(record[fixed + i]);
    return true;
}

bool AllBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

std::string ArchiveNameText(std::string_view bytes) {
    std::string name = IsValidUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

void ListTar(ByteSource& file, const MemberSink& sink) {
    const int64_t end = file.Size();
    // One byte more than a block, so that a short read also shows a file with nothing after the
    // header; that last member is still passed on.
    std::array<unsigned char, kTarBlock + 1> header{};
    std::string longName;  // from a GNU long-name or pax header, for the member that follows
    bool haveLongName = false;
    for (int64_t h = 0; h < end;) {
        header.fill(0);
        const size_t got = file.ReadAt(h, header.data(), header.size());
        std::string_view name = UpToNul(header.data(), 100);
        uint64_t size = 0;
        // Eleven octal digits: "00000001000" gives 512. Blanks and NULs count as 0.
        for (int i = 124; i <= 134; ++i) size = size * 8 + static_cast<uint64_t>(std::max(header[i] - 48, 0));
        if (name.empty()) break;  // the zero blocks at the end
        const unsigned char type = header[156];
        const int64_t data = h + kTarBlock;
        // The data of these two names the next member; 'g' and 'K' blocks are skipped and leave a
        // waiting name as it is.
        if (type == 'L' || type == 'x') {
            std::string text(static_cast<size_t>(std::min<uint64_t>(size, kMaxLongName)), '\0');
            text.resize(file.ReadAt(data, text.data(), text.size()));
            longName = type == 'L' ? std::string(UpToNul(reinterpret_cast<const unsigned char*>(text.data()),
                                                         text.size()))
                                   : PaxPath(text);
            haveLongName = !longName.empty();
        } else if (type != 'g' && type != 'K') {
            std::string full;
            if (haveLongName) {
                full = std::move(longName);
            } else if (std::memcmp(header.data() + 257, "ustar\0", 6) == 0 && header[345] != 0) {
                // A POSIX ustar name longer than 100 bytes keeps its folders in the prefix field.
                full = std::string(UpToNul(header.data() + 345, 155)) + "/" + std::string(name);
            } else {
                full = std::string(name);
            }
            haveLongName = false;
            longName.clear();
            if (!AllBlank(full) &&
                !sink(Member(ArchiveNameText(full), static_cast<double>(data), static_cast<double>(size),
                             NumberText(h), h)))
                return;
        }
        if (got < header.size()) break;  // the file ends inside (or right after) this header
        // The data is padded to whole blocks: 513 bytes take 1024, and with size 0 the next header
        // follows at once.
        h = data + static_cast<int64_t>((size + kTarBlock - 1) / kTarBlock) * kTarBlock;
    }
}

bool ListCab(ByteSource& file, const MemberSink& sink) {
    std::array<unsigned char, 30> head{};
    // Four bytes are enough here: the rest of a shorter header stays zero, which gives a count of
    // 0 and an empty listing.
    if (file.ReadAt(0, head.data(), head.size()) < 4 || std::memcmp(head.data(), "MSCF", 4) != 0) return false;
    const int64_t end = file.Size();
    const int count = Little16(head.data() + 28);
    int64_t pos = Little16(head.data() + 16);
    // A name has at most 256 bytes; a longer one is cut there.
    std::array<unsigned char, 16 + 257> entry{};
    for (int i = 0; i < count && pos < end; ++i) {
        entry.fill(0);
        const size_t got = file.ReadAt(pos, entry.data(), entry.size());
        if (got <= 16) break;
        const size_t room = got - 16;
        const std::string_view name = UpToNul(entry.data() + 16, std::min<size_t>(room, 256));
        if (name.size() == room) break;  // no end to the name before the end of the file
        const uint32_t size = Little32(entry.data());
        // The one size read from the entry serves as packed size too. A stop by the sink still
        // returns true, as the result tells only about the signature.
        if (!sink(Member(ArchiveNameText(name), size, size, "CRC: N.A.", 0))) break;
        // The name may run on past what was read; skip to its NUL.
        int64_t next = pos + 16 + static_cast<int64_t>(name.size());
        if (name.size() == 256) {
            unsigned char c = 1;
            while (next < end && file.ReadAt(next, &c, 1) == 1 && c != 0) ++next;
        }
        pos = next + 1;
    }
    return true;
}

void ListInstallShieldZ(ByteSource& file, const MemberSink& sink) {
    const int64_t end = file.Size();
    std::array<unsigned char, 8> table{};
    if (file.ReadAt(41, table.data(), table.size()) < table.size()) return;
    const int64_t d = Little32(table.data());
    // Signed 64-bit, so that two large 32-bit values cannot wrap; with both 0 this is -11, which
    // is why the file loop tests for pos >= 0.
    const int64_t tableEnd = d + static_cast<int64_t>(Little32(table.data() + 4)) - 11;
    std::vector<std::string> folders;
    NamedRecord record;
    std::string name;
    for (int64_t pos = d; pos < tableEnd && pos < end;) {
        if (!ReadNamedRecord(file, pos, 6, 4, record, name)) break;
        // Folders without a name are kept too, since file entries refer to folders by their place
        // in this list.
        folders.push_back(ArchiveNameText(name));
        pos += 11 + static_cast<int64_t>(record[4]);
    }
    for (int64_t pos = tableEnd + 1; pos >= 0 && pos < end;) {
        if (!ReadNamedRecord(file, pos, 40, 39, record, name)) break;
        const size_t length = record[39];
        name = ArchiveNameText(name);
        const size_t folder = record[11];
        // A folder number outside the table, or one of an unnamed folder, leaves the bare name.
        if (folder < folders.size() && !folders[folder].empty()) name = folders[folder] + "/" + name;
        if (!sink(Member(std::move(name), Little32(record.data() + 17), Little32(record.data() + 13), "CRC: N.A.",
                         pos + 40)))
            break;
        // Steps by the stored length byte, as dropped NULs and the conversion to UTF-8 can change
        // the name's size: a length of 12 moves on 55 bytes.
        pos += 43 + static_cast<int64_t>(length);
    }
}

}  // namespace zarvik

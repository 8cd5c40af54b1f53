#include "shared/companion/archive_listing.h"

#include <zlib.h>

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/archive_library.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/textfile.h"

namespace zarvik::companion {

Utf8Names::Utf8Names() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (utf8 != locale_t{}) previous_ = uselocale(utf8);
}

Utf8Names::~Utf8Names() {
    if (previous_ != locale_t{}) uselocale(previous_);
}

const char* MemberPathUtf8(const platform::ArchiveFunctions& la, struct archive_entry* entry) {
    const char* raw = la.archive_entry_pathname(entry);
    if (raw != nullptr && std::all_of(raw, raw + std::strlen(raw), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && c != '?';
        }))
        return raw;
    const char* utf8 = la.archive_entry_pathname_utf8(entry);
    return utf8 != nullptr ? utf8 : raw;
}

struct ArchiveLister::Reader {
    int16_t Code = 0;
    struct archive* Library = nullptr;
    std::vector<ListedArchiveMember> Members;  // of a listing program
    size_t Next = 0;
    // A ZIP's central directory, read whole: the members' records one after the other, and
    // how many its end record announces.
    bool FromZipDirectory = false;
    std::string ZipDirectory;
    size_t ZipAt = 0;
    uint64_t ZipAnnounced = 0;
    uint64_t ZipListed = 0;
    std::optional<bool> ZipNamesJapanese;  // unknown until a name in the DOS code page is read

    ~Reader() {
        if (Library != nullptr) platform::SystemArchiveLibrary().Functions().archive_read_free(Library);
    }
};

namespace {

// Whether the archive library lists a companion code's archives.
bool LibraryLists(int16_t code) {
    return code == kArchiveZip || code == kArchiveRar || code == kArchiveLha || code == kArchiveCompressedTar ||
           code == kArchive7z;
}

// The library's reader for a code it lists; a TAR comes through whichever compressor packed it,
// and both generations of RAR share the code and the file ending.
bool SupportFormat(const platform::ArchiveFunctions& la, struct archive* a, int16_t code) {
    switch (code) {
        case kArchiveZip: return la.archive_read_support_format_zip(a) == ARCHIVE_OK;
        case kArchiveRar:
            return la.archive_read_support_format_rar(a) == ARCHIVE_OK && la.archive_read_support_format_rar5(a) == ARCHIVE_OK;
        case kArchiveLha: return la.archive_read_support_format_lha(a) == ARCHIVE_OK;
        case kArchive7z: return la.archive_read_support_format_7zip(a) == ARCHIVE_OK;
        case kArchiveCompressedTar:
            return la.archive_read_support_format_tar(a) == ARCHIVE_OK && la.archive_read_support_filter_all(a) >= ARCHIVE_WARN;
        default: return false;
    }
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A whole number of digits only; nullopt for anything else.
std::optional<double> Digits(std::string_view s) {
    s = TrimBlanks(s);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    double v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::string_view Column(std::string_view line, size_t start, size_t end) {
    if (start >= line.size()) return {};
    return line.substr(start, std::min(end, line.size()) - start);
}

void SetHalves(int64_t value, int32_t& low, int32_t& high) {
    const auto v = static_cast<uint64_t>(std::max<int64_t>(value, 0));
    low = static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFFu));
    high = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
}

void FillRecord(ArchiveEntry& entry, std::string& name, std::string_view text, bool dir, int64_t size, int64_t packed) {
    // The buffer keeps its room from member to member.
    if (IsValidUtf8(text))
        name.assign(text);
    else
        name = Windows1252ToUtf8(text);
    entry.IsDir = dir ? 1 : 0;
    SetHalves(size, entry.SizeLow, entry.SizeHigh);
    SetHalves(packed, entry.PackedLow, entry.PackedHigh);
    entry.NameLength = static_cast<uint8_t>(std::min<size_t>(name.size(), 255));
    entry.Info.clear();
    entry.EntryPos = kNoNamePosition;
}

uint16_t Le16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t Le32(std::string_view b, size_t at) { return Le16(b, at) | static_cast<uint32_t>(Le16(b, at + 2)) << 16; }
uint64_t Le64(std::string_view b, size_t at) { return Le32(b, at) | static_cast<uint64_t>(Le32(b, at + 4)) << 32; }

bool ReadAt(platform::File& f, int64_t position, std::string& bytes, uint64_t count) {
    bytes.resize(static_cast<size_t>(count));
    if (!f.Seek(position)) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const int64_t n = f.Read(bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

constexpr std::string_view kZipEnd = "PK\x05\x06";
constexpr std::string_view kZip64End = "PK\x06\x06";
constexpr std::string_view kZip64Locator = "PK\x06\x07";
constexpr std::string_view kZipMember = "PK\x01\x02";
constexpr size_t kZipEndSize = 22;
constexpr size_t kZipMemberSize = 46;
constexpr uint64_t kMaxZipDirectory = uint64_t{1} << 30;

// Where a ZIP's central directory lies, as its end record (and the ZIP64 records before it)
// tells. The directory is taken to end where those records begin: a self-extracting program
// or other bytes in front of the archive move every member, and writers that put them there
// do not always correct the offsets the records hold (`unzip` and the archive library read
// such files the same way).
struct ZipDirectoryPlace {
    uint64_t Members = 0;
    uint64_t Size = 0;
    int64_t Start = 0;
    int64_t Shift = 0;  // how far every member lies from where the records say
};
// With `atFileEnd` the end record and its comment must close the file, as every writer
// leaves them; a ZIP stored near the end of another kind of file is then no reason to take
// that file for a ZIP.
bool LocateZipDirectory(platform::File& f, ZipDirectoryPlace& place, bool atFileEnd) {
    const int64_t fileSize = f.Size();
    if (fileSize < static_cast<int64_t>(kZipEndSize)) return false;
    // The end record is followed by a comment of at most 65535 bytes.
    const int64_t tailStart = std::max<int64_t>(0, fileSize - static_cast<int64_t>(kZipEndSize + 65535));
    std::string tail;
    if (!ReadAt(f, tailStart, tail, static_cast<uint64_t>(fileSize - tailStart))) return false;
    size_t end = tail.size() - kZipEndSize + 1;
    for (;;) {
        end = tail.rfind(kZipEnd, end - 1);
        if (end == std::string::npos) return false;
        const size_t closes = end + kZipEndSize + Le16(tail, end + 20);
        if (atFileEnd ? closes == tail.size() : closes <= tail.size()) break;
        if (end == 0) return false;
    }
    if (Le16(tail, end + 4) != 0 || Le16(tail, end + 6) != 0) return false;
    place.Members = Le16(tail, end + 10);
    place.Size = Le32(tail, end + 12);
    uint64_t recordedStart = Le32(tail, end + 16);
    // Where the directory ends: at the end record, or at the ZIP64 end record before it.
    int64_t directoryEnd = tailStart + static_cast<int64_t>(end);
    if (end >= 20 && std::string_view(tail).substr(end - 20, 4) == kZip64Locator) {
        constexpr int64_t kRecordSize = 56;
        // The locator's offset moves with the bytes in front, like the others; the record
        // without extensible data stands right before the locator.
        const int64_t locator = directoryEnd - 20;
        std::string record;
        int64_t at = static_cast<int64_t>(std::min<uint64_t>(Le64(tail, end - 20 + 8), INT64_MAX));
        if (at > fileSize - kRecordSize || !ReadAt(f, at, record, kRecordSize) || !record.starts_with(kZip64End)) {
            at = locator - kRecordSize;
            if (at < 0 || !ReadAt(f, at, record, kRecordSize) || !record.starts_with(kZip64End)) return false;
        }
        if (Le32(record, 16) != 0 || Le32(record, 20) != 0) return false;
        place.Members = Le64(record, 32);
        place.Size = Le64(record, 40);
        recordedStart = Le64(record, 48);
        directoryEnd = at;
    }
    if (place.Size > static_cast<uint64_t>(directoryEnd) || place.Size > kMaxZipDirectory ||
        place.Members > place.Size / kZipMemberSize)
        return false;
    place.Start = directoryEnd - static_cast<int64_t>(place.Size);
    place.Shift = place.Start - static_cast<int64_t>(std::min<uint64_t>(recordedStart, INT64_MAX));
    return true;
}

// The central directory at the end of a ZIP file, the way `unzip -l` lists: the one table
// of all members, with no member data to step over. False when the file has no sound one
// (cut short, split over disks, ...); the members are then read from the front instead.
bool ReadZipDirectory(platform::File& f, std::string& directory, ZipDirectoryPlace& place) {
    if (!LocateZipDirectory(f, place, false) || !ReadAt(f, place.Start, directory, place.Size)) return false;
    return place.Members == 0 || directory.starts_with(kZipMember);
}
bool ReadZipDirectory(std::string_view path, std::string& directory, uint64_t& members) {
    platform::File f;
    ZipDirectoryPlace place;
    if (!f.Open(path, platform::File::Mode::Read) || !ReadZipDirectory(f, directory, place)) return false;
    members = place.Members;
    return true;
}

// The name a member's local header holds, as UTF-8 where it is valid; "" where no local
// header stands at the place.
std::string ZipLocalName(platform::File& f, int64_t at) {
    constexpr size_t kLocalSize = 30;
    std::string header;
    if (at < 0 || !ReadAt(f, at, header, kLocalSize) || !header.starts_with("PK\x03\x04")) return {};
    std::string name;
    if (!ReadAt(f, at + static_cast<int64_t>(kLocalSize), name, Le16(header, 26))) return {};
    return StoredNameText(std::move(name));
}

// What a member's extra fields add: the 64-bit original and packed sizes of a member whose
// 32-bit fields are full (in that order, each only when its field is full), and the UTF-8 name that Windows archivers put next to a name in their OEM code
// page, kept only while its check value matches the name (a tool that renamed the member
// without knowing the field leaves it stale).
struct ZipExtras {
    uint64_t Size = 0;
    uint64_t Packed = 0;
    uint64_t Offset = 0;
    std::string_view Utf8Name;
};
ZipExtras ReadZipExtras(std::string_view extra, std::string_view name, uint64_t size, uint64_t packed,
                        uint64_t offset) {
    ZipExtras out;
    out.Size = size;
    out.Packed = packed;
    out.Offset = offset;
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = Le16(extra, at);
        const size_t length = Le16(extra, at + 2);
        if (at + 4 + length > extra.size()) break;
        const std::string_view field = extra.substr(at + 4, length);
        if (id == 0x0001) {
            size_t next = 0;
            if (size == 0xFFFFFFFFu && length >= 8) {
                out.Size = Le64(field, 0);
                next = 8;
            }
            if (packed == 0xFFFFFFFFu && length >= next + 8) {
                out.Packed = Le64(field, next);
                next += 8;
            }
            if (offset == 0xFFFFFFFFu && length >= next + 8) out.Offset = Le64(field, next);
        }
        if (id == 0x7075 && length >= 5 && field[0] == 1 &&
            Le32(field, 1) == crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())))
            out.Utf8Name = field.substr(5);
        at += 4 + length;
    }
    return out;
}

// The system a ZIP member was made on is the high byte of its "version made by".
constexpr uint8_t kZipMadeOnUnix = 3;
// The systems whose names are in the DOS code page when the UTF-8 flag is not set: FAT,
// HPFS, NTFS and VFAT.
bool ZipNamesInDosCodePage(uint8_t madeOn) { return madeOn == 0 || madeOn == 6 || madeOn == 11 || madeOn == 14; }

constexpr uint16_t kZipUtf8Flag = 0x0800;

// A name stored in the DOS code page of the system that made the archive.
bool ZipNameInDosCodePage(std::string_view stored, uint16_t flags, uint8_t madeOn) {
    return (flags & kZipUtf8Flag) == 0 && ZipNamesInDosCodePage(madeOn) && !IsValidUtf8(stored);
}

bool ZipRecordFits(std::string_view d, size_t at) {
    return d.substr(std::min(at, d.size()), 4) == kZipMember && at + kZipMemberSize <= d.size() &&
           at + kZipMemberSize + Le16(d, at + 28) + Le16(d, at + 30) + Le16(d, at + 32) <= d.size();
}

// The ZIP rule's code page 437 is not the only DOS code page: a Japanese system writes names
// in code page 932, where the second byte of a two-byte character may be 0x5C, the "\" that
// code page 437 takes for a separator between folders ("表" is 0x95 0x5C). An archive one of
// whose names holds such a character, and reads as two-byte characters throughout, is
// Japanese: its names in the DOS code page are read as code page 932 wherever they are that.
bool SplitsInsideTwoByteCharacter(std::string_view stored) {
    for (size_t i = 0; i + 1 < stored.size(); ++i) {
        if (static_cast<unsigned char>(stored[i]) < 0x80) continue;
        if (stored[i + 1] == '\\') return OnlyDoubleByteShiftJis(stored) && ShiftJisToUtf8(stored).has_value();
        ++i;
    }
    return false;
}
bool ZipNamesInShiftJis(std::string_view d) {
    for (size_t at = 0; ZipRecordFits(d, at); at += kZipMemberSize + Le16(d, at + 28) + Le16(d, at + 30) + Le16(d, at + 32)) {
        const std::string_view stored = d.substr(at + kZipMemberSize, Le16(d, at + 28));
        if (ZipNameInDosCodePage(stored, Le16(d, at + 8), static_cast<uint8_t>(d[at + 5])) && SplitsInsideTwoByteCharacter(stored))
            return true;
    }
    return false;
}

// What is known of a central directory's code page: settled at its first name in the DOS
// code page, the only names it decides.
struct ZipCodePage {
    std::string_view Directory;
    std::optional<bool> ShiftJis;
    bool IsShiftJis() {
        if (!ShiftJis) ShiftJis = ZipNamesInShiftJis(Directory);
        return *ShiftJis;
    }
};

// A member's name as UTF-8: the Unicode path field where it is valid, the name itself when
// flagged as UTF-8, in code page 437 when made on DOS or Windows (the ZIP rule; 932 in a
// Japanese archive), else as other stored names are read. A "\" between folders, as some
// Windows tools write, is a "/".
std::string ZipNameText(std::string_view stored, std::string_view unicodeField, uint16_t flags, uint8_t madeOn,
                        ZipCodePage& codePage) {
    std::string text;
    if (!unicodeField.empty()) {
        text = unicodeField;
    } else if (ZipNameInDosCodePage(stored, flags, madeOn)) {
        std::optional<std::string> japanese;
        if (codePage.IsShiftJis()) japanese = ShiftJisToUtf8(stored);
        text = japanese ? std::move(*japanese) : Cp437ToUtf8(stored);
    } else {
        text = StoredNameText(std::string(stored));
    }
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}


// One record of the central directory whose bounds were checked: the name as listed (a
// folder's with "/" at its end), where the next record starts, and whether the member is a
// folder or a symbolic link.
struct ZipRecord {
    std::string Name;
    ZipExtras Extras;
    size_t Next = 0;
    bool Folder = false;
    bool Link = false;
};
ZipRecord ReadZipRecord(std::string_view d, size_t at, ZipCodePage& codePage) {
    const size_t nameLength = Le16(d, at + 28);
    const size_t extraLength = Le16(d, at + 30);
    ZipRecord z;
    z.Next = at + kZipMemberSize + nameLength + extraLength + Le16(d, at + 32);
    const std::string_view stored = d.substr(at + kZipMemberSize, nameLength);
    const std::string_view extra = d.substr(at + kZipMemberSize + nameLength, extraLength);
    z.Extras = ReadZipExtras(extra, stored, Le32(d, at + 24), Le32(d, at + 20), Le32(d, at + 42));
    const auto madeOn = static_cast<uint8_t>(d[at + 5]);
    z.Name = ZipNameText(stored, z.Extras.Utf8Name, Le16(d, at + 8), madeOn, codePage);
    const uint32_t attributes = Le32(d, at + 38);
    // A symbolic link's data is the path it points to; the link itself has no size.
    z.Link = madeOn == kZipMadeOnUnix && ((attributes >> 16) & 0170000) == 0120000;
    // Old DOS archivers store a folder under its bare name and say so only in its attribute
    // bits, as a Unix one may in its mode: the archive library makes a folder of it.
    constexpr uint32_t kDosFolderBit = 0x10;
    z.Folder = z.Name.ends_with('/') || (madeOn == kZipMadeOnUnix ? ((attributes >> 16) & 0170000) == 0040000
                                                                 : madeOn == 0 && (attributes & kDosFolderBit) != 0);
    if (z.Folder && !z.Name.ends_with('/')) z.Name += '/';
    return z;
}

}  // namespace

ZipMemberNames ZipNamesInDataOrder(std::string_view path) {
    platform::File f;
    std::string d;
    ZipDirectoryPlace place;
    if (!f.Open(path, platform::File::Mode::Read) || !ReadZipDirectory(f, d, place)) return {};
    std::vector<std::pair<uint64_t, std::string>> records;
    ZipCodePage codePage{d, std::nullopt};
    for (size_t at = 0; ZipRecordFits(d, at);) {
        ZipRecord z = ReadZipRecord(d, at, codePage);
        records.emplace_back(z.Extras.Offset, std::move(z.Name));
        at = z.Next;
    }
    // The library reads the members in the order their data lies in the file.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ZipMemberNames names;
    names.Listed.reserve(records.size());
    names.HeaderPlaces.reserve(records.size());
    for (auto& [offset, name] : records) {
        names.HeaderPlaces.push_back(static_cast<int64_t>(std::min<uint64_t>(offset, INT64_MAX / 2)) + place.Shift);
        names.Listed.push_back(std::move(name));
    }
    return names;
}

std::string ZipLocalName(std::string_view path, int64_t at) {
    platform::File f;
    return f.Open(path, platform::File::Mode::Read) ? ZipLocalName(f, at) : std::string();
}

namespace {

}  // namespace

void FindArjNamePositions(std::vector<ListedArchiveMember>& members, const std::vector<ArjHeader>& headers) {
    size_t next = 0;
    for (ListedArchiveMember& m : members) {
        // The listing and the headers are in the same order; a header the listing leaves
        // out (the main header, a chapter label) is passed.
        for (size_t h = next; h < headers.size(); ++h) {
            std::string stored = headers[h].Name;
            std::replace(stored.begin(), stored.end(), '\\', '/');
            if (headers[h].FileType == 2 || stored != m.Name) continue;
            m.EntryPos = headers[h].NamePos;
            next = h + 1;
            break;
        }
    }
}

std::vector<ListedArchiveMember> ParseArjListing(std::string_view text) {
    std::vector<ListedArchiveMember> members;
    // Column spans of the original and the compressed size, from the first dashed line.
    size_t sizeStart = 0, sizeEnd = 0, packedStart = 0, packedEnd = 0;
    bool inMembers = false;
    std::optional<std::string> pending;
    for (const std::string& whole : SplitLines(text)) {
        const std::string_view line = whole;
        if (line.starts_with("------------ ")) {
            if (inMembers) break;
            // The spans are the runs of dashes: the second run is the original size, the third the compressed.
            std::vector<std::pair<size_t, size_t>> runs;
            for (size_t i = 0; i < line.size();) {
                if (line[i] != '-') {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < line.size() && line[j] == '-') ++j;
                runs.emplace_back(i, j);
                i = j;
            }
            if (runs.size() < 3) break;
            sizeStart = runs[1].first;
            sizeEnd = runs[1].second;
            packedStart = runs[2].first;
            packedEnd = runs[2].second;
            inMembers = true;
            continue;
        }
        if (!inMembers) continue;
        // "001) name": the sequence number, a parenthesis and a blank.
        const size_t paren = line.find(") ");
        if (paren != std::string_view::npos && paren > 0 &&
            std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(paren),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            pending = std::string(line.substr(paren + 2));
            continue;
        }
        if (!pending) continue;
        // The first line below the name whose size columns hold numbers; comment lines come before it.
        const auto size = Digits(Column(line, sizeStart, sizeEnd));
        const auto packed = Digits(Column(line, packedStart, packedEnd));
        if (!size || !packed) continue;
        ListedArchiveMember m;
        m.Name = std::move(*pending);
        pending.reset();
        m.Size = *size;
        m.Packed = *packed;
        const std::string_view rest = TrimBlanks(Column(line, packedEnd, line.size()));
        // After the ratio, date and time comes the attribute text; a Unix directory's begins with "d".
        size_t field = 0, i = 0;
        std::string_view attributes;
        while (i < rest.size() && field < 4) {
            while (i < rest.size() && rest[i] == ' ') ++i;
            const size_t start = i;
            while (i < rest.size() && rest[i] != ' ') ++i;
            if (++field == 4) attributes = rest.substr(start, i - start);
        }
        m.IsDir = attributes.starts_with('d') || m.Name.ends_with('/');
        members.push_back(std::move(m));
    }
    return members;
}

bool HasZipDirectory(std::string_view path) {
    platform::File f;
    ZipDirectoryPlace place;
    std::string first;
    return f.Open(path, platform::File::Mode::Read) && LocateZipDirectory(f, place, true) && place.Members > 0 &&
           ReadAt(f, place.Start, first, 4) && first == kZipMember;
}

namespace {

// No step of the name after its leading "/"s is "." or empty, but for the one after a
// closing "/". Most names are such, and are taken as they stand: only the places after a
// "/" are looked at.
bool StepsAreNamed(std::string_view name) {
    const size_t n = name.size();
    const auto dotStep = [&](size_t at) { return name[at] == '.' && (at + 1 == n || name[at + 1] == '/'); };
    size_t start = 0;
    while (start < n && name[start] == '/') ++start;
    if (start == n) return true;
    if (dotStep(start)) return false;
    for (size_t slash = name.find('/', start); slash != std::string_view::npos; slash = name.find('/', slash + 1)) {
        if (slash + 1 == n) return true;
        if (name[slash + 1] == '/' || dotStep(slash + 1)) return false;
    }
    return true;
}

// The name rebuilt from its named steps.
std::string NamedStepsOf(std::string_view stored) {
    const size_t first = stored.find_first_not_of('/');
    std::string name(stored.substr(0, stored.starts_with('/') ? first : 0));
    const size_t kept = name.size();
    for (size_t start = first; start != std::string_view::npos && start < stored.size();) {
        const size_t stop = stored.find('/', start);
        const std::string_view step = stored.substr(start, stop - start);
        start = stop == std::string_view::npos ? stop : stop + 1;
        if (step.empty() || step == ".") continue;
        if (name.size() > kept) name += '/';
        name += step;
    }
    // "a/" and "a/." name a folder.
    if (name.size() > kept && (stored.ends_with('/') || stored.ends_with("/."))) name += '/';
    // A name of "." steps alone is the folder the archive was made in, no member.
    if (name.size() == kept && kept > 0) name.clear();
    return name;
}

}  // namespace

std::string MemberNameText(std::string stored) {
    // The "./" in front of every name of `tar -cf x.tar .` is dropped in place.
    size_t front = 0;
    while (stored.compare(front, 2, "./") == 0) {
        front += 2;
        while (front < stored.size() && stored[front] == '/') ++front;
    }
    if (!StepsAreNamed(std::string_view(stored).substr(front)))
        stored = NamedStepsOf(std::string_view(stored).substr(front));
    else if (front > 0)
        stored.erase(0, front);
    return StoredNameText(std::move(stored));
}

ArchiveLister::ArchiveLister() = default;
ArchiveLister::~ArchiveLister() = default;

int16_t ArchiveLister::openArchive(std::string_view path, int16_t code) {
    closeArchive();
    error_.clear();
    auto reader = std::make_unique<Reader>();
    reader->Code = code;
    const auto host = platform::ToHostPath(path);
    if (!host) {
        error_ = "cannot be reached";
        return -1;
    }
    if (code == kArchiveZip && ReadZipDirectory(path, reader->ZipDirectory, reader->ZipAnnounced)) {
        reader->FromZipDirectory = true;
        reader_ = std::move(reader);
        return 0;
    }
    if (LibraryLists(code)) {
        const platform::ArchiveLibrary& library = platform::SystemArchiveLibrary();
        if (!library.Loaded()) {
            error_ = library.Error();
            return -1;
        }
        const platform::ArchiveFunctions& la = library.Functions();
        const Utf8Names names;
        reader->Library = la.archive_read_new();
        if (reader->Library == nullptr || !SupportFormat(la, reader->Library, code)) {
            error_ = "no reader on this system";
            return -1;
        }
        if (la.archive_read_open_filename(reader->Library, host->c_str(), 65536) != ARCHIVE_OK) {
            const char* why = la.archive_error_string(reader->Library);
            error_ = why != nullptr ? why : "cannot be opened";
            return -1;
        }
    } else if (code == kArchiveArj) {
        // The lister reads outside input: held to the bounds of time and memory.
        const platform::WorkBounds bounds = platform::OutsideInputBounds();
        const platform::BoundedRun run = platform::RunBoundedProgram({"arj", "v", "-y", *host}, bounds);
        if (run.End == platform::BoundedEnd::NotStarted) {
            error_ = "arj: program not found";
            return -1;
        }
        if (run.End == platform::BoundedEnd::PastTime || run.End == platform::BoundedEnd::PastMemory) {
            error_ = "arj " + platform::BoundedEndText(run, bounds) + ": the archive is not listed.";
            return -1;
        }
        reader->Members = ParseArjListing(run.Output);
        FindArjNamePositions(reader->Members, ReadArjHeaders(path));
        if (reader->Members.empty() && run.Output.find("------------ ") == std::string::npos)
            error_ = "arj could not list the archive";
    } else {
        error_ = "no reader on this system";
        return -1;
    }
    reader_ = std::move(reader);
    return 0;
}

int16_t ArchiveLister::ReadNextEntry(int16_t code, ArchiveEntry& entry, std::string& name) {
    Reader* r = reader_.get();
    if (r == nullptr || r->Code != code) return -1;
    if (r->FromZipDirectory) {
        const std::string_view d = r->ZipDirectory;
        const size_t at = r->ZipAt;
        // The records run to the directory's end, or to a record of another kind (a
        // signature) once the announced members are there. Writers that count only to 65535
        // announce too few, so the count does not cut the listing short.
        const bool record = d.substr(std::min(at, d.size()), 4) == kZipMember;
        if (!record && r->ZipListed >= r->ZipAnnounced) return -1;
        if (!ZipRecordFits(d, at)) {
            error_ = "damaged central directory";
            reader_.reset();
            return -1;
        }
        ZipCodePage codePage{d, r->ZipNamesJapanese};
        const ZipRecord z = ReadZipRecord(d, at, codePage);
        r->ZipNamesJapanese = codePage.ShiftJis;
        r->ZipAt = z.Next;
        ++r->ZipListed;
        const bool dir = z.Folder;
        FillRecord(entry, name, z.Name, dir, z.Link ? 0 : static_cast<int64_t>(std::min<uint64_t>(z.Extras.Size, INT64_MAX)),
                   static_cast<int64_t>(std::min<uint64_t>(z.Extras.Packed, INT64_MAX)));
        return dir ? 1 : 0;
    }
    if (r->Library != nullptr) {
        const Utf8Names names;
        const platform::ArchiveFunctions& la = platform::SystemArchiveLibrary().Functions();
        struct archive_entry* e = nullptr;
        const int result = la.archive_read_next_header(r->Library, &e);
        if (result == ARCHIVE_EOF) return -1;
        if (result < ARCHIVE_WARN || e == nullptr) {
            const char* why = la.archive_error_string(r->Library);
            error_ = why != nullptr ? why : "damaged archive";
            // A reader that failed once cannot be trusted to move on.
            reader_.reset();
            return -1;
        }
        const char* path = MemberPathUtf8(la, e);
        stored_.assign(path != nullptr ? path : "");
        const std::string text = MemberNameText(stored_);
        // The "./" of `tar -cf x.tar .` is no member; the reader goes on with the next.
        if (text.empty() && path != nullptr && *path != '\0') return 2;
        const int64_t size = la.archive_entry_size_is_set(e) ? la.archive_entry_size(e) : 0;
        const bool dir = la.archive_entry_filetype(e) == AE_IFDIR;
        FillRecord(entry, name, text, dir, size, 0);
        return dir ? 1 : 0;
    }
    if (r->Next >= r->Members.size()) return -1;
    const ListedArchiveMember& m = r->Members[r->Next++];
    FillRecord(entry, name, m.Name, m.IsDir, static_cast<int64_t>(m.Size), static_cast<int64_t>(m.Packed));
    entry.EntryPos = m.EntryPos;
    return m.IsDir ? 1 : 0;
}

uint64_t ArchiveLister::MemberCount() const {
    if (reader_ == nullptr) return 0;
    const Reader& r = *reader_;
    return (r.ZipAnnounced > r.ZipListed ? r.ZipAnnounced - r.ZipListed : 0) + (r.Members.size() - r.Next);
}

void ArchiveLister::closeArchive() { reader_.reset(); }

}  // namespace zarvik::companion

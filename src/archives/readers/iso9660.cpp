#include "archives/readers/iso9660.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

#include "app/app.h"
#include "archives/read_archive.h"
#include "archives/readers/xbox.h"
#include "dirwindows/listing_access.h"
#include "platform/host_names.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

constexpr std::string_view kMark = "CD001";
constexpr int64_t kScanLimit = 400000;
constexpr int64_t kDescriptorWalkLimit = 100000;
constexpr int64_t kUserBytes = 2048;

bool IsSectorSize(int64_t distance) {
    return distance == 2048 || distance == 2352 || distance == 2336 || distance == 2448;
}

// The user data of a raw sector follows its 8-byte subheader.
int64_t UserDataStart(int32_t sectorSize) { return sectorSize > kUserBytes ? 8 : 0; }

int64_t ExtentPosition(uint32_t extent, const IsoGeometry& g) {
    return (static_cast<int64_t>(extent) - g.ExtentBase) * g.SectorSize + g.HeaderOffset;
}

std::string JolietName(std::string_view identifier) {
    std::string name;
    for (size_t i = 0; i + 1 < identifier.size(); i += 2) {
        char32_t unit = static_cast<unsigned char>(identifier[i]) << 8 | static_cast<unsigned char>(identifier[i + 1]);
        if (unit == ';') break;
        if (unit == 0) continue;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < identifier.size()) {
            const char32_t low =
                static_cast<unsigned char>(identifier[i + 2]) << 8 | static_cast<unsigned char>(identifier[i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // half a pair
        platform::AppendUtf8(name, unit);
    }
    return SafeImageName(std::move(name));
}

// A record of a directory's member: it fits its sector and holds its identifier, the volume
// number stands in both byte orders, and it is no directory's own "." or ".." record (which
// begin every directory, so one here is the start of the next).
bool IsMemberRecord(const unsigned char* record, size_t room) {
    const size_t length = record[0];
    const size_t idLength = record[32];
    if (length < 34 || length > room || 33 + idLength > length) return false;
    if (Little16(record + 28) != static_cast<uint16_t>(record[30] << 8 | record[31])) return false;
    return !(idLength == 1 && record[33] <= 1);
}

}  // namespace

ImageLayout ScanImageLayout(ByteSource& file, int64_t fallbackOffset) {
    ImageLayout layout{.SectorSize = 2048, .HeaderOffset = fallbackOffset, .FirstMark = 0};
    std::vector<unsigned char> head(static_cast<size_t>(std::clamp<int64_t>(file.Size(), 0, kScanLimit)));
    head.resize(file.ReadAt(0, head.data(), head.size()));
    int64_t first = -1;
    size_t matched = 0;
    for (size_t i = 0; i < head.size(); ++i) {
        if (head[i] != static_cast<unsigned char>(kMark[matched])) {
            matched = 0;
            if (head[i] != static_cast<unsigned char>(kMark[0])) continue;
        }
        if (++matched < kMark.size()) continue;
        matched = 0;
        const auto mark = static_cast<int64_t>(i) + 1;
        if (first < 0) {
            first = mark;
            continue;
        }
        // The marks stand one byte into consecutive descriptors, so their distance is the
        // sector size; sector 0 lies 16 sectors before the first one, and 8 bytes before its
        // user data (the subheader of a raw sector).
        const int64_t distance = mark - first;
        layout.SectorSize = static_cast<int32_t>(distance);
        layout.HeaderOffset = first - 14 - 16 * distance;
        if (IsSectorSize(distance)) {
            if (distance == kUserBytes) layout.HeaderOffset += 8;
            layout.FirstMark = first;
            return layout;
        }
        // A stray "CD001" in the data: measure from this mark on.
        first = mark;
    }
    layout.FirstMark = std::max<int64_t>(first, 0);
    return layout;
}

IsoRoot FindIsoRoot(ByteSource& file, const ImageLayout& layout, int64_t extentBase) {
    int64_t at = layout.HeaderOffset + 16 * static_cast<int64_t>(layout.SectorSize) + UserDataStart(layout.SectorSize);
    int64_t chosen = at;
    bool supplementary = false;
    for (;;) {
        unsigned char type = 0;
        if (file.ReadAt(at, &type, 1) != 1) break;
        if (type == 2) {
            chosen = at;
            supplementary = true;
        }
        at += layout.SectorSize;
        if (supplementary || type > 3 || at - layout.FirstMark > kDescriptorWalkLimit) break;
    }
    std::array<unsigned char, 4> extent{};
    file.ReadAt(chosen + 158, extent.data(), extent.size());
    IsoRoot root;
    root.Offset = (static_cast<int64_t>(Little32(extent.data())) - extentBase) * layout.SectorSize + layout.HeaderOffset;
    if (supplementary) {
        // Only the escape sequences of Joliet's three levels make its names 16-bit ones.
        std::array<char, 3> escape{};
        file.ReadAt(chosen + 88, escape.data(), escape.size());
        const std::string_view e(escape.data(), escape.size());
        root.Joliet = e == "%/@" || e == "%/C" || e == "%/E";
    }
    return root;
}

std::vector<int64_t> IsoRecordsOfMember(ByteSource& file, const IsoGeometry& geometry, int64_t dataOffset) {
    std::vector<int64_t> records;
    // The roots of every tree the descriptors name, up to the terminator.
    std::vector<int64_t> folders;
    const int64_t sectorSize = std::max(geometry.SectorSize, 1);
    int64_t at = geometry.HeaderOffset + 16 * sectorSize + UserDataStart(geometry.SectorSize);
    for (int n = 0; n < 64; ++n, at += sectorSize) {
        std::array<unsigned char, 6> head{};
        if (file.ReadAt(at, head.data(), head.size()) != head.size() ||
            std::string_view(reinterpret_cast<const char*>(head.data() + 1), 5) != kMark || head[0] == 255)
            break;
        std::array<unsigned char, 4> extent{};
        if ((head[0] == 1 || head[0] == 2) && file.ReadAt(at + 158, extent.data(), extent.size()) == extent.size())
            folders.push_back(ExtentPosition(Little32(extent.data()), geometry));
    }
    // Every folder once: a record that names a folder seen before (itself, an outer one)
    // is not walked again.
    std::vector<int64_t> seen;
    while (!folders.empty()) {
        const int64_t folder = folders.back();
        folders.pop_back();
        if (std::find(seen.begin(), seen.end(), folder) != seen.end()) continue;
        seen.push_back(folder);
        ListIsoDirectory(file, geometry, folder, [&](ListedMember&& m) {
            const auto data = static_cast<int64_t>(m.Packed);
            if (m.Name.ends_with('/')) {
                folders.push_back(data);
            } else if (data == dataOffset) {
                records.push_back(static_cast<int64_t>(NumberValue(m.Info)));
            }
            return true;
        });
    }
    return records;
}

std::optional<int64_t> IsoRecordTime(ByteSource& file, int64_t recordPosition) {
    // Years since 1900, month, day, hour, minute, second, quarter hours east of Greenwich.
    std::array<unsigned char, 7> d{};
    if (recordPosition <= 0 || file.ReadAt(recordPosition + 18, d.data(), d.size()) != d.size()) return std::nullopt;
    using namespace std::chrono;
    const year_month_day day{year{1900 + d[0]}, month{d[1]}, std::chrono::day{d[2]}};
    if (!day.ok() || d[3] > 23 || d[4] > 59 || d[5] > 59) return std::nullopt;
    const auto east = static_cast<int8_t>(d[6]);
    return duration_cast<seconds>(sys_days(day).time_since_epoch()).count() + d[3] * 3600 + d[4] * 60 + d[5] -
           east * 900;
}

namespace {

// The "." record that opens every directory: a folder's record with the one-byte identifier 0.
bool BeginsWithOwnRecord(ByteSource& file, const IsoGeometry& geometry, int64_t offset) {
    std::array<unsigned char, 34> record{};
    if (file.ReadAt(offset + UserDataStart(geometry.SectorSize), record.data(), record.size()) != record.size())
        return false;
    return record[0] >= 34 && record[32] == 1 && record[33] == 0 && (record[25] & 2) != 0;
}

// The most members a directory can hold by the length its "." record gives it: every record
// takes at least 34 bytes. 0 where the record cannot be read.
uint64_t MostMembers(ByteSource& file, const IsoGeometry& geometry, int64_t offset) {
    constexpr uint32_t kSmallestRecord = 34;
    std::array<unsigned char, 4> length{};
    if (file.ReadAt(offset + UserDataStart(geometry.SectorSize) + 10, length.data(), length.size()) != length.size())
        return 0;
    return Little32(length.data()) / kSmallestRecord;
}

}  // namespace

std::string IsoIdentifierName(std::string_view identifier, bool joliet) {
    if (joliet) return JolietName(identifier);
    identifier = identifier.substr(0, identifier.find(';'));
    std::string bytes;
    bytes.reserve(identifier.size());
    for (char c : identifier)
        if (c != '\0') bytes += c;
    return ImageNameText(bytes);
}

std::optional<int64_t> ListIsoDirectory(ByteSource& file, const IsoGeometry& geometry, int64_t offset,
                                        const MemberSink& sink) {
    if (offset < 10 || offset > file.Size()) return std::nullopt;
    const int32_t sectorSize = geometry.SectorSize;
    const int64_t start = UserDataStart(sectorSize);
    const auto readSize = static_cast<size_t>(std::max(sectorSize, 1));
    // The "." and ".." records are read where they stand, also in a sector cut short by the
    // end of the file (or measured too short by stray marks): zeros behind the bytes read.
    constexpr size_t kDotRecords = 512;
    std::vector<unsigned char> sector(std::max(readSize, kDotRecords));
    int64_t parent = 0;
    int64_t sectorsLeft = 1;
    bool first = true;
    for (int64_t q = offset; sectorsLeft > 0; q += sectorSize, --sectorsLeft) {
        const size_t got = file.ReadAt(q, sector.data(), readSize);
        if (got == 0) break;  // the directory runs past the end of the file
        if (got < kDotRecords) std::fill(sector.begin() + static_cast<std::ptrdiff_t>(got), sector.begin() + kDotRecords, 0);
        const auto end = static_cast<size_t>(std::min<int64_t>(start + kUserBytes, static_cast<int64_t>(got)));
        auto at = static_cast<size_t>(start);
        if (first) {
            first = false;
            // The directory's own "." record gives its length, ".." its parent.
            const uint32_t length = Little32(sector.data() + at + 10);
            sectorsLeft = length == 0 ? 0 : (static_cast<int64_t>(length) - 1) / kUserBytes + 1;
            at += sector[at];
            parent = ExtentPosition(Little32(sector.data() + at + 2), geometry);
            at += sector[at];
        }
        while (at < end && sector[at] != 0) {
            const unsigned char* record = sector.data() + at;
            // A directory that claims more than it holds runs into other directories or file
            // data: its end is the first record that cannot be one of its own.
            if (at + 33 > end || !IsMemberRecord(record, end - at)) return parent;
            const size_t idLength = record[32];
            std::string name =
                IsoIdentifierName(std::string_view(reinterpret_cast<const char*>(record + 33), idLength), geometry.Joliet);
            if ((record[25] & 2) != 0) name += '/';
            const uint32_t size = Little32(record + 10);
            const double data = size == 0 ? 0 : static_cast<double>(ExtentPosition(Little32(record + 2), geometry));
            const int64_t position = q + static_cast<int64_t>(at);
            if (!sink(NewMember(std::move(name), data, size, NumberText(position), position + 33))) return parent;
            at += record[0];
        }
    }
    return parent;
}

void ReadImageDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view type) {
    ArchiveListing& v = ActiveArchive(app);
    v.ArchiveType = std::string(type);
    fileName = JoinPath(ActiveSideState(app).CurrentPath, fileName);
    FileSource file;
    file.Open(fileName);  // one that does not open is measured as empty and says so below
    const ImageLayout layout = ScanImageLayout(file, app.Opt.ISOOffset);
    v.SectorSize = layout.SectorSize;
    v.ImageHeaderOffset = layout.HeaderOffset;
    if (layout.SectorSize == kUserBytes && ReadXboxImage(app, file)) return;
    const IsoRoot root = FindIsoRoot(file, layout, app.Opt.ISOAddress);
    v.ImageRootOffset = root.Offset;
    v.ImageJoliet = root.Joliet;
    v.ReadFailure = ListIsoDirectoryIntoSide(app, fileName, v.ImageRootOffset);
}

void ReadIsoDirectory(App& app, const std::string& imageFile, int64_t offset) {
    if (const std::string why = ListIsoDirectoryIntoSide(app, imageFile, offset); !why.empty())
        ReportUnreadableArchive(app, imageFile, why);
}

std::string ListIsoDirectoryIntoSide(App& app, const std::string& imageFile, int64_t offset) {
    ArchiveListing& v = ActiveArchive(app);
    const int64_t shown = v.ImageDirOffset;
    v.ImageDirOffset = offset;
    v.ArchiveSizeTotal = 0;
    v.ArchiveLast = 0;
    const IsoGeometry geometry{.SectorSize = v.SectorSize,
                               .HeaderOffset = v.ImageHeaderOffset,
                               .ExtentBase = app.Opt.ISOAddress,
                               .Joliet = v.ImageJoliet};
    int32_t count = 0;
    FileSource file;
    const bool opened = file.Open(JoinPath(ActiveSideState(app).CurrentPath, imageFile));
    if (opened) ReserveEntries(app, MostMembers(file, geometry, offset));
    std::optional<int64_t> parent = opened ? ListIsoDirectory(file, geometry, offset, Adder(app, count)) : std::nullopt;
    // Any directory begins with its own record: where none stands, the bytes are no directory.
    if (parent && !BeginsWithOwnRecord(file, geometry, offset)) {
        count = 0;
        parent.reset();
    }
    if (!parent) {
        // No entry of the listing before may stay on show as if it were in this directory,
        // and the way up leads back to the directory that was shown.
        v.ArchiveLast = -1;
        v.ImageParentOffset = shown;
        return !opened ? std::string(kUnreadableFile)
               : offset < 10 || offset >= file.Size()
                   ? "Its directory lies outside the file: the image is cut short, or no disc image."
                   : "Its directory at byte " + NumberText(offset) + " holds no directory records: the image is damaged.";
    }
    v.ImageParentOffset = *parent;
    SetDirType(app, app.ActiveSide, kDirTypeArchive);
    v.ArchiveLast = count - 1;
    return {};
}

// Disc images: one folder at a time, members copied out of the image and replaced in place.
// A BIN or NRG file is an image of another burner's layout.
constinit const ArchiveFormat kIsoFormat{.Name = "ISO", .Types = {"ISO"}, .NameEndings = {"BIN", "NRG"},
                                         .Read = ReadImageDirectory, .Road = ExtractionRoad::DiscImage,
                                         .RewritableMembers = true, .ShowsSectorSize = true};
constinit const ArchiveFormat kFcdFormat{.Name = "FCD", .Types = {"FCD"}, .Read = ReadImageDirectory,
                                         .Road = ExtractionRoad::DiscImage, .RewritableMembers = true};

}  // namespace zarvik

#include "archives/readers/tar.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "archives/readers/libarchive.h"
#include "archives/readers/registry.h"
#include "platform/filesystem.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr int64_t kTarBlock = 512;
// The header's first field: a name of up to 100 bytes, ended by a NUL when it is shorter.
constexpr size_t kNameField = 100;
// Longest name taken from a GNU long-name header; the rest of its data is skipped.
constexpr int64_t kMaxLongName = 4096;
// A pax header of a sparse member lists every data segment; more than this is not read.
constexpr int64_t kMaxPaxHeader = int64_t{1} << 20;

// The fields of the old GNU sparse header: four segments, the flag that extension blocks
// follow, and the size of the file with its holes; each extension block holds 21 segments
// and its own flag at byte 504.
constexpr size_t kSparseExtendedFlag = 482;
constexpr size_t kSparseRealSize = 483;
constexpr size_t kExtensionFlag = 504;

// A number field: octal digits after leading blanks, up to the first byte that is no digit
// (a field that begins with NULs is 0), or GNU's base-256 form (the first byte's high bit
// set) that sizes of 8 GiB and more need. A negative base-256 value is no size: 0.
uint64_t TarNumber(const unsigned char* field, size_t width) {
    uint64_t value = 0;
    if ((field[0] & 0x80) != 0) {
        if ((field[0] & 0x40) != 0) return 0;
        value = field[0] & 0x3F;
        for (size_t i = 1; i < width; ++i) {
            if (value > (UINT64_MAX >> 8)) return UINT64_MAX;
            value = value << 8 | field[i];
        }
        return value;
    }
    size_t i = 0;
    while (i + 1 < width && field[i] == ' ') ++i;
    for (; i + 1 < width && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 8 + (field[i] - '0');
    return value;
}

// What a pax extended header ("<length> <keyword>=<value>\n" records) says of the member
// that follows: its name and stored size, and for a sparse member its real name and size.
struct PaxRecords {
    std::string Path;
    std::optional<uint64_t> Size;
    std::string SparseName;
    std::optional<uint64_t> SparseSize;
};

std::optional<uint64_t> DecimalValue(std::string_view text) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

PaxRecords ReadPax(std::string_view data) {
    PaxRecords pax;
    while (!data.empty()) {
        size_t digits = 0;
        size_t length = 0;
        while (digits < data.size() && data[digits] >= '0' && data[digits] <= '9' && length < data.size())
            length = length * 10 + static_cast<size_t>(data[digits++] - '0');
        if (digits == 0 || length <= digits || length > data.size()) break;
        std::string_view record = data.substr(digits + 1, length - digits - 1);
        if (record.ends_with('\n')) record.remove_suffix(1);
        const size_t equals = record.find('=');
        const std::string_view keyword = record.substr(0, equals);
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : record.substr(equals + 1);
        if (keyword == "path") pax.Path = value;
        else if (keyword == "size") pax.Size = DecimalValue(value);
        else if (keyword == "GNU.sparse.name") pax.SparseName = value;
        // "size" in the formats 0.0 and 0.1, "realsize" in 1.0.
        else if (keyword == "GNU.sparse.size" || keyword == "GNU.sparse.realsize") pax.SparseSize = DecimalValue(value);
        data.remove_prefix(length);
    }
    return pax;
}

constexpr size_t kSumField = 148;
constexpr size_t kSumWidth = 8;

// The sum of a header's bytes with its own checksum field taken as blanks; old writers summed
// them as signed bytes.
struct HeaderSums {
    uint64_t Unsigned = 0;
    int64_t Signed = 0;
};

HeaderSums HeaderSum(const std::array<unsigned char, kTarBlock>& header) {
    HeaderSums sum;
    for (size_t i = 0; i < header.size(); ++i) {
        const unsigned char b = i >= kSumField && i < kSumField + kSumWidth ? ' ' : header[i];
        sum.Unsigned += b;
        sum.Signed += static_cast<signed char>(b);
    }
    return sum;
}

bool AllBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

void ListTar(ByteSource& file, const MemberSink& sink) {
    const int64_t end = file.Size();
    std::array<unsigned char, kTarBlock + 1> header{};
    // What a GNU long-name or pax header says of the member that follows.
    std::optional<PaxRecords> pending;
    for (int64_t h = 0; h < end;) {
        header.fill(0);
        const size_t got = file.ReadAt(h, header.data(), header.size());
        std::string_view name = UpToNul(header.data(), kNameField);
        uint64_t size = TarNumber(header.data() + 124, 12);
        if (name.empty()) break;  // the zero blocks at the end
        const unsigned char type = header[156];
        int64_t data = h + kTarBlock;
        if (type == 'L' || type == 'x') {
            std::string text(static_cast<size_t>(std::min<uint64_t>(size, type == 'L' ? kMaxLongName : kMaxPaxHeader)),
                             '\0');
            text.resize(file.ReadAt(data, text.data(), text.size()));
            if (!pending) pending.emplace();
            if (type == 'L') {
                pending->Path = UpToNul(reinterpret_cast<const unsigned char*>(text.data()), text.size());
            } else {
                PaxRecords pax = ReadPax(text);
                if (!pax.Path.empty()) pending->Path = std::move(pax.Path);
                pending->Size = pax.Size;
                pending->SparseName = std::move(pax.SparseName);
                pending->SparseSize = pax.SparseSize;
            }
        } else if (type == 'A' || type == 'V') {
            // A Solaris ACL header belongs to the member after it; a GNU volume label names
            // the tape. Neither is a member.
            pending.reset();
        } else if (type != 'g' && type != 'K') {
            std::string full;
            // The name is written over in place only where the header's own name field holds
            // it whole; a long-name, pax or prefix header keeps it elsewhere.
            bool inNameField = false;
            uint64_t shownSize = size;
            if (pending && !pending->SparseName.empty()) {
                full = std::move(pending->SparseName);
            } else if (pending && !pending->Path.empty()) {
                full = std::move(pending->Path);
            } else if (std::memcmp(header.data() + 257, "ustar\0", 6) == 0 && header[345] != 0) {
                // A POSIX ustar name longer than 100 bytes keeps its folders in the prefix field.
                full = std::string(UpToNul(header.data() + 345, 155)) + "/" + std::string(name);
            } else {
                full = std::string(name);
                inNameField = true;
            }
            const bool hasPaxSize = pending && pending->Size;
            if (hasPaxSize) size = shownSize = *pending->Size;
            if (pending && pending->SparseSize) shownSize = *pending->SparseSize;
            pending.reset();
            if (type == 'S') {
                // An old GNU sparse member: the size shown is that of the file with its holes,
                // and its data follows the blocks that list its further segments.
                shownSize = TarNumber(header.data() + kSparseRealSize, 12);
                for (bool more = header[kSparseExtendedFlag] != 0; more && data < end; data += kTarBlock) {
                    unsigned char flag = 0;
                    more = file.ReadAt(data + static_cast<int64_t>(kExtensionFlag), &flag, 1) == 1 && flag != 0;
                }
            }
            // A directory has no data blocks and no size, whatever an old writer put in its size
            // field; a hard link has none either unless a pax header gives it a size.
            if (type == '5' || ((type == '0' || type == '\0') && full.ends_with('/')) ||
                (type == '1' && !hasPaxSize)) {
                size = shownSize = 0;
            }
            // A "\" between folders, as some Windows tools write, is a "/".
            if (full.find('\\') != std::string::npos) std::replace(full.begin(), full.end(), '\\', '/');
            std::string shown = companion::MemberNameText(std::move(full));
            const int64_t namePosition = inNameField && shown == name ? h : kNoNamePosition;
            if (!AllBlank(shown) && !shown.empty() &&
                !sink(NewMember(std::move(shown), static_cast<double>(data), static_cast<double>(shownSize), NumberText(h),
                                namePosition)))
                return;
        }
        if (got < header.size()) break;  // the file ends inside (or right after) this header
        if (data > end || size > static_cast<uint64_t>(end - data)) break;  // the data runs past the end
        h = data + static_cast<int64_t>((size + kTarBlock - 1) / kTarBlock) * kTarBlock;
    }
}
std::string TarFailure(ByteSource& file) {
    std::array<unsigned char, kTarBlock> header{};
    const size_t got = file.ReadAt(0, header.data(), header.size());
    // An empty file, or one of the zero blocks that end an archive, is an empty archive.
    if (std::all_of(header.begin(), header.begin() + static_cast<std::ptrdiff_t>(got),
                    [](unsigned char b) { return b == 0; }))
        return {};
    if (got < header.size()) return "It is no TAR archive: it is shorter than one header.";
    const HeaderSums sum = HeaderSum(header);
    const uint64_t written = TarNumber(header.data() + kSumField, kSumWidth);
    if (written == sum.Unsigned || static_cast<int64_t>(written) == sum.Signed) return {};
    return "It is no TAR archive: the checksum of its first header does not hold.";
}

namespace {

bool RenewTarHeaderChecksum(std::string_view archive, int64_t namePosition) {
    // The name field begins the header.
    platform::File file;
    std::array<unsigned char, kTarBlock> header{};
    if (!file.Open(archive, platform::File::Mode::ReadWrite) ||
        file.ReadAt(namePosition, header.data(), header.size()) != kTarBlock)
        return false;
    // Six octal digits, a NUL and a blank, as tar writes it.
    std::array<char, kSumWidth> field{};
    std::snprintf(field.data(), field.size(), "%06o", static_cast<unsigned>(HeaderSum(header).Unsigned));
    field[7] = ' ';
    return file.Seek(namePosition + static_cast<int64_t>(kSumField)) &&
           file.Write(field.data(), field.size()) == static_cast<int64_t>(field.size());
}

}  // namespace

void ReadTarDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view /*type*/) {
    ListIntoActiveSide(app, fileName, "TAR", ListTar, kTarBlock, TarFailure);
}

namespace {
// The archive library extracts a TAR, plain or packed, through the same call.
constexpr LibraryCall kTarLibrary{.Code = companion::kArchiveCompressedTar, .CrcCode = 1, .Status = "TAR ..."};
}  // namespace

constinit const ArchiveFormat kTarFormat{.Name = "TAR", .Types = {"TAR"}, .Read = ReadTarDirectory,
                                         .Road = ExtractionRoad::Library, .Library = kTarLibrary,
                                         .KeepsFolders = true, .ListsShownFolder = true,
                                         .NameRule = {.Utf8Field = kNameField},
                                         .RenewHeader = RenewTarHeaderChecksum};

// A packed TAR is known by its whole suffix and listed through the archive library; the plain
// TAR's descriptor (above) says what its members keep.
constinit const ArchiveFormat kCompressedTarFormat{
    .Name = "TAR.GZ", .Types = {"TAR.GZ", "TGZ", "TAR.BZ2", "TAR.XZ", "TAR.ZST"}, .TypesAreSuffixes = true,
    .Read = ReadCompressedTarDirectory, .Road = ExtractionRoad::Library, .Library = kTarLibrary};

}  // namespace zarvik

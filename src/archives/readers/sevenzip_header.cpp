#include "archives/readers/sevenzip_header.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archives/byte_source.h"
#include "archives/readers/reader_support.h"
#include "platform/host_names.h"

namespace zarvik {
namespace {

// A header of 131,072 members with names of 30 characters takes some 12 MiB; an archive past
// these is left to the library, whose read is bounded in its own process.
constexpr uint64_t kMostHeaderBytes = uint64_t{16} << 20;
constexpr uint64_t kMostMembers = uint64_t{1} << 17;  // files, and folders of packed data
// 7-Zip's own coders take at most four streams in and out.
constexpr uint64_t kMostCoderStreams = 32;
constexpr size_t kSignatureHeaderBytes = 32;
constexpr std::string_view kSevenZipSignature{"7z\xBC\xAF\x27\x1C", 6};

// The header's property numbers.
enum : uint8_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnPackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCRC = 0x0A,
    kFolder = 0x0B,
    kCodersUnPackSize = 0x0C,
    kNumUnPackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kAnti = 0x10,
    kName = 0x11,
    kAttributes = 0x15,
    kEncodedHeader = 0x17,
};

constexpr uint64_t kCopyCoder = 0x00;
constexpr uint64_t kLzmaCoder = 0x030101;
constexpr uint64_t kLzma2Coder = 0x21;

// zlib takes a length of 32 bits; a header is held to 16 MiB.
uint32_t Crc(std::string_view bytes) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

uint32_t Bytes32(std::string_view b, size_t at) { return Little32(reinterpret_cast<const unsigned char*>(b.data() + at)); }

uint64_t Bytes64(std::string_view b, size_t at) { return Bytes32(b, at) | static_cast<uint64_t>(Bytes32(b, at + 4)) << 32; }

// The header's bytes read in turn. A read past the end leaves the reader failed and gives
// zeros, so that a walk checks once where it matters; every count that sizes a loop or an
// allocation is first held to the bytes left, each of its items taking at least one.
class HeaderBytes {
public:
    explicit HeaderBytes(std::string_view bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    size_t Left() const { return failed_ ? 0 : bytes_.size() - at_; }

    uint8_t Byte() {
        if (Left() < 1) return Fail(), 0;
        return static_cast<uint8_t>(bytes_[at_++]);
    }
    std::string_view Take(uint64_t n) {
        if (n > Left()) return Fail(), std::string_view();
        const std::string_view part = bytes_.substr(at_, n);
        at_ += n;
        return part;
    }
    // A number of one to nine bytes: the first byte's leading ones count the bytes that follow
    // (least significant first), its remaining bits are the highest.
    uint64_t Number() {
        const uint8_t first = Byte();
        uint64_t value = 0;
        uint8_t mask = 0x80;
        for (int i = 0; i < 8; ++i, mask >>= 1) {
            if ((first & mask) == 0) return value | static_cast<uint64_t>(first & (mask - 1)) << (8 * i);
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
        }
        return value;
    }
    // A count of items of at least one byte each: more than are left fails.
    uint64_t Count() {
        const uint64_t n = Number();
        if (n > Left()) Fail();
        return failed_ ? 0 : n;
    }
    // `count` flags, the first in the first byte's highest bit.
    std::vector<bool> Bits(uint64_t count) {
        if (count > uint64_t{8} * Left()) return Fail(), std::vector<bool>();
        std::vector<bool> bits(count);
        uint8_t byte = 0;
        for (uint64_t i = 0; i < count; ++i) {
            if (i % 8 == 0) byte = Byte();
            bits[i] = (byte & (0x80 >> (i % 8))) != 0;
        }
        return bits;
    }
    bool Expect(uint8_t id) {
        if (Byte() != id) Fail();
        return !failed_;
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool failed_ = false;
};

struct Coder {
    uint64_t Method = 0;
    std::string_view Properties;
    uint64_t InStreams = 1, OutStreams = 1;
};

// A folder of packed data; its coders and unpacked sizes are kept for the first only, the one
// a packed header is unpacked from.
struct Folder {
    std::vector<Coder> Coders;
    uint64_t OutStreams = 0;
    uint64_t PackedStreams = 0;
    std::vector<uint64_t> UnpackSizes;
    bool HasCrc = false;
    uint32_t Crc = 0;
    uint64_t UnpackStreams = 0;  // the files whose data it holds
};

struct StreamsInfo {
    uint64_t PackPosition = 0;
    std::vector<uint64_t> PackSizes;
    std::vector<Folder> Folders;
    uint64_t UnpackStreams = 0;
};

// The checksums of `count` items (at least one), led by a byte that says all have one, or else
// by the flags of those that have.
std::vector<std::optional<uint32_t>> ReadDigests(HeaderBytes& r, uint64_t count) {
    const bool all = r.Byte() != 0;
    if (count == 0 || (all && count > r.Left() / 4)) return r.Fail(), std::vector<std::optional<uint32_t>>();
    const std::vector<bool> defined = all ? std::vector<bool>(count, true) : r.Bits(count);
    if (r.Failed()) return {};
    std::vector<std::optional<uint32_t>> digests(count);
    for (uint64_t i = 0; i < count && !r.Failed(); ++i)
        if (defined[i]) {
            const std::string_view crc = r.Take(4);
            if (!r.Failed()) digests[i] = Bytes32(crc, 0);
        }
    return digests;
}

bool ReadPackInfo(HeaderBytes& r, StreamsInfo& s) {
    s.PackPosition = r.Number();
    const uint64_t count = r.Count();
    if (count == 0 || count > kMostMembers || !r.Expect(kSize)) return false;
    for (uint64_t i = 0; i < count && !r.Failed(); ++i) s.PackSizes.push_back(r.Number());
    const uint8_t next = r.Byte();
    if (next == kEnd) return !r.Failed();
    if (next != kCRC) return false;
    ReadDigests(r, count);
    return r.Expect(kEnd);
}

bool ReadFolder(HeaderBytes& r, Folder& f, bool keepCoders) {
    const uint64_t coders = r.Number();
    if (coders == 0 || coders > 4) return false;
    uint64_t inTotal = 0;
    for (uint64_t i = 0; i < coders && !r.Failed(); ++i) {
        const uint8_t flags = r.Byte();
        const size_t idBytes = flags & 0x0F;
        if ((flags & 0x80) != 0 || idBytes > 8) return false;
        Coder c;
        for (const char b : r.Take(idBytes)) c.Method = c.Method << 8 | static_cast<unsigned char>(b);
        if ((flags & 0x10) != 0) {
            c.InStreams = r.Number();
            c.OutStreams = r.Number();
            if (c.InStreams > kMostCoderStreams || c.OutStreams > kMostCoderStreams) return false;
        }
        if ((flags & 0x20) != 0) c.Properties = r.Take(r.Number());
        inTotal += c.InStreams;
        f.OutStreams += c.OutStreams;
        if (keepCoders) f.Coders.push_back(c);
    }
    if (r.Failed() || f.OutStreams == 0 || inTotal + 1 < f.OutStreams) return false;
    const uint64_t bindPairs = f.OutStreams - 1;
    if (bindPairs > r.Left()) return false;
    std::vector<uint64_t> boundIn;
    for (uint64_t i = 0; i < bindPairs && !r.Failed(); ++i) {
        boundIn.push_back(r.Number());
        r.Number();
    }
    f.PackedStreams = inTotal - bindPairs;
    if (f.PackedStreams == 1) {
        // The one stream no pair binds is the packed one; there must be one.
        uint64_t unbound = 0;
        while (unbound < inTotal && std::find(boundIn.begin(), boundIn.end(), unbound) != boundIn.end()) ++unbound;
        if (unbound == inTotal) return false;
    } else {
        if (f.PackedStreams > r.Left()) return false;
        for (uint64_t i = 0; i < f.PackedStreams && !r.Failed(); ++i) r.Number();
    }
    return !r.Failed();
}

bool ReadCodersInfo(HeaderBytes& r, StreamsInfo& s) {
    if (!r.Expect(kFolder)) return false;
    const uint64_t folders = r.Count();
    // Folders kept in another stream ("external") are left to the library.
    if (folders > kMostMembers || r.Byte() != 0) return false;
    s.Folders.resize(folders);
    for (Folder& f : s.Folders)
        if (!ReadFolder(r, f, &f == &s.Folders.front())) return false;
    if (!r.Expect(kCodersUnPackSize)) return false;
    for (Folder& f : s.Folders) {
        if (f.OutStreams > r.Left()) return false;
        for (uint64_t i = 0; i < f.OutStreams; ++i) {
            const uint64_t size = r.Number();
            if (&f == &s.Folders.front()) f.UnpackSizes.push_back(size);
        }
    }
    const uint8_t next = r.Byte();
    if (next == kEnd) return !r.Failed();
    if (next != kCRC) return false;
    const std::vector<std::optional<uint32_t>> crcs = ReadDigests(r, folders);
    if (r.Failed()) return false;
    for (size_t i = 0; i < s.Folders.size(); ++i) {
        s.Folders[i].HasCrc = crcs[i].has_value();
        s.Folders[i].Crc = crcs[i].value_or(0);
    }
    return r.Expect(kEnd);
}

bool ReadSubStreamsInfo(HeaderBytes& r, StreamsInfo& s) {
    uint64_t total = 0;
    uint8_t next = r.Byte();
    if (next == kNumUnPackStream) {
        for (Folder& f : s.Folders) {
            f.UnpackStreams = r.Number();
            // Each file of data is one member: no more than the reader takes.
            if (f.UnpackStreams > kMostMembers - total) return false;
            total += f.UnpackStreams;
        }
        next = r.Byte();
    } else {
        for (Folder& f : s.Folders) f.UnpackStreams = 1;
        total = s.Folders.size();
    }
    if (r.Failed()) return false;
    if (next == kSize) {
        for (const Folder& f : s.Folders) {
            if (f.UnpackStreams == 0) continue;
            if (f.UnpackStreams - 1 > r.Left()) return false;
            for (uint64_t i = 1; i < f.UnpackStreams; ++i) r.Number();
        }
        next = r.Byte();
    }
    if (next == kCRC) {
        uint64_t unknown = 0;
        for (const Folder& f : s.Folders)
            if (f.UnpackStreams != 1 || !f.HasCrc) unknown += f.UnpackStreams;
        ReadDigests(r, unknown);
        next = r.Byte();
    }
    s.UnpackStreams = total;
    return !r.Failed() && next == kEnd;
}

// `headerOffset`: where the header starts, after the signature header; no packed stream
// reaches into it.
bool ReadStreamsInfo(HeaderBytes& r, StreamsInfo& s, uint64_t headerOffset) {
    uint8_t next = r.Byte();
    if (next == kPackInfo) {
        if (!ReadPackInfo(r, s)) return false;
        uint64_t end = s.PackPosition;
        for (const uint64_t size : s.PackSizes) {
            if (end > headerOffset || size > headerOffset - end) return false;
            end += size;
        }
        if (end > headerOffset) return false;
        next = r.Byte();
    }
    if (next == kUnPackInfo) {
        if (!ReadCodersInfo(r, s)) return false;
        uint64_t packed = 0;
        for (const Folder& f : s.Folders) {
            packed += f.PackedStreams;
            if (packed > s.PackSizes.size()) return false;
        }
        next = r.Byte();
    }
    if (next == kSubStreamsInfo) {
        if (!ReadSubStreamsInfo(r, s)) return false;
        next = r.Byte();
    }
    return !r.Failed() && next == kEnd;
}

// The one folder of a packed header unpacked, where it is copied or packed by LZMA or LZMA2
// alone and unpacks to no more than the bound.
std::optional<std::string> UnpackHeader(ByteSource& file, const StreamsInfo& s) {
    if (s.Folders.size() != 1 || s.PackSizes.empty()) return std::nullopt;
    const Folder& f = s.Folders.front();
    if (f.Coders.size() != 1 || f.Coders[0].InStreams != 1 || f.Coders[0].OutStreams != 1 || f.UnpackSizes.size() != 1)
        return std::nullopt;
    const uint64_t packedSize = s.PackSizes.front();
    const uint64_t unpackedSize = f.UnpackSizes.front();
    if (unpackedSize == 0 || unpackedSize > kMostHeaderBytes || packedSize > kMostHeaderBytes) return std::nullopt;
    std::string packed(packedSize, '\0');
    const auto at = static_cast<int64_t>(kSignatureHeaderBytes + s.PackPosition);
    // ReadStreamsInfo held every packed stream to the bytes before the header.
    if (file.ReadAt(at, packed.data(), packed.size()) != packed.size()) return std::nullopt;

    std::string unpacked;
    const Coder& c = f.Coders[0];
    if (c.Method == kCopyCoder) {
        if (packedSize != unpackedSize) return std::nullopt;
        unpacked = std::move(packed);
    } else if (c.Method == kLzmaCoder || c.Method == kLzma2Coder) {
        lzma_filter filters[2] = {{c.Method == kLzmaCoder ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2, nullptr},
                                  {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, reinterpret_cast<const uint8_t*>(c.Properties.data()),
                                   c.Properties.size()) != LZMA_OK)
            return std::nullopt;
        // No distance reaches further back than the bytes unpacked, so a window as large as the
        // whole header is all the decoder needs, whatever size the properties ask for.
        auto* options = static_cast<lzma_options_lzma*>(filters[0].options);
        options->dict_size = static_cast<uint32_t>(
            std::clamp<uint64_t>(unpackedSize, LZMA_DICT_SIZE_MIN, std::max<uint64_t>(options->dict_size, LZMA_DICT_SIZE_MIN)));
        lzma_stream stream = LZMA_STREAM_INIT;
        const lzma_ret started = lzma_raw_decoder(&stream, filters);
        std::free(filters[0].options);
        if (started != LZMA_OK) return std::nullopt;
        stream.next_in = reinterpret_cast<const uint8_t*>(packed.data());
        stream.avail_in = packed.size();
        lzma_ret ret = LZMA_OK;
        // 7-Zip ends LZMA data without a marker: the header is whole when its size is out. The
        // room grows with what comes out, so that data that is no LZMA fails before the size
        // its header claims is ever taken.
        size_t out = 0;
        while (ret == LZMA_OK && out < unpackedSize) {
            if (out == unpacked.size())
                unpacked.resize(std::min<uint64_t>(unpackedSize, std::max<uint64_t>(uint64_t{64} << 10, out * 2)));
            stream.next_out = reinterpret_cast<uint8_t*>(unpacked.data()) + out;
            stream.avail_out = unpacked.size() - out;
            const size_t before = stream.avail_out + stream.avail_in;
            ret = lzma_code(&stream, LZMA_RUN);
            out = unpacked.size() - stream.avail_out;
            if (ret == LZMA_OK && stream.avail_out + stream.avail_in == before) break;
        }
        lzma_end(&stream);
        if (out != unpackedSize || (ret != LZMA_OK && ret != LZMA_STREAM_END)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (f.HasCrc && Crc(unpacked) != f.Crc) return std::nullopt;
    return unpacked;
}

// UTF-16LE to UTF-8; nullopt for half a surrogate pair.
std::optional<std::string> NameText(std::string_view utf16) {
    std::string name;
    name.reserve(utf16.size() / 2);
    for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
        char32_t unit = static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1]) << 8;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= utf16.size()) return std::nullopt;
            const char32_t low = static_cast<unsigned char>(utf16[i + 2]) | static_cast<unsigned char>(utf16[i + 3]) << 8;
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        platform::AppendUtf8(name, unit);
    }
    return name;
}

std::optional<std::vector<SevenZipHeaderMember>> ReadHeader(HeaderBytes& r, uint64_t headerOffset) {
    uint8_t next = r.Byte();
    if (next == kArchiveProperties) {
        for (uint8_t id = r.Byte(); id != kEnd && !r.Failed(); id = r.Byte()) r.Take(r.Number());
        next = r.Byte();
    }
    StreamsInfo mainStreams;
    if (next == kMainStreamsInfo) {
        if (!ReadStreamsInfo(r, mainStreams, headerOffset)) return std::nullopt;
        next = r.Byte();
    }
    // An archive of no files, or additional streams, are left to the library.
    if (r.Failed() || next != kFilesInfo) return std::nullopt;

    const uint64_t files = r.Count();
    if (files > kMostMembers) return std::nullopt;
    std::vector<bool> emptyStream, emptyFile;
    uint64_t emptyStreams = 0;
    std::vector<uint32_t> attributes;
    std::string_view names;
    bool named = false;
    for (;;) {
        const uint8_t id = r.Byte();
        if (r.Failed()) return std::nullopt;
        if (id == kEnd) break;
        HeaderBytes property(r.Take(r.Number()));
        if (r.Failed()) return std::nullopt;
        // As 7-Zip reads them, the properties a name needs take their whole size, no more.
        bool whole = true;
        switch (id) {
            case kEmptyStream:
                if (!emptyStream.empty()) return std::nullopt;
                emptyStream = property.Bits(files);
                emptyStreams = static_cast<uint64_t>(std::count(emptyStream.begin(), emptyStream.end(), true));
                break;
            case kEmptyFile:
                if (emptyStreams == 0) break;
                if (!emptyFile.empty()) return std::nullopt;
                emptyFile = property.Bits(emptyStreams);
                break;
            // Items that delete on an update: the listing of such an archive is left to the library.
            case kAnti: return std::nullopt;
            case kName: {
                // Names kept in another stream are left to the library.
                if (property.Byte() != 0 || named) return std::nullopt;
                names = property.Take(property.Left());
                if (names.size() % 2 != 0 || names.size() / 4 < files) return std::nullopt;
                named = true;
                break;
            }
            case kAttributes: {
                if (!attributes.empty() || property.Byte() == 0 || property.Byte() != 0) return std::nullopt;
                if (files > property.Left() / 4) return std::nullopt;
                for (uint64_t i = 0; i < files; ++i) attributes.push_back(Bytes32(property.Take(4), 0));
                break;
            }
            default: whole = false; break;  // times, padding: nothing a name needs
        }
        if (property.Failed() || (whole && property.Left() != 0)) return std::nullopt;
    }
    if (!named || !r.Expect(kEnd)) return std::nullopt;

    std::vector<SevenZipHeaderMember> members;
    members.reserve(files);
    size_t empty = 0;        // items of the list of empty files
    uint64_t withData = 0;   // files whose data some folder holds
    size_t folder = 0;       // the folder of the next file with data, and how many it has had
    uint64_t inFolder = 0;
    for (uint64_t i = 0; i < files; ++i) {
        const size_t end = [&] {
            for (size_t at = 0; at + 1 < names.size(); at += 2)
                if (names[at] == 0 && names[at + 1] == 0) return at;
            return names.size();
        }();
        if (end >= names.size()) return std::nullopt;
        std::optional<std::string> name = NameText(names.substr(0, end));
        names.remove_prefix(end + 2);
        if (!name) return std::nullopt;

        SevenZipHeaderMember m{.Name = std::move(*name)};
        const bool hasData = emptyStream.empty() || !emptyStream[i];
        // The high half of the attributes is the member's mode where a Unix host wrote it.
        const uint32_t mode = attributes.empty() ? 0 : attributes[i] >> 16;
        const bool modeIsFolder = (mode & 0170000) == 0040000;
        if (hasData) {
            if (withData++ >= mainStreams.UnpackStreams) return std::nullopt;
            m.Folder = modeIsFolder;
        } else {
            const bool folderFlag = emptyFile.empty() || !emptyFile[empty++];
            m.Folder = folderFlag || modeIsFolder;
            m.NoData = true;
        }
        // Every file of data (and any member after the first of a folder) falls in a folder
        // that holds files: a header that gives more than its folders hold is damaged.
        if (hasData || inFolder != 0) {
            if (inFolder == 0) {
                while (folder < mainStreams.Folders.size() && mainStreams.Folders[folder].UnpackStreams == 0) ++folder;
                if (folder >= mainStreams.Folders.size()) return std::nullopt;
            }
            if (hasData && ++inFolder >= mainStreams.Folders[folder].UnpackStreams) {
                ++folder;
                inFolder = 0;
            }
        }
        members.push_back(std::move(m));
    }
    if (!names.empty()) return std::nullopt;
    return members;
}

}  // namespace

std::optional<std::vector<SevenZipHeaderMember>> ReadSevenZipHeader(ByteSource& file) {
    std::string start(kSignatureHeaderBytes, '\0');
    if (file.Size() < static_cast<int64_t>(kSignatureHeaderBytes) || file.ReadAt(0, start.data(), start.size()) != start.size())
        return std::nullopt;
    if (!start.starts_with(kSevenZipSignature) || start[6] != 0) return std::nullopt;
    if (Crc(std::string_view(start).substr(12, 20)) != Bytes32(start, 8)) return std::nullopt;
    const uint64_t offset = Bytes64(start, 12);
    const uint64_t size = Bytes64(start, 20);
    const auto room = static_cast<uint64_t>(file.Size()) - kSignatureHeaderBytes;
    if (size == 0 || size > kMostHeaderBytes || offset > room || size > room - offset) return std::nullopt;
    std::string header(size, '\0');
    if (file.ReadAt(static_cast<int64_t>(kSignatureHeaderBytes + offset), header.data(), header.size()) != header.size() ||
        Crc(header) != Bytes32(start, 28))
        return std::nullopt;

    HeaderBytes r(header);
    const uint8_t id = r.Byte();
    if (id == kHeader) return ReadHeader(r, offset);
    if (id != kEncodedHeader) return std::nullopt;
    StreamsInfo packedHeader;
    if (!ReadStreamsInfo(r, packedHeader, offset)) return std::nullopt;
    const std::optional<std::string> unpacked = UnpackHeader(file, packedHeader);
    if (!unpacked) return std::nullopt;
    HeaderBytes inner(*unpacked);
    // A header packed twice is left to the library.
    if (inner.Byte() != kHeader) return std::nullopt;
    return ReadHeader(inner, offset);
}

}  // namespace zarvik

#include "shared/companion/tar_members.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/filesystem.h"
#include "shared/textfile.h"

namespace zarvik::companion {

namespace {

constexpr int64_t kTarBlockSize = 512;
constexpr size_t kTarBufferSize = size_t{1} << 20;
// The longest GNU long name or pax header read here; a longer one is the library's.
constexpr int64_t kMaxExtension = 64 * 1024;

// The header's fields.
constexpr size_t kNameField = 0, kModeField = 100, kSizeField = 124, kTimeField = 136, kSumField = 148;
constexpr size_t kTypeField = 156, kLinkField = 157, kMagicField = 257, kPrefixField = 345;

int64_t Padded(int64_t size) { return (size + kTarBlockSize - 1) / kTarBlockSize * kTarBlockSize; }

std::string_view Field(const unsigned char* p, size_t width) {
    const auto* text = reinterpret_cast<const char*>(p);
    return {text, static_cast<size_t>(std::find(text, text + width, '\0') - text)};
}

// An octal field: blanks, digits, then only NULs and blanks (none at all is 0). Anything
// else, GNU's base-256 numbers among them, is left to the library.
std::optional<int64_t> Octal(const unsigned char* field, size_t width) {
    size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    int64_t value = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value > (INT64_MAX >> 3)) return std::nullopt;
        value = value * 8 + (field[i] - '0');
    }
    for (; i < width; ++i)
        if (field[i] != '\0' && field[i] != ' ') return std::nullopt;
    return value;
}

std::optional<int64_t> Decimal(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

uint32_t ByteSum(const unsigned char* h) {
    uint32_t sum = 0;
    for (size_t i = 0; i < kTarBlockSize; ++i) sum += h[i];
    return sum;
}

// The sum of the header's bytes with the checksum field read as blanks, the way every writer
// makes it (the library also takes a sum of signed bytes, which old writers made).
bool ChecksumHolds(const unsigned char* h, uint32_t byteSum) {
    const std::optional<int64_t> stored = Octal(h + kSumField, 8);
    for (size_t i = kSumField; i < kSumField + 8; ++i) byteSum -= h[i];
    byteSum += 8 * ' ';
    return stored && *stored == byteSum;
}

bool IsPosix(const unsigned char* h) { return std::string_view(reinterpret_cast<const char*>(h + kMagicField), 8) == std::string_view("ustar\0" "00", 8); }
bool IsGnu(const unsigned char* h) { return std::string_view(reinterpret_cast<const char*>(h + kMagicField), 8) == std::string_view("ustar  \0", 8); }

// What a pax header says of the member after it.
struct Pax {
    std::optional<std::string> Path, LinkName;
    std::optional<int64_t> Size, Modified;
};

// Keywords that change nothing the extraction makes.
bool Ignored(std::string_view keyword) {
    for (const std::string_view plain : {"atime", "ctime", "uid", "gid", "uname", "gname", "comment", "SCHILY.dev",
                                         "SCHILY.ino", "SCHILY.nlink"})
        if (keyword == plain) return true;
    return keyword.starts_with("SCHILY.xattr.") || keyword.starts_with("LIBARCHIVE.xattr.");
}

// A time in whole seconds; its fraction is dropped, as the library's seconds drop it.
std::optional<int64_t> Seconds(std::string_view text) {
    const size_t point = text.find('.');
    if (point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (!std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    }
    return Decimal(text.substr(0, point));
}

// The records "<length> <keyword>=<value>\n"; false for any record this reader does not take.
bool ReadPax(std::string_view data, Pax& pax) {
    while (!data.empty()) {
        const size_t space = data.find(' ');
        const std::optional<int64_t> length = Decimal(data.substr(0, space));
        if (space == std::string_view::npos || !length || *length <= static_cast<int64_t>(space) + 1 ||
            *length > static_cast<int64_t>(data.size()) || data[static_cast<size_t>(*length) - 1] != '\n')
            return false;
        const std::string_view record = data.substr(space + 1, static_cast<size_t>(*length) - space - 2);
        data.remove_prefix(static_cast<size_t>(*length));
        const size_t equals = record.find('=');
        if (equals == 0 || equals == std::string_view::npos) return false;
        const std::string_view keyword = record.substr(0, equals);
        const std::string_view value = record.substr(equals + 1);
        if (keyword == "path" && !value.empty()) pax.Path = std::string(value);
        else if (keyword == "linkpath" && !value.empty()) pax.LinkName = std::string(value);
        else if (keyword == "size" && (pax.Size = Decimal(value))) continue;
        else if (keyword == "mtime" && (pax.Modified = Seconds(value))) continue;
        else if (!Ignored(keyword)) return false;
    }
    return true;
}

}  // namespace

TarMembers::TarMembers(const platform::File& file)
    : file_(file), fileSize_(std::max<int64_t>(file.Size(), 0)), buffer_(kTarBufferSize) {}

const unsigned char* TarMembers::Bytes(int64_t at, size_t size) {
    if (at >= bufferStart_ && at + static_cast<int64_t>(size) <= bufferStart_ + static_cast<int64_t>(bufferFill_))
        return buffer_.Data() + (at - bufferStart_);
    // No header or extension read here is larger than the buffer.
    if (size > kTarBufferSize) return nullptr;
    bufferStart_ = at;
    const int64_t n = file_.ReadAt(at, buffer_.Data(), kTarBufferSize);
    bufferFill_ = n > 0 ? static_cast<size_t>(n) : 0;
    return bufferFill_ >= size ? buffer_.Data() : nullptr;
}

TarMembers::Step TarMembers::Next(TarMember& member) {
    groupStart_ = next_;
    dataSize_ = dataRead_ = 0;
    std::optional<std::string> longName, longLink;
    std::optional<Pax> pax;
    for (int64_t at = next_;;) {
        // A file that ends where a member would begin has no more members.
        if (at == fileSize_ && at == groupStart_) return Step::End;
        const unsigned char* h = Bytes(at, kTarBlockSize);
        if (h == nullptr) return Step::Other;
        // Only a block of zeros sums to 0: the end of the archive.
        const uint32_t byteSum = ByteSum(h);
        if (byteSum == 0) return at == groupStart_ ? Step::End : Step::Other;
        const std::optional<int64_t> stored = Octal(h + kSizeField, 12);
        if (!ChecksumHolds(h, byteSum) || !(IsPosix(h) || IsGnu(h)) || !stored) return Step::Other;
        const int64_t data = at + kTarBlockSize;
        const char type = static_cast<char>(h[kTypeField]);
        if (type == 'L' || type == 'K' || type == 'x') {
            if (*stored > kMaxExtension || *stored > fileSize_ - data) return Step::Other;
            // One of each kind, and pax alone: mixtures are the library's.
            std::optional<std::string>& text = type == 'L' ? longName : longLink;
            if (pax || (type != 'x' && text) || (type == 'x' && (longName || longLink))) return Step::Other;
            const unsigned char* body = Bytes(data, static_cast<size_t>(*stored));
            if (body == nullptr) return Step::Other;
            const std::string_view bytes(reinterpret_cast<const char*>(body), static_cast<size_t>(*stored));
            if (type == 'x') {
                if (!ReadPax(bytes, pax.emplace())) return Step::Other;
            } else {
                text = std::string(bytes.substr(0, bytes.find('\0')));
            }
            at = data + Padded(*stored);
            continue;
        }
        TarMember m;
        switch (type) {
            case '0': case '\0': case '7': m.Type = TarMember::Kind::File; break;
            case '5': m.Type = TarMember::Kind::Folder; break;
            case '2': m.Type = TarMember::Kind::SymbolicLink; break;
            case '1': m.Type = TarMember::Kind::HardLink; break;
            default: return Step::Other;
        }
        const std::optional<int64_t> mode = Octal(h + kModeField, 8);
        const std::optional<int64_t> modified = Octal(h + kTimeField, 12);
        if (!mode || !modified) return Step::Other;
        m.Perm = static_cast<uint32_t>(*mode & 07777);
        m.Modified = *modified;
        m.Size = *stored;
        if (longName) {
            m.Path = std::move(*longName);
        } else if (IsPosix(h) && h[kPrefixField] != 0) {
            // A POSIX name longer than 100 bytes keeps its folders in the prefix field.
            m.Path = Field(h + kPrefixField, 155);
            if (!m.Path.ends_with('/')) m.Path += '/';
            m.Path += Field(h + kNameField, 100);
        } else {
            m.Path = Field(h + kNameField, 100);
        }
        m.LinkName = longLink ? std::move(*longLink) : std::string(Field(h + kLinkField, 100));
        if (pax) {
            if (pax->Path) m.Path = std::move(*pax->Path);
            if (pax->LinkName) m.LinkName = std::move(*pax->LinkName);
            if (pax->Size) m.Size = *pax->Size;
            if (pax->Modified) m.Modified = *pax->Modified;
        }
        // An old writer's folder is a file whose name ends in "/".
        if (m.Type == TarMember::Kind::File && m.Path.ends_with('/')) m.Type = TarMember::Kind::Folder;
        // What the library does with data after a folder or link, or with a name that is
        // empty or no UTF-8, is its own.
        if ((m.Type != TarMember::Kind::File && m.Size != 0) || m.Size > fileSize_ - data || m.Path.empty() ||
            !IsValidUtf8(m.Path) || !IsValidUtf8(m.LinkName))
            return Step::Other;
        if (m.Type != TarMember::Kind::SymbolicLink && m.Type != TarMember::Kind::HardLink) m.LinkName.clear();
        dataStart_ = data;
        dataSize_ = m.Size;
        next_ = data + Padded(m.Size);
        member = std::move(m);
        return Step::Member;
    }
}

TarMembers::Piece TarMembers::Read(const char*& data, size_t& size, int64_t& offset) {
    offset = dataRead_;
    if (dataRead_ >= dataSize_) return Piece::End;
    const int64_t at = dataStart_ + dataRead_;
    const bool held = at >= bufferStart_ && at < bufferStart_ + static_cast<int64_t>(bufferFill_);
    if (!held && Bytes(at, 1) == nullptr) return Piece::Failed;
    const int64_t inBuffer = bufferStart_ + static_cast<int64_t>(bufferFill_) - at;
    size = static_cast<size_t>(std::min(dataSize_ - dataRead_, inBuffer));
    data = reinterpret_cast<const char*>(buffer_.Data() + (at - bufferStart_));
    dataRead_ += static_cast<int64_t>(size);
    return Piece::Data;
}

}  // namespace zarvik::companion

#include "archives/readers/tar.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr int64_t kTarBlock = 512;
// Longest name taken from a GNU long-name or pax header; the rest of its data is skipped.
constexpr int64_t kMaxLongName = 4096;

// The "path" record of a pax extended header ("<length> path=<name>\n" records).
std::string PaxPath(std::string_view data) {
    while (!data.empty()) {
        size_t digits = 0;
        size_t length = 0;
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

bool AllBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

}  // namespace

void ListTar(ByteSource& file, const MemberSink& sink) {
    const int64_t end = file.Size();
    std::array<unsigned char, kTarBlock + 1> header{};
    std::string longName;  // from a GNU long-name or pax header, for the member that follows
    bool haveLongName = false;
    for (int64_t h = 0; h < end;) {
        header.fill(0);
        const size_t got = file.ReadAt(h, header.data(), header.size());
        std::string_view name = UpToNul(header.data(), 100);
        uint64_t size = 0;
        for (int i = 124; i <= 134; ++i) size = size * 8 + static_cast<uint64_t>(std::max(header[i] - 48, 0));
        if (name.empty()) break;  // the zero blocks at the end
        const unsigned char type = header[156];
        const int64_t data = h + kTarBlock;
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
                !sink(NewMember(ArchiveNameText(full), static_cast<double>(data), static_cast<double>(size),
                                NumberText(h), h)))
                return;
        }
        if (got < header.size()) break;  // the file ends inside (or right after) this header
        h = data + static_cast<int64_t>((size + kTarBlock - 1) / kTarBlock) * kTarBlock;
    }
}

void ReadTarDirectory(App& app, std::string& fileName, const ArchiveReader& /*reader*/, std::string_view /*type*/) {
    ListIntoActiveSide(app, fileName, "TAR", ListTar);
}

}  // namespace zarvik

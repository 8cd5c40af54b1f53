#include "tools/backup_catalogue.h"

#include "shared/textfile.h"

namespace zarvik {

namespace {

constexpr size_t kNameAt = 12;
constexpr size_t kRecordsAt = 184;
constexpr size_t kDirectoryRecord = 21;
constexpr size_t kFileRecord = 30;
constexpr std::string_view kIndent = "    ";

// The text from `at` up to a zero byte, the end of `limit` bytes or the end of the file.
std::string NameAt(std::string_view bytes, size_t at, size_t limit) {
    if (at >= bytes.size()) return {};
    std::string_view name = bytes.substr(at, limit);
    name = name.substr(0, name.find('\0'));
    return DecodeAnsiOrUtf8(name);
}

}  // namespace

std::optional<std::vector<std::string>> CatalogueLines(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != 'C') return std::nullopt;
    std::vector<std::string> lines{"Backup Name: " + NameAt(bytes, kNameAt, kRecordsAt - kNameAt), " "};
    std::string indent;
    for (size_t at = kRecordsAt; at < bytes.size();) {
        const auto type = static_cast<unsigned char>(bytes[at]);
        // A name belongs to its record: it never runs into the next one.
        if (type == 0xDA) {
            lines.push_back(indent + NameAt(bytes, at + 2, kDirectoryRecord - 2) + "   (DIR)");
            indent += kIndent;
            at += kDirectoryRecord;
        } else if (type == 0xDB) {
            lines.push_back(indent + NameAt(bytes, at + 2, kFileRecord - 2));
            at += kFileRecord;
        } else if (type == 0xDC) {
            if (indent.size() >= kIndent.size()) indent.resize(indent.size() - kIndent.size());
            at += 1;
        } else {
            break;
        }
    }
    return lines;
}

}  // namespace zarvik

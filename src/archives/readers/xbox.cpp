#include "archives/readers/xbox.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

constexpr int64_t kXboxSector = 2048;
constexpr int64_t kDescriptorPosition = 32 * kXboxSector;
constexpr std::string_view kSignature = "MICROSOFT*XBOX*MEDIA";
constexpr std::string_view kTextReadError = "Error reading XBox Media ! Using read data !";
// Deeper than any disc's folders, and far larger than any disc's table: a damaged image.
constexpr int kMaxDepth = 64;
constexpr uint32_t kMaxTableBytes = 32U << 20;
// An entry: left and right subtree links (in 4-byte units from the table's start), start
// sector, size, attributes, name length, then the name.
constexpr size_t kEntryHead = 14;
constexpr uint8_t kFolderAttribute = 0x10;

// The entry a subtree link names; none for 0 and for the 0xFFFF of the padding.
std::optional<size_t> LinkedEntry(uint16_t link) {
    if (link == 0 || link == 0xFFFF) return std::nullopt;
    return static_cast<size_t>(link) * 4;
}

class XboxWalk {
public:
    XboxWalk(ByteSource& file, const MemberSink& sink) : file_(file), sink_(sink), budget_(file.Size()) {}

    bool Table(uint32_t sector, uint32_t size, const std::string& prefix, int depth);

private:
    bool Entry(const std::vector<unsigned char>& table, size_t at, int64_t tablePosition, const std::string& prefix,
               int depth);

    ByteSource& file_;
    const MemberSink& sink_;
    // Real tables lie apart inside the file: together they are never larger than the file.
    int64_t budget_;
    std::unordered_set<uint32_t> tables_;
};

bool XboxWalk::Table(uint32_t sector, uint32_t size, const std::string& prefix, int depth) {
    const int64_t position = static_cast<int64_t>(sector) * kXboxSector;
    if (depth > kMaxDepth || !tables_.insert(sector).second || position >= file_.Size() || size > kMaxTableBytes)
        return false;
    budget_ -= size;
    if (budget_ < 0) return false;
    std::vector<unsigned char> table(size);
    table.resize(file_.ReadAt(position, table.data(), table.size()));
    bool whole = table.size() == size;
    // A table of padding alone is an empty folder.
    if (table.size() < kEntryHead || Little16(table.data()) == 0xFFFF) return whole;
    // The entries form a binary tree from the first one; taken in order, left subtree first.
    std::vector<bool> seen(table.size() / 4 + 1);
    std::vector<size_t> path;
    std::optional<size_t> next = 0;
    while (next || !path.empty()) {
        while (next) {
            const size_t at = *next;
            next.reset();
            if (at + kEntryHead > table.size()) {
                whole = false;  // a link out of the table
                break;
            }
            if (seen[at / 4]) return false;  // a link back up the tree
            seen[at / 4] = true;
            path.push_back(at);
            next = LinkedEntry(Little16(table.data() + at));
        }
        if (path.empty()) break;
        const size_t at = path.back();
        path.pop_back();
        if (!Entry(table, at, position, prefix, depth)) return false;
        next = LinkedEntry(Little16(table.data() + at + 2));
    }
    return whole;
}

bool XboxWalk::Entry(const std::vector<unsigned char>& table, size_t at, int64_t tablePosition,
                     const std::string& prefix, int depth) {
    const unsigned char* e = table.data() + at;
    const uint32_t start = Little32(e + 4);
    const uint32_t size = Little32(e + 8);
    const bool folder = (e[12] & kFolderAttribute) != 0;
    const size_t nameLength = std::min<size_t>(e[13], table.size() - at - kEntryHead);
    std::string name =
        prefix + ImageNameText(std::string_view(reinterpret_cast<const char*>(e + kEntryHead), nameLength));
    if (folder) name += '/';
    const int64_t namePosition = tablePosition + static_cast<int64_t>(at + kEntryHead);
    ListedMember member =
        NewMember(name, static_cast<double>(start) * kXboxSector, size, NumberText(namePosition + 1), kNoNamePosition);
    member.IsDir = folder ? kTrue : kFalse;
    if (!sink_(std::move(member))) return false;
    if (folder && size != 0 && start != 0) return Table(start, size, name, depth + 1);
    return true;
}

}  // namespace

std::optional<XboxRoot> ProbeXboxImage(ByteSource& file) {
    std::array<unsigned char, 28> descriptor{};
    if (file.ReadAt(kDescriptorPosition, descriptor.data(), descriptor.size()) != descriptor.size() ||
        std::memcmp(descriptor.data(), kSignature.data(), kSignature.size()) != 0)
        return std::nullopt;
    return XboxRoot{.Sector = Little32(descriptor.data() + 20), .Size = Little32(descriptor.data() + 24)};
}

bool ListXboxTables(ByteSource& file, const XboxRoot& root, const MemberSink& sink) {
    return XboxWalk(file, sink).Table(root.Sector, root.Size, "", 0);
}

bool ReadXboxImage(App& app, ByteSource& file) {
    const std::optional<XboxRoot> root = ProbeXboxImage(file);
    if (!root) return false;
    ArchiveListing& v = ActiveArchive(app);
    v.ArchiveType = "XBX";
    v.ArchiveLast = 0;
    int32_t count = 0;
    const bool whole = ListXboxTables(file, *root, Adder(app, count));
    if ((!whole || count == 0) && !IsSet(app.UserAbort)) MessageBox(app, kTextReadError);
    SetDirType(app, app.ActiveSide, kDirTypeArchive);
    v.ArchiveLast = count - 1;
    return true;
}

// Opened as a disc image (iso9660.cpp) and listed whole: its members keep their folders and
// come out as byte ranges of the image.
constinit const ArchiveFormat kXboxFormat{.Name = "XBX", .Road = ExtractionRoad::Container, .KeepsFolders = true};

}  // namespace zarvik

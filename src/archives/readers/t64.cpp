#include "archives/readers/t64.h"

#include <algorithm>
#include <array>

#include "archives/readers/d64.h"
#include "shared/strings.h"
#include "archives/readers/registry.h"

namespace zarvik {

namespace {

constexpr int64_t kCountPosition = 34;
constexpr int64_t kFirstEntry = 64;
constexpr int64_t kT64EntryBytes = 32;
constexpr int64_t kNameOffset = 16;
// Tape writers that knew no end address wrote 0xC3C6 after a start of 0x0801: such a program
// runs to the end of the file.
constexpr int64_t kUnknownSize = 48071;

// The 16 name bytes with their padding; "-Empty-" for a blank name.
std::string T64Name(const unsigned char* field) {
    const std::string bytes = CommodoreNameBytes(field, true);
    const bool blank = std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return c == ' ' || static_cast<unsigned char>(c) == 0xA0;
    });
    return blank ? std::string("-Empty-") : ImageNameText(bytes);
}

}  // namespace

void ListT64(ByteSource& file, const MemberSink& sink) {
    std::array<unsigned char, 2> countField{};
    if (file.ReadAt(kCountPosition, countField.data(), countField.size()) != countField.size()) return;
    const int count = Little16(countField.data());
    std::array<unsigned char, kT64EntryBytes> entry{};
    for (int i = 0; i < count; ++i) {
        const int64_t at = kFirstEntry + i * kT64EntryBytes;
        if (file.ReadAt(at, entry.data(), entry.size()) != entry.size()) break;
        if (entry[0] == 0) continue;  // a free slot
        const int64_t start = Little16(entry.data() + 2);
        const int64_t end = Little16(entry.data() + 4);
        const int64_t data = Little32(entry.data() + 8);
        int64_t size = end - start + 2;
        if (size == kUnknownSize) size = file.Size() - data + 2;
        ListedMember m = NewMember(T64Name(entry.data() + kNameOffset), static_cast<double>(data),
                                   static_cast<double>(size), NumberText(at + kNameOffset), at + kNameOffset);
        m.ImageOffset = static_cast<int32_t>(start);
        if (!sink(std::move(m))) return;
    }
}

void ReadT64Directory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view /*type*/) {
    ListIntoActiveSide(app, fileName, "T64", ListT64);
}

// A tape image's programs come out with their load address in front; a name is at most 16
// characters, padded with blanks.
constinit const ArchiveFormat kT64Format{.Name = "T64", .Types = {"T64"}, .CompanionCodes = {8},
                                         .Read = ReadT64Directory, .Road = ExtractionRoad::Container,
                                         .TapeLoadAddress = true,
                                         .NameRule = {.Longest = 16, .Pad = U' ', .TildeIsSlash = true}};

}  // namespace zarvik

#include "archives/readers/cab.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "shared/paths.h"
#include "shared/textfile.h"
#include "archives/readers/registry.h"
#include "shared/companion/companion.h"

namespace zarvik {

namespace {

// The attribute that marks a name stored in UTF-8.
constexpr uint16_t kNameIsUtf8 = 0x80;

// A cabinet does not say which code page its other names are in. Japanese ones are common,
// and there the second byte of a character may be 0x5C, the "\" that other names have
// between folders: such a name is read as Shift-JIS before the folders are split.
std::string CabNameText(std::string_view bytes, uint16_t attributes) {
    if ((attributes & kNameIsUtf8) == 0 && !IsValidUtf8(bytes) && OnlyDoubleByteShiftJis(bytes)) {
        if (std::optional<std::string> text = ShiftJisToUtf8(bytes)) {
            std::replace(text->begin(), text->end(), '\\', '/');
            return *text;
        }
    }
    return ArchiveNameText(bytes);
}

}  // namespace

bool IsCabinet(ByteSource& file) {
    std::array<unsigned char, 4> signature{};
    return file.ReadAt(0, signature.data(), signature.size()) == signature.size() &&
           std::memcmp(signature.data(), "MSCF", 4) == 0;
}

bool ListCab(ByteSource& file, const MemberSink& sink) {
    if (!IsCabinet(file)) return false;
    std::array<unsigned char, 30> head{};
    file.ReadAt(0, head.data(), head.size());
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
        if (!sink(NewMember(CabNameText(name, Little16(entry.data() + 14)), size, size, "CRC: N.A.", kNoNamePosition))) break;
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

bool CabDataBlocksSound(ByteSource& file) {
    std::array<unsigned char, 40> head{};
    if (!IsCabinet(file) || file.ReadAt(0, head.data(), head.size()) < 36) return false;
    const int64_t end = file.Size();
    const int folders = Little16(head.data() + 26);
    const uint16_t flags = Little16(head.data() + 30);
    constexpr uint16_t kPrevious = 1, kNext = 2, kReserve = 4;
    int64_t pos = 36;
    size_t folderReserve = 0, dataReserve = 0;
    if ((flags & kReserve) != 0) {
        if (head.size() > static_cast<size_t>(end)) return false;
        folderReserve = head[38];
        dataReserve = head[39];
        pos = 40 + Little16(head.data() + 36);
    }
    // The names of the previous and next cabinet and disk, two each.
    for (const uint16_t bit : {kPrevious, kNext}) {
        if ((flags & bit) == 0) continue;
        for (int name = 0; name < 2; ++name) {
            unsigned char c = 1;
            while (pos < end && file.ReadAt(pos, &c, 1) == 1 && c != 0) ++pos;
            if (c != 0) return false;
            ++pos;
        }
    }
    // Every block has 8 bytes of its own at least: a walk longer than that has gone round.
    int64_t blocksLeft = end / 8 + 1;
    for (int f = 0; f < folders; ++f, pos += 8 + static_cast<int64_t>(folderReserve)) {
        std::array<unsigned char, 8> folder{};
        if (file.ReadAt(pos, folder.data(), folder.size()) != folder.size()) return false;
        int64_t block = Little32(folder.data());
        for (int b = Little16(folder.data() + 4); b > 0; --b) {
            std::array<unsigned char, 8> data{};
            if (--blocksLeft < 0 || file.ReadAt(block, data.data(), data.size()) != data.size()) return false;
            constexpr int kLargestBlock = 32768;
            if (Little16(data.data() + 6) > kLargestBlock) return false;
            block += 8 + static_cast<int64_t>(dataReserve) + Little16(data.data() + 4);
            if (block > end) return false;
        }
    }
    return true;
}

void ReadCabDirectory(App& app, std::string& fileName, const ArchiveFormat& /*reader*/, std::string_view /*type*/) {
    StartReader(app, "CAB");
    SideState& s = ActiveSideState(app);
    int32_t count = 0;
    FileSource file;
    ArchiveListing& v = ActiveArchive(app);
    if (!file.Open(JoinPath(s.CurrentPath, fileName)))
        v.ReadFailure = kUnreadableFile;
    else if (ListCab(file, Adder(app, count)))
        SetDirType(app, app.ActiveSide, kDirTypeArchive);
    else
        v.ReadFailure = "It is no cabinet: it does not begin with \"MSCF\".";
    // A file that is no cabinet lists nothing, so no entry of an earlier listing shows.
    v.ArchiveLast = count - 1;
}

namespace {
MemberNames CabNamesInDataOrder(const std::string& archive) {
    MemberNames names;
    FileSource file;
    if (file.Open(archive))
        ListCab(file, [&names](ListedMember&& m) {
            names.Listed.push_back(std::move(m.Name));
            return true;
        });
    return names;
}
bool CabFileSound(const std::string& archive) {
    FileSource file;
    return file.Open(archive) && CabDataBlocksSound(file);
}
}  // namespace

// A cabinet's members come out under their whole names, whatever folder is shown.
constinit const ArchiveFormat kCabFormat{
    .Name = "CAB", .Types = {"CAB"}, .CompanionCodes = {companion::kArchiveCab}, .Read = ReadCabDirectory,
    .Road = ExtractionRoad::Library,
    .Library = {.Letter = 5, .Code = companion::kArchiveCab, .CrcCode = 1, .Status = "Cab32.dll ..."},
    .ExtractsFromRoot = true, .NamesInDataOrder = CabNamesInDataOrder, .DataSound = CabFileSound};

}  // namespace zarvik

// The layouts of game data containers that the type of the file's name chooses, and those
// found by probing when nothing else matched.
#include <string>
#include <vector>

#include "archives/readers/game_layouts.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// Names of the probed layouts end at their zero byte or after this many characters.
constexpr int64_t kLongestName = 301;
constexpr uint32_t kFolderEnd = 0xFFFFFFFF;

// Names first, then one record per name: the names table ends where the records begin.
void ListNamesTable(ContainerReader& r, int64_t namesEnd) {
    const auto names = r.U32(12);
    if (!names) return;
    for (int64_t at = *names, records = namesEnd; at < namesEnd; records += 34) {
        int64_t nameAt = at;
        auto name = r.NulEnded(at, kLongestName, &at);
        const auto offset = r.U32(records);
        const auto size = r.U32(records + 8);
        if (!name || !offset || !size || !r.Bytes(records, 34)) return;
        if (name->starts_with(".\\")) {
            name->erase(0, 2);
            nameAt += 2;
        }
        if (!r.Add(ContainerName(*name, true), *offset, *size, "0", nameAt)) return;
    }
}

// Up to 1500 named slots of 32 bytes, the data offsets and the sizes in two tables that
// advance with the named slots only.
void ListFixedTable(ContainerReader& r, uint32_t count) {
    int64_t offsets = 48004;
    int64_t sizes = 54004;
    for (int64_t slot = 4, k = 0; k <= count; ++k, slot += 32) {
        const auto field = r.Bytes(slot, 32);
        if (!field) return;
        if ((*field)[0] == '\0') continue;
        const auto offset = r.U32(offsets);
        const auto size = r.U32(sizes);
        if (!offset || !size) return;
        offsets += 4;
        sizes += 4;
        if (!r.Add(ContainerName(StripNull(*field), false), *offset, *size, "", slot)) return;
    }
}

// A header of names, each with five u32 of which the fifth is the size, closed by an empty
// name; the data follow it back to back.
void ListPbo(ContainerReader& r) {
    struct Entry {
        std::string Name;
        uint32_t Size;
        int64_t NameAt;
    };
    std::vector<Entry> entries;
    int64_t at = 0;
    while (at < r.Size()) {
        const int64_t nameAt = at;
        auto name = r.NulEnded(at, r.Size(), &at);
        const auto fields = r.Bytes(at, 20);
        if (!name || !fields) break;
        at += 20;
        if (name->empty()) break;
        entries.push_back({std::move(*name), Little32(reinterpret_cast<const unsigned char*>(fields->data()) + 16), nameAt});
    }
    double offset = static_cast<double>(at);
    for (Entry& e : entries) {
        if (!r.Add(ContainerName(e.Name, true), offset, e.Size, "", e.NameAt)) return;
        offset += e.Size;
    }
}

// Records of `bytes` from `start`: the name from the record's start (up to its zero byte or
// 301 characters), the two numbers at their positions whatever the name's length.
// `count` records at most; with `untilEmpty` an empty name ends them, and so does a name of
// 301 characters after its entry.
void ListNamedRecords(ContainerReader& r, int64_t start, int64_t bytes, int64_t offsetAt, int64_t sizeAt,
                      int64_t count, bool untilEmpty) {
    for (int64_t k = 0, at = start; k < count && at < r.Size(); ++k, at += bytes) {
        const auto name = r.NulEnded(at, kLongestName);
        const auto offset = r.U32(at + offsetAt);
        const auto size = r.U32(at + sizeAt);
        if (!name || !offset || !size || (untilEmpty && name->empty())) return;
        if (!r.Add(ContainerName(*name, false), *offset, *size, "", at)) return;
        if (untilEmpty && static_cast<int64_t>(name->size()) == kLongestName) return;
    }
}

}  // namespace

void ListBm(ContainerReader& r, const ContainerProbe& p) {
    for (int64_t k = 0, at = 8; k < p.M && at < r.Size(); ++k, at += 92) {
        const auto record = r.Bytes(at, 92);
        if (!record) return;
        const auto* b = reinterpret_cast<const unsigned char*>(record->data());
        const std::string name = ContainerName(UpToNul(b, 64), false);
        const size_t dot = name.rfind('.');
        // One folder per extension.
        const std::string folder = dot == std::string::npos ? name : name.substr(dot + 1);
        const uint32_t sizeA = Little32(b + 64);
        const uint32_t sizeB = Little32(b + 68);
        const std::string info = sizeA != sizeB ? "Size: " + FormatThousands(NumberText(sizeA)) : "";
        if (!r.Add(folder + "/" + name, Little32(b + 72), sizeB, info, at)) return;
    }
}

void ListVfs(ContainerReader& r, const ContainerProbe& p) {
    const int64_t s = p.Type == "VFS2" ? 4 : 0;
    const auto table = r.U32(s + 12);
    if (!table) return;
    const auto length = r.U32(*table + s + 4);
    if (!length) return;
    const int64_t end = *table + 2 * s + 8 + *length;
    std::string prefix;
    for (int64_t at = *table + s + 8 + 37; at < r.Size() && at <= end;) {
        const int64_t nameAt = at + 4;
        const auto name = r.NulEnded(nameAt, r.Size(), &at);
        const auto type = r.U32(at + 8);
        const auto size = r.U32(at + 12);
        const auto data = r.U32(at + 16);
        auto marker = r.U32(at + 24);
        if (!name || !type || !size || !data || !marker) return;
        at += 28;
        const bool folder = (*type & 0xFF) == 2;
        std::string listed = prefix + ContainerName(*name, false);
        if (!r.Add(folder ? listed + "/" : listed, static_cast<double>(*data) - static_cast<double>(s), *size, "",
                   nameAt, folder ? -1 : 0))
            return;
        // A folder is entered; each end marker leaves one name part behind.
        while (*marker == kFolderEnd) {
            const size_t slash = listed.rfind('/');
            listed.erase(slash == std::string::npos ? 0 : slash);
            marker = r.U32(at);
            if (!marker) return;
            at += 4;
        }
        prefix = listed.empty() ? "" : listed + "/";
    }
}

void ListSlf(ContainerReader& r, const ContainerProbe& /*p*/) {
    constexpr int64_t kEntry = 280;
    const auto count = r.U32(512);
    if (!count || static_cast<int64_t>(*count) * kEntry >= r.Size()) return;
    ListFixedRecords(r, r.Size() - *count * kEntry,
                     {.Bytes = kEntry, .NameAt = 0, .NameWidth = 256, .OffsetAt = 256, .SizeAt = 260, .Folders = true});
}

void ListMtf(ContainerReader& r, const ContainerProbe& p) {
    std::optional<int64_t> at = 4;
    for (uint32_t k = 0; k < p.M && at; ++k) at = ListLengthPrefixed(r, *at, 0);
}

void ListProbed(ContainerReader& r, const ContainerProbe& p) {
    constexpr int64_t kFixedTableMark = 48004;
    const auto records = r.U32(8);
    if (records && r.U32(*records) == 16u) {
        ListNamesTable(r, *records);
    } else if (r.U32(kFixedTableMark) == 60004u && p.M <= 1500) {
        ListFixedTable(r, p.M);
    } else if (p.Type == "PBO") {
        ListPbo(r);
    } else if (p.Type == "RES") {
        ListNamedRecords(r, 4, 136, 128, 132, p.M & 0xFFFF, false);
    } else {
        ListNamedRecords(r, 536, 268, 264, 260, INT64_MAX, true);
    }
}

}  // namespace zarvik

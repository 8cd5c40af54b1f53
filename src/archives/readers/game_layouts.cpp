// The layouts of game data containers that a signature in the first bytes names.
#include <vector>

#include "archives/readers/game_layouts.h"
#include "shared/strings.h"

namespace zarvik {

// The header gives only the directory's position, at byte 8; the end of the file ends the list.
// For a record at 1000 the offset is read at 1000, the size at 1004 and the name from 1008 to
// 1015.
void ListWad(ContainerReader& r, const ContainerProbe& /*p*/) {
    if (const auto d = r.U32(8)) ListFixedRecords(r, *d, {.Bytes = 16, .NameAt = 8, .NameWidth = 8, .OffsetAt = 0, .SizeAt = 4});
}

// The same walk as for `ListWad` with records twice as long: the name fills the second half, and
// bytes 8 to 15 of the record are passed over.
void ListWad2(ContainerReader& r, const ContainerProbe& /*p*/) {
    if (const auto d = r.U32(8))
        ListFixedRecords(r, *d, {.Bytes = 32, .NameAt = 16, .NameWidth = 16, .OffsetAt = 0, .SizeAt = 4});
}

// Here the directory's position stands at byte 4, right after the signature. The name fills bytes
// 0 to 55 of a record, and the offset and size close it.
void ListPack(ContainerReader& r, const ContainerProbe& /*p*/) {
    if (const auto d = r.U32(4))
        ListFixedRecords(r, *d, {.Bytes = 64, .NameAt = 0, .NameWidth = 56, .OffsetAt = 56, .SizeAt = 60});
}

// The numbers are big-endian, and the list ends at the count or at the directory's end, whichever
// comes first. An entry at 16 named "a.txt" has its offset at 16, its size at 20 and its name from
// 24; after the zero byte at 29 the next entry starts at 30.
void ListBig4(ContainerReader& r, const ContainerProbe& /*p*/) {
    constexpr int64_t kLongestName = 256;
    const auto count = r.U32BigEndian(8);
    const auto end = r.U32BigEndian(12);
    if (!count || !end) return;
    int64_t at = 16;
    for (uint32_t listed = 0; at < *end && listed < *count; ++listed) {
        const auto offset = r.U32BigEndian(at);
        const auto size = r.U32BigEndian(at + 4);
        const int64_t nameAt = at + 8;
        // `nameAt` is kept apart because this call moves `at` to the next entry.
        const auto name = r.NulEnded(nameAt, kLongestName, &at);
        if (!offset || !size || !name) return;
        if (!r.Add(ContainerName(*name, true), *offset, *size, "N.A.", nameAt)) return;
    }
}

// The entries store no offset, so each one is the sum of the sizes before it. With 100 at byte 4
// the first member's data start at 108, and if it has 50 bytes the second's start at 158.
void ListVxbg(ContainerReader& r, const ContainerProbe& /*p*/) {
    constexpr int64_t kLongestName = 1001;
    const auto end = r.U32(4);
    if (!end) return;
    // The data lie back to back after the directory, in its order.
    double offset = static_cast<double>(*end) + 8;
    for (int64_t at = 8; at <= *end;) {
        const int64_t nameAt = at;
        const auto name = r.NulEnded(at, kLongestName, &at);
        // The size follows the name's zero byte, so it can only be read after `NulEnded` has moved
        // `at`.
        const auto size = r.U32(at);
        if (!name || !size) return;
        at += 4;
        if (!r.Add(ContainerName(*name, false), offset, *size, "", nameAt)) return;
        offset += *size;
    }
}

// A record does not hold its name but the name's position and greatest length, so the names may
// lie anywhere in the file. `k` has 64 bits so that it can pass even a count of 4294967295.
void ListDwfb(ContainerReader& r, const ContainerProbe& /*p*/) {
    const auto count = r.U32(72);
    if (!count) return;
    // Records 0 to the count: one more than it says.
    for (int64_t k = 0, at = 88; k <= *count && at < r.Size(); ++k, at += 40) {
        const auto record = r.Bytes(at, 40);
        if (!record) return;
        const auto* b = reinterpret_cast<const unsigned char*>(record->data());
        const int64_t nameAt = Little32(b + 4);
        // A name outside the file gives the member no name and no name position.
        const auto name = r.NulEnded(nameAt, Little32(b + 8));
        if (!r.Add(ContainerName(name.value_or(""), true), Little32(b + 12), Little32(b + 16), "", name ? nameAt : kNoNamePosition))
            return;
    }
}

// The entries vary in length and can only be found one after another. A length of 6 at 20 puts the
// name at 24 to 29, the offset at 30, the value at 34, the size at 38 and the next entry at 42.
void ListCountedNames(ContainerReader& r, const ContainerProbe& /*p*/) {
    const auto count = r.U32(16);
    if (!count) return;
    int64_t at = 20;
    for (uint32_t k = 0; k < *count; ++k) {
        const auto length = r.U32(at);
        if (!length) return;
        const int64_t nameAt = at + 4;
        const auto name = r.Bytes(nameAt, *length);
        at = nameAt + *length;
        const auto offset = r.U32(at);
        const auto value = r.U32(at + 4);
        const auto size = r.U32(at + 8);
        // The four reads are tested together: a name that does not fit has still moved `at`, but
        // nothing is listed from it.
        if (!name || !offset || !value || !size) return;
        at += 12;
        // The value is shown as a signed number, so FF FF FF FF becomes -1.
        const std::string info = NumberText(static_cast<int32_t>(*value));
        if (!r.Add(ContainerName(StripNull(*name), false), *offset, *size, info, nameAt)) return;
    }
}

// The data follow the table back to back, so the offsets are summed up from the sizes. With 3
// entries the first member starts at 64, and if it has 10 bytes the second starts at 74. The sum
// is a double, which a large count cannot wrap round as it would 32 bits.
void ListGrp(ContainerReader& r, const ContainerProbe& /*p*/) {
    const auto count = r.U32(12);
    if (!count) return;
    double offset = 16 + 16 * static_cast<double>(*count);
    for (int64_t k = 0, at = 16; k < *count; ++k, at += 16) {
        const auto record = r.Bytes(at, 16);
        if (!record) return;
        const auto* b = reinterpret_cast<const unsigned char*>(record->data());
        const uint32_t size = Little32(b + 12);
        if (!r.Add(ContainerName(UpToNul(b, 12), false), offset, size, "", at)) return;
        offset += size;
    }
}

// There is no directory: each member's head and name stand right before its data. A head at 20
// with a name of 5 bytes and a second size of 100 puts the name at 52, the data at 57 and the next
// head at 157.
void ListDta(ContainerReader& r, const ContainerProbe& /*p*/) {
    constexpr int64_t kHead = 32;
    for (int64_t at = 20; at < r.Size();) {
        const auto head = r.Bytes(at, kHead);
        if (!head) return;
        const auto* b = reinterpret_cast<const unsigned char*>(head->data());
        const uint32_t sizeA = Little32(b + 7);
        const uint32_t sizeB = Little32(b + 11);
        const int64_t nameAt = at + kHead;
        const auto name = r.Bytes(nameAt, Little16(b + 26));
        if (!name) return;
        const int64_t data = nameAt + static_cast<int64_t>(name->size());
        if (sizeA != sizeB) r.SizesDiffer();
        // A member of size 0 is left out, but the walk goes on behind its name. Each round moves
        // on by at least the 32 bytes of the head, so the loop ends.
        if (sizeB != 0 && !r.Add(ContainerName(*name, true), static_cast<double>(data), sizeB, "", nameAt)) return;
        at = data + sizeB;
    }
}

// Takes two passes, since the names stand apart from the table and have to be paired with its
// entries by order alone.
void ListPod2(ContainerReader& r, const ContainerProbe& /*p*/) {
    constexpr int64_t kTable = 96;
    constexpr int64_t kEntry = 20;
    const auto count = r.U32(88);
    if (!count) return;
    struct Entry {
        uint32_t Size;
        uint32_t Offset;
    };
    // Only entries the file holds: the count cannot size anything beyond it.
    std::vector<Entry> entries;
    for (int64_t k = 0; k < *count; ++k) {
        const auto record = r.Bytes(kTable + k * kEntry, kEntry);
        // A table cut short ends only this pass; the entries already read are still listed.
        if (!record) break;
        const auto* b = reinterpret_cast<const unsigned char*>(record->data());
        entries.push_back({Little32(b + 4), Little32(b + 8)});
    }
    // The names follow the table in entry order; an entry without one keeps "not read".
    int64_t at = kTable + static_cast<int64_t>(*count) * kEntry;
    // The names' start is reckoned from the stated count, not from the entries read. If the table
    // is cut short, that start lies past the end of the file, so every entry is listed as "not
    // read".
    for (const Entry& e : entries) {
        const int64_t nameAt = at;
        const auto name = r.NulEnded(at, r.Size(), &at);
        const std::string info = NumberText(e.Offset);
        const bool added = name ? r.Add(ContainerName(*name, true), e.Offset, e.Size, info, nameAt)
                                : r.Add("not read", e.Offset, e.Size, info, kNoNamePosition);
        if (!added) return;
    }
}

// The entries start at 16 and none is begun at or past the size at byte 12 plus 4: a size of 100
// stops the walk at 104. It also stops when `ListLengthPrefixed` returns no next position.
void ListRass(ContainerReader& r, const ContainerProbe& /*p*/) {
    const auto directorySize = r.U32(12);
    if (!directorySize) return;
    const int64_t end = static_cast<int64_t>(*directorySize) + 4;
    for (std::optional<int64_t> at = 16; at && *at < end;) at = ListLengthPrefixed(r, *at, 4);
}

}  // namespace zarvik

#include "shared/companion/sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "shared/strings.h"

namespace zarvik::companion {
namespace {

// Eight bytes of a text from `from` on as a big-endian number, zero-padded: comparing two
// of these orders the texts as those bytes do, so most comparisons of a sort never touch
// the records. Names hold no NUL, so the padding sorts a shorter text first.
uint64_t Prefix8(std::string_view text, size_t from = 0) {
    unsigned char bytes[8] = {};
    // An empty view (a name without extension) may hold a null pointer, which memcpy must
    // not be given even for no bytes: `from < size` excludes it.
    if (from < text.size()) std::memcpy(bytes, text.data() + from, std::min<size_t>(8, text.size() - from));
    uint64_t v = 0;
    for (unsigned char b : bytes) v = (v << 8) | b;
    return v;
}

// The text after the last ".": upper-cased on its own, it is the end of the upper-case name.
std::string_view ExtensionOf(std::string_view name) {
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// Prefix8 of the upper-case text, from `from` on.
uint64_t UpperPrefix8(std::string_view text, size_t from = 0) {
    char bytes[16];
    const std::string_view upper(bytes, UpperCasePrefix(text, bytes, from + 8));
    return Prefix8(upper, from);
}

// One record's precomputed sort key, small because a large listing holds one per entry
// while it sorts (packed: twenty bytes instead of twenty-four). `word` holds, in the order
// they are compared, the size or date (as a number whose unsigned order is that of the
// value) or the extension prefix, then the first bytes of the upper-case name: sixteen of
// them when the name alone orders, eight after a size, date or extension. `slot` holds the
// record's place before the sort (at most that of an int32_t), which also makes the order
// stable and leads to the whole name when the prefix ties, and in its top bit whether the
// extension goes on past the eight bytes the key holds: extensions often tie, and the flag
// spares a look at the records then. Names that tie are looked up in the records anyway.
struct [[gnu::packed]] Key {
    uint64_t word[2];
    uint32_t slot;
};
constexpr uint32_t kLongExt = uint32_t{1} << 31;
constexpr uint32_t kPlace = kLongExt - 1;
static_assert(sizeof(Key) == 20);

// The bits of a double as an unsigned number in the same order: negative values have all
// bits flipped, others only the sign bit.
uint64_t OrderedBits(double value) {
    if (value == 0) value = 0;  // -0 and 0 are one value
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & (uint64_t{1} << 63)) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

enum class Order { Name, Size, Date, Extension };

bool ValidRange(std::span<DirEntry> array, int32_t first, int32_t last) {
    return first >= 0 && last > first && static_cast<size_t>(last) < array.size();
}

// Moves the records of first..last so that position first + k receives the record that
// was at the place in keys[k]; follows each cycle of the permutation once, without a copy.
// The sorted keys are needed no more: their places go, four bytes each, into the front of
// the keys' own storage (place k is written only after key k was read), so no second array
// is taken and the walk over the cycles stays within a small, dense span of memory.
void ApplyOrder(std::span<DirEntry> array, int32_t first, std::vector<Key>& keys) {
    const uint32_t n = static_cast<uint32_t>(keys.size());
    unsigned char* const places = reinterpret_cast<unsigned char*>(keys.data());
    auto from = [places](uint32_t k) {
        uint32_t v;
        std::memcpy(&v, places + size_t{4} * k, sizeof v);
        return v;
    };
    auto setFrom = [places](uint32_t k, uint32_t v) { std::memcpy(places + size_t{4} * k, &v, sizeof v); };
    for (uint32_t k = 0; k < n; ++k) setFrom(k, (keys[k].slot & kPlace) - static_cast<uint32_t>(first));
    for (uint32_t start = 0; start < n; ++start) {
        if (from(start) == start) continue;
        DirEntry held = std::move(array[first + start]);
        uint32_t j = start;
        while (from(j) != start) {
            const uint32_t src = from(j);
            array[first + j] = std::move(array[first + src]);
            setFrom(j, j);
            j = src;
        }
        array[first + j] = std::move(held);
        setFrom(j, j);
    }
}

void SortRange(std::span<DirEntry> array, int32_t first, int32_t last, Order order) {
    if (!ValidRange(array, first, last)) return;
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(last - first + 1));
    for (int32_t i = first; i <= last; ++i) {
        const DirEntry& e = array[i];
        Key k{{0, 0}, static_cast<uint32_t>(i)};
        switch (order) {
            case Order::Name:
                k.word[0] = UpperPrefix8(e.Name);
                k.word[1] = UpperPrefix8(e.Name, 8);
                break;
            case Order::Size: k.word[0] = OrderedBits(e.Size); break;
            case Order::Date: k.word[0] = OrderedBits(e.Date); break;
            case Order::Extension: {
                const std::string_view ext = ExtensionOf(e.Name);
                k.word[0] = UpperPrefix8(ext);
                if (ext.size() > 8) k.slot |= kLongExt;
                break;
            }
        }
        if (order != Order::Name) k.word[1] = UpperPrefix8(e.Name);
        keys.push_back(k);
    }
    auto recordOf = [&](const Key& k) -> const DirEntry& { return array[k.slot & kPlace]; };
    auto less = [&](const Key& a, const Key& b) {
        if (a.word[0] != b.word[0]) return a.word[0] < b.word[0];
        // Equal prefixes of extensions up to eight bytes are equal extensions.
        if (order == Order::Extension && ((a.slot | b.slot) & kLongExt) != 0) {
            if (int c = CompareUpperCase(ExtensionOf(recordOf(a).Name), ExtensionOf(recordOf(b).Name))) return c < 0;
        }
        if (a.word[1] != b.word[1]) return a.word[1] < b.word[1];
        const DirEntry& ra = recordOf(a);
        const DirEntry& rb = recordOf(b);
        if (int c = CompareUpperCase(ra.Name, rb.Name)) return c < 0;
        if (int c = ra.Name.compare(rb.Name)) return c < 0;
        return (a.slot & kPlace) < (b.slot & kPlace);
    };
    // Records in order already (a second side's copy of the first side's sorted listing)
    // are only checked.
    if (std::is_sorted(keys.begin(), keys.end(), less)) return;
    std::sort(keys.begin(), keys.end(), less);
    ApplyOrder(array, first, keys);
}

}  // namespace

void CQuickSort(std::span<DirEntry> array, int32_t first, int32_t last) {
    SortRange(array, first, last, Order::Name);
}
void CQuickSortSize(std::span<DirEntry> array, int32_t first, int32_t last) {
    SortRange(array, first, last, Order::Size);
}
void CQuickSortDate(std::span<DirEntry> array, int32_t first, int32_t last) {
    SortRange(array, first, last, Order::Date);
}
void CQuickSortExt(std::span<DirEntry> array, int32_t first, int32_t last) {
    SortRange(array, first, last, Order::Extension);
}

}  // namespace zarvik::companion

#include "shared/companion/sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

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

std::string_view ExtensionOf(std::string_view upperName) {
    size_t dot = upperName.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : upperName.substr(dot + 1);
}

// One record's precomputed sort key, small because a large listing holds one per entry
// while it sorts. `word` holds, in the order they are compared, the size or date (as a
// number whose unsigned order is that of the value) or the extension prefix, then the first
// bytes of the upper-case name: sixteen of them when the name alone orders, eight after a
// size, date or extension. `index` is the record's place before the sort, which also makes
// the order stable and leads to the whole name when the prefix ties.
struct Key {
    uint64_t word[2];
    uint32_t index;
    uint16_t upperLength;  // names are at most a few hundred bytes
    uint16_t extLength;
};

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
// was at keys[k].index; follows each cycle of the permutation once, without a copy.
void ApplyOrder(std::span<DirEntry> array, int32_t first, std::vector<Key>& keys) {
    const uint32_t n = static_cast<uint32_t>(keys.size());
    std::vector<uint32_t> from(n);
    for (uint32_t k = 0; k < n; ++k) from[k] = keys[k].index - static_cast<uint32_t>(first);
    for (uint32_t start = 0; start < n; ++start) {
        if (from[start] == start) continue;
        DirEntry held = std::move(array[first + start]);
        uint32_t j = start;
        while (from[j] != start) {
            uint32_t src = from[j];
            array[first + j] = std::move(array[first + src]);
            from[j] = j;
            j = src;
        }
        array[first + j] = std::move(held);
        from[j] = j;
    }
}

void SortRange(std::span<DirEntry> array, int32_t first, int32_t last, Order order) {
    if (!ValidRange(array, first, last)) return;
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(last - first + 1));
    // The bytes of the name that the key holds.
    const size_t namePrefix = order == Order::Name ? 16 : 8;
    for (int32_t i = first; i <= last; ++i) {
        const DirEntry& e = array[i];
        const std::string_view upper = e.UpperName;
        Key k{{Prefix8(upper), Prefix8(upper, 8)}, static_cast<uint32_t>(i),
              static_cast<uint16_t>(std::min<size_t>(upper.size(), UINT16_MAX)), 0};
        switch (order) {
            case Order::Name: break;
            case Order::Size: k.word[0] = OrderedBits(e.Size); break;
            case Order::Date: k.word[0] = OrderedBits(e.Date); break;
            case Order::Extension: {
                const std::string_view ext = ExtensionOf(upper);
                k.word[0] = Prefix8(ext);
                k.extLength = static_cast<uint16_t>(std::min<size_t>(ext.size(), UINT16_MAX));
                break;
            }
        }
        if (order != Order::Name) k.word[1] = Prefix8(upper);
        keys.push_back(k);
    }
    auto upperOf = [&](const Key& k) -> std::string_view { return array[k.index].UpperName; };
    auto less = [&](const Key& a, const Key& b) {
        if (a.word[0] != b.word[0]) return a.word[0] < b.word[0];
        // Equal prefixes of extensions up to eight bytes are equal extensions.
        if (order == Order::Extension && (a.extLength > 8 || b.extLength > 8)) {
            if (int c = ExtensionOf(upperOf(a)).compare(ExtensionOf(upperOf(b)))) return c < 0;
        }
        if (a.word[1] != b.word[1]) return a.word[1] < b.word[1];
        if (a.upperLength > namePrefix || b.upperLength > namePrefix) {
            const std::string_view au = upperOf(a), bu = upperOf(b);
            if (int c = au.substr(std::min(namePrefix, au.size())).compare(bu.substr(std::min(namePrefix, bu.size()))))
                return c < 0;
        }
        if (a.upperLength != b.upperLength) return a.upperLength < b.upperLength;
        if (int c = array[a.index].Name.compare(array[b.index].Name)) return c < 0;
        return a.index < b.index;
    };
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

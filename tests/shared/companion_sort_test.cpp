// The four listing sorts: orders, ties, stability, ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "shared/companion/sort.h"

namespace zarvik::companion {
namespace {

// The defaults leave size and date equal, so entries made from a name alone tie on both and fall
// back to name order.
DirEntry Entry(const std::string& name, double size = 0, double date = 0) {
    DirEntry e;
    e.Name = name;
    e.Size = size;
    e.Date = date;
    return e;
}

// Element 0 is a sentinel, as in the read buffer: the sorts get first = 1.
std::vector<DirEntry> Buffer(const std::vector<DirEntry>& entries) {
    // With n entries the buffer has n + 1 elements, so the full range for a sort is 1 to n, both
    // ends included.
    std::vector<DirEntry> v{Entry("sentinel")};
    v.insert(v.end(), entries.begin(), entries.end());
    return v;
}

// The upper case of an ASCII name, for the orders the sorts are held against.
std::string AsciiUpper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which bytes above 127 can be in a plain char.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Starts at 1 by default to leave out the sentinel.
std::vector<std::string> Names(const std::vector<DirEntry>& v, size_t from = 1) {
    std::vector<std::string> out;
    for (size_t i = from; i < v.size(); ++i) out.push_back(v[i].Name);
    return out;
}

using SortFn = void (*)(std::span<DirEntry>, int32_t, int32_t);

// The sort runs over the whole input, and the expected names are listed without the sentinel.
struct OrderCase {
    const char* what;
    SortFn sort;
    std::vector<DirEntry> input;
    std::vector<std::string> expected;
};

// In the size case, b and D share size 1 and are ordered without regard to case, so b comes first
// although 'D' is the smaller byte. In the extension case, a.b.doc belongs to doc because the last
// dot counts, and X.TXT falls into the same group as b.txt.
TEST(CompanionSort, OrdersAndTies) {
    const std::vector<OrderCase> cases = {
        {"name: case-insensitive, then exact (upper before lower)", CQuickSort,
         {Entry("b"), Entry("B"), Entry("a"), Entry("A"), Entry("")},
         {"", "A", "a", "B", "b"}},
        {"name: beyond the eight-byte key", CQuickSort,
         {Entry("longname_b2"), Entry("LONGNAME_a10"), Entry("longname_a1"), Entry("longname_a")},
         {"longname_a", "longname_a1", "LONGNAME_a10", "longname_b2"}},
        // The letters of the ANSI code page in UTF-8: ÿ upper-cases to Ÿ, whose first byte is
        // another; names that tie in any case go exact.
        {"name: accented letters", CQuickSort,
         {Entry("\xC3\xBF"), Entry("\xC5\xB8"), Entry("\xC3\x80"), Entry("\xC3\xA0"), Entry("z")},
         {"z", "\xC3\x80", "\xC3\xA0", "\xC3\xBF", "\xC5\xB8"}},
        {"name: accented letters beyond the sixteen-byte key", CQuickSort,
         {Entry("a_long_common_part_\xC3\xBF"), Entry("a_long_common_part_\xC3\xA9"),
          Entry("A_LONG_COMMON_PART_\xC3\x89"), Entry("a_long_common_part_z")},
         {"a_long_common_part_z", "A_LONG_COMMON_PART_\xC3\x89", "a_long_common_part_\xC3\xA9",
          "a_long_common_part_\xC3\xBF"}},
        {"size: ties by name", CQuickSortSize,
         {Entry("c", 5), Entry("b", 1), Entry("a", 5), Entry("D", 1), Entry("e", 1e12)},
         {"b", "D", "a", "c", "e"}},
        {"size: ties by names that share their first eight bytes", CQuickSortSize,
         {Entry("longname_b", 5), Entry("LONGNAME_a2", 5), Entry("longname_a", 5), Entry("longname", 5)},
         {"longname", "longname_a", "LONGNAME_a2", "longname_b"}},
        {"date: ties by name", CQuickSortDate,
         {Entry("z", 9, 40000.5), Entry("y", 9, 1.25), Entry("x", 1, 40000.5), Entry("old", 5, -3.0)},
         {"old", "y", "x", "z"}},
        {"extension: groups, then names; no dot sorts first", CQuickSortExt,
         {Entry("b.txt"), Entry("a.txt"), Entry("c.doc"), Entry("noext"), Entry("X.TXT"), Entry("a.b.doc")},
         {"noext", "a.b.doc", "c.doc", "a.txt", "b.txt", "X.TXT"}},
        {"extension: accented letters in any case", CQuickSortExt,
         {Entry("b.\xC3\xA9t\xC3\xA9"), Entry("a.\xC3\x89T\xC3\x89"), Entry("c.zz")},
         {"c.zz", "a.\xC3\x89T\xC3\x89", "b.\xC3\xA9t\xC3\xA9"}},
        {"extension: longer than the eight-byte key", CQuickSortExt,
         {Entry("a.extension2"), Entry("b.extension1"), Entry("c.extension1")},
         {"b.extension1", "c.extension1", "a.extension2"}},
    };
    for (const OrderCase& c : cases) {
        auto v = Buffer(c.input);
        // The last index is inclusive, hence size minus one.
        c.sort(v, 1, static_cast<int32_t>(v.size()) - 1);
        EXPECT_EQ(Names(v), c.expected) << c.what;
        // Catches a sort that counts its range from 0 and pulls the sentinel in.
        EXPECT_EQ(v[0].Name, "sentinel") << c.what;
    }
}

// The sizes 3, 1, 2 only mark the original order of the equal names. They neither rise nor fall,
// so ordering by size in either direction would fail the checks as well.
TEST(CompanionSort, StableForEqualKeysAndNames) {
    // Equal names happen in archive and tree listings; their order must not change.
    auto v = Buffer({Entry("same", 3), Entry("same", 1), Entry("other", 0), Entry("same", 2)});
    CQuickSort(v, 1, 4);
    ASSERT_EQ(Names(v), (std::vector<std::string>{"other", "same", "same", "same"}));
    EXPECT_EQ(v[2].Size, 3);
    EXPECT_EQ(v[3].Size, 1);
    EXPECT_EQ(v[4].Size, 2);
}

TEST(CompanionSort, OnlyTheRangeMoves) {
    auto v = Buffer({Entry("e"), Entry("d"), Entry("c"), Entry("b"), Entry("a")});
    // Covers d, c and b only. The e before them and the a after them stay put, although a full
    // sort would swap them.
    CQuickSort(v, 2, 4);
    EXPECT_EQ(Names(v), (std::vector<std::string>{"e", "b", "c", "d", "a"}));
    // Ranges that hold fewer than two entries or leave the array change nothing.
    auto before = Names(v);
    // One entry, a reversed range, an end past the last index 5, and a start below 0. The list is
    // still out of order here, and its sizes and extensions all tie, so a sort that clipped the
    // range instead of refusing it would reorder the names and be noticed.
    CQuickSort(v, 3, 3);
    CQuickSort(v, 4, 2);
    CQuickSortSize(v, 1, 99);
    CQuickSortExt(v, -1, 3);
    EXPECT_EQ(Names(v), before);
}

// Each sort is compared with std::stable_sort under a plain comparison that spells out the
// intended order, on records with many ties.
TEST(CompanionSort, AgreesWithAReferenceOrderOnManyRecords) {
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 rng(7);
    std::vector<DirEntry> input;
    const char* exts[] = {"", ".txt", ".TXT", ".doc", ".verylongextension", "."};
    for (int i = 0; i < 3000; ++i) {
        // 500 numbers, two cases of the first letter and six endings give at most 6000 names for
        // 3000 records. With 7 sizes and 5 dates, ties are frequent at each level of the
        // comparison.
        std::string name = "f" + std::to_string(rng() % 500);
        if (rng() % 3 == 0) name[0] = 'F';
        name += exts[rng() % 6];
        input.push_back(Entry(name, rng() % 7, (rng() % 5) * 0.5));
        // The sorts must carry this along, so it tells records with equal names apart. The highest
        // value, 2999, fits in 16 bits.
        input.back().FileType = static_cast<int16_t>(i);  // original position
    }
    // Names that differ only in case are settled by their bytes, so F12 comes before f12.
    auto byName = [](const DirEntry& a, const DirEntry& b) {
        if (AsciiUpper(a.Name) != AsciiUpper(b.Name)) return AsciiUpper(a.Name) < AsciiUpper(b.Name);
        return a.Name < b.Name;
    };
    // A name without a dot and a name ending in one both give the empty text, so f1 and f1. land
    // in the same group and are ordered by name.
    auto ext = [](const DirEntry& e) {
        auto dot = e.Name.rfind('.');
        return dot == std::string::npos ? std::string() : AsciiUpper(e.Name.substr(dot + 1));
    };
    struct Ref {
        SortFn sort;
        std::function<bool(const DirEntry&, const DirEntry&)> less;
    };
    const std::vector<Ref> refs = {
        {CQuickSort, byName},
        {CQuickSortSize, [&](const DirEntry& a, const DirEntry& b) {
             return a.Size != b.Size ? a.Size < b.Size : byName(a, b); }},
        {CQuickSortDate, [&](const DirEntry& a, const DirEntry& b) {
             return a.Date != b.Date ? a.Date < b.Date : byName(a, b); }},
        {CQuickSortExt, [&](const DirEntry& a, const DirEntry& b) {
             return ext(a) != ext(b) ? ext(a) < ext(b) : byName(a, b); }},
    };
    for (size_t k = 0; k < refs.size(); ++k) {
        auto v = Buffer(input);
        refs[k].sort(v, 1, static_cast<int32_t>(v.size()) - 1);
        auto expected = input;
        // Has to be the stable variant: with std::sort, records equal under the comparison could
        // come out in another order and fail the position check.
        std::stable_sort(expected.begin(), expected.end(), refs[k].less);
        for (size_t i = 0; i < expected.size(); ++i) {
            // The buffer is one ahead of expected because of the sentinel. ASSERT ends the test at
            // the first difference instead of reporting thousands of follow-on failures.
            ASSERT_EQ(v[i + 1].Name, expected[i].Name) << "sort " << k << " at " << i;
            ASSERT_EQ(v[i + 1].FileType, expected[i].FileType) << "sort " << k << " at " << i;
        }
    }
}

}  // namespace
}  // namespace zarvik::companion

// The scan of the search in files on bytes held in memory: where hits are found, in which
// order, how the halves are read, and how the caller stops it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fileops/pattern_scan.h"

namespace zarvik {
namespace {

// A file in memory, read from the front in the pieces the scan asks for. Two buffers take the
// pieces in turn, so each read overwrites the piece of two reads before: a scan that still
// looks at it sees other bytes.
struct MemoryFile final : SearchScanHooks {
    explicit MemoryFile(std::string bytes) : data(std::move(bytes)) {}
    const uint8_t* Read(size_t bytes) override {
        reads.push_back(bytes);
        if (at + bytes > data.size() || at + bytes > readableUpTo) return nullptr;
        std::vector<uint8_t>& piece = pieces[reads.size() % 2];
        piece.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + bytes));
        at += bytes;
        return piece.data();
    }
    bool BlockStart(int64_t offset) override {
        blocks.push_back(offset);
        return !stopAtNextBlock;
    }
    bool Hit(int64_t offset) override {
        hits.push_back(offset);
        return onHit ? onHit(offset) : true;
    }
    std::string data;
    size_t at = 0;
    size_t readableUpTo = std::string::npos;
    bool stopAtNextBlock = false;
    std::function<bool(int64_t)> onHit;
    std::vector<uint8_t> pieces[2];
    std::vector<size_t> reads;
    std::vector<int64_t> blocks;
    std::vector<int64_t> hits;
};

std::vector<uint8_t> PatternBytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<int64_t> Scan(MemoryFile& file, std::string_view pattern, SearchOptions options = {}, int64_t length = -1) {
    const std::vector<uint8_t> values = PatternBytes(pattern);
    ScanForPattern(values, options, length < 0 ? static_cast<int64_t>(file.data.size()) : length, file);
    return file.hits;
}

std::vector<int64_t> Scan(std::string data, std::string_view pattern, SearchOptions options = {}) {
    MemoryFile file(std::move(data));
    return Scan(file, pattern, options);
}

// Text at an offset of a file of zeros.
std::string Placed(size_t size, size_t offset, std::string_view text) {
    std::string data(size, '\0');
    data.replace(offset, text.size(), text);
    return data;
}

constexpr SearchOptions kPlain{};
constexpr SearchOptions kIgnoreCase{.IgnoreCase = true};
SearchOptions Wild(int32_t distance) { return {.Wildcards = true, .MaxDistance = distance}; }

struct ScanCase {
    const char* What;
    std::string Data;
    std::string Pattern;
    SearchOptions Options;
    std::vector<int64_t> Hits;
};

TEST(PatternScan, FindsWhatTheRulesOfTheSearchSay) {
    const std::vector<ScanCase> cases = {
        {"overlapping hits", "aaa", "aa", kPlain, {0, 1}},
        {"a single value", "xaxa", "a", kPlain, {1, 3}},
        {"the case counts without the option", "ABC aBc abc", "abc", kPlain, {8}},
        {"ignoring case", "ABC aBc abc", "abc", kIgnoreCase, {0, 4, 8}},
        {"0x41 also matches 0x61", "a", "A", kIgnoreCase, {0}},
        {"0x20 also matches 0x00", std::string("x\0y", 3), " ", kIgnoreCase, {1}},
        {"0x20 is only 0x20 without the option", std::string("x\0y", 3), " ", kPlain, {}},
        {"0x30 pairs with 0x10", "\x10", "0", kIgnoreCase, {0}},
        {"no hit past the last byte", "ab", "abc", kPlain, {}},
        {"wildcard passing over nothing", "ab", "a*b", Wild(3), {0}},
        {"wildcard passing over one", "axb", "a*b", Wild(3), {0}},
        {"wildcard passing over three", "axxxb", "a*b", Wild(3), {0}},
        {"wildcard passing over four", "axxxxb", "a*b", Wild(3), {0}},
        {"wildcard passing over five", "axxxxxb", "a*b", Wild(3), {}},
        {"a star is a byte without wildcards", "a*b axb", "a*b", kPlain, {0}},
        {"a leading star is the byte 0x2A", "xab*ab", "*a", Wild(3), {3}},
        {"a trailing star matches nothing more", "abx ab", "ab*", Wild(3), {0, 4}},
        {"the wildcard ends at the first byte that matches", "abybx", "a*bx", Wild(3), {}},
        {"wildcards and ignore case together", "AxxB", "a*b", SearchOptions{.IgnoreCase = true, .Wildcards = true, .MaxDistance = 3}, {0}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Scan(c.Data, c.Pattern, c.Options), c.Hits);
    }
}

// A pattern and the text placed in the file, found there or not.
struct Placement {
    const char* What;
    std::string Pattern, Placed;
    SearchOptions Options;
    bool Found;
};

TEST(PatternScan, FindsAPatternAcrossTheBoundaryOfTwoBlocks) {
    // The last three bytes of the first block and the first two of the second.
    const std::string data = Placed(3 * kSearchHalf, kSearchHalf - 3, "hello");
    EXPECT_EQ(Scan(data, "hello"), (std::vector<int64_t>{kSearchHalf - 3}));
    // Starting on the very last byte of a block, where the next byte lies in the other half.
    EXPECT_EQ(Scan(Placed(2 * kSearchHalf, 2 * kSearchHalf - 1, "Q"), "Q"), (std::vector<int64_t>{2 * kSearchHalf - 1}));
    EXPECT_EQ(Scan(Placed(2 * kSearchHalf, kSearchHalf - 1, "QR"), "QR"), (std::vector<int64_t>{kSearchHalf - 1}));
}

// Long and short patterns, in the case they were typed or the other, placed across each kind
// of boundary: the end of the first half, the read-ahead position, and the end of the second
// half, whose next block lies at the front of the buffer.
TEST(PatternScan, FindsMatchesAcrossBlockBoundariesInEitherCase) {
    const std::string longText = "ZarvikNeedle0123";
    std::string hundred;
    for (int i = 0; hundred.size() < kSearchMaxValues; ++i) hundred += static_cast<char>((i % 2 ? 'a' : 'Q') + i % 20);
    const auto swapped = [](std::string text) {
        for (char& c : text) c = static_cast<char>(c ^ 0x20);
        return text;
    };
    const SearchOptions wildIgnoringCase{.IgnoreCase = true, .Wildcards = true, .MaxDistance = 5};
    const std::vector<Placement> cases = {
        {"two values as typed", "Qr", "Qr", kPlain, true},
        {"sixteen values as typed", longText, longText, kPlain, true},
        {"a hundred values as typed", hundred, hundred, kPlain, true},
        {"sixteen values in the other case", longText, swapped(longText), kIgnoreCase, true},
        {"a hundred values in the other case", hundred, swapped(hundred), kIgnoreCase, true},
        {"the other case without the option", longText, swapped(longText), kPlain, false},
        {"the last value differs", longText, longText.substr(0, 15) + "4", kIgnoreCase, false},
        {"a middle value differs", longText, "ZarvikNeudle0123", kIgnoreCase, false},
        {"a wildcard after a run, the last value differs", "Zarv*le0123", swapped("ZarvikNeedle0123"), wildIgnoringCase, true},
        {"a run that ends before the wildcard differs", "Zarv*le0123", "ZarwikNeedle0123", wildIgnoringCase, false},
    };
    for (const Placement& c : cases) {
        const auto size = static_cast<int64_t>(c.Placed.size());
        for (const int64_t boundary : {int64_t{kSearchHalf}, int64_t{kSearchReadAhead - 1}, 2 * int64_t{kSearchHalf}}) {
            for (const int64_t before : {int64_t{1}, int64_t{2}, size / 2, size - 1, size, size + 40}) {
                const int64_t at = boundary - before;
                SCOPED_TRACE(std::string(c.What) + " at " + std::to_string(at));
                const std::string data = Placed(static_cast<size_t>(3 * kSearchHalf), static_cast<size_t>(at), c.Placed);
                EXPECT_EQ(Scan(data, c.Pattern, c.Options), c.Found ? std::vector<int64_t>{at} : std::vector<int64_t>{});
            }
        }
    }
}

TEST(PatternScan, FindsOnlyWhatLiesWithinTheLength) {
    // A file of 100 zero bytes: a match that would run on behind its end is no hit.
    std::vector<int64_t> all(100);
    for (int64_t i = 0; i < 100; ++i) all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(Scan(std::string(100, '\0'), std::string(1, '\0')), all);
    all.pop_back();
    EXPECT_EQ(Scan(std::string(100, '\0'), std::string(2, '\0')), all);
    // Bytes the source has beyond the length are not looked at either.
    MemoryFile longer(Placed(200, 120, "zz"));
    EXPECT_EQ(Scan(longer, "zz", kPlain, 100), std::vector<int64_t>{});
    // A length that ends inside a match.
    MemoryFile cut("abcabc");
    EXPECT_EQ(Scan(cut, "abc", kPlain, 5), std::vector<int64_t>{0});
}

TEST(PatternScan, AnEmptyFileOrPatternReadsNothing) {
    MemoryFile empty("");
    EXPECT_TRUE(Scan(empty, "a").empty());
    EXPECT_TRUE(empty.reads.empty());
    MemoryFile some("abc");
    EXPECT_TRUE(Scan(some, "").empty());
    EXPECT_TRUE(some.reads.empty());
}

TEST(PatternScan, ReadsBlockByBlockWithTheNextBlockReadAhead) {
    const size_t size = 2 * kSearchHalf + 100;
    MemoryFile file(Placed(size, 5, "x"));
    Scan(file, "x");
    EXPECT_EQ(file.reads, (std::vector<size_t>{kSearchHalf, kSearchHalf, 100}));
    EXPECT_EQ(file.blocks, (std::vector<int64_t>{0, kSearchHalf, 2 * kSearchHalf}));
    // A length that is a multiple of the half: the block start at the length reads nothing.
    MemoryFile exact(std::string(2 * kSearchHalf, 'y'));
    Scan(exact, "x");
    EXPECT_EQ(exact.reads, (std::vector<size_t>{kSearchHalf, kSearchHalf}));
    EXPECT_EQ(exact.blocks, (std::vector<int64_t>{0, kSearchHalf, 2 * kSearchHalf}));
}

TEST(PatternScan, AWildcardMatchThatRunsPastTheHalfReadsTheNextBlockFirst) {
    // 30 wildcards of 500 bytes each from offset 19,000: the match ends in the second block,
    // before the scan reaches position 20,000 of the first.
    std::string pattern = "a";
    std::string run = "a";
    for (int i = 0; i < 30; ++i) {
        pattern += "*b";
        run += std::string(499, 'x') + "b";
    }
    const std::string data = Placed(3 * kSearchHalf, 19000, run);
    ASSERT_GT(19000 + run.size(), static_cast<size_t>(kSearchHalf));
    EXPECT_EQ(Scan(data, pattern, Wild(500)), std::vector<int64_t>{19000});
    // The same run one byte short at its end is no hit.
    std::string broken = run;
    broken.back() = 'x';
    EXPECT_TRUE(Scan(Placed(3 * kSearchHalf, 19000, broken), pattern, Wild(500)).empty());
}

TEST(PatternScan, TheCallerEndsTheScan) {
    const std::string data = Placed(3 * kSearchHalf, 10, "k").replace(20, 1, "k").replace(kSearchHalf + 10, 1, "k");
    // A hit answered with false ends the scan at once.
    MemoryFile cancelled(data);
    cancelled.onHit = [](int64_t) { return false; };
    EXPECT_EQ(Scan(cancelled, "k"), std::vector<int64_t>{10});
    // A stop asked for at a hit lets the scan finish its block, not the next one.
    MemoryFile stopped(data);
    stopped.onHit = [&](int64_t) {
        stopped.stopAtNextBlock = true;
        return true;
    };
    EXPECT_EQ(Scan(stopped, "k"), (std::vector<int64_t>{10, 20}));
    EXPECT_EQ(stopped.blocks, (std::vector<int64_t>{0, kSearchHalf}));
}

TEST(PatternScan, AFailedReadEndsTheScan) {
    const std::string data = Placed(3 * kSearchHalf, 10, "k").replace(2 * kSearchHalf + 10, 1, "k");
    MemoryFile file(data);
    file.readableUpTo = 2 * kSearchHalf;
    EXPECT_EQ(Scan(file, "k"), std::vector<int64_t>{10});
    EXPECT_EQ(file.blocks, (std::vector<int64_t>{0, kSearchHalf}));
}

// The same rules, applied position by position to the whole file at once.
std::vector<int64_t> Plainly(const std::string& data, const std::string& pattern, const SearchOptions& o) {
    const auto same = [&](uint8_t b, uint8_t v) { return o.IgnoreCase ? (b | 0x20) == (v | 0x20) : b == v; };
    std::vector<int64_t> hits;
    const auto n = static_cast<int64_t>(pattern.size());
    const auto length = static_cast<int64_t>(data.size());
    for (int64_t p = 0; p < length; ++p) {
        if (!same(static_cast<uint8_t>(data[static_cast<size_t>(p)]), static_cast<uint8_t>(pattern[0]))) continue;
        int64_t k = 0, q = p, skipped = 0;
        bool wild = false, hit = false;
        for (;;) {
            ++q;
            if (!wild) ++k;
            if (k == n) { hit = true; break; }
            if (o.Wildcards && pattern[static_cast<size_t>(k)] == '*') {
                wild = true;
                ++k;
                skipped = 0;
                if (k == n) { hit = true; break; }
            }
            if (q >= length) break;
            if (same(static_cast<uint8_t>(data[static_cast<size_t>(q)]), static_cast<uint8_t>(pattern[static_cast<size_t>(k)]))) {
                wild = false;
                continue;
            }
            if (!wild) break;
            if (++skipped > o.MaxDistance) {
                wild = false;
                --k;
            }
        }
        if (hit) hits.push_back(p);
    }
    return hits;
}

TEST(PatternScan, AgreesWithTheRulesAppliedToTheWholeFileAtOnce) {
    std::mt19937 random(51);
    const std::string alphabet = "abAB* \x01";
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::string data(static_cast<size_t>(kSearchHalf * 2 + random() % 40000), '\0');
        for (char& c : data) c = alphabet[random() % alphabet.size()];
        std::string pattern(1 + random() % 5, '\0');
        for (char& c : pattern) c = alphabet[random() % alphabet.size()];
        const SearchOptions options{.IgnoreCase = random() % 2 == 0, .Wildcards = random() % 2 == 0,
                                    .MaxDistance = static_cast<int32_t>(1 + random() % 20)};
        EXPECT_EQ(Scan(data, pattern, options), Plainly(data, pattern, options));
    }
}

// A long file has its filter's values chosen among the rarest of its first bytes, which need
// not be the pattern's first and last: hits across each kind of boundary still agree with the
// rules, also where only the first value differs and where values that are no letters match
// ignoring case.
TEST(PatternScan, ALongFileFindsWhatTheRulesSayWhereverTheRarestValuesLie) {
    std::mt19937 random(7);
    const std::string filler = "abAB \n";
    std::string common(static_cast<size_t>(40 * kSearchHalf), '\0');
    for (char& c : common) c = filler[random() % filler.size()];
    const std::vector<size_t> places = {100, kSearchHalf - 2, kSearchReadAhead - 3, 2 * kSearchHalf - 5,
                                        5 * kSearchHalf - 1, 40 * kSearchHalf - 9};
    const SearchOptions wildIgnoringCase{.IgnoreCase = true, .Wildcards = true, .MaxDistance = 5};
    const std::vector<Placement> cases = {
        {"rare values inside", "aQRb", "aQRb", kPlain, true},
        {"only the first value differs", "aQRb", "xQRb", kIgnoreCase, false},
        {"only the last value differs", "aQRb", "aQRa", kPlain, false},
        {"values that are no letters in the other case", std::string("a\x13\x14") + "b", "A34B", kIgnoreCase, true},
        {"values that are no letters without the option", std::string("a\x13\x14") + "b", "a34b", kPlain, false},
        {"sixteen values in the other case", "ZarvikNeedle0123", "zARVIKnEEDLE0123", kIgnoreCase, true},
        {"a wildcard after a run, the last value differs", "aQ1*Rb", "Aq1xxRx", wildIgnoringCase, false},
        {"a run and a wildcard", "aQ1*Rb", "Aq1xxRB", wildIgnoringCase, true},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(c.What);
        std::string data = common;
        for (const size_t at : places) data.replace(at, c.Placed.size(), c.Placed);
        const std::vector<int64_t> hits = Scan(data, c.Pattern, c.Options);
        EXPECT_EQ(hits, Plainly(data, c.Pattern, c.Options));
        EXPECT_EQ(hits.size(), c.Found ? places.size() : 0);
    }
}

}  // namespace
}  // namespace zarvik

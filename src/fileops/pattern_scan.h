#pragma once
// The scan of the search in files: a file read in blocks of 32,768 bytes, two of them held at
// a time, two pattern values tested at every position and the whole pattern matched from
// each candidate, "*" standing for a run of any bytes where wildcards are on. It knows
// nothing of windows or files: the bytes come in and the hits go out through the hooks.
#include <cstddef>
#include <cstdint>
#include <span>

namespace zarvik {

// The size of a block, and the position of a block (1-based) from which on the next block is
// already read.
inline constexpr int32_t kSearchHalf = 32768;
inline constexpr int32_t kSearchReadAhead = 20000;
// The pattern value that stands for a run of bytes ("*") when wildcards are on.
inline constexpr uint8_t kSearchWildcard = 42;
// The most pattern values and the range of the wildcard distance.
inline constexpr int kSearchMaxValues = 100;
inline constexpr int32_t kSearchMaxDistance = 500;

struct SearchOptions {
    // A value also matches the byte that differs from it only in bit 0x20: letters with their
    // other case, but also 0x30 with 0x10 and 0x20 with 0x00.
    bool IgnoreCase = false;
    // A value 42 after the first passes over bytes until the next value matches, at most
    // MaxDistance + 1 of them.
    bool Wildcards = false;
    int32_t MaxDistance = 100;
};

class SearchScanHooks {
public:
    virtual ~SearchScanHooks() = default;
    // The file's next `bytes` bytes, where they lie: the scan reads them there and no byte
    // behind them. They must stay in place until the read after the next one, as the scan
    // holds a block and the one behind it. Null when they could not all be read, which ends
    // the scan.
    virtual const uint8_t* Read(size_t bytes) = 0;
    // A block begins at this file offset; false ends the scan before it.
    virtual bool BlockStart(int64_t /*offset*/) { return true; }
    // The scan of the block at this offset reached position 20,000: the next block is in.
    virtual void ReadAhead(int64_t /*offset*/) {}
    // The pattern begins at this file offset; false ends the scan at once.
    virtual bool Hit(int64_t offset) = 0;
};

// Scans the first `length` bytes of a file for the pattern (at most 100 values; a longer one
// is cut, and the distance is held to 1..500). Hits come in the order of their offsets, one
// for every position the pattern matches from, so overlapping hits are all found. A match
// that runs on past the current block reads the next block first when it is not in yet.
void ScanForPattern(std::span<const uint8_t> pattern, const SearchOptions& options, int64_t length,
                    SearchScanHooks& hooks);

}  // namespace zarvik

#include "fileops/pattern_scan.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZARVIK_SCAN_SSE2 1
#endif
#if defined(ZARVIK_SCAN_SSE2) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZARVIK_SCAN_AVX2 1
#endif

namespace zarvik {

namespace {

constexpr int64_t kHalf = kSearchHalf;
// A match never spans more than a block, so the two blocks held always hold what it looks at:
// consecutive wildcards pass over one byte each but the last, so at most every other value
// passes over the most bytes.
static_assert((kSearchMaxValues / 2 + 1) * (kSearchMaxDistance + 2) < kHalf);

// What lets a position through to the whole match: its byte `Offset` behind it and the byte
// `Gap` behind that, each with bit `Fold` set, equal `First` and `Last`.
struct Filter {
    uint8_t First;
    uint8_t Last;
    uint8_t Fold;
    int64_t Offset;
    int64_t Gap;
};

// A file this long has its filter's two values chosen among the rarest of its first bytes:
// the filter costs the same for any two values, but common ones (a letter of a word, and
// more so with its other case) let many positions through to the byte-wise match. A shorter
// file is scanned in less time than counting would take.
constexpr int64_t kCountedFileLength = int64_t{1} << 20;
constexpr size_t kCountedBytes = 4096;

// The first position from `i` on, before `end`, that the filter lets through; `end` when none
// does. The bytes up to end - 1 + Gap are read.
using FindFunction = int64_t (*)(const uint8_t* data, int64_t i, int64_t end, const Filter& f);

int64_t FindByteByByte(const uint8_t* data, int64_t i, int64_t end, const Filter& f) {
    for (; i < end; ++i) {
        if ((data[i] | f.Fold) == f.First && (data[i + f.Gap] | f.Fold) == f.Last) return i;
    }
    return end;
}

#ifdef ZARVIK_SCAN_SSE2
int64_t FindSse2(const uint8_t* data, int64_t i, int64_t end, const Filter& f) {
    const __m128i fold = _mm_set1_epi8(static_cast<char>(f.Fold));
    const __m128i first = _mm_set1_epi8(static_cast<char>(f.First));
    const __m128i last = _mm_set1_epi8(static_cast<char>(f.Last));
    for (; i + 16 <= end; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + f.Gap));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, fold), first), _mm_cmpeq_epi8(_mm_or_si128(b, fold), last));
        if (const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(both)); mask != 0) return i + std::countr_zero(mask);
    }
    return FindByteByByte(data, i, end, f);
}
#endif

#ifdef ZARVIK_SCAN_AVX2
struct Avx2Filter {
    __m256i Fold, First, Last;
};

// The 32 positions from `at` on that the filter lets through, as bytes of all ones.
__attribute__((target("avx2"))) inline __m256i Through(const uint8_t* at, int64_t gap, const Avx2Filter& v) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + gap));
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, v.Fold), v.First),
                            _mm256_cmpeq_epi8(_mm256_or_si256(b, v.Fold), v.Last));
}

// Two vectors of 32 positions a step: the loads, not the compares, set the pace.
__attribute__((target("avx2"))) int64_t FindAvx2(const uint8_t* data, int64_t i, int64_t end, const Filter& f) {
    const Avx2Filter v{_mm256_set1_epi8(static_cast<char>(f.Fold)), _mm256_set1_epi8(static_cast<char>(f.First)),
                       _mm256_set1_epi8(static_cast<char>(f.Last))};
    for (; i + 64 <= end; i += 64) {
        const __m256i low = Through(data + i, f.Gap, v);
        const __m256i high = Through(data + i + 32, f.Gap, v);
        const __m256i any = _mm256_or_si256(low, high);
        // Found is the rare way out: the loop stays one unbroken run of code.
        if (__builtin_expect(_mm256_testz_si256(any, any) == 0, 0)) {
            const auto lowMask = static_cast<uint32_t>(_mm256_movemask_epi8(low));
            if (lowMask != 0) return i + std::countr_zero(lowMask);
            return i + 32 + std::countr_zero(static_cast<uint32_t>(_mm256_movemask_epi8(high)));
        }
    }
    for (; i + 32 <= end; i += 32) {
        if (const auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(Through(data + i, f.Gap, v))); mask != 0)
            return i + std::countr_zero(mask);
    }
    return FindByteByByte(data, i, end, f);
}
#endif

// The widest search the processor has, chosen once.
FindFunction FindFor() {
#ifdef ZARVIK_SCAN_AVX2
    static const FindFunction chosen = __builtin_cpu_supports("avx2") ? &FindAvx2 : &FindSse2;
    return chosen;
#elif defined(ZARVIK_SCAN_SSE2)
    return &FindSse2;
#else
    return &FindByteByByte;
#endif
}

class Scan {
public:
    Scan(std::span<const uint8_t> pattern, const SearchOptions& options, int64_t length, SearchScanHooks& hooks)
        : pattern_(pattern.first(std::min<size_t>(pattern.size(), kSearchMaxValues))),
          wildcards_(options.Wildcards),
          maxDistance_(std::clamp(options.MaxDistance, 1, kSearchMaxDistance)),
          length_(length),
          hooks_(hooks),
          fold_(options.IgnoreCase ? 0x20 : 0) {}

    void Run() {
        if (pattern_.empty() || length_ <= 0) return;
        if (!Load(0, 0)) return;
        for (int64_t s = 0; s <= length_; s += kHalf) {
            start_ = s;
            nextIn_ = false;
            if (!hooks_.BlockStart(s)) return;
            const int64_t end = std::min(kHalf, length_ - s);
            if (end <= 0) return;
            if (s == 0) filter_ = FilterOf(blocks_[current_]);
            if (!ScanRange(0, std::min<int64_t>(end, kSearchReadAhead - 1))) return;
            if (end >= kSearchReadAhead) {
                if (!nextIn_ && !LoadNext()) return;
                hooks_.ReadAhead(s);
                if (!ScanRange(kSearchReadAhead - 1, end)) return;
            }
            current_ ^= 1;
        }
    }

private:
    // Reads the block at the file offset as one of the two held; the bytes behind the end of
    // the file are not read (the matching never looks at them).
    bool Load(int which, int64_t offset) {
        const int64_t bytes = std::clamp<int64_t>(length_ - offset, 0, kHalf);
        blocks_[which] = {};
        if (bytes == 0) return true;
        const uint8_t* data = hooks_.Read(static_cast<size_t>(bytes));
        if (data != nullptr) {
            blocks_[which] = {data, static_cast<size_t>(bytes)};
            return true;
        }
        failed_ = true;
        return false;
    }
    bool LoadNext() {
        nextIn_ = true;
        return Load(current_ ^ 1, start_ + kHalf);
    }

    uint8_t Folded(uint8_t b) const { return static_cast<uint8_t>(b | fold_); }
    bool Same(uint8_t b, uint8_t value) const { return Folded(b) == Folded(value); }

    // The byte `q` positions behind the start of the current block, which lies in it or in
    // the next one; false when the next block could not be read.
    bool At(int64_t q, uint8_t& byte) {
        if (q < kHalf) {
            byte = blocks_[current_][static_cast<size_t>(q)];
            return true;
        }
        if (!nextIn_ && !LoadNext()) return false;
        byte = blocks_[current_ ^ 1][static_cast<size_t>(q - kHalf)];
        return true;
    }

    enum class Outcome { NoHit, Hit, Failed };

    // The pattern matched from position p (0-based) of the current block, whose byte equals
    // the first value.
    Outcome Match(int64_t p) {
        const auto n = static_cast<int64_t>(pattern_.size());
        int64_t k = 0;
        int64_t q = p;
        bool wild = false;
        int32_t skipped = 0;
        for (;;) {
            ++q;
            if (!wild) ++k;
            if (k == n) return Outcome::Hit;
            if (wildcards_ && pattern_[static_cast<size_t>(k)] == kSearchWildcard) {
                wild = true;
                ++k;
                skipped = 0;
                // A trailing "*" matches nothing more, also where the file ends before it.
                if (k == n) return Outcome::Hit;
            }
            if (start_ + q >= length_) return Outcome::NoHit;
            uint8_t byte = 0;
            if (!At(q, byte)) return Outcome::Failed;
            if (Same(byte, pattern_[static_cast<size_t>(k)])) {
                wild = false;
                continue;
            }
            if (!wild) return Outcome::NoHit;
            // Passed over; one byte too many, and the next one must be the value after "*".
            if (++skipped > maxDistance_) {
                wild = false;
                --k;
            }
        }
    }

    // Position p of the current block can begin a match: reports it when it does. False ends
    // the scan.
    bool Candidate(int64_t p) {
        switch (Match(p)) {
            case Outcome::Hit:
                return hooks_.Hit(start_ + p);
            case Outcome::Failed:
                return false;
            case Outcome::NoHit:
                break;
        }
        return true;
    }

    // Positions from..to-1 of the current block. Only a position whose bytes at the filter's
    // two places in the plain run that begins the pattern (the values before a "*") equal the
    // values there, and whose own byte equals the first value, is matched from: every hit has
    // all three. Where the filter's farther place lies behind the block, the first byte alone
    // lets a position through.
    bool ScanRange(int64_t from, int64_t to) {
        const std::span<const uint8_t> block = blocks_[current_];
        const uint8_t* data = block.data();
        const Filter& filter = filter_;
        const FindFunction find = FindFor();
        const int64_t filteredEnd = std::min(to, static_cast<int64_t>(block.size()) - filter.Offset - filter.Gap);
        for (int64_t i = from; i < filteredEnd; ++i) {
            i = find(data + filter.Offset, i, filteredEnd, filter);
            if (i == filteredEnd) break;
            if (filter.Offset != 0 && !Same(data[i], pattern_[0])) continue;
            if (!Candidate(i)) return false;
        }
        for (int64_t i = std::max(from, filteredEnd); i < to; ++i) {
            if (Same(data[i], pattern_[0]) && !Candidate(i)) return false;
        }
        return !failed_;
    }

    // The filter on two values of the plain run that begins the pattern, folded: the first and
    // the last, or in a long file the two that the first bytes hold the fewest of (the first
    // and the last where they hold no fewer).
    Filter FilterOf(std::span<const uint8_t> first) const {
        size_t run = 1;
        while (run < pattern_.size() && !(wildcards_ && pattern_[run] == kSearchWildcard)) ++run;
        size_t a = 0, b = run - 1;
        if (run > 2 && length_ >= kCountedFileLength) {
            std::array<uint32_t, 256> counts{};
            for (const uint8_t byte : first.first(std::min(first.size(), kCountedBytes))) ++counts[Folded(byte)];
            const auto seen = [&](size_t k) { return counts[Folded(pattern_[k])]; };
            // The rarest two, keeping the first and the last over others as common.
            for (size_t k = 1; k + 1 < run; ++k) {
                if (seen(k) < seen(a) && seen(a) >= seen(b)) {
                    a = k;
                } else if (seen(k) < seen(b)) {
                    b = k;
                }
            }
            if (a > b) std::swap(a, b);
        }
        return {Folded(pattern_[a]), Folded(pattern_[b]), fold_, static_cast<int64_t>(a), static_cast<int64_t>(b - a)};
    }

    std::span<const uint8_t> pattern_;
    bool wildcards_;
    int32_t maxDistance_;
    int64_t length_;
    SearchScanHooks& hooks_;
    uint8_t fold_;
    Filter filter_{};
    // The block at start_ and the one behind it, where the hooks hold them.
    std::span<const uint8_t> blocks_[2];
    int current_ = 0;      // the one of blocks_ at start_
    int64_t start_ = 0;    // file offset of the current block
    bool nextIn_ = false;  // the other one of blocks_ holds the block behind it
    bool failed_ = false;
};

}  // namespace

void ScanForPattern(std::span<const uint8_t> pattern, const SearchOptions& options, int64_t length,
                    SearchScanHooks& hooks) {
    Scan(pattern, options, length, hooks).Run();
}

}  // namespace zarvik

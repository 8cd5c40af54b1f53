#include "fileops/pattern_scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ZARVIK_SCAN_SSE2 1
#endif

namespace zarvik {

namespace {

constexpr int64_t kHalf = kSearchHalf;
// A match never spans more than a half, so the two halves always hold what it looks at:
// consecutive wildcards pass over one byte each but the last, so at most every other value
// passes over the most bytes.
static_assert((kSearchMaxValues / 2 + 1) * (kSearchMaxDistance + 2) < kHalf);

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
        buffer_.assign(2 * static_cast<size_t>(kHalf), 0);
        if (!Load(0, 0)) return;
        for (int64_t s = 0; s <= length_; s += kHalf) {
            start_ = s;
            nextIn_ = false;
            if (!hooks_.BlockStart(s)) return;
            const int64_t end = std::min(kHalf, length_ - s);
            if (end <= 0) return;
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
    uint8_t* Half(int half) { return buffer_.data() + static_cast<size_t>(half) * kHalf; }

    // Reads the block at the file offset into a half; the bytes behind the end of the file
    // are not read (the matching never looks at them).
    bool Load(int half, int64_t offset) {
        const int64_t bytes = std::clamp<int64_t>(length_ - offset, 0, kHalf);
        if (bytes == 0) return true;
        if (hooks_.Read(std::span<uint8_t>(Half(half), static_cast<size_t>(bytes)))) return true;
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
            byte = Half(current_)[q];
            return true;
        }
        if (!nextIn_ && !LoadNext()) return false;
        byte = Half(current_ ^ 1)[q - kHalf];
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

    // Positions from..to-1 of the current block. Only a byte equal to the first value is
    // matched from; where the second value is a plain value in the same half, a position
    // whose next byte differs from it is passed over as well, since its match would end there.
    bool ScanRange(int64_t from, int64_t to) {
        const uint8_t* data = Half(current_);
        const uint8_t first = Folded(pattern_[0]);
        const bool pair = pattern_.size() >= 2 && !(wildcards_ && pattern_[1] == kSearchWildcard);
        const uint8_t second = pair ? Folded(pattern_[1]) : 0;
        int64_t i = from;
        if (fold_ == 0) {
            // Without ignore case the library's search for one byte value is the fastest way
            // from one candidate to the next.
            while (i < to) {
                const void* at = std::memchr(data + i, first, static_cast<size_t>(to - i));
                if (at == nullptr) return !failed_;
                i = static_cast<const uint8_t*>(at) - data;
                if (!(pair && i + 1 < kHalf && data[i + 1] != second) && !Candidate(i)) return false;
                ++i;
            }
            return !failed_;
        }
#ifdef ZARVIK_SCAN_SSE2
        // The last position of the half is left to the plain loop: its next byte lies in the
        // other half.
        const int64_t vectorEnd = std::min(to, kHalf - 1);
        const __m128i fold = _mm_set1_epi8(static_cast<char>(fold_));
        const __m128i wantFirst = _mm_set1_epi8(static_cast<char>(first));
        const __m128i wantSecond = _mm_set1_epi8(static_cast<char>(second));
        for (; i + 16 <= vectorEnd; i += 16) {
            const auto* at = reinterpret_cast<const __m128i*>(data + i);
            __m128i hits = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(at), fold), wantFirst);
            if (pair) {
                const auto* next = reinterpret_cast<const __m128i*>(data + i + 1);
                hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(next), fold), wantSecond));
            }
            for (auto mask = static_cast<uint32_t>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1) {
                if (!Candidate(i + std::countr_zero(mask))) return false;
            }
        }
#endif
        for (; i < to; ++i) {
            if (Folded(data[i]) != first) continue;
            if (pair && i + 1 < kHalf && Folded(data[i + 1]) != second) continue;
            if (!Candidate(i)) return false;
        }
        return !failed_;
    }

    std::span<const uint8_t> pattern_;
    bool wildcards_;
    int32_t maxDistance_;
    int64_t length_;
    SearchScanHooks& hooks_;
    uint8_t fold_;
    std::vector<uint8_t> buffer_;
    int current_ = 0;      // the half that holds the block at start_
    int64_t start_ = 0;    // file offset of the current block
    bool nextIn_ = false;  // the other half holds the block behind it
    bool failed_ = false;
};

}  // namespace

void ScanForPattern(std::span<const uint8_t> pattern, const SearchOptions& options, int64_t length,
                    SearchScanHooks& hooks) {
    Scan(pattern, options, length, hooks).Run();
}

}  // namespace zarvik

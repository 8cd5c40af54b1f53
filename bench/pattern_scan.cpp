// The scan of the search alone, in-process (scan_only: no start, no reads): 1 GiB of lines of
// lower-case words served from two blocks held in the cache, as the reads leave them, for a
// pattern whose first and last values are rare in the words and for one whose middle alone
// is, case kept and ignored.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "fileops/pattern_scan.h"
#include "operation_bench.h"

namespace {

struct HeldBlocks final : zarvik::SearchScanHooks {
    explicit HeldBlocks(const std::vector<char>& text) {
        for (size_t b = 0; b < 2; ++b) blocks[b].assign(text.begin() + static_cast<std::ptrdiff_t>(b * zarvik::kSearchHalf),
                                                        text.begin() + static_cast<std::ptrdiff_t>((b + 1) * zarvik::kSearchHalf));
    }
    const uint8_t* Read(size_t /*bytes*/) override { return blocks[next ^= 1].data(); }
    bool Hit(int64_t /*offset*/) override { return true; }
    std::vector<uint8_t> blocks[2];
    int next = 1;
};

constexpr std::string_view kPatterns[] = {"ZarvikNeedle0123", "needle0123needle"};

// The arguments: the pattern (0 rare first and last values, 1 a rare middle) and 1 ignoring case.
void BM_ScanOnly1GiBOfWords(benchmark::State& state) {
    HeldBlocks file(bench::TextBlock(2 * zarvik::kSearchHalf));
    const std::string_view pattern = kPatterns[state.range(0)];
    const zarvik::SearchOptions options{.IgnoreCase = state.range(1) != 0};
    for (auto _ : state) {
        zarvik::ScanForPattern({reinterpret_cast<const uint8_t*>(pattern.data()), pattern.size()}, options, bench::kBigBytes, file);
    }
}
BENCHMARK(BM_ScanOnly1GiBOfWords)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

// Comparing and searching as whole operations of the progress window against cmp and
// grep -c -F on the same files in the same run: two equal 1 GiB files compared, and a 1 GiB
// text searched for a 16-byte pattern that it holds 16 times. Each iteration times both, the
// tool first in every other one; the counters give both rates and the ratio (the tool's time
// over ours: the goal is at least 1). The data lives in a temporary directory under /tmp that
// is removed at the end. Not part of the tests: run build/bench/bench_compare_search.
#include <cstdint>
#include <string>
#include <vector>

#include "operation_bench.h"
#include "shared/requester_api.h"

namespace {

using namespace bench;

constexpr std::string_view kNeedle = "ZarvikNeedle0123";
constexpr size_t kNeedles = 16;

// Lines of lower-case words, as the text a user searches: every byte a likely first byte.
std::vector<char> TextBlock(size_t size) {
    std::vector<char> block(size);
    uint64_t seed = 51;
    size_t line = 0;
    for (char& c : block) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const auto r = static_cast<uint32_t>(seed >> 33);
        c = ++line > 60 + r % 20 ? '\n' : r % 6 == 0 ? ' ' : static_cast<char>('a' + r % 26);
        if (c == '\n') line = 0;
    }
    return block;
}

// The files are made once per benchmark; a run of the tool first reads them into the cache.
class CompareData {
public:
    CompareData() : scratch_("compare") {
        WriteRepeated(scratch_.Path() / "a.bin", kBigBytes, RandomBlock(size_t{1} << 24, 0x5eed));
        Shell("cp " + Quoted(scratch_.Path() / "a.bin") + " " + Quoted(scratch_.Path() / "b.bin"));
        Cmp();
    }
    double Cmp() { return Shell("cmp " + Quoted(scratch_.Path() / "a.bin") + " " + Quoted(scratch_.Path() / "b.bin")); }

private:
    Scratch scratch_;
};

class SearchData {
public:
    SearchData() : scratch_("search") {
        std::vector<char> block = TextBlock(size_t{1} << 26);
        // Once per 64 MiB block, so 16 times in the file, on a line of its own.
        std::copy(kNeedle.begin(), kNeedle.end(), block.begin() + 1000);
        block[999] = '\n';
        block[1000 + kNeedle.size()] = '\n';
        WriteRepeated(scratch_.Path() / "text.txt", kBigBytes, block);
        Grep(false);
    }
    double Grep(bool ignoreCase) {
        const std::string count = (scratch_.Path() / "count").string();
        const double seconds = Shell(std::string("LC_ALL=C grep -c -F ") + (ignoreCase ? "-i " : "") + "'" +
                                     std::string(kNeedle) + "' " + Quoted(scratch_.Path() / "text.txt") + " >'" + count + "'");
        std::ifstream in(count);
        size_t found = 0;
        in >> found;
        if (found != kNeedles) std::abort();
        return seconds;
    }

private:
    Scratch scratch_;
};

size_t Count(const std::string& text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Answers every question about a hit with All, as a user who wants them all does.
class AllHits final : public zarvik::Requester {
public:
    void Show(zarvik::App& app) override { app.RequestResult = zarvik::kRequestAll; }
    void ClearBoxes() override {}
};

// The argument: 1 with the plain file access, 0 through the companion's 64-bit files.
void BM_Compare1GiBAgainstCmp(benchmark::State& state) {
    CompareData data;
    Operations ops;
    ops.Application().Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(state.range(0));
    double ours = 0, theirs = 0;
    bool toolFirst = false;
    for (auto _ : state) {
        const double b0 = toolFirst ? data.Cmp() : 0;
        const double a = ops.Run("Compare", {Job("B:\\a.bin", "B:\\b.bin", kBigBytes, zarvik::kTrue)}, kBigBytes);
        const double b = toolFirst ? b0 : data.Cmp();
        toolFirst = !toolFirst;
        state.SetIterationTime(a);
        ours += a;
        theirs += b;
    }
    Report(state, ours, theirs, static_cast<double>(kBigBytes) * static_cast<double>(state.iterations()) / 1e6, "MB/s");
}
BENCHMARK(BM_Compare1GiBAgainstCmp)->Arg(0)->Arg(1)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

// The arguments: 1 ignoring case (the window's setting at start; grep -i then), and 1 with
// the plain file access.
void BM_Search1GiBAgainstGrep(benchmark::State& state) {
    SearchData data;
    Operations ops;
    zarvik::App& app = ops.Application();
    AllHits all;
    app.StandardRequester = &all;
    app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(state.range(1));
    const bool ignoreCase = state.range(0) != 0;
    ops.Give = [&](zarvik::FileOperation& op) {
        op.SearchValues.assign(kNeedle.begin(), kNeedle.end());
        op.SearchFlags = 4 + (ignoreCase ? 1 : 0);
    };
    double ours = 0, theirs = 0;
    bool toolFirst = false;
    for (auto _ : state) {
        const double b0 = toolFirst ? data.Grep(ignoreCase) : 0;
        const double a = ops.Run("Search", {Job("B:\\text.txt", "", kBigBytes, zarvik::kTrue)}, kBigBytes, 1);
        if (Count(ops.Last().RunningCopyList[0].Target, "($") != kNeedles) std::abort();
        const double b = toolFirst ? b0 : data.Grep(ignoreCase);
        toolFirst = !toolFirst;
        state.SetIterationTime(a);
        ours += a;
        theirs += b;
    }
    Report(state, ours, theirs, static_cast<double>(kBigBytes) * static_cast<double>(state.iterations()) / 1e6, "MB/s");
}
BENCHMARK(BM_Search1GiBAgainstGrep)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

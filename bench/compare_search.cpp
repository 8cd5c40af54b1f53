// Comparing and searching as the user starts them, each a whole process against cmp and
// grep -c -F on the same files in the same run: two equal 1 GiB files compared, and a 1 GiB
// text searched for a 16-byte pattern that it holds 16 times, case kept and ignored.
//
// This program is both sides' runner: `bench_compare_search --run compare LEFT RIGHT NAME
// PLAIN` and `--run search DIR NAME TEXT IGNORECASE PLAIN HITS` start the program's providers
// headless, read the sides, select NAME and run the command through its button, the search
// window answered with TEXT and its "Ignore Case" box, the first hit's question with All and
// "View results ?" with OK.
// PLAIN 1 uses the plain file access instead of the companion's 64-bit files. The runner
// fails unless the outcome is the expected one (equal files unselected, HITS hits listed).
// Each pair runs ours and the tool's in turn (the order alternating), the files in the page
// cache for both; `ratio` is the median of the pairs' ratios (ours / theirs: the goal is at
// most 1). The tool writes its count to a file, as a user would keep it. The data lives in
// a temporary directory under /tmp that is removed at the end.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "operation_bench.h"
#include "shared/form_multi.h"
#include "tools/form_search.h"

namespace {

using namespace bench;

constexpr std::string_view kNeedle = "ZarvikNeedle0123";
constexpr size_t kNeedles = 16;
constexpr int16_t kCompareCode = 4;
constexpr int16_t kSearchCode = 35;

// ---- The runner ---------------------------------------------------------------------------

size_t Count(const std::string& text, std::string_view part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

int RunCompare(const std::string& left, const std::string& right, const std::string& name, int plain) {
    using namespace zarvik;
    HeadlessProgram program;
    App& app = program.Application();
    app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
    if (!program.Read(kRightSide, right) || !program.Read(kLeftSide, left) || !program.Select({name})) return 2;
    program.Command(kCompareCode);
    // Equal files leave the selection, and no question about differences is asked.
    const int32_t row = program.Row(name);
    return row >= 0 && !IsSet(app.Sides[kLeftSide].DirEntries[static_cast<size_t>(row)].Selected) &&
                   program.Windows().MessageBoxes().empty()
               ? 0
               : 1;
}

int RunSearch(const std::string& dir, const std::string& name, const std::string& text, int ignoreCase, int plain,
              size_t hits) {
    using namespace zarvik;
    HeadlessProgram program;
    App& app = program.Application();
    app.Opt.DoNotUseDllToAccessFiles = static_cast<int16_t>(plain);
    if (!program.Read(kRightSide, dir) || !program.Read(kLeftSide, dir) || !program.Select({name})) return 2;
    program.Windows().OnModal("FormSearch", [&](ui::Form& f) {
        auto& window = static_cast<FormSearch&>(f);
        window.CheckSearch[0].SetValue(static_cast<int16_t>(ignoreCase));
        window.TextSearch[1].SetText(text);
        window.CommandSearchAscii.UserClick();
    });
    program.Windows().OnModal("FormMulti", [](ui::Form& f) { static_cast<FormMulti&>(f).CommandMulti[kButtonAll].UserClick(); });
    program.Windows().AnswerMessageBoxes(ui::mb::OK);  // "View results ?"
    program.Command(kSearchCode);
    size_t found = 0;
    for (const std::string& line : app.Main->OutputListLines()) found += Count(line, "($");
    if (found == hits) return 0;
    std::fprintf(stderr, "%zu hits, not %zu\n", found, hits);
    return 1;
}

// ---- The benchmarks -----------------------------------------------------------------------

// The argument: 1 with the plain file access, 0 through the companion's 64-bit files.
void BM_Compare1GiBAgainstCmp(benchmark::State& state) {
    Scratch scratch("compare");
    const fs::path left = scratch.Path() / "left", right = scratch.Path() / "right";
    fs::create_directories(left);
    fs::create_directories(right);
    WriteRepeated(left / "a.bin", kBigBytes, RandomBlock(size_t{1} << 24, 0x5eed));
    Shell("cp " + Quoted(left / "a.bin") + " " + Quoted(right / "a.bin"));
    const std::vector<std::string> cmp = {"cmp", (left / "a.bin").string(), (right / "a.bin").string()};
    Seconds(cmp);  // both files into the cache
    RunPairs(state, {{bench::Self(), "--run", "compare", left.string(), right.string(), "a.bin", std::to_string(state.range(0))},
                     cmp,
                     {}});
}
BENCHMARK(BM_Compare1GiBAgainstCmp)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The arguments: 1 ignoring case (grep -i then), and 1 with the plain file access.
void BM_Search1GiBAgainstGrep(benchmark::State& state) {
    Scratch scratch("search");
    std::vector<char> block = TextBlock(size_t{1} << 26);
    // Once per 64 MiB block, so 16 times in the file, on a line of its own.
    std::copy(kNeedle.begin(), kNeedle.end(), block.begin() + 1000);
    block[999] = '\n';
    block[1000 + kNeedle.size()] = '\n';
    const fs::path text = scratch.Path() / "text.txt";
    WriteRepeated(text, kBigBytes, block);
    const bool ignoreCase = state.range(0) != 0;
    const fs::path count = scratch.Path() / "count";
    // The count goes to a file, as a user keeps it; the shell is grep's own (exec).
    const std::vector<std::string> grep = {
        "sh", "-c", std::string("LC_ALL=C exec grep -c -F ") + (ignoreCase ? "-i " : "") + "'" + std::string(kNeedle) +
                        "' " + Quoted(text) + " >" + Quoted(count)};
    Seconds(grep);  // the file into the cache
    RunPairs(state, {{bench::Self(), "--run", "search", scratch.Path().string(), "text.txt", std::string(kNeedle),
                      std::to_string(state.range(0)), std::to_string(state.range(1)), std::to_string(kNeedles)},
                     grep,
                     {}});
    std::ifstream in(count);
    size_t found = 0;
    in >> found;
    if (found != kNeedles) state.SkipWithError("grep counted another number of lines");
}
BENCHMARK(BM_Search1GiBAgainstGrep)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 7 && std::strcmp(argv[1], "--run") == 0 && std::strcmp(argv[2], "compare") == 0) {
        return RunCompare(argv[3], argv[4], argv[5], std::atoi(argv[6]));
    }
    if (argc >= 9 && std::strcmp(argv[1], "--run") == 0 && std::strcmp(argv[2], "search") == 0) {
        return RunSearch(argv[3], argv[4], argv[5], std::atoi(argv[6]), std::atoi(argv[7]),
                         static_cast<size_t>(std::atoll(argv[8])));
    }
    bench::Self() = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

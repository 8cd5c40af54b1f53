// "*!ConvertASCII2Bin" on a 1 GiB text of CR LF lines as the user starts it, a whole process
// against the tools that write the same text without its carriage returns: `dos2unix -n`
// (skipped where it is not installed) and `tr -d '\r'`, the quicker one.
//
// This program is both sides' runner: `bench_crlf_conversion --run DIR NAME DEST` starts the
// program's providers headless, reads DEST into the right side and DIR into the left, selects
// NAME and runs the command through its button; the converted file goes into DEST. Each pair
// runs ours and the tool's in turn (the order alternating), the text in the page cache and
// DEST emptied for both, after a sync; `ratio` is the median of the pairs' ratios (ours /
// theirs: the goal is at most 1), and both outputs must have the same length. The runner also
// tells its time from the command on (`ratio_without_start_and_reads`). The text is made once
// under /tmp (or $ZARVIK_BENCH_DIR) and reused.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "operation_bench.h"

namespace {

using namespace bench;

constexpr int16_t kConvertCode = 104;

// ---- The runner ---------------------------------------------------------------------------

int Convert(const std::string& dir, const std::string& name, const std::string& destination) {
    using namespace zarvik;
    HeadlessProgram program;
    if (!program.Read(kRightSide, destination) || !program.Read(kLeftSide, dir) || !program.Select({name})) return 2;
    const auto start = bench::Clock::now();
    program.Command(kConvertCode);
    TellCommandSeconds(std::chrono::duration<double>(bench::Clock::now() - start).count());
    return program.Windows().MessageBoxes().empty() ? 0 : 1;
}

// ---- The benchmark ------------------------------------------------------------------------

// in/text.txt, lines of 20 to 120 characters, and the folder out/ for both sides' output.
fs::path Directory() {
    const fs::path root = fs::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp") / "zarvik_bench_crlf";
    const fs::path text = root / "in" / "text.txt";
    fs::create_directories(root / "in");
    if (!fs::exists(text) || fs::file_size(text) < static_cast<uintmax_t>(kBigBytes)) {
        std::string block;
        for (int i = 0; block.size() < (size_t{1} << 20); ++i)
            block += std::string(static_cast<size_t>(20 + i * 37 % 100), static_cast<char>('a' + i % 26)) + "\r\n";
        WriteRepeated(text, kBigBytes, std::vector<char>(block.begin(), block.end()));
    }
    return root;
}

uintmax_t SizeOf(const fs::path& dir) {
    uintmax_t size = 0;
    for (const auto& e : fs::directory_iterator(dir)) size += e.file_size();
    return size;
}

// The argument: the tool, 0 dos2unix, 1 tr.
void BM_ConvertASCII2BinAgainstTool(benchmark::State& state) {
    const bool dos2unix = state.range(0) == 0;
    if (dos2unix && !Installed("dos2unix")) {
        state.SkipWithError("dos2unix is not installed: skipped");
        return;
    }
    const fs::path root = Directory();
    const fs::path source = root / "in" / "text.txt";
    const fs::path ours = root / "ours", theirs = root / "theirs";
    const std::string toOutput = Quoted(theirs / "text.txt");
    const std::vector<std::string> tool = {
        "sh", "-c", dos2unix ? "exec dos2unix -q -n " + Quoted(source) + " " + toOutput : "exec tr -d '\\r' <" + Quoted(source) + " >" + toOutput};
    Shell("cat " + Quoted(source) + " >/dev/null");  // into the cache
    // Each side's output length is taken before it is cleared for the next run: one length
    // in all, and both sides wrote one.
    std::set<uintmax_t> lengths;
    int outputs = 0;
    const auto prepare = [&] {
        for (const fs::path& out : {ours, theirs}) {
            if (fs::exists(out) && !fs::is_empty(out)) {
                lengths.insert(SizeOf(out));
                ++outputs;
            }
            fs::remove_all(out);
            fs::create_directories(out);
        }
    };
    prepare();
    RunPairs(state, {{bench::Self(), "--run", (root / "in").string(), "text.txt", ours.string()}, tool, prepare});
    prepare();
    if (lengths.size() != 1 || outputs != 2 * state.iterations()) state.SkipWithError("the outputs differ in length");
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_ConvertASCII2BinAgainstTool)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--run") == 0) return Convert(argv[2], argv[3], argv[4]);
    bench::Self() = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// "*!Tree" as the user starts it, a whole process against `find DIR -type d | sort` (the
// tree shows directories only) on a tree of 50,001 directories with two files in each
// leaf, made once under /tmp (or $ZARVIK_BENCH_DIR) and reused.
//
// This program is its own runner: `bench_tree_views --run tree DIR` starts the program's
// providers headless, reads the host directory DIR into the left side as the program does
// at start, and runs the tree command on it, so the read, the walk and every row are timed.
// Each pair runs it and the tool in turn, the order alternating. Counters: `ratio`, the
// median of the pairs' time ratios (ours / theirs, lower is faster); `zarvik_MiB` and
// `tool_MiB`, the peak resident memory above the same process's run on an empty directory
// (for the tool the peaks of `find` and `sort` added up, as both run at once), and
// `mem_ratio`, theirs set beside each other; `rows`, the rows the tree showed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "dirwindows/read_directory.h"
#include "operation_bench.h"
#include "platform/filesystem.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kTreeCommand = 74;  // "*!Tree"

// ---- The runner ------------------------------------------------------------------------

// The rows the tree showed, or -1 when the directory cannot be reached.
int32_t RunTree(const std::string& dir) {
    using namespace zarvik;
    bench::HeadlessProgram program;
    App& app = program.Application();
    if (!program.Read(kLeftSide, fs::absolute(dir).string())) return -1;
    ExecuteCommand(app, kTreeCommand, 0);
    const SideState& side = app.Sides[app.ActiveSide];
    if (side.DirType != kDirTypeTreeList) return -1;
    return side.LastEntry + 1;
}

// ---- The tree ----------------------------------------------------------------------------

const fs::path kRoot = fs::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp") /
                       "zarvik_bench_tree";

constexpr int kTopDirectories = 50;
constexpr int kLeavesEach = 999;  // 1 + 50 + 50 * 999 = 50,001 directories

// Names as a user's disk holds them: topics by year, then dated folders of events.
std::string TopName(int i) {
    static const char* kTopics[] = {"Photos", "Invoices", "Projects", "Letters", "Music",
                                    "Scans",  "Backups",  "Reports",  "Travel",  "Recipes"};
    return std::string(kTopics[i % 10]) + " " + std::to_string(2000 + i / 10 * 4 + i % 4);
}

std::string LeafName(int top, int i) {
    static const char* kEvents[] = {"Birthday party", "Office move", "Summer trip", "Draft", "final",
                                    "Kitchen", "Meeting notes", "old", "Garden", "Tax return 2"};
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2000 + top % 25, 1 + i % 12, 1 + (i * 7 + top) % 28);
    return std::string(date) + " " + kEvents[(i + top) % 10] + " " + std::to_string(i);
}

fs::path MakeTree() {
    const fs::path dir = kRoot / "tree";
    const fs::path marker = kRoot / "tree.50001.done";
    if (fs::exists(marker)) return dir;
    fs::remove_all(kRoot);
    for (int t = 0; t < kTopDirectories; ++t) {
        const fs::path top = dir / TopName(t);
        for (int i = 0; i < kLeavesEach; ++i) {
            const fs::path leaf = top / LeafName(t, i);
            fs::create_directories(leaf);
            std::ofstream(leaf / "notes.txt") << i << "\n";
            std::ofstream(leaf / ("IMG_" + std::to_string(1000 + i) + ".JPG")) << t;
        }
    }
    fs::create_directories(kRoot / "empty");
    std::ofstream(marker) << "done\n";
    return dir;
}

std::vector<std::vector<std::string>> Ours(const fs::path& dir) { return {{bench::Self(), "--run", "tree", dir.string()}}; }

std::vector<std::vector<std::string>> FindSort(const fs::path& dir) {
    return {{"find", dir.string(), "-type", "d"}, {"sort"}};
}

void BM_TreeAgainstFindSort(benchmark::State& state) {
    const fs::path tree = MakeTree();
    const fs::path empty = kRoot / "empty";
    // The tree in the page cache for both, as it is for every run after this one; the rows
    // shown are counted once.
    bench::RunPipeline(FindSort(tree));
    std::FILE* out = ::popen(("'" + bench::Self() + "' --run tree " + bench::Quoted(tree)).c_str(), "r");
    int rows = 0;
    if (out == nullptr || std::fscanf(out, "%d", &rows) != 1 || ::pclose(out) != 0) std::abort();
    state.counters["rows"] = rows;
    bench::RunAlternating(state, {Ours(tree), FindSort(tree), Ours(empty), FindSort(empty)});
}
BENCHMARK(BM_TreeAgainstFindSort)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--run") == 0 && std::strcmp(argv[2], "tree") == 0) {
        const int32_t rows = RunTree(argv[3]);
        std::printf("%d rows\n", rows);
        return rows > 0 ? 0 : 1;
    }
    bench::Self() = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Entering a 7z of 1,000 members as Enter enters it, a whole process against `7z l` on the same
// file in the same run: the program lists a 7z through 7-Zip's own listing, so the row shows
// what it costs beyond the lister itself (the goal: at most twice). Its members are named as
// users name files, and once more with a "_" in every name, which 7-Zip also prints for a
// newline: the names the archive stores are then read as well.
//
// This program is both sides' runner: `bench_sevenzip_listing --run DIR NAME COUNT` starts the
// program's providers headless, reads DIR into the left side and opens NAME as Enter opens an
// archive; it fails unless the side then shows the archive's COUNT entries. Each pair runs
// ours and the tool's in turn (the order alternating); `ratio` is the median of the pairs'
// ratios (ours / theirs). The archives are made once under /tmp and reused by later runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "operation_bench.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 1000;
constexpr int kFolders = 10;
const fs::path kRoot = "/tmp/zarvik_bench_7z";

int EnterArchive(const std::string& dir, const std::string& name, int entries) {
    using namespace zarvik;
    bench::HeadlessProgram program;
    const App& app = program.Application();
    program.EnterArchivesDirectly({".7Z"});
    if (!program.Read(kLeftSide, dir) || !program.Open(name)) return 2;
    if (app.Sides[kLeftSide].DirType != kDirTypeArchive || app.ArchiveListings[kLeftSide].ArchiveLast != entries - 1) {
        std::fprintf(stderr, "%s: %d entries listed\n", name.c_str(), app.ArchiveListings[kLeftSide].ArchiveLast + 1);
        return 1;
    }
    return program.Windows().MessageBoxes().empty() ? 0 : 1;
}

// The 7z of 1,000 small members in 10 folders, each name with `mark` in it, made once.
fs::path Archive(const std::string& mark) {
    const fs::path path = kRoot / ("members" + mark + ".7z");
    if (fs::exists(path)) return path;
    const fs::path tree = kRoot / ("tree" + mark);
    fs::remove_all(tree);
    for (int i = 0; i < kMembers; ++i) {
        const fs::path folder = tree / ("folder" + mark + std::to_string(i % kFolders));
        fs::create_directories(folder);
        std::ofstream(folder / ("member" + mark + std::to_string(i) + ".txt")) << std::string(static_cast<size_t>(i % 700), 'd');
    }
    const std::string part = path.string() + ".part";
    const std::string make = "cd " + bench::Quoted(tree) + " && 7z a -bd " + bench::Quoted(part) + " . >/dev/null";
    if (std::system(make.c_str()) != 0) std::abort();
    fs::rename(part, path);
    return path;
}

void EnterAgainst7zL(benchmark::State& state, const std::string& mark) {
    if (!bench::Installed("7z")) {
        state.SkipWithError("7z is not installed: skipped");
        return;
    }
    const fs::path archive = Archive(mark);
    bench::RunPairs(state, {{bench::Self(), "--run", archive.parent_path().string(), archive.filename().string(),
                             std::to_string(kMembers + kFolders)},
                            {"7z", "l", archive.string()},
                            {}});
    state.SetItemsProcessed(state.iterations() * kMembers);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--run") == 0) return EnterArchive(argv[2], argv[3], std::atoi(argv[4]));
    bench::Self() = fs::canonical("/proc/self/exe").string();
    benchmark::RegisterBenchmark("BM_Enter7zOf1000MembersAgainst7zL", [](benchmark::State& s) { EnterAgainst7zL(s, ""); })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Enter7zOf1000NamesWithUnderscoresAgainst7zL",
                                 [](benchmark::State& s) { EnterAgainst7zL(s, "_"); })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

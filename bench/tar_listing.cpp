// Opening a tar file of 100,000 members in a side, as Enter on its row opens it, until the
// rows of its top folder exist, against `tar -tvf` and `bsdtar -tvf` listing the same file.
// Both are whole processes, timed in pairs in the same run (the order alternating), the file
// in the page cache for each; `ratio` is the median of the pairs' ratios (ours / theirs, the
// goal: 1 or less). A tool that is not installed is skipped with a note. The file is made
// once under /tmp and reused by later runs.
//
// This program is also the runner of the listing: `bench_tar_listing --run DIR NAME` starts
// the program's providers headless, reads the host directory DIR into the left side and opens
// its row NAME with a file type that enters archives directly.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "operation_bench.h"

namespace {

constexpr int kMembers = 100000;
constexpr int kTopFolders = 100;

// ---- The runner ---------------------------------------------------------------------------

int OpenInSide(const std::string& dir, const std::string& name) {
    using namespace zarvik;
    bench::HeadlessProgram program;
    App& app = program.Application();
    program.EnterArchivesDirectly({".TAR"});
    if (!program.Read(kLeftSide, dir) || !program.Open(name)) return 2;
    const SideState& side = app.Sides[kLeftSide];
    const int32_t members = app.ArchiveListings[kLeftSide].ArchiveLast + 1;
    if (side.DirType != kDirTypeArchive || members != kMembers || side.LastEntry + 1 < kTopFolders) {
        std::fprintf(stderr, "%s: %d members listed, %d rows shown\n", name.c_str(), members, side.LastEntry + 1);
        return 1;
    }
    return 0;
}

// ---- The benchmarks -----------------------------------------------------------------------

// A ustar header with its checksum, so that GNU tar takes it as it is.
std::string Header(const std::string& name, size_t size) {
    std::string h(512, '\0');
    h.replace(0, name.size(), name);
    h.replace(100, 7, "0000644");
    h.replace(108, 7, "0001750");
    h.replace(116, 7, "0001750");
    char field[16];
    std::snprintf(field, sizeof field, "%011zo", size);
    h.replace(124, 11, field);
    h.replace(136, 11, "14712345670");
    h[156] = '0';
    h.replace(257, 6, std::string("ustar\0", 6));
    h.replace(263, 2, "00");
    h.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(field, sizeof field, "%06o", sum);
    h.replace(148, 7, std::string(field, 6) + '\0');
    return h;
}

const std::filesystem::path& TarFile() {
    static const std::filesystem::path path = [] {
        const std::filesystem::path p = "/tmp/zarvik_bench_100k.tar";
        if (!std::filesystem::exists(p)) {
            const std::filesystem::path part = p.string() + ".part";
            std::ofstream out(part, std::ios::binary);
            for (int i = 0; i < kMembers; ++i) {
                const size_t size = static_cast<size_t>(i % 3 == 0 ? 700 : 0);
                out << Header("dir" + std::to_string(i % kTopFolders) + "/member" + std::to_string(i) + ".txt", size);
                if (size != 0) out << std::string(size, 'd') << std::string(1024 - size, '\0');
            }
            out << std::string(1024, '\0');
            out.close();
            std::filesystem::rename(part, p);
        }
        return p;
    }();
    return path;
}

void ListAgainst(benchmark::State& state, const std::string& tool) {
    if (!bench::Installed(tool)) {
        state.SkipWithError((tool + " is not installed: skipped").c_str());
        return;
    }
    const std::filesystem::path& file = TarFile();
    bench::RunPairs(state, {{bench::Self(), "--run", file.parent_path().string(), file.filename().string()},
                            {tool, "-tvf", file.string()},
                            {}});
    state.SetItemsProcessed(state.iterations() * kMembers);
}

void BM_TarListingAgainstTarTvf(benchmark::State& state) { ListAgainst(state, "tar"); }
BENCHMARK(BM_TarListingAgainstTarTvf)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_TarListingAgainstBsdtarTvf(benchmark::State& state) { ListAgainst(state, "bsdtar"); }
BENCHMARK(BM_TarListingAgainstBsdtarTvf)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--run") == 0) return OpenInSide(argv[2], argv[3]);
    bench::Self() = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Going back to a directory of 100,000 entries: from the side's buffer ring, against
// reading it from disk again. The access check that every restore makes is measured on
// its own too. The directory is made once under /tmp and reused by later runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "operation_bench.h"
#include "shared/network.h"

namespace {

constexpr int kEntries = 100000;

std::string BigDirectory() {
    const std::filesystem::path root = "/tmp/zarvik_bench_ring";
    const std::filesystem::path dir = root / "big";
    const std::filesystem::path marker = root / "big.done";
    if (!std::filesystem::exists(marker)) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (int i = 0; i < kEntries; ++i) {
            const std::string name = (i % 3 == 0 ? "Report_" : "file") + std::to_string(i * 7919 % 300007) + "_" +
                                     std::to_string(i) + (i % 2 ? ".txt" : ".JPG");
            if (std::FILE* f = std::fopen((dir / name).c_str(), "wb")) std::fclose(f);
        }
        std::ofstream(marker) << "done";
    }
    return zarvik::platform::FromHostPath(dir.string()).value_or("");
}

struct Setup {
    // The program as it starts, its window and providers wired: reading reports through them.
    bench::HeadlessProgram program;
    zarvik::App& app = program.Application();
    std::string big;
    std::string other;

    Setup() {
        app.VisibleRows = 40;
        zarvik::InitDirectoryBuffers(app);
        big = BigDirectory();
        other = zarvik::platform::FromHostPath(std::filesystem::temp_directory_path().string()).value_or("");
        zarvik::ReadDirectory(app, big);
    }

    // Another listing takes the window, as entering a directory leaves it.
    void LeaveForOther() {
        zarvik::StoreDirBuffer(app);
        zarvik::SideState& s = app.Sides[0];
        s.CurrentPath = other;
        s.DirEntries.assign(41, zarvik::DirEntry{});
        s.LastEntry = 0;
        s.SideEmpty = zarvik::kTrue;
    }
};

void BM_BackFromRing(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        state.PauseTiming();
        setup.LeaveForOther();
        state.ResumeTiming();
        setup.app.Sides[0].CurrentPath = setup.big;
        zarvik::DirBufferChange(setup.app);
        benchmark::DoNotOptimize(setup.app.Sides[0].LastEntry);
    }
    if (setup.app.Sides[0].LastEntry != kEntries - 1) state.SkipWithError("the listing did not come back whole");
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_BackFromRing)->Unit(benchmark::kMillisecond);

void BM_ReadAgain(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) {
        zarvik::ReadDirectory(setup.app, setup.big);
        benchmark::DoNotOptimize(setup.app.Sides[0].LastEntry);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadAgain)->Unit(benchmark::kMillisecond);

// The reachability test a restore makes before it puts the slot back.
void BM_AccessCheckOfRestore(benchmark::State& state) {
    Setup setup;
    for (auto _ : state) benchmark::DoNotOptimize(zarvik::CheckPathAccess(setup.app, setup.big, zarvik::kTrue));
}
BENCHMARK(BM_AccessCheckOfRestore)->Unit(benchmark::kMillisecond);

}  // namespace

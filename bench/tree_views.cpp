// "*!Tree" over a tree of about 100,000 entries (10,420 directories, 90,000 files), next to
// `find DIR | sort` on the same tree. The tree is made once under /tmp and reused.
//
// Counters: rows shown; the tree's time as a multiple of that of `find | sort` (below 1 is
// faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "dirwindows/trees.h"
#include "platform/filesystem.h"

namespace {

const std::filesystem::path kRoot = "/tmp/zarvik_bench_tree";

std::filesystem::path MakeTree() {
    const std::filesystem::path dir = kRoot / "tree";
    const std::filesystem::path marker = kRoot / "tree.done";
    if (std::filesystem::exists(marker)) return dir;
    std::filesystem::remove_all(dir);
    for (int a = 0; a < 20; ++a) {
        for (int b = 0; b < 20; ++b) {
            for (int c = 0; c < 25; ++c) {
                const std::filesystem::path leaf = dir / ("Dir " + std::to_string(a)) / ("sub-" + std::to_string(b)) /
                                                   ("Leaf." + std::to_string(c));
                std::filesystem::create_directories(leaf);
                for (int f = 0; f < 9; ++f) std::ofstream(leaf / ("file" + std::to_string(f) + ".txt")) << f;
            }
        }
    }
    std::ofstream(marker) << "done\n";
    return dir;
}

std::string ProgramPath(const std::filesystem::path& host) {
    return zarvik::platform::FromHostPath(host.string()).value_or(host.string());
}

double FindSortSeconds() {
    static double best = 0;
    if (best > 0) return best;
    const std::string command = "find '" + MakeTree().string() + "' | sort >/dev/null 2>&1";
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        benchmark::DoNotOptimize(rc);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run == 0 || s < best) best = s;
    }
    return best;
}

void ShowTree(benchmark::State& state) {
    const std::string path = ProgramPath(MakeTree());
    double seconds = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<zarvik::App>();
        zarvik::InitListings(*app);
        zarvik::ReadDirectory(*app, path);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        zarvik::ShowTree(*app);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rows = app->Sides[0].LastEntry + 1;
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["x_find_sort"] =
        seconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1)) / FindSortSeconds();
}

void FindSort(benchmark::State& state) {
    const std::string command = "find '" + MakeTree().string() + "' | sort >/dev/null 2>&1";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        benchmark::DoNotOptimize(rc);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

BENCHMARK(ShowTree)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(FindSort)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

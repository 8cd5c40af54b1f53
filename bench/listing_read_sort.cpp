// Reading and sorting a directory into a side's listing, by each sort key, on directories
// of 1,000, 100,000 and 1,000,000 files, next to `ls -f`, `ls -l` and `ls -lU` on the same
// directories. The directories are made once under /tmp (or $ZARVIK_BENCH_DIR) and reused.
//
// Counters of the reads in this process: entries per second; the peak heap bytes per entry
// while a read runs (the read buffer, the listing and the sort together) and the bytes per
// entry the listing keeps afterwards; the read's time as a multiple of that of `ls -l` and
// `ls -lU`.
//
// Memory as a user sees it is that of the whole process: `bench_listing_read_sort --run read
// DIR` reads and sorts the host directory DIR as the program does and ends. Its peak resident
// memory, less that of the same process on an empty directory, per entry, is set beside the
// same figure of `ls -l` (BM_PeakMemoryPerEntryAgainstLsL; 128 bytes an entry is the aim).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "bench_directories.h"
#include "operation_bench.h"
#include "whole_process.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "app/app.h"

namespace {

// ---- Heap accounting: every allocation of the process goes through these. ----------
std::atomic<int64_t> g_heapNow{0};
std::atomic<int64_t> g_heapPeak{0};

void* Track(void* p) {
    if (!p) throw std::bad_alloc();
    int64_t now = g_heapNow.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) +
                  static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void Untrack(void* p) {
    if (p) g_heapNow.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return Track(std::malloc(n ? n : 1)); }
void* operator new[](size_t n) { return Track(std::malloc(n ? n : 1)); }
void* operator new(size_t n, std::align_val_t a) {
    return Track(std::aligned_alloc(static_cast<size_t>(a), (n + static_cast<size_t>(a) - 1) & ~(static_cast<size_t>(a) - 1)));
}
void operator delete(void* p) noexcept { Untrack(p); }
void operator delete[](void* p) noexcept { Untrack(p); }
void operator delete(void* p, size_t) noexcept { Untrack(p); }
void operator delete[](void* p, size_t) noexcept { Untrack(p); }
void operator delete(void* p, std::align_val_t) noexcept { Untrack(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Untrack(p); }

namespace {

std::string ProgramPath(const std::filesystem::path& host) {
    return zarvik::platform::FromHostPath(host.string()).value_or(host.string());
}

void ReadAndSort(benchmark::State& state) {
    const int64_t count = state.range(0);
    const auto key = static_cast<int16_t>(state.range(1));
    const int64_t shape = state.range(2);
    const std::string path = ProgramPath(MakeDirectoryOfShape(count, shape));
    // An `ls` first brings the directory into the caches, as every later run finds it.
    LsSeconds(count, "-l", shape);
    double lsL = 0;
    double lsLU = 0;
    int64_t peakPerEntry = 0;
    int64_t keptPerEntry = 0;
    int64_t entries = 0;
    double readSeconds = 0;
    for (auto _ : state) {
        // `ls -l` and `ls -lU` run beside every read, so that the ratios compare runs made
        // under the same load of the machine.
        state.PauseTiming();
        lsL += LsSeconds(count, "-l", shape);
        lsLU += LsSeconds(count, "-lU", shape);
        // Each read goes into a program just started, its window and providers wired (the
        // read reports through them); starting it is not part of the read.
        auto program = std::make_unique<bench::HeadlessProgram>();
        zarvik::App* app = &program->Application();
        state.ResumeTiming();
        app->Sides[0].SortKey = key;
        const int64_t base = g_heapNow.load();
        g_heapPeak.store(base);
        const auto start = std::chrono::steady_clock::now();
        zarvik::ReadDirectory(*app, path);
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        entries = app->Sides[0].LastEntry + 1;
        peakPerEntry = (g_heapPeak.load() - base) / std::max<int64_t>(entries, 1);
        std::vector<zarvik::DirEntry>().swap(app->ReadBuffer);  // what stays is the listing itself
        keptPerEntry = (g_heapNow.load() - base) / std::max<int64_t>(entries, 1);
        benchmark::DoNotOptimize(app->Sides[0].DirEntries.data());
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["entries_per_s"] =
        benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_bytes_per_entry"] = static_cast<double>(peakPerEntry);
    state.counters["kept_bytes_per_entry"] = static_cast<double>(keptPerEntry);
    // The read's wall time over that of `ls -l` (which stats every name as the read does,
    // and sorts by name) and of `ls -lU` (the same without the sort); below 1 is faster.
    const double runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["read_ms"] = readSeconds * 1000 / runs;
    state.counters["ls_l_ms"] = lsL * 1000 / runs;
    state.counters["x_ls_l"] = readSeconds / lsL;
    state.counters["x_ls_lU"] = readSeconds / lsLU;
}

double ChildCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_CHILDREN, &use);
    auto sec = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6; };
    return sec(use.ru_utime) + sec(use.ru_stime);
}

// `ls` with its output thrown away, timed around the whole command. On a busy machine the
// wall time says little; cpu_ms is what the command itself used (user and system), to be
// set beside the CPU column of the listing rows.
void Ls(benchmark::State& state, const char* options) {
    const std::filesystem::path dir = MakeDirectory(state.range(0));
    const std::string command = std::string("ls ") + options + " '" + dir.string() + "' >/dev/null 2>&1";
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = ChildCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        int rc = std::system(command.c_str());
        auto end = std::chrono::steady_clock::now();
        cpu += ChildCpuSeconds() - cpuBefore;
        benchmark::DoNotOptimize(rc);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["entries_per_s"] = benchmark::Counter(
        static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
}
void LsF(benchmark::State& state) { Ls(state, "-f"); }
void LsL(benchmark::State& state) { Ls(state, "-l"); }
void LsLU(benchmark::State& state) { Ls(state, "-lU"); }

// Arguments: entries, sort key (0 name, 1 size, 2 date, 3 extension, 4 none), the shape of
// the names (0 the plain directory, 1 a user's: MakeUsersDirectory).
void ListingArgs(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 100000, 1000000}) {
        for (int64_t key = 0; key <= 4; ++key) b->Args({n, key, 0});
    }
    for (int64_t key = 0; key <= 4; ++key) b->Args({100000, key, 1});
}
void LsArgs(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 100000, 1000000}) b->Args({n});
}

BENCHMARK(ReadAndSort)->Apply(ListingArgs)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// ---- The whole process ---------------------------------------------------------------------

// The runner: reads and sorts the host directory as the program shows a side, then ends.
int RunRead(const std::string& host) {
    const std::string path = ProgramPath(host);
    // A directory that cannot be listed shows as an empty one: that is no measurement.
    if (!zarvik::platform::CanListDirectory(path)) return 1;
    bench::HeadlessProgram program;
    zarvik::ReadDirectory(program.Application(), path);
    return 0;
}

// Peak resident memory per entry of a process on the directory of `count` files (and its 20
// subdirectories) over that of the same process on an empty directory, ours against `ls -l`;
// the four runs of a round go in turn, the order of the two programs alternating. The second
// argument is the shape of the names, as for ReadAndSort.
void BM_PeakMemoryPerEntryAgainstLsL(benchmark::State& state) {
    const int64_t count = state.range(0);
    const std::string full = MakeDirectoryOfShape(count, state.range(1)).string();
    const std::filesystem::path emptyDir = kRoot / "empty";
    std::filesystem::create_directories(emptyDir);
    const std::string empty = emptyDir.string();
    const double entries = static_cast<double>(count + 20);
    auto perEntry = [&](const std::vector<std::string>& program) {
        auto run = [&](const std::string& dir) {
            std::vector<std::string> argv = program;
            argv.push_back(dir);
            const bench::ProcessUse use = bench::RunProcessForPeak(argv);
            if (!use.Succeeded) std::abort();
            return use.PeakKib;
        };
        const long fullKib = run(full);
        const long emptyKib = run(empty);
        return static_cast<double>(fullKib - emptyKib) * 1024 / entries;
    };
    const std::vector<std::string> ours = {bench::Self(), "--run", "read"};
    const std::vector<std::string> ls = {"ls", "-l"};
    std::vector<double> oursPer, lsPer, ratios;
    bool lsFirst = false;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (lsFirst) b = perEntry(ls);
        a = perEntry(ours);
        if (!lsFirst) b = perEntry(ls);
        lsFirst = !lsFirst;
        oursPer.push_back(a);
        lsPer.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    state.counters["zarvik_bytes_per_entry"] = bench::Median(oursPer);
    state.counters["ls_l_bytes_per_entry"] = bench::Median(lsPer);
    state.counters["ratio"] = bench::Median(ratios);
}
BENCHMARK(BM_PeakMemoryPerEntryAgainstLsL)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LsF)->Apply(LsArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LsL)->Apply(LsArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(LsLU)->Apply(LsArgs)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0 && std::strcmp(argv[2], "read") == 0) return RunRead(argv[3]);
    bench::Self() = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

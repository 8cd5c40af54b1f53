// The copy and delete operations of the progress window against cp, cp -r and rm -r on the
// same data in the same run: one 1 GiB file, 10,000 small files, and deleting 10,000 files.
// Each iteration times both; the counters give both rates and the ratio (ours / theirs,
// the goal is at least 0.95). The data lives in a temporary directory under /tmp that is
// removed at the end. Not part of the tests: run build/bench/bench_copy_move_delete.
#include <string>
#include <vector>

#include "operation_bench.h"

namespace {

using namespace bench;

constexpr int kSmallFiles = 10000;

void MakeSmallFiles(const fs::path& dir) {
    fs::create_directories(dir);
    for (int i = 0; i < kSmallFiles; ++i) WriteFile(dir / ("f" + std::to_string(i)), 1024 + (i % 4) * 1024);
}

std::vector<zarvik::CopyListEntry> SmallFileJobs(const std::string& from, const std::string& to) {
    std::vector<zarvik::CopyListEntry> jobs{Job("B:\\" + from, "B:\\" + to, zarvik::kDirectorySize, zarvik::kTrue)};
    for (int i = 0; i < kSmallFiles; ++i) {
        const std::string name = "\\f" + std::to_string(i);
        jobs.push_back(Job("B:\\" + from + name, "B:\\" + to + name, 1024 + (i % 4) * 1024, zarvik::kFalse));
    }
    return jobs;
}

void BM_Copy1GiBFileAgainstCp(benchmark::State& state) {
    Scratch scratch("big");
    WriteFile(scratch.Path() / "big.bin", kBigBytes);
    Operations ops(static_cast<int32_t>(state.range(0)));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        fs::remove(scratch.Path() / "ours.bin");
        fs::remove(scratch.Path() / "cp.bin");
        const double a = ops.Run("Copy", {Job("B:\\big.bin", "B:\\ours.bin", kBigBytes, zarvik::kTrue)}, kBigBytes);
        const double b = Shell("cp " + Quoted(scratch.Path() / "big.bin") + " " + Quoted(scratch.Path() / "cp.bin"));
        state.SetIterationTime(a);
        ours += a;
        theirs += b;
    }
    Report(state, ours, theirs, static_cast<double>(kBigBytes) * static_cast<double>(state.iterations()) / 1e6, "MB/s");
}
// The argument is the block size (the option `Chunk`, 65536 by default).
BENCHMARK(BM_Copy1GiBFileAgainstCp)->Arg(65536)->Arg(1 << 20)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Copy10000FilesAgainstCpR(benchmark::State& state) {
    Scratch scratch("small");
    MakeSmallFiles(scratch.Path() / "src");
    Operations ops;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        fs::remove_all(scratch.Path() / "ours");
        fs::remove_all(scratch.Path() / "cp");
        const double a = ops.Run("Copy", SmallFileJobs("src", "ours"), 25e6);
        const double b = Shell("cp -r " + Quoted(scratch.Path() / "src") + " " + Quoted(scratch.Path() / "cp"));
        state.SetIterationTime(a);
        ours += a;
        theirs += b;
    }
    Report(state, ours, theirs, static_cast<double>(kSmallFiles) * static_cast<double>(state.iterations()), "files/s");
}
BENCHMARK(BM_Copy10000FilesAgainstCpR)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Delete10000FilesAgainstRmR(benchmark::State& state) {
    Scratch scratch("delete");
    Operations ops;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakeSmallFiles(scratch.Path() / "ours");
        MakeSmallFiles(scratch.Path() / "rm");
        state.ResumeTiming();
        const double a = ops.Run("Delete", SmallFileJobs("ours", "unused"), 25e6);
        const double b = Shell("rm -r " + Quoted(scratch.Path() / "rm"));
        if (fs::exists(scratch.Path() / "ours")) std::abort();
        state.SetIterationTime(a);
        ours += a;
        theirs += b;
    }
    Report(state, ours, theirs, static_cast<double>(kSmallFiles) * static_cast<double>(state.iterations()), "files/s");
}
BENCHMARK(BM_Delete10000FilesAgainstRmR)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

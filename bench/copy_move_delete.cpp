// The copy and delete operations of the progress window against cp, cp -r and rm -r on the
// same data in the same run: one 1 GiB file, 10,000 small files, and deleting 10,000 files.
// Each iteration times both; the counters give both rates and the ratio (ours / theirs,
// the goal is at least 0.95). The data lives in a temporary directory under /tmp that is
// removed at the end. Not part of the tests: run build/bench/bench_copy_move_delete.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "fileops/form_copy.h"
#include "platform/filesystem.h"
#include "ui/headless.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int64_t kBigBytes = int64_t{1} << 30;
constexpr int kSmallFiles = 10000;

// A fresh directory for one benchmark, mapped as drive B:, removed when it ends.
class Scratch {
public:
    explicit Scratch(const std::string& name) : dir_(fs::temp_directory_path() / ("zarvik_bench_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        zarvik::platform::SetDriveMap("C=/;B=" + dir_.string());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        zarvik::platform::SetDriveMap("");
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Path() const { return dir_; }

private:
    fs::path dir_;
};

void WriteFile(const fs::path& path, int64_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(static_cast<size_t>(std::min<int64_t>(bytes, 1 << 20)));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 4096);
    for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(block.size())) {
        out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(static_cast<int64_t>(block.size()), bytes - done)));
    }
}

void MakeSmallFiles(const fs::path& dir) {
    fs::create_directories(dir);
    for (int i = 0; i < kSmallFiles; ++i) WriteFile(dir / ("f" + std::to_string(i)), 1024 + (i % 4) * 1024);
}

// Runs an operation of the progress window, as the program does, over the entries.
class Operations {
public:
    explicit Operations(int32_t chunk = 65536) {
        app_.Opt.Chunk = chunk;
        app_.Windows = &ws_;
        ws_.OnModal("FormCopy", [](zarvik::ui::Form&) {});
    }
    double Run(const std::string& name, std::vector<zarvik::CopyListEntry> entries, double bytes) {
        auto op = std::make_shared<zarvik::FileOperation>();
        op->CopyCommand = name;
        op->RunningCopyListLast = static_cast<int32_t>(entries.size()) - 1;
        op->RunningCopyList = std::move(entries);
        op->RunningCopyList.resize(op->RunningCopyList.size() + 5);
        op->CopyTotalBytes = bytes;
        const auto start = Clock::now();
        window_.Show(op);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        app_.CopyRunning = zarvik::kFalse;
        if (op->ErrorCount != 0) std::abort();
        return seconds;
    }

private:
    zarvik::ui::HeadlessWindowSystem ws_;
    zarvik::App app_;
    zarvik::CopyFormWindow window_{app_};
};

double Shell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

zarvik::CopyListEntry Job(const std::string& source, const std::string& target, double size, int16_t topLevel) {
    zarvik::CopyListEntry e;
    e.Source = source;
    e.Target = target;
    e.Size = size;
    e.TopLevel = topLevel;
    return e;
}

std::vector<zarvik::CopyListEntry> SmallFileJobs(const std::string& from, const std::string& to) {
    std::vector<zarvik::CopyListEntry> jobs{Job("B:\\" + from, "B:\\" + to, zarvik::kDirectorySize, zarvik::kTrue)};
    for (int i = 0; i < kSmallFiles; ++i) {
        const std::string name = "\\f" + std::to_string(i);
        jobs.push_back(Job("B:\\" + from + name, "B:\\" + to + name, 1024 + (i % 4) * 1024, zarvik::kFalse));
    }
    return jobs;
}

void Report(benchmark::State& state, double ours, double theirs, double units, const char* unit) {
    state.counters[std::string("zarvik_") + unit] = units / ours;
    state.counters[std::string("tool_") + unit] = units / theirs;
    state.counters["ratio"] = theirs / ours;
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

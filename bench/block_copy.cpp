// Copying a 64 MB file through the progress window's block loop, next to a bare read and write
// loop over the same files with the same block size: the progress display must not slow the
// copy down. The source is made once under /tmp and reused by later runs.
//
// Counter: bytes per second; compare the two benchmarks.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/form_copy.h"
#include "operation_bench.h"
#include "platform/filesystem.h"

namespace {

constexpr int64_t kBytes = int64_t{64} << 20;

const std::string& Directory() {
    static const std::string dir = [] {
        const std::string d = "/tmp/zarvik_bench_block_copy";
        std::filesystem::create_directories(d);
        const std::string source = d + "/source.bin";
        if (!std::filesystem::exists(source) || std::filesystem::file_size(source) != kBytes) {
            std::ofstream out(source, std::ios::binary);
            std::vector<char> block(1 << 20, 'z');
            for (int64_t i = 0; i < kBytes; i += static_cast<int64_t>(block.size())) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        return d;
    }();
    return dir;
}

void MapDirectoryAsB() { zarvik::platform::SetDriveMap("C=/;B=" + Directory()); }

void BM_ProgressWindowBlockCopy(benchmark::State& state) {
    // The program as it starts, its window and providers wired, as the progress window runs
    // in it. Its start maps the drives, so B: is mapped after it.
    bench::HeadlessProgram program;
    zarvik::App& app = program.Application();
    MapDirectoryAsB();
    zarvik::CopyFormWindow window(app);
    window.Routines.Set("Copy", nullptr, [](zarvik::FormCopy& w) {
        w.ResetProgress();
        zarvik::PlatformBlockFile in, out;
        in.Open("B:\\source.bin", zarvik::platform::File::Mode::Read);
        out.Open("B:\\copy.bin", zarvik::platform::File::Mode::CreateAlways);
        zarvik::CopyBlocksDLL(w, static_cast<double>(kBytes), in, out, "");
    });
    for (auto _ : state) {
        auto op = std::make_shared<zarvik::FileOperation>();
        op->CopyCommand = "Copy";
        op->RunningCopyList.resize(6);
        op->RunningCopyListLast = 0;
        op->CopyTotalBytes = static_cast<double>(kBytes);
        window.Show(op);
        app.CopyRunning = zarvik::kFalse;
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ProgressWindowBlockCopy)->Unit(benchmark::kMillisecond);

void BM_BareBlockCopy(benchmark::State& state) {
    MapDirectoryAsB();
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        zarvik::platform::File in, out;
        in.Open("B:\\source.bin", zarvik::platform::File::Mode::Read);
        out.Open("B:\\copy.bin", zarvik::platform::File::Mode::CreateAlways);
        for (int64_t n; (n = in.Read(buffer.data(), buffer.size())) > 0;) out.Write(buffer.data(), static_cast<size_t>(n));
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_BareBlockCopy)->Unit(benchmark::kMillisecond);

}  // namespace

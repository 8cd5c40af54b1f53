// The CRC-32 and MD5 columns of a 1 GiB file as whole commands against the Unix tools on the
// same file in the same run: python3's zlib.crc32 over 1 MiB reads (rhash where installed)
// and md5sum. Each iteration times both, the tool first in every other one; the counters give
// both rates and the ratio (the tool's time over ours: the goal is at least 0.9). Not part of
// the tests: run build/bench/bench_checksums.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "operation_bench.h"
#include "tools/file_checksums.h"

namespace {

using namespace bench;

class ChecksumData {
public:
    ChecksumData() : scratch_("checksums") {
        WriteRepeated(File(), kBigBytes, RandomBlock(size_t{1} << 24, 0xc5c));
        // The program as it starts, its window and providers wired: the columns report
        // through them.
        program_ = std::make_unique<HeadlessProgram>();
        if (!program_->Read(zarvik::kLeftSide, scratch_.Path().string()) || !program_->Select({"data.bin"}))
            std::fprintf(stderr, "the data file is not in the side\n");
        Md5sum();
    }
    fs::path File() const { return scratch_.Path() / "data.bin"; }
    double Crc32Tool() {
        if (std::system("command -v rhash >/dev/null 2>&1") == 0) return Shell("rhash --crc32 " + Quoted(File()) + " >/dev/null");
        return Shell("python3 -c 'import sys, zlib\nc = 0\nwith open(sys.argv[1], \"rb\") as f:\n"
                     "    for b in iter(lambda: f.read(1 << 20), b\"\"): c = zlib.crc32(b, c)\nprint(\"%08X\" % c)' " +
                     Quoted(File()) + " >/dev/null");
    }
    double Md5sum() { return Shell("md5sum " + Quoted(File()) + " >/dev/null"); }
    double Column(zarvik::InfoColumn mode) {
        const auto start = Clock::now();
        zarvik::ShowFileInfoColumn(program_->Application(), mode);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    Scratch scratch_;
    std::unique_ptr<HeadlessProgram> program_;
};

// The argument: 0 CRC-32, 1 MD5.
void BM_Checksum1GiBAgainstTool(benchmark::State& state) {
    ChecksumData data;
    const bool md5 = state.range(0) != 0;
    const auto tool = [&] { return md5 ? data.Md5sum() : data.Crc32Tool(); };
    double ours = 0, theirs = 0;
    bool toolFirst = false;
    for (auto _ : state) {
        const double b0 = toolFirst ? tool() : 0;
        const double a = data.Column(md5 ? zarvik::InfoColumn::MD5 : zarvik::InfoColumn::CRC32);
        const double b = toolFirst ? b0 : tool();
        toolFirst = !toolFirst;
        state.SetIterationTime(a);
        ours += a;
        theirs += b;
    }
    Report(state, ours, theirs, static_cast<double>(kBigBytes) * static_cast<double>(state.iterations()) / 1e6, "MB/s");
}
BENCHMARK(BM_Checksum1GiBAgainstTool)->Arg(0)->Arg(1)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace

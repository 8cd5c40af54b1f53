// A member copied out of a disc image as the operation "ISOCopy" of the progress window runs
// it, against cp of the same bytes from a plain file, in the same run: a 1 GiB member behind a
// 32 KiB system area. Each iteration times both, the tool first in every other one; the
// counters give both rates and the ratio (the tool's time over ours: the goal is at least 0.9),
// ours taken inside this process on a ready job list, as their names say.
// The data lives in a temporary directory under /tmp that is removed at the end. Not part of
// the tests: run build/bench/bench_image_extract.
#include <string>
#include <vector>

#include "operation_bench.h"

namespace {

using namespace bench;

constexpr int64_t kSystemArea = 32768;

class ImageData {
public:
    ImageData() : scratch_("image") {
        WriteFile(scratch_.Path() / "member.bin", kBigBytes);
        WriteFile(scratch_.Path() / "area.bin", kSystemArea);
        Shell("cat " + Quoted(scratch_.Path() / "area.bin") + " " + Quoted(scratch_.Path() / "member.bin") + " >" +
              Quoted(scratch_.Path() / "disc.iso"));
        Cp();
    }
    double Cp() {
        const double seconds =
            Shell("cp " + Quoted(scratch_.Path() / "member.bin") + " " + Quoted(scratch_.Path() / "cp.bin"));
        fs::remove(scratch_.Path() / "cp.bin");
        return seconds;
    }
    double Ours(Operations& ops) {
        ops.Application().Opt.ReplaceAll = 1;
        std::vector<zarvik::CopyListEntry> jobs{Job(std::to_string(kSystemArea), "B:\\ours.bin", kBigBytes, -1)};
        const double seconds = ops.Run("ISOCopy", std::move(jobs), kBigBytes, 0, "B:\\disc.iso");
        if (fs::file_size(scratch_.Path() / "ours.bin") != static_cast<uintmax_t>(kBigBytes)) std::abort();
        fs::remove(scratch_.Path() / "ours.bin");
        return seconds;
    }

private:
    Scratch scratch_;
};

void BM_IsoCopyAgainstCp(benchmark::State& state) {
    ImageData data;
    Operations ops(static_cast<int32_t>(state.range(0)));
    double ours = 0, theirs = 0;
    int64_t round = 0;
    for (auto _ : state) {
        if (round++ % 2 == 0) {
            theirs += data.Cp();
            ours += data.Ours(ops);
        } else {
            ours += data.Ours(ops);
            theirs += data.Cp();
        }
    }
    Report(state, ours, theirs, static_cast<double>(kBigBytes) * static_cast<double>(round) / (1 << 20), "MiB_per_s");
    // Start-up, reading the image and selecting are not in ours.
    for (const char* name : {"zarvik_MiB_per_s", "ratio"}) {
        state.counters[std::string(name) + "_in_process"] = state.counters[name];
        state.counters.erase(name);
    }
}
// The argument is the block size (the option `Chunk`, 65536 by default).
BENCHMARK(BM_IsoCopyAgainstCp)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kSecond)->Iterations(4)->UseRealTime();

}  // namespace

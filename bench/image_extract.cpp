// A 1 GiB member copied out of a disc image as the user does it, a whole process against the
// tools a user takes for the same: `bsdtar -xf IMAGE -C DEST NAME` and `isoinfo -x`, whose
// output goes to a file in DEST.
//
// This program is both sides' runner: `bench_image_extract --run DIR IMAGE MEMBER DEST CHUNK`
// starts the program's providers headless, reads DEST into the right side and DIR into the
// left, opens IMAGE as Enter opens an ISO image, selects the row MEMBER and runs "Copy" to
// the other side, with CHUNK as the block size (the option `Chunk`, 65536 by default). Each
// pair runs ours and the tool's in turn (the order alternating), the image in the page cache
// and DEST emptied for both, after a sync; `ratio` is the median of the pairs' ratios (ours /
// theirs: the goal is at most 1), and both sides' files must have the member's length. The
// runner also tells its time from the command on (`ratio_without_start_and_reads`). The image
// is made once with genisoimage under /tmp (or $ZARVIK_BENCH_DIR) and reused.
#include <cstdio>
#include <cstring>
#include <string>

#include "operation_bench.h"

namespace {

using namespace bench;

constexpr int16_t kCopyCode = 6;
const char* const kMember = "member.bin";

// ---- The runner ---------------------------------------------------------------------------

int CopyOut(const std::string& dir, const std::string& image, const std::string& member, const std::string& destination,
            int32_t chunk) {
    using namespace zarvik;
    HeadlessProgram program;
    App& app = program.Application();
    app.Opt.Chunk = chunk;
    program.EnterArchivesDirectly({".ISO"}, "<ISO9660 IMAGE>");
    if (!program.Read(kRightSide, destination) || !program.Read(kLeftSide, dir) || !program.Open(image)) return 2;
    if (app.Sides[kLeftSide].DirType != kDirTypeArchive || !program.Select({member})) return 2;
    const auto start = bench::Clock::now();
    program.Command(kCopyCode);
    TellCommandSeconds(std::chrono::duration<double>(bench::Clock::now() - start).count());
    return program.Windows().MessageBoxes().empty() ? 0 : 1;
}

// ---- The benchmarks -----------------------------------------------------------------------

// disc.iso, made by genisoimage (Rock Ridge and Joliet names) of one 1 GiB member, once.
fs::path Image() {
    const fs::path root = fs::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp") / "zarvik_bench_image";
    const fs::path image = root / "in" / "disc.iso";
    if (!fs::exists(image)) {
        fs::create_directories(root / "tree");
        fs::create_directories(root / "in");
        WriteRepeated(root / "tree" / kMember, kBigBytes, RandomBlock(size_t{1} << 24, 0x150));
        Shell("genisoimage -quiet -R -J -o " + Quoted(image.string() + ".part") + " " + Quoted(root / "tree"));
        fs::rename(image.string() + ".part", image);
        fs::remove_all(root / "tree");
    }
    return image;
}

// The tool's command, writing the member into the folder named last: bsdtar or isoinfo.
std::vector<std::string> Tool(const std::string& tool, const fs::path& image, const fs::path& into) {
    if (tool == "bsdtar") return {"bsdtar", "-xf", image.string(), "-C", into.string(), kMember};
    return {"sh", "-c", "exec isoinfo -R -i " + Quoted(image) + " -x /" + kMember + " >" + Quoted(into / kMember)};
}

// The arguments: the tool (0 bsdtar, 1 isoinfo) and the block size.
void BM_IsoMemberAgainstTool(benchmark::State& state) {
    const std::string tool = state.range(0) == 0 ? "bsdtar" : "isoinfo";
    if (!Installed(tool) || !Installed("genisoimage")) {
        state.SkipWithError((tool + " or genisoimage is not installed: skipped").c_str());
        return;
    }
    const fs::path image = Image();
    const fs::path ours = image.parent_path().parent_path() / "ours", theirs = image.parent_path().parent_path() / "theirs";
    Shell("cat " + Quoted(image) + " >/dev/null");  // into the cache
    // Each side's file is measured before it is cleared for the next run: every run wrote
    // the whole member.
    int64_t whole = 0;
    const auto prepare = [&] {
        for (const fs::path& out : {ours, theirs}) {
            if (fs::exists(out / kMember) && fs::file_size(out / kMember) == static_cast<uintmax_t>(kBigBytes)) ++whole;
            fs::remove_all(out);
            fs::create_directories(out);
        }
    };
    prepare();
    RunPairs(state, {{bench::Self(), "--run", image.parent_path().string(), image.filename().string(), kMember, ours.string(),
                      std::to_string(state.range(1))},
                     Tool(tool, image, theirs),
                     prepare});
    prepare();
    if (whole != 2 * state.iterations()) state.SkipWithError("a side wrote another length");
    state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_IsoMemberAgainstTool)
    ->Args({0, 65536})
    ->Args({0, 1 << 20})
    ->Args({1, 65536})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 7 && std::strcmp(argv[1], "--run") == 0)
        return CopyOut(argv[2], argv[3], argv[4], argv[5], static_cast<int32_t>(std::atoi(argv[6])));
    bench::Self() = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

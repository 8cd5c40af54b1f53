// Opening an ISO image whose root holds 100,000 files, next to `isoinfo -l` listing the same
// image in the same run. The image is made once with genisoimage under /tmp (or
// $ZARVIK_BENCH_DIR) and reused. How the two are timed: listing_against_tool.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "listing_against_tool.h"
#include "operation_bench.h"
#include "platform/filesystem.h"

namespace {

constexpr int kFiles = 100000;

const std::filesystem::path kRoot =
    std::filesystem::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp");

const std::filesystem::path& IsoFile() {
    static const std::filesystem::path image = [] {
        const std::filesystem::path p = kRoot / "zarvik_bench_100k.iso";
        if (!std::filesystem::exists(p)) {
            const std::filesystem::path src = kRoot / "zarvik_bench_100k_iso_src";
            std::filesystem::remove_all(src);
            std::filesystem::create_directories(src);
            char name[32];
            for (int i = 0; i < kFiles; ++i) {
                std::snprintf(name, sizeof name, "f%06d.txt", i);
                if (std::FILE* f = std::fopen((src / name).c_str(), "wb")) {
                    if (i % 3 == 0) std::fputs("data", f);
                    std::fclose(f);
                }
            }
            const std::string command = "genisoimage -quiet -o '" + p.string() + ".part' '" + src.string() + "'";
            if (std::system(command.c_str()) == 0) std::filesystem::rename(p.string() + ".part", p);
            std::filesystem::remove_all(src);
        }
        return p;
    }();
    return image;
}

void BM_IsoListingAgainstIsoinfo(benchmark::State& state) {
    // The program as it starts, its window and providers wired: the read reports its
    // progress on the status line. Its start maps the drives, so C: is mapped after it.
    bench::HeadlessProgram program;
    zarvik::App& app = program.Application();
    zarvik::platform::SetDriveMap("C=/");
    app.Opt.ArchiveAutoCheck = 0;
    std::string directory = "C:" + IsoFile().parent_path().string();
    std::replace(directory.begin(), directory.end(), '/', '\\');
    app.Sides[0].CurrentPath = directory;
    ListAgainstTool(state, app, IsoFile().filename().string(), kFiles, "isoinfo",
                    "isoinfo -l -i '" + IsoFile().string() + "' >/dev/null");
}
BENCHMARK(BM_IsoListingAgainstIsoinfo)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

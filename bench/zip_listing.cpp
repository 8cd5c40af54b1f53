// Listing a ZIP of 100,000 members into a side's archive table through the archive library,
// next to `unzip -l` on the same file in the same run. The file is made once under /tmp (by
// Python's zipfile, which writes the ZIP64 records that so many members need) and reused.
// How the two are timed: listing_against_tool.h.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "listing_against_tool.h"
#include "operation_bench.h"
#include "platform/filesystem.h"

namespace {

constexpr int kMembers = 100000;

const std::string& ZipFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/zarvik_bench_100k.zip";
        if (!std::filesystem::exists(p)) {
            const std::string script =
                "import zipfile\n"
                "with zipfile.ZipFile('" + p + ".part', 'w', zipfile.ZIP_DEFLATED) as z:\n"
                "    for i in range(" + std::to_string(kMembers) + "):\n"
                "        z.writestr('dir%d/member%d.txt' % (i % 100, i), 'd' * (700 if i % 3 == 0 else 0))\n";
            const std::string command = "python3 -c \"" + script + "\"";
            if (std::system(command.c_str()) == 0) std::filesystem::rename(p + ".part", p);
        }
        return p;
    }();
    return path;
}

void BM_ZipListingAgainstUnzip(benchmark::State& state) {
    // The program as it starts, its window and providers wired: the read reports its
    // progress on the status line. Its start maps the drives, so C: is mapped after it.
    bench::HeadlessProgram program;
    zarvik::App& app = program.Application();
    zarvik::platform::SetDriveMap("C=/");
    app.Opt.ArchiveAutoCheck = 1;
    app.Sides[0].CurrentPath = "C:\\tmp";
    const std::string name = std::filesystem::path(ZipFile()).filename().string();
    ListAgainstTool(state, app, name, kMembers, "unzip", "unzip -l '" + ZipFile() + "' >/dev/null");
}
BENCHMARK(BM_ZipListingAgainstUnzip)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

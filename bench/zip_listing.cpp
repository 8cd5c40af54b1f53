// Listing a ZIP of 100,000 members into a side's archive table through the archive library,
// next to `unzip -l` on the same file in the same run. The file is made once under /tmp (by
// Python's zipfile, which writes the ZIP64 records that so many members need) and reused.
//
// Each iteration lists the file into an empty table (a side's first archive) and shows its
// top folder, as Enter on the file does, and then runs `unzip -l` on it, so that both meet
// the same load of the machine. The time is ours; the counters show both times in
// milliseconds and ours divided by unzip's (the goal: 1 or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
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

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ZipListingAgainstUnzip(benchmark::State& state) {
    zarvik::platform::SetDriveMap("C=/");
    zarvik::App app;
    app.Opt.ArchiveAutoCheck = 1;
    app.Sides[0].CurrentPath = "C:\\tmp";
    const std::string name = std::filesystem::path(ZipFile()).filename().string();
    const std::string unzip = "unzip -l '" + ZipFile() + "' >/dev/null";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        app.ArchiveEntries[0] = std::vector<zarvik::ArchiveEntry>(11);
        const auto start = std::chrono::steady_clock::now();
        std::string file = name;
        zarvik::ReadArchive(app, file);
        zarvik::DisplayArchiveInWindow(app, "");
        const double listed = Seconds(start);
        if (app.ArchiveListings[0].ArchiveLast != kMembers - 1) state.SkipWithError("wrong member count");
        const auto unzipStart = std::chrono::steady_clock::now();
        if (std::system(unzip.c_str()) != 0) state.SkipWithError("unzip failed");
        theirs += Seconds(unzipStart);
        ours += listed;
        state.SetIterationTime(listed);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["unzip_ms"] = theirs / n * 1000;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ZipListingAgainstUnzip)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

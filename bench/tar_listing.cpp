// Listing a tar file of 100,000 members into a side's archive table, next to `tar -tvf` on
// the same file in the same run. The file is made once under /tmp and reused by later runs.
//
// Counter: members per second; compare the two benchmarks' times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "archives/read_archive.h"
#include "platform/filesystem.h"

namespace {

constexpr int kMembers = 100000;

// A ustar header with its checksum, so that GNU tar takes it as it is.
std::string Header(const std::string& name, size_t size) {
    std::string h(512, '\0');
    h.replace(0, name.size(), name);
    h.replace(100, 7, "0000644");
    h.replace(108, 7, "0001750");
    h.replace(116, 7, "0001750");
    char field[16];
    std::snprintf(field, sizeof field, "%011zo", size);
    h.replace(124, 11, field);
    h.replace(136, 11, "14712345670");
    h[156] = '0';
    h.replace(257, 6, std::string("ustar\0", 6));
    h.replace(263, 2, "00");
    h.replace(148, 8, "        ");
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::snprintf(field, sizeof field, "%06o", sum);
    h.replace(148, 7, std::string(field, 6) + '\0');
    return h;
}

const std::string& TarFile() {
    static const std::string path = [] {
        const std::string p = "/tmp/zarvik_bench_100k.tar";
        if (!std::filesystem::exists(p)) {
            std::ofstream out(p + ".part", std::ios::binary);
            for (int i = 0; i < kMembers; ++i) {
                const size_t size = static_cast<size_t>(i % 3 == 0 ? 700 : 0);
                out << Header("dir" + std::to_string(i % 100) + "/member" + std::to_string(i) + ".txt", size);
                if (size != 0) out << std::string(size, 'd') << std::string(1024 - size, '\0');
            }
            out << std::string(1024, '\0');
            out.close();
            std::filesystem::rename(p + ".part", p);
        }
        return p;
    }();
    return path;
}

void BM_ReadTarDirectory(benchmark::State& state) {
    zarvik::platform::SetDriveMap("C=/");
    zarvik::App app;
    app.Opt.ArchiveAutoCheck = 0;
    app.Sides[0].CurrentPath = "C:\\tmp";
    const std::string name = std::filesystem::path(TarFile()).filename().string();
    for (auto _ : state) {
        std::string file = name;
        zarvik::ReadArchive(app, file);
        if (app.ArchiveListings[0].ArchiveLast != kMembers - 1) state.SkipWithError("wrong member count");
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_ReadTarDirectory)->Unit(benchmark::kMillisecond);

void BM_TarTvf(benchmark::State& state) {
    const std::string command = "tar -tvf '" + TarFile() + "' >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("tar failed");
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_TarTvf)->Unit(benchmark::kMillisecond);

}  // namespace

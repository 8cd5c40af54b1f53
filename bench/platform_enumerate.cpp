// Reading a directory of 100,000 files through the platform layer.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace {

// Made once in /tmp and kept for later runs; names of mixed lengths so that a share of
// them needs generated short names.
const std::string& BigDirectory() {
    static const std::string dir = [] {
        const std::string path = "/tmp/zarvik-bench-100k";
        ::mkdir(path.c_str(), 0777);
        const std::string marker = path + "/.complete";
        if (::access(marker.c_str(), F_OK) != 0) {
            char name[64];
            for (int i = 0; i < 100000; ++i) {
                std::snprintf(name, sizeof name, (i % 3 == 0) ? "/F%05d.TXT" : "/Some long file name %06d.data", i);
                const int fd = ::open((path + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0) ::close(fd);
            }
            const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        return path;
    }();
    return dir;
}

void BM_FindFiles100k(benchmark::State& state) {
    zarvik::platform::SetDriveMap("C=/;B=" + BigDirectory());
    std::vector<zarvik::platform::FindData> entries;
    for (auto _ : state) {
        if (!zarvik::platform::FindFiles("B:\\", "*.*", entries)) state.SkipWithError("cannot list");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(entries.size()));
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_FindFiles100k)->Unit(benchmark::kMillisecond);

void BM_FindFilesPattern100k(benchmark::State& state) {
    zarvik::platform::SetDriveMap("C=/;B=" + BigDirectory());
    std::vector<zarvik::platform::FindData> entries;
    for (auto _ : state) {
        if (!zarvik::platform::FindFiles("B:\\", "f*.txt", entries)) state.SkipWithError("cannot list");
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FindFilesPattern100k)->Unit(benchmark::kMillisecond);

// Names that are not in the directory as written: each one is looked up without case,
// and one with a "~" by short name as well.
void BM_LookupName100k(benchmark::State& state) {
    zarvik::platform::SetDriveMap("C=/;B=" + BigDirectory());
    static const char* const kNames[] = {"B:\\no such file.txt", "B:\\NOSUCH~1.TXT", "B:\\f00003.txt",
                                         "B:\\SOMELO~9.DAT"};
    const char* name = kNames[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(zarvik::platform::PathExists(name));
    }
    state.SetLabel(name);
}
BENCHMARK(BM_LookupName100k)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

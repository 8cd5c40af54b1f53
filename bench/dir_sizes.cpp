// "*!ByteCount" over a tree of 100,000 files against `du -sb` on the same tree, in the
// same run: the count should take no longer than du.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "dirwindows/dir_sizes.h"
#include "operation_bench.h"
#include "platform/filesystem.h"

namespace {

// 1,000 directories of 100 files each, two levels deep; made once in /tmp and kept.
const std::string& BigTree() {
    static const std::string tree = [] {
        const std::string path = "/tmp/zarvik-bench-tree100k";
        ::mkdir(path.c_str(), 0777);
        const std::string marker = path + "/.complete";
        if (::access(marker.c_str(), F_OK) != 0) {
            char name[96];
            const std::string filler(200, 'x');
            for (int d = 0; d < 1000; ++d) {
                std::snprintf(name, sizeof name, "/group%02d", d / 100);
                ::mkdir((path + name).c_str(), 0777);
                std::snprintf(name, sizeof name, "/group%02d/dir%03d", d / 100, d % 100);
                const std::string dir = path + name;
                ::mkdir(dir.c_str(), 0777);
                for (int f = 0; f < 100; ++f) {
                    std::snprintf(name, sizeof name, "/file %03d.dat", f);
                    const int fd = ::open((dir + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                    if (fd < 0) continue;
                    if (::write(fd, filler.data(), static_cast<size_t>(f * 2)) < 0) {}
                    ::close(fd);
                }
            }
            const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        return path;
    }();
    return tree;
}

void BM_ByteCount100k(benchmark::State& state) {
    // The program as it starts, its window and providers wired: the count reports each
    // directory on the status line. The program's start sets its own drive map, so B: is
    // mapped after it.
    bench::HeadlessProgram program;
    zarvik::App& app = program.Application();
    zarvik::platform::SetDriveMap("C=/;B=" + BigTree());
    double bytes = 0;
    for (auto _ : state) {
        bytes = zarvik::CountDirectoryBytes(app, "B:\\", 0);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.counters["bytes"] = bytes;
}
BENCHMARK(BM_ByteCount100k)->Unit(benchmark::kMillisecond);

void BM_DuSb100k(benchmark::State& state) {
    const std::string command = "du -sb '" + BigTree() + "'";
    for (auto _ : state) {
        FILE* p = ::popen(command.c_str(), "r");
        if (p == nullptr) {
            state.SkipWithError("cannot run du");
            break;
        }
        char out[256];
        while (std::fgets(out, sizeof out, p) != nullptr) {}
        ::pclose(p);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DuSb100k)->Unit(benchmark::kMillisecond);

}  // namespace

#pragma once
// The directories of many files that the benchmarks read, made once under /tmp (or
// $ZARVIK_BENCH_DIR) and reused, and `ls` timed on them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// ZARVIK_BENCH_DIR puts the directories elsewhere (on a tmpfs such as /dev/shm, say).
const std::filesystem::path kRoot =
    std::filesystem::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp") /
    "zarvik_bench_listing";

// A directory of `count` files with names of mixed length, case and extension and a few
// sizes; made once, then reused (a marker file records that it is complete).
std::filesystem::path MakeDirectory(int64_t count) {
    const std::filesystem::path dir = kRoot / std::to_string(count);
    const std::filesystem::path marker = kRoot / (std::to_string(count) + ".done");
    if (std::filesystem::exists(marker)) return dir;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    static const char* kExt[] = {".txt", ".JPG", ".cpp", ".h", "", ".tar.gz", ".Document"};
    static const char* kStem[] = {"file", "Report_", "img", "a", "Very long file name number "};
    std::string content(64, 'x');
    for (int64_t i = 0; i < count; ++i) {
        std::string name = std::string(kStem[i % 5]) + std::to_string(i * 7919 % (count * 3 + 1)) +
                           "_" + std::to_string(i) + kExt[i % 7];
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        if (!f) continue;
        std::fwrite(content.data(), 1, static_cast<size_t>(i % 4) * 16, f);
        std::fclose(f);
    }
    for (int i = 0; i < 20; ++i) std::filesystem::create_directory(dir / ("Dir" + std::to_string(i)));
    std::ofstream(marker) << count << "\n";
    return dir;
}

// Wall seconds of one `ls` run with `options` on the directory of `count` files.
double LsSeconds(int64_t count, const std::string& options) {
    const std::string command =
        "ls " + options + " '" + MakeDirectory(count).string() + "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    int rc = std::system(command.c_str());
    benchmark::DoNotOptimize(rc);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

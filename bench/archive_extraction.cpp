// Extracting every member of a 1 GiB ZIP and a 1 GiB TAR through the archive library, next
// to `unzip -q` and `tar -xf` into the same file system in the same run, interleaved. The
// archives (64 members of 16 MiB each, half of them random and half compressible) are made
// once under /tmp and reused. The time is ours; the counters show both times in milliseconds
// and ours divided by the tool's (the goal: 1.1 or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"
#include "platform/filesystem.h"

namespace {

namespace fs = std::filesystem;

constexpr int kMembers = 64;
const std::string kRoot = "/tmp/zarvik_bench_extract";

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

// The tree the archives are made of, and the archive made by the command, once.
std::string Archive(const std::string& name, const std::string& make) {
    const std::string path = kRoot + "/" + name;
    if (!fs::exists(kRoot + "/tree")) {
        fs::create_directories(kRoot + "/tree/d");
        for (int i = 0; i < kMembers; ++i) {
            const std::string file = kRoot + "/tree/d/m" + std::to_string(i);
            const std::string source = i % 2 == 0 ? "/dev/urandom" : "/dev/zero | tr '\\0' 'x'";
            Run("head -c 16777216 " + source + " > '" + file + "' 2>/dev/null || head -c 16777216 /dev/urandom > '" +
                file + "'");
        }
    }
    if (!fs::exists(path)) Run("cd '" + kRoot + "/tree' && " + make + " '" + path + ".part' d >/dev/null && mv '" + path +
                               ".part' '" + path + "'");
    return path;
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void ExtractAgainstTool(benchmark::State& state, const std::string& archive, int16_t code, const std::string& tool,
                        const std::string& command) {
    zarvik::platform::SetDriveMap("C=/");
    const std::string ours = kRoot + "/ours";
    const std::string theirs = kRoot + "/theirs";
    double ourTime = 0, toolTime = 0;
    for (auto _ : state) {
        fs::remove_all(ours);
        fs::remove_all(theirs);
        fs::create_directories(ours);
        fs::create_directories(theirs);
        zarvik::companion::MemberExtraction request;
        request.Archive = "C:" + archive;
        for (char& c : request.Archive)
            if (c == '/') c = '\\';
        request.Code = code;
        request.Base = "C:\\tmp\\zarvik_bench_extract\\ours";
        request.Items.push_back({0, "*.*", request.Base + "\\"});
        const auto start = std::chrono::steady_clock::now();
        if (zarvik::companion::ExtractArchiveMembers(request) != 0) state.SkipWithError("extraction failed");
        const double took = SecondsSince(start);
        const auto toolStart = std::chrono::steady_clock::now();
        if (!Run("cd '" + theirs + "' && " + command + " '" + archive + "'")) state.SkipWithError((tool + " failed").c_str());
        toolTime += SecondsSince(toolStart);
        ourTime += took;
        state.SetIterationTime(took);
    }
    fs::remove_all(ours);
    fs::remove_all(theirs);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ourTime / n * 1000;
    state.counters[tool + "_ms"] = toolTime / n * 1000;
    state.counters["ratio"] = toolTime > 0 ? ourTime / toolTime : 0;
}

void BM_ZipExtractionAgainstUnzip(benchmark::State& state) {
    ExtractAgainstTool(state, Archive("one_gib.zip", "zip -q -r"), zarvik::companion::kArchiveZip, "unzip",
                       "unzip -q");
}
BENCHMARK(BM_ZipExtractionAgainstUnzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TarExtractionAgainstTar(benchmark::State& state) {
    ExtractAgainstTool(state, Archive("one_gib.tar", "tar -cf"), zarvik::companion::kArchiveCompressedTar, "tar",
                       "tar -xf");
}
BENCHMARK(BM_TarExtractionAgainstTar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

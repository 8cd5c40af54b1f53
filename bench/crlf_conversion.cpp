// "*!ConvertASCII2Bin" on a 1 GiB text of CR LF lines, each iteration followed by
// `dos2unix -n` on the same file (`tr -d '\r'` where dos2unix is not installed), so that both
// meet the same load of the machine. The time is ours, taken inside this process (the start
// of the program, reading and selecting left out, as the counters' names say); the counters
// show both in milliseconds and ours divided by the tool's whole process (the goal: 1 or less). The text is made once under /tmp (or
// $ZARVIK_BENCH_DIR) and reused.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "app/wiring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "tools/text_tools.h"
#include "ui/headless.h"

namespace {

constexpr int64_t kBytes = int64_t{1} << 30;

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// in/text.txt, lines of 20 to 120 characters, and an empty out/.
std::filesystem::path Directory() {
    const std::filesystem::path root =
        std::filesystem::path(std::getenv("ZARVIK_BENCH_DIR") ? std::getenv("ZARVIK_BENCH_DIR") : "/tmp") /
        "zarvik_bench_crlf";
    const std::filesystem::path text = root / "in" / "text.txt";
    std::filesystem::create_directories(root / "in");
    std::filesystem::create_directories(root / "out");
    if (!std::filesystem::exists(text) || std::filesystem::file_size(text) < static_cast<uintmax_t>(kBytes)) {
        std::ofstream out(text, std::ios::binary);
        std::string block;
        for (int i = 0; block.size() < (size_t{1} << 20); ++i)
            block += std::string(static_cast<size_t>(20 + i * 37 % 100), static_cast<char>('a' + i % 26)) + "\r\n";
        for (int64_t written = 0; written < kBytes; written += static_cast<int64_t>(block.size()))
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return root;
}

void BM_ConvertASCII2BinAgainstTool(benchmark::State& state) {
    const std::filesystem::path root = Directory();
    const std::filesystem::path target = root / "out" / "text.txt__.bin";
    const std::filesystem::path theirs = root / "out" / "tool.txt";
    const bool dos2unix = zarvik::platform::FindProgram("dos2unix").has_value();
    const std::string source = (root / "in" / "text.txt").string();
    const std::string command = dos2unix ? "dos2unix -q -n '" + source + "' '" + theirs.string() + "'"
                                         : "tr -d '\\r' < '" + source + "' > '" + theirs.string() + "'";
    zarvik::platform::SetDriveMap("C=/;B=" + root.string());
    zarvik::ui::HeadlessWindowSystem ws;
    zarvik::App app;
    zarvik::InitListings(app);
    zarvik::ConnectCoreProviders(app);
    app.Windows = &ws;
    double ours = 0, tool = 0;
    for (auto _ : state) {
        std::filesystem::remove(target);
        zarvik::SetActiveSide(app, 1);
        zarvik::ReadDirectory(app, "B:\\out");
        zarvik::SetActiveSide(app, 0);
        zarvik::ReadDirectory(app, "B:\\in");
        zarvik::SetEntrySelected(app, 0, 0, zarvik::kTrue);
        const auto start = std::chrono::steady_clock::now();
        zarvik::ConvertASCII2Bin(app);
        const double converted = SecondsSince(start);
        if (!std::filesystem::exists(target)) state.SkipWithError("no target");
        std::filesystem::remove(theirs);
        const auto toolStart = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("the tool failed");
        tool += SecondsSince(toolStart);
        ours += converted;
        state.SetIterationTime(converted);
    }
    if (std::filesystem::file_size(target) != std::filesystem::file_size(theirs)) state.SkipWithError("sizes differ");
    std::filesystem::remove(target);
    std::filesystem::remove(theirs);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_in_process_ms"] = ours / n * 1000;
    state.counters[dos2unix ? "dos2unix_ms" : "tr_ms"] = tool / n * 1000;
    state.counters["ratio_in_process"] = tool > 0 ? ours / tool : 0;
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ConvertASCII2BinAgainstTool)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Loading a language file whose lines mostly append to one entry ("+N:"): the load must
// stay linear in the file's size, so the per-byte time should not grow with the range.
#include <benchmark/benchmark.h>

#include <string>

#include "app/app.h"
#include "operation_bench.h"
#include "shared/language.h"

namespace {

std::string AppendingFile(int64_t bytes) {
    std::string file = "ZARVIK LANGUAGE FILE\r\n5:start\r\n";
    while (static_cast<int64_t>(file.size()) < bytes) file += "+5:another line appended to entry five\r\n";
    return file;
}

void BM_LoadAppendingLanguageFile(benchmark::State& state) {
    const std::string file = AppendingFile(state.range(0));
    // The program as it starts, its default texts set: a load puts its texts on the main
    // window's controls, so the window and its providers are wired.
    bench::HeadlessProgram program;
    zarvik::App& app = program.Application();
    for (auto _ : state) {
        zarvik::LoadLanguageText(app, file);  // "5:start" begins the entry again each time
        benchmark::DoNotOptimize(app.Language.Text(5).size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_LoadAppendingLanguageFile)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

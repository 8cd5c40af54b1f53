// The program's start-up through the Qt binder with both sides starting in a directory of
// 100,000 files, beside `ls -l` on the same directory.
//
// As a whole process (BM_WholeStartUpAgainstLsL): `bench_gui_startup --run startup DIR` starts
// as the program does (the application, the main window and its start-up, both sides in the
// host directory DIR) and ends as soon as both sides have drawn their first rows; it is timed
// from its start to its end, wall and CPU, in turn with `ls -l DIR >/dev/null`, the order
// alternating. `ratio` is the median of the pairs' wall ratios (ours / theirs; 0.5 is the
// aim), `cpu_ratio` that of their CPU times.
//
// In this process (BM_StartUpInto100000Files): the time from making the main window until
// the first listing rows are painted, and until the start-up is done.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>

#include "bench_directories.h"
#include "qt_benchmarks.h"
#include "whole_process.h"
#include "gui/qt_application.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "app/wiring.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"

namespace zarvik {
namespace {

using Clock = std::chrono::steady_clock;

// Notes the first paint of the main window, and that of a side's first row while that row
// shows an entry.
class FirstRowsPainted : public QObject {
public:
    FirstRowsPainted(gui::QtWindowSystem& ws, FormMain& form) : ws_(ws), form_(form) {}
    std::optional<Clock::time_point> Window, At;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (At || e->type() != QEvent::Paint) return false;
        if (!Window && ws_.WidgetOf(form_) == watched) Window = Clock::now();
        for (int row : {0, 100}) {  // the first row of each side
            if (!form_.LRLine.Exists(row) || form_.LRLine[row].Caption().empty()) continue;
            if (ws_.WidgetOf(form_.LRLine[row]) == watched) At = Clock::now();
        }
        return false;
    }

private:
    gui::QtWindowSystem& ws_;
    FormMain& form_;
};

// The program directory of the runs, and the settings file there that starts both sides in
// `dir`; the file is written by the benchmark, before any run.
std::string ProgramDirectory() { return platform::FromHostPath(kRoot.string()).value_or(kRoot.string()); }
std::string SettingsFile() { return ProgramDirectory() + "\\zarvik_bench_startup.cfg"; }
void WriteSettings(const std::filesystem::path& dir) {
    const std::string listing = platform::FromHostPath(dir.string()).value_or(dir.string());
    platform::SetProgramDirectory(ProgramDirectory());
    // The main window made and wired, as the program saves its settings: the save takes the
    // window's place from it.
    gui::QtWindowSystem ws;
    App defaults;
    FormMain form(ws, defaults);
    ConnectProviders(defaults, form);
    // At the place the options start with, not the window's design place: the start-up is
    // timed in a window of the options' default size (5000 twips square).
    const Options& o = defaults.Opt;
    defaults.Main->MoveMainWindow(o.MainWindowLeft, o.MainWindowTop, o.MainWindowWidth, o.MainWindowHeight);
    defaults.Opt.ConfigFile = SettingsFile();
    defaults.Opt.StartupDir = {listing, listing};
    SaveConfiguration(defaults);
}

// Notes when the first row of each side has been painted with an entry in it.
class BothSidesDrawn : public QObject {
public:
    BothSidesDrawn(gui::QtWindowSystem& ws, FormMain& form, std::function<void()> drawn)
        : ws_(ws), form_(form), drawn_(std::move(drawn)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || done_) return false;
        for (int side : {0, 1}) {
            const int row = side * 100;  // the first row of the side
            if (painted_[side] || !form_.LRLine.Exists(row) || form_.LRLine[row].Caption().empty()) continue;
            if (ws_.WidgetOf(form_.LRLine[row]) == watched) painted_[side] = true;
        }
        if (painted_[0] && painted_[1]) {
            done_ = true;
            // After this paint has been done.
            QTimer::singleShot(0, drawn_);
        }
        return false;
    }

private:
    gui::QtWindowSystem& ws_;
    FormMain& form_;
    std::function<void()> drawn_;
    bool painted_[2] = {false, false};
    bool done_ = false;
};

// The runner: the program's start-up, as its main() goes, into `dir` on both sides (the
// benchmark writes the settings file that says so); the process ends once both are drawn.
int RunStartUp(const char* self, const std::string& dir) {
    UseOffscreenWithoutDisplay();
    int argc = 1;
    char* argv[] = {const_cast<char*>(self), nullptr};
    gui::QtApplication qt(argc, argv);
    platform::SetProgramDirectory(ProgramDirectory());
    gui::QtWindowSystem windows;
    App app;
    app.Windows = &windows;
    app.CommandLine = SettingsFile();
    FormMain form(windows, app);
    ConnectProviders(app, form);
    const std::string listing = platform::FromHostPath(dir).value_or(dir);
    BothSidesDrawn drawn(windows, form, [&app, &listing] {
        // Both sides must show the directory (the settings file names it), whole.
        bool whole = true;
        for (const SideState& side : app.Sides)
            whole = whole && side.CurrentPath == listing && side.LastEntry >= 100000;
        std::fflush(nullptr);
        ::_exit(whole ? 0 : 3);
    });
    qApp->installEventFilter(&drawn);
    form.Show();
    if (form.Ended) return 2;
    return qt.Run() == 0 ? 4 : 5;  // the sides were never both drawn
}

void BM_WholeStartUpAgainstLsL(benchmark::State& state) {
    const std::filesystem::path dir = MakeDirectory(100000);
    WriteSettings(dir);
    const std::vector<std::string> ours = {bench::Self(), "--run", "startup", dir.string()};
    const std::vector<std::string> ls = {"ls", "-l", dir.string()};
    bench::RunProcess(ls);  // into the caches, as every later run finds it
    std::vector<double> oursWall, lsWall, oursCpu, lsCpu, ratios, cpuRatios;
    bool lsFirst = false;
    for (auto _ : state) {
        bench::ProcessUse a, b;
        for (int k = 0; k < 2; ++k) {
            const bool tool = (k == 0) == lsFirst;
            (tool ? b : a) = bench::RunProcess(tool ? ls : ours);
        }
        lsFirst = !lsFirst;
        if (!a.Succeeded || !b.Succeeded) {
            state.SkipWithError("the start-up did not draw both sides of the directory");
            break;
        }
        state.SetIterationTime(a.WallSeconds);
        oursWall.push_back(a.WallSeconds);
        lsWall.push_back(b.WallSeconds);
        oursCpu.push_back(a.CpuSeconds);
        lsCpu.push_back(b.CpuSeconds);
        ratios.push_back(a.WallSeconds / b.WallSeconds);
        cpuRatios.push_back(a.CpuSeconds / b.CpuSeconds);
    }
    state.counters["zarvik_ms"] = bench::Median(oursWall) * 1000;
    state.counters["ls_l_ms"] = bench::Median(lsWall) * 1000;
    state.counters["zarvik_cpu_ms"] = bench::Median(oursCpu) * 1000;
    state.counters["ls_l_cpu_ms"] = bench::Median(lsCpu) * 1000;
    state.counters["ratio"] = bench::Median(ratios);
    state.counters["cpu_ratio"] = bench::Median(cpuRatios);
    platform::SetProgramDirectory("");
}
BENCHMARK(BM_WholeStartUpAgainstLsL)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StartUpInto100000Files(benchmark::State& state) {
    const std::filesystem::path dir = MakeDirectory(100000);
    WriteSettings(dir);

    // The program's end leaves the benchmark's event loop alone.
    struct Windows : gui::QtWindowSystem {
        void EndProgram() override {}
    } ws;
    LsSeconds(100000, "-l");  // into the caches, as every later run finds it
    double window = 0, firstRows = 0, done = 0, lsL = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lsL += LsSeconds(100000, "-l");
        state.ResumeTiming();
        const auto start = Clock::now();
        {
            App app;
            app.CommandLine = SettingsFile();
            FormMain form(ws, app);
            ConnectProviders(app, form);
            FirstRowsPainted painted(ws, form);
            qApp->installEventFilter(&painted);
            form.Show();
            const auto end = Clock::now();
            qApp->removeEventFilter(&painted);
            if (!painted.Window || !painted.At || app.Sides[0].LastEntry < 100000) {
                state.SkipWithError("the start-up showed no rows of the directory");
                break;
            }
            window += std::chrono::duration<double>(*painted.Window - start).count();
            firstRows += std::chrono::duration<double>(*painted.At - start).count();
            done += std::chrono::duration<double>(end - start).count();
            state.PauseTiming();
            app.Opt.ConfigChanged = 0;
            form.UnloadForm(ui::UnloadMode::FormControlMenu);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["window_painted_ms"] = window * 1000 / runs;
    state.counters["first_rows_ms"] = firstRows * 1000 / runs;
    state.counters["started_ms"] = done * 1000 / runs;
    state.counters["ls_l_ms"] = lsL * 1000 / runs;
    // Rows within twice the time of `ls -l` on the directory are the aim: at or below 2.
    state.counters["x_ls_l_first_rows"] = lsL > 0 ? firstRows / lsL : 0;
    platform::SetProgramDirectory("");
}
BENCHMARK(BM_StartUpInto100000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace zarvik

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--run") == 0 && std::strcmp(argv[2], "startup") == 0) {
        return zarvik::RunStartUp(argv[0], argv[3]);
    }
    bench::Self() = std::filesystem::canonical("/proc/self/exe").string();
    return RunQtBenchmarks(argc, argv);
}

// The program's start-up through the Qt binder with both sides starting in a directory of
// 100,000 files: the time from making the main window until the first listing rows are
// painted, and until the start-up is done, beside `ls -l` on the same directory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "bench_directories.h"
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

void BM_StartUpInto100000Files(benchmark::State& state) {
    const std::filesystem::path dir = MakeDirectory(100000);
    const std::string program = platform::FromHostPath(kRoot.string()).value_or(kRoot.string());
    const std::string listing = platform::FromHostPath(dir.string()).value_or(dir.string());
    platform::SetProgramDirectory(program);
    App defaults;
    defaults.Opt.ConfigFile = program + "\\zarvik_bench_startup.cfg";
    defaults.Opt.StartupDir = {listing, listing};
    SaveConfiguration(defaults);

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
            app.CommandLine = defaults.Opt.ConfigFile;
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

#include "qt_bench_main.h"

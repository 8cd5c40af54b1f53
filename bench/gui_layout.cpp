// One layout pass of the main window with the redraw of both listings, through the Qt binder
// on the offscreen platform: a 1920 x 1200 window showing 60 rows on each side.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "mainwindow/draw_rows.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_layout.h"
#include "app/app.h"
#include "app/wiring.h"
#include "platform/filesystem.h"

namespace zarvik {
namespace {

void FillSide(SideState& side, int entries) {
    side.DirEntries.resize(static_cast<size_t>(entries) + 1);
    for (int i = 0; i < entries; ++i) {
        DirEntry& e = side.DirEntries[static_cast<size_t>(i)];
        e.Name = "file_" + std::to_string(i) + ".txt";
        e.NameLength = static_cast<int32_t>(e.Name.size());
        e.SizeText() = std::to_string(1000 + i * 37);
        e.Size = 1000 + i * 37;
        e.Line() = e.Name + std::string(30 - e.Name.size(), ' ') + *e.SizeText() + "  01.02.2024 10:11  ----A";
    }
    // A real directory, as a side always shows: the status line looks its drive up.
    side.CurrentPath = platform::FromHostPath("/tmp").value_or("");
    side.LastEntry = entries - 1;
    side.SideEmpty = 0;
}

// Counts the paint events that reach one widget.
class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

void BM_LayoutAndRedraw(benchmark::State& state) {
    gui::QtWindowSystem ws;
    App app;
    FormMain form(ws, app);
    ConnectProviders(app, form);
    form.Load = [] {};  // the window alone, without the program's start-up
    CreateDirLines(form);
    LoadButtons(app);
    ConnectLayout(app, form);
    ApplyRowFont(app);
    ApplyBackColors(app);
    FixSmallControlSizes(app);
    for (SideState& side : app.Sides) FillSide(side, 500);
    // 1200 - 156 leaves 74 rows of 14 pixels; the bank takes 14 of them.
    app.Opt.BankExtraHeight = 1200 - 156 - 62 * 14;
    form.Show();
    const ui::FrameMetrics fm = ws.FrameOf(form);
    form.Move(0, 0, (1920 + fm.Left + fm.Right) * ws.TwipsPerPixelX(), (1200 + fm.Top + fm.Bottom) * ws.TwipsPerPixelY());
    ws.DoEvents();
    if (app.VisibleRows != 60) {
        state.SkipWithError("the window does not show 60 rows");
        return;
    }
    QWidget* window = ws.WidgetOf(form);
    // Paints of the window and of the first row of the left side, per pass.
    PaintCounter windowPaints, rowPaints;
    window->installEventFilter(&windowPaints);
    ws.WidgetOf(form.LRLine[0])->installEventFilter(&rowPaints);
    int16_t divider = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A divider that moves by one percent changes every place, as a resize would.
        divider = static_cast<int16_t>(divider == 0 ? 1 : 0);
        app.Opt.DividerPercent = divider;
        LayoutMainWindow(app);
        // The repaints the pass asked for run here, merged, as the event loop runs them
        // after a resize.
        QCoreApplication::processEvents();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["rows"] = app.VisibleRows * 2;
    const double passes = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["window_paints_per_pass"] = windowPaints.Paints / passes;
    state.counters["row_paints_per_pass"] = rowPaints.Paints / passes;
    // Against the 16 ms of one frame at 60 Hz: at or below 1 the window follows a resize
    // without dropping frames.
    state.counters["pass_ms"] = wallSeconds * 1000 / passes;
    state.counters["frame_ms"] = 16;
    state.counters["x_frame"] = wallSeconds * 1000 / passes / 16;
    window->removeEventFilter(&windowPaints);
    ws.WidgetOf(form.LRLine[0])->removeEventFilter(&rowPaints);
}
BENCHMARK(BM_LayoutAndRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zarvik

#include "qt_bench_main.h"

// A full redraw of both directory windows: the caption and colours of 200 row labels change and
// the window is brought in step and repainted, offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "gui/qt_window_system.h"
#include "ui/controls.h"

namespace {

using namespace zarvik;

// Two columns of 100 rows fill the form: the last row ends at 24 + 99 * 14 + 14 = 1424 of 1500
// pixels, the right column at 640 + 620 = 1260 of 1280.
struct FormRows : ui::Form {
    ui::ControlArray<ui::Label> LRLine{*this, "LRLine"};
    explicit FormRows(ui::WindowSystem& ws) : Form(ws, "FormRows") {
        SetBorderStyle(ui::BorderStyle::None);
        SetScaleMode(ui::ScaleMode::Pixels);
        Move(0, 0, 1280 * 15, 1500 * 15);
        LRLine[0].SetFont({"Courier", 9.75});
        LRLine[0].Move(9, 24, 620, 14);
        for (int i = 1; i < 200; ++i) {
            LRLine.Load(i);
            // Row 150, for example, lands at x 640, y 24 + 50 * 14 = 724.
            LRLine[i].Move(i < 100 ? 9 : 640, 24 + (i % 100) * 14, 620, 14);
            LRLine[i].SetVisible(true);
        }
    }
};

void BM_FullRedrawOf200Rows(benchmark::State& state) {
    gui::QtWindowSystem ws;
    FormRows form(ws);
    form.Show();
    ws.DoEvents();
    const ui::Color colors[] = {ui::RGB(224, 224, 224), ui::RGB(0, 0, 128), ui::RGB(255, 255, 255)};
    int pass = 0;
    std::string caption;
    for (auto _ : state) {
        // Since `pass` shifts both the file number and the colour index, no label keeps its
        // previous caption or colours: row 0 takes colour 1 in pass 1 and colour 2 in pass 2.
        ++pass;
        for (int i = 0; i < 200; ++i) {
            caption = "file" + std::to_string(i + pass) + ".txt          12,345  -a---  01.02.2024 12:34";
            ui::Label& l = form.LRLine[i];
            l.SetCaption(caption);
            // The XOR inverts each channel, so 0, 0, 128 behind gives 255, 255, 127 in front.
            l.SetForeColor(colors[(i + pass) % 3] ^ 0xFFFFFF);
            l.SetBackColor(colors[(i + pass) % 3]);
        }
        form.Refresh();
    }
    // One item is one row, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_FullRedrawOf200Rows)->Unit(benchmark::kMillisecond);

}  // namespace

#include "qt_bench_main.h"

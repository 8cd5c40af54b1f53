#pragma once
// Runs the benchmarks that need real widgets: offscreen unless a display is there.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

inline void UseOffscreenWithoutDisplay() {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

inline int RunQtBenchmarks(int argc, char** argv) {
    UseOffscreenWithoutDisplay();
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

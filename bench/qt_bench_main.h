#pragma once
// The main() of the benchmarks that need real widgets.
#include "qt_benchmarks.h"

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }

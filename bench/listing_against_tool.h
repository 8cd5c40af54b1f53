#pragma once
// An archive or image opened in a side as Enter opens it, timed against a tool that lists the
// same file. Each iteration reads the file into an empty table (a side's first archive) and
// shows its top folder, and then runs the tool, so that both meet the same load of the
// machine. The time is ours; the counters show both times in milliseconds and ours divided
// by the tool's (the goal: 1 or less).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"

namespace {

inline double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// `name` lies in the active side's directory and holds `members` entries; `tool` names the
// counter of the tool's `command`.
inline void ListAgainstTool(benchmark::State& state, zarvik::App& app, const std::string& name, int members,
                            const std::string& tool, const std::string& command) {
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        app.ArchiveEntries[0] = std::vector<zarvik::ArchiveEntry>(11);
        const auto start = std::chrono::steady_clock::now();
        std::string file = name;
        zarvik::ReadArchive(app, file);
        zarvik::DisplayArchiveInWindow(app, "");
        const double listed = SecondsSince(start);
        if (app.ArchiveListings[0].ArchiveLast != members - 1) state.SkipWithError("wrong member count");
        const auto toolStart = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError((tool + " failed").c_str());
        theirs += SecondsSince(toolStart);
        ours += listed;
        state.SetIterationTime(listed);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters[tool + "_ms"] = theirs / n * 1000;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.SetItemsProcessed(state.iterations() * members);
}

}  // namespace

#pragma once
// What the benchmarks of whole file operations share: a scratch directory mapped as drive B:,
// files of a given size, a Unix tool timed on the same data, and the counters that set the
// two side by side.
// For whole processes: the program's providers started headless in a runner process, pairs
// of processes (ours and the tool's) timed in turn, and their peak memory taken.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/wiring.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "fileops/form_copy.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/language.h"
#include "ui/headless.h"
#include "ui/types.h"
#include "whole_process.h"

extern char** environ;

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr int64_t kBigBytes = int64_t{1} << 30;

// A fresh directory for one benchmark, mapped as drive B:, removed when it ends.
class Scratch {
public:
    explicit Scratch(const std::string& name)
        : dir_(fs::temp_directory_path() / ("zarvik_bench_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        zarvik::platform::SetDriveMap("C=/;B=" + dir_.string());
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        zarvik::platform::SetDriveMap("");
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Path() const { return dir_; }

private:
    fs::path dir_;
};

// A file of `bytes` bytes made of one block of `block` repeated (cut at the end).
inline void WriteRepeated(const fs::path& path, int64_t bytes, const std::vector<char>& block) {
    std::ofstream out(path, std::ios::binary);
    for (int64_t done = 0; done < bytes; done += static_cast<int64_t>(block.size())) {
        out.write(block.data(), static_cast<std::streamsize>(std::min<int64_t>(static_cast<int64_t>(block.size()), bytes - done)));
    }
}

// Bytes without a pattern a cache of repeated blocks could make easy.
inline std::vector<char> RandomBlock(size_t size, uint64_t seed) {
    std::vector<char> block(size);
    for (char& c : block) c = static_cast<char>(XorShift(seed) >> 32);
    return block;
}

// Lines of lower-case words, as the text a user searches: every byte a likely first byte.
inline std::vector<char> TextBlock(size_t size) {
    std::vector<char> block(size);
    uint64_t seed = 51;
    size_t line = 0;
    for (char& c : block) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const auto r = static_cast<uint32_t>(seed >> 33);
        c = ++line > 60 + r % 20 ? '\n' : r % 6 == 0 ? ' ' : static_cast<char>('a' + r % 26);
        if (c == '\n') line = 0;
    }
    return block;
}

inline void WriteFile(const fs::path& path, int64_t bytes) {
    std::vector<char> block(static_cast<size_t>(std::min<int64_t>(bytes, 1 << 20)));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + i / 4096);
    WriteRepeated(path, bytes, block);
}

// The seconds a shell command took; it must end with status 0.
inline double Shell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- Whole processes ----------------------------------------------------------------------

// The program as a user starts it, without a display: the providers connected, the main
// window's model made (the commands read its path boxes), messages answered No ("View
// results ?" and the like: a run ends there).
class HeadlessProgram {
public:
    HeadlessProgram() {
        // As the program starts.
        zarvik::platform::SettleTimeZone();
        // The drives of the program's default map, as for a user who has not mapped any.
        zarvik::platform::SetDriveMap("");
        ws_.OnModal("FormCopy", [](zarvik::ui::Form&) {});
        ws_.AnswerMessageBoxes(zarvik::ui::mb::No);
        app_.Windows = &ws_;
        form_ = std::make_unique<zarvik::FormMain>(ws_, app_);
        zarvik::ConnectProviders(app_, *form_);
        // The texts go onto the window's controls, so they come after it.
        zarvik::InitListings(app_);
        zarvik::SetDefaultTexts(app_);
        // Which archives the library reads, as start-up finds it.
        app_.Companion->InitArchiverDLLs(app_.ArchiverDllState, app_.Opt.TempDir);
    }
    zarvik::App& Application() { return app_; }
    zarvik::ui::HeadlessWindowSystem& Windows() { return ws_; }
    // Reads the host directory into the side, which becomes the active one; false when the
    // directory lies on no drive.
    bool Read(int side, const std::string& hostDir) {
        const auto path = zarvik::platform::FromHostPath(hostDir);
        if (!path) return false;
        app_.ActiveSide = static_cast<int16_t>(side);
        zarvik::ReadDirectory(app_, *path);
        return true;
    }
    // Selects the active side's rows of these names, as clicks on them do; false, with a
    // note, when one is not there.
    bool Select(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const int32_t row = Row(name);
            if (row < 0) return false;
            zarvik::SetEntrySelected(app_, app_.ActiveSide, row, zarvik::kTrue);
        }
        return true;
    }
    // Selects every row of the active side but "..", as a user selects a whole listing.
    void SelectAll() {
        const zarvik::SideState& side = app_.Sides[static_cast<size_t>(app_.ActiveSide)];
        for (int32_t i = 0; i <= side.LastEntry && i < static_cast<int32_t>(side.DirEntries.size()); ++i)
            if (side.DirEntries[static_cast<size_t>(i)].Name != "..")
                zarvik::SetEntrySelected(app_, app_.ActiveSide, i, zarvik::kTrue);
    }
    // Archives of these extensions open as Enter on their rows opens them, straight into the
    // side (images with their own action, "<ISO9660 IMAGE>").
    void EnterArchivesDirectly(const std::vector<std::string>& extensions, const std::string& action = "<DIRECT ARCHIVE>") {
        app_.Opt.FileTypes.clear();
        for (const std::string& extension : extensions) {
            zarvik::FileTypeDef type;
            type.Pattern = extension;
            type.Caption = extension + ": archive";
            type.Actions[0] = action;
            app_.Opt.FileTypes.push_back(type);
        }
        app_.Opt.FileTypeCount = static_cast<int16_t>(extensions.size());
        app_.Opt.FileTypes.emplace_back();
    }
    // What a double click or Enter on the active side's row of that name does.
    bool Open(const std::string& name) {
        const int32_t row = Row(name);
        if (row < 0) return false;
        app_.OpenedEntry = static_cast<int16_t>(row);
        app_.FileTypeAction = 0;
        app_.Bank->OpenByFileType();
        return true;
    }
    // Runs the command as a click on its button does.
    void Command(int16_t code) { zarvik::ExecuteCommand(app_, code, 0); }
    // The row of the active side named `name`; -1, with a note, when there is none.
    int32_t Row(const std::string& name) {
        const zarvik::SideState& side = app_.Sides[static_cast<size_t>(app_.ActiveSide)];
        for (int32_t i = 0; i <= side.LastEntry && i < static_cast<int32_t>(side.DirEntries.size()); ++i)
            if (side.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        std::fprintf(stderr, "%s: not in %s\n", name.c_str(), side.CurrentPath.c_str());
        return -1;
    }

private:
    zarvik::ui::HeadlessWindowSystem ws_;
    zarvik::App app_;
    std::unique_ptr<zarvik::FormMain> form_;
};

// Wall seconds of a process; aborts the run when it fails (a benchmark of a failure is
// none), unless `mayFail` (a tool known to stop short of the work: its time to that stop).
// Its output is thrown away, or gathered into `output` when one is given; the CPU seconds it
// used (user and system) go to `cpu` when one is given.
inline double Seconds(const std::vector<std::string>& argv, std::string* output = nullptr, double* cpu = nullptr,
                      bool mayFail = false) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int said[2] = {-1, -1};
    if (output != nullptr && ::pipe2(said, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        ::posix_spawn_file_actions_adddup2(&actions, said[1], STDOUT_FILENO);
    } else {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // A tool that stops short says so for every entry it could not reach.
    if (mayFail) ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) std::abort();
    if (output != nullptr) {
        ::close(said[1]);
        output->clear();
        char block[4096];
        for (ssize_t n; (n = ::read(said[0], block, sizeof block)) > 0;) output->append(block, static_cast<size_t>(n));
        ::close(said[0]);
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (cpu != nullptr) *cpu = detail::Seconds(use.ru_utime) + detail::Seconds(use.ru_stime);
    ::posix_spawn_file_actions_destroy(&actions);
    if (!mayFail && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        std::fprintf(stderr, "failed: %s\n", argv[0].c_str());
        std::abort();
    }
    return seconds;
}

// True when the program is found on the PATH.
inline bool Installed(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// One pair a round, ours and the tool's in turn, the order alternating; `prepare` runs
// before each command untimed (fresh targets, the cache as the case needs it), then a sync.
struct Pair {
    std::vector<std::string> Ours, Tool;
    std::function<void()> Prepare;
    // The tool cannot do the work (a tree deeper than its paths reach) and stops with an
    // error: its figures are its time until it gave up, named so.
    bool ToolStopsShort = false;
};

// What a runner prints of its own time from the command the user gives to its last byte.
inline constexpr const char* kCommandSecondsKey = "command_seconds=";

inline void TellCommandSeconds(double seconds) { std::printf("%s%.9f\n", kCommandSecondsKey, seconds); }

// The seconds a runner's output tells, or a negative number when it tells none.
inline double CommandSecondsIn(const std::string& output) {
    const size_t at = output.find(kCommandSecondsKey);
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + std::strlen(kCommandSecondsKey));
}

// The counters: the medians of both times and of the pairs' ratios (ours / theirs), whole
// processes: `ratio` is the figure that counts, `cpu_ratio` the same for the CPU seconds
// (user and system) each process used. When our runner tells its time from the
// command on (as a user starts it in the running program, where the process and its sides
// are there already), the medians of that time and of its ratio to the tool's whole process
// are given too, named for what they leave out.
inline void RunPairs(benchmark::State& state, const Pair& pair) {
    std::vector<double> ratios, ours, theirs, fromCommand, commandRatios, oursCpu, theirCpu, cpuRatios;
    bool toolFirst = false;
    std::string output;
    for (auto _ : state) {
        double a = 0, b = 0, aCpu = 0, bCpu = 0;
        for (int k = 0; k < 2; ++k) {
            const bool tool = (k == 0) == toolFirst;
            if (pair.Prepare) pair.Prepare();
            ::sync();
            if (tool) {
                b = Seconds(pair.Tool, nullptr, &bCpu, pair.ToolStopsShort);
            } else {
                a = Seconds(pair.Ours, &output, &aCpu);
            }
        }
        toolFirst = !toolFirst;
        state.SetIterationTime(a);
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
        oursCpu.push_back(aCpu);
        theirCpu.push_back(bCpu);
        cpuRatios.push_back(aCpu / std::max(bCpu, 1e-6));
        if (const double command = CommandSecondsIn(output); command >= 0) {
            fromCommand.push_back(command);
            commandRatios.push_back(command / b);
        }
    }
    const std::string stopped = pair.ToolStopsShort ? "_until_the_tool_stops_short" : "";
    state.counters["zarvik_s"] = Median(ours);
    state.counters["tool_s" + stopped] = Median(theirs);
    state.counters["ratio" + stopped] = Median(ratios);
    state.counters["zarvik_cpu_s"] = Median(oursCpu);
    state.counters["tool_cpu_s" + stopped] = Median(theirCpu);
    state.counters["cpu_ratio" + stopped] = Median(cpuRatios);
    if (!fromCommand.empty()) {
        state.counters["zarvik_s_without_start_and_reads"] = Median(fromCommand);
        state.counters["ratio_without_start_and_reads" + stopped] = Median(commandRatios);
    }
}

inline std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

inline zarvik::CopyListEntry Job(const std::string& source, const std::string& target, double size, int16_t topLevel) {
    zarvik::CopyListEntry e;
    e.Source = source;
    e.Target = target;
    e.Size = size;
    e.TopLevel = topLevel;
    return e;
}

// Both rates and the ratio (theirs / ours: at least 1 means at least as fast as the tool).
inline void Report(benchmark::State& state, double ours, double theirs, double units, const char* unit) {
    state.counters[std::string("zarvik_") + unit] = units / ours;
    state.counters[std::string("tool_") + unit] = units / theirs;
    state.counters["ratio"] = theirs / ours;
}

// ---- Whole processes: wall time and peak resident memory ---------------------------------

// What a run of one or more processes took: wall seconds from the first start to the last
// end, and the peak resident memory of each process added up (they run at the same time).
struct ProcessCost {
    double Seconds = 0;
    double PeakMiB = 0;
};

// Starts argv (searched in PATH) with standard input and output as given (-1: as ours);
// aborts when it cannot start. A process takes over as its first peak of resident memory
// that of the process it was forked from, so a small shell starts it and leaves it behind,
// and this process, as the reaper of its orphans, waits for it: its peak then starts from
// the shell's, well under a megabyte. The shell tells the process id on descriptor 3; the
// input goes on descriptor 4, since a shell gives a command it leaves running /dev/null.
inline pid_t StartProcess(const std::vector<std::string>& argv, int in = -1, int out = -1) {
    static const bool reaper = ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    int tell[2] = {-1, -1};
    if (!reaper || ::pipe2(tell, O_CLOEXEC) != 0) std::abort();
    std::vector<std::string> shell = {"sh", "-c", "\"$@\" <&4 3>&- 4<&- & echo $! >&3", "sh"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& a : shell) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Each descriptor from above those it goes to, so that placing one cannot overwrite another.
    const auto above = [](int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 10); };
    const int from[3] = {above(tell[1]), above(in >= 0 ? in : STDIN_FILENO), above(out >= 0 ? out : STDOUT_FILENO)};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, from[0], 3);
    ::posix_spawn_file_actions_adddup2(&actions, from[1], 4);
    ::posix_spawn_file_actions_adddup2(&actions, from[2], STDOUT_FILENO);
    pid_t shellPid = 0;
    const int failed = ::posix_spawnp(&shellPid, "sh", &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    for (int fd : from) ::close(fd);
    ::close(tell[1]);
    int status = 0;
    char said[32] = {};
    if (failed != 0 || ::waitpid(shellPid, &status, 0) != shellPid || ::read(tell[0], said, sizeof said - 1) <= 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0].c_str());
        std::abort();
    }
    ::close(tell[0]);
    return static_cast<pid_t>(std::atol(said));
}

// Waits for the process and gives its peak resident memory in MiB; aborts when it failed
// (a benchmark of a failure is none).
inline double AwaitPeakMiB(pid_t pid, const std::string& name) {
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n", name.c_str());
        std::abort();
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives KiB
}

// Runs the commands as a pipeline, each one's output into the next, the last one's dropped.
inline ProcessCost RunPipeline(const std::vector<std::vector<std::string>>& commands) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::vector<pid_t> pids;
    const auto start = Clock::now();
    int in = -1;
    for (size_t i = 0; i < commands.size(); ++i) {
        int pipeFds[2] = {-1, -1};
        const bool last = i + 1 == commands.size();
        if (!last && ::pipe2(pipeFds, O_CLOEXEC) != 0) std::abort();
        pids.push_back(StartProcess(commands[i], in, last ? null : pipeFds[1]));
        if (in >= 0) ::close(in);
        if (!last) ::close(pipeFds[1]);
        in = pipeFds[0];
    }
    ProcessCost cost;
    for (size_t i = 0; i < pids.size(); ++i) cost.PeakMiB += AwaitPeakMiB(pids[i], commands[i][0]);
    cost.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(null);
    return cost;
}

// The median peak of a few runs of a pipeline on data where it has nothing to do: what the
// process costs by itself, taken off its peak on the real data.
inline double EmptyRunMiB(const std::vector<std::vector<std::string>>& commands) {
    std::vector<double> peaks;
    for (int run = 0; run < 3; ++run) peaks.push_back(RunPipeline(commands).PeakMiB);
    return Median(peaks);
}

// Runs ours and the tool's in turn, one pair for each iteration of the benchmark, the order
// alternating; `prepare` runs untimed before each run. The counters: the median of the
// pairs' time ratios (ours / theirs, lower is faster), both medians in seconds, and the
// peak memory of each above its run on empty data (`*_empty`), with their ratio.
struct AlternatingRuns {
    std::vector<std::vector<std::string>> Ours, Tool;            // pipelines
    std::vector<std::vector<std::string>> OursEmpty, ToolEmpty;  // the same on empty data
    std::function<void()> Prepare = [] {};
};

inline void RunAlternating(benchmark::State& state, const AlternatingRuns& runs) {
    const double oursBase = EmptyRunMiB(runs.OursEmpty);
    const double toolBase = EmptyRunMiB(runs.ToolEmpty);
    std::vector<double> ratios, ours, theirs, oursMiB, toolMiB;
    bool toolFirst = false;
    for (auto _ : state) {
        ProcessCost a, b;
        for (int k = 0; k < 2; ++k) {
            const bool tool = (k == 0) == toolFirst;
            runs.Prepare();
            (tool ? b : a) = RunPipeline(tool ? runs.Tool : runs.Ours);
        }
        toolFirst = !toolFirst;
        state.SetIterationTime(a.Seconds);
        ours.push_back(a.Seconds);
        theirs.push_back(b.Seconds);
        ratios.push_back(a.Seconds / b.Seconds);
        oursMiB.push_back(a.PeakMiB - oursBase);
        toolMiB.push_back(b.PeakMiB - toolBase);
    }
    state.counters["zarvik_s"] = Median(ours);
    state.counters["tool_s"] = Median(theirs);
    state.counters["ratio"] = Median(ratios);
    state.counters["zarvik_MiB"] = Median(oursMiB);
    state.counters["tool_MiB"] = Median(toolMiB);
    state.counters["mem_ratio"] = Median(oursMiB) / std::max(Median(toolMiB), 0.01);
}

}  // namespace bench

// A delete and a copy of 50,000 files of 1 KiB in the program's window, on an X server
// (Xvfb) that a window manager and a second client share with it, against the same work on an
// X server of its own: the second client reads the names of the screen's windows four times a
// second, as a desktop's panel or window manager does (`xdotool search --onlyvisible --name .`
// and `xdotool getwindowname` for each). Every request the program sends then waits its turn
// at the server, so a window drawn or titled for each file would make the work many times
// slower. The aim: `ratio` (the median of watched / alone, both timed from the command to
// its end) at most 1.5. For scale, `tool_s` is `rm -rf` or `cp -r` on the same files.
//
// Needs Xvfb; the window manager is openbox when it is installed (`window_manager` 1),
// otherwise the second client alone shares the server (`window_manager` 0).
//
// This program is also the runner: `bench_gui_watched_operations --run delete|copy LEFT NAME
// RIGHT` starts the program with its window on the X server that DISPLAY names,
// reads LEFT into the left side and RIGHT into the right one, selects NAME and runs the
// command on it as a click on its button does; it tells its time from the command to the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/wiring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "fileops/delete_files.h"
#include "fileops/start_operation.h"
#include "gui/qt_application.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "operation_bench.h"
#include "platform/environment.h"
#include "platform/filesystem.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// ---- The runner ------------------------------------------------------------------------

// Messages are answered No ("View results ?"), as a run that ends there; the runner's status
// says that one came.
class AnsweringWindows : public gui::QtWindowSystem {
public:
    int MsgBox(std::string_view, int, std::string_view) override {
        ++Boxes;
        return ui::mb::No;
    }
    int Boxes = 0;
};

int RunInWindow(const char* self, const std::string& command, const std::string& left, const std::string& name,
                const std::string& right) {
    int argc = 1;
    char* argv[] = {const_cast<char*>(self), nullptr};
    platform::SettleTimeZone();
    gui::QtApplication qt(argc, argv);
    AnsweringWindows windows;
    App app;
    app.Windows = &windows;
    FormMain form(windows, app);
    ConnectProviders(app, form);
    // Once the window is up, as a user finds it; the box that says that no settings file was
    // found (the program's defaults hold) is not the command's.
    QTimer::singleShot(0, [&] {
        windows.Boxes = 0;
        int status = 2;
        app.Opt.DeleteNotEmptyDirs = 1;  // the question of a full folder is the user's, not timed
        const auto rightPath = platform::FromHostPath(right);
        const auto leftPath = platform::FromHostPath(left);
        if (rightPath && leftPath) {
            app.ActiveSide = kRightSide;
            ReadDirectory(app, *rightPath);
            app.ActiveSide = kLeftSide;
            ReadDirectory(app, *leftPath);
            const SideState& side = app.Sides[kLeftSide];
            for (int32_t i = 0; i <= side.LastEntry && status == 2; ++i) {
                if (side.DirEntries[static_cast<size_t>(i)].Name != name) continue;
                SetEntrySelected(app, kLeftSide, i, kTrue);
                const auto start = bench::Clock::now();
                if (command == "copy") {
                    InternalCopy(app);
                } else {
                    app.Answers.DeleteConfirmed = kTrue;  // as after "All" to the confirmation
                    InternalDelete(app);
                }
                bench::TellCommandSeconds(std::chrono::duration<double>(bench::Clock::now() - start).count());
                status = windows.Boxes == 0 ? 0 : 1;
            }
        }
        std::fflush(nullptr);
        ::_exit(status);
    });
    form.Show();
    return qt.Run() == 0 ? 3 : 4;  // the command never ran
}

// ---- The X servers and their other clients -----------------------------------------------

// A process the benchmark starts and ends; it also ends with the benchmark.
class Child {
public:
    explicit Child(const std::vector<std::string>& argv) {
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ~Child() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    bool Started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// An X server of the benchmark's own, at a display number it chooses itself; empty when
// none could start.
class XServer {
public:
    XServer() {
        int ready[2];
        if (::pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ::close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    const std::string& Display() const { return display_; }

private:
    std::unique_ptr<Child> server_;
    std::string display_;
};

// The second client: reads every window's name four times a second until it is ended.
// Written with Xlib, whose headers come last in this file (their macros take common names).
class NameReaderThread {
public:
    explicit NameReaderThread(std::string display) : display_(std::move(display)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~NameReaderThread() {
        stop_ = true;
        thread_.join();
    }
    NameReaderThread(const NameReaderThread&) = delete;
    NameReaderThread& operator=(const NameReaderThread&) = delete;
    int Readings() const { return readings_; }

private:
    void Run();
    std::string display_;
    std::atomic<bool> stop_{false};
    std::atomic<int> readings_{0};
    std::thread thread_;
};

// ---- The benchmark -----------------------------------------------------------------------

constexpr int kFiles = 50000;
constexpr int64_t kFileBytes = 1024;

void MakeFiles(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string bytes(kFileBytes, 'x');
    for (int i = 0; i < kFiles; ++i) {
        const int fd = ::open((dir / ("f" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
        ::close(fd);
    }
}

double Median(std::vector<double> values) { return bench::Median(std::move(values)); }

// The seconds the runner took from the command to its end, on the X server `display`.
double RunnerSeconds(const std::string& display, const std::vector<std::string>& argv) {
    ::setenv("DISPLAY", display.c_str(), 1);
    std::string output;
    bench::Seconds(argv, &output);
    return bench::CommandSecondsIn(output);
}

// Argument 0: delete, 1: copy.
void BM_InTheWindowWatchedAgainstAlone(benchmark::State& state) {
    const bool copy = state.range(0) == 1;
    XServer alone, watched;
    if (alone.Display().empty() || watched.Display().empty()) {
        state.SkipWithError("no X server (Xvfb) could be started");
        return;
    }
    const bool manager = bench::Installed("openbox");
    std::optional<Child> windowManager;
    if (manager) {
        ::setenv("DISPLAY", watched.Display().c_str(), 1);
        windowManager.emplace(std::vector<std::string>{"openbox"});
    }
    NameReaderThread reader(watched.Display());

    const fs::path top = fs::temp_directory_path() / ("zarvik_bench_watched_" + std::to_string(::getpid()));
    fs::remove_all(top);
    const fs::path source = top / "src", target = top / "dst";
    fs::create_directories(target);
    if (copy) MakeFiles(source / "many");
    const auto prepare = [&] {
        if (copy) {
            bench::Shell("rm -rf " + bench::Quoted(target) + " && mkdir " + bench::Quoted(target));
        } else if (!fs::exists(source / "many")) {
            MakeFiles(source / "many");
        }
        ::sync();
    };
    const std::vector<std::string> ours = {bench::Self(), "--run", copy ? "copy" : "delete", source.string(), "many",
                                           target.string()};
    const std::vector<std::string> tool =
        copy ? std::vector<std::string>{"cp", "-r", (source / "many").string(), target.string()}
             : std::vector<std::string>{"rm", "-rf", (source / "many").string()};

    std::vector<double> aloneSeconds, watchedSeconds, ratios, toolSeconds;
    bool watchedFirst = false;
    for (auto _ : state) {
        double a = 0, w = 0;
        for (int k = 0; k < 2; ++k) {
            const bool isWatched = (k == 0) == watchedFirst;
            prepare();
            (isWatched ? w : a) = RunnerSeconds(isWatched ? watched.Display() : alone.Display(), ours);
        }
        watchedFirst = !watchedFirst;
        prepare();
        toolSeconds.push_back(bench::Seconds(tool));
        if (a <= 0 || w <= 0) {
            state.SkipWithError("the runner told no time");
            break;
        }
        state.SetIterationTime(w);
        aloneSeconds.push_back(a);
        watchedSeconds.push_back(w);
        ratios.push_back(w / a);
    }
    state.counters["alone_s"] = Median(aloneSeconds);
    state.counters["watched_s"] = Median(watchedSeconds);
    state.counters["ratio"] = Median(ratios);
    state.counters["tool_s"] = Median(toolSeconds);
    state.counters["window_manager"] = manager ? 1 : 0;
    state.counters["name_readings"] = reader.Readings();
    fs::remove_all(top);
}
BENCHMARK(BM_InTheWindowWatchedAgainstAlone)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zarvik

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--run") == 0) {
        return zarvik::RunInWindow(argv[0], argv[2], argv[3], argv[4], argv[5]);
    }
    bench::Self() = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// ---- The second client, in Xlib --------------------------------------------------------

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "../tests/gui_x11/xlib/window_names.h"

namespace {
// A window may go between the listing and the reading of its name; the reader goes on, as
// xdotool does.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }
}  // namespace

void zarvik::NameReaderThread::Run() {
    ::Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) return;
    XSetErrorHandler(&IgnoreXError);
    const Atom netWmName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    while (!stop_) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) != 0) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                // Visible windows only, as `--onlyvisible` looks.
                if (XGetWindowAttributes(d, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
                test::ReadWindowNames(d, children[i], netWmName, utf8);
            }
            if (children != nullptr) XFree(children);
            ++readings_;
        }
        for (int slice = 0; slice < 25 && !stop_; ++slice) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(d);
}

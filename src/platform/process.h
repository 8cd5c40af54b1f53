#pragma once
// Starting other programs and asking whether they still run: what CreateProcess,
// OpenProcess and GetExitCodeProcess give on Windows.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::platform {

struct StartRequest {
    std::vector<std::string> Argv;  // Argv[0] is looked up in PATH unless it holds a "/"
    std::string HostDirectory;      // the working directory; empty keeps the program's own
    bool InputFromNull = false;     // stdin from /dev/null: nothing can wait for a keyboard
    bool ErrorsToOutput = false;    // stderr where stdout goes (the output file, when one is given)
};

// A program this one started. Whoever sees it end reaps it: the call of ExitCode that finds
// it ended, or, once nobody follows it any more (the object goes while it runs), a thread that
// waits for its end. No ended child stays behind as a zombie.
class ChildProcess {
public:
    explicit ChildProcess(int pid) : pid_(pid) {}
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    int Pid() const { return pid_; }
    // The exit code once the process has ended, nullopt while it runs. A process that ended
    // by a signal gives 128 plus the signal number.
    std::optional<int> ExitCode();
    // From now on a thread waits for the process's end and keeps its exit code for ExitCode:
    // a process followed for a long time does not stay a zombie until someone asks.
    void ReapWhenItEnds();

private:
    void Release();
    int pid_ = -1;
    std::optional<int> code_;
    std::shared_ptr<std::atomic<int>> reaped_;  // the reaping thread's code; INT_MIN while it runs
};

// The started program, or nullopt when it could not be started (not found, not executable,
// no such directory).
std::optional<ChildProcess> StartProcess(const StartRequest& request);
// The same with standard output into a file, made anew; a symbolic link in its place is
// refused (the program is then not started).
std::optional<ChildProcess> StartProcess(const StartRequest& request, const std::string& outputHostPath);

// Whether a process of this id runs (any process, not only a child of this one).
bool ProcessRuns(int pid);

// The host path of a program as the shell would find it; nullopt when there is none.
std::optional<std::string> FindProgram(std::string_view name);

// Runs a program to its end with no input and gives what it wrote to standard output
// (standard error is dropped); nullopt when it could not be started. Nothing bounds it: for
// the program's own questions to the system, never for a program handed outside input.
std::optional<std::string> RunAndCapture(const std::vector<std::string>& argv);

// What a child handed outside input (a lister program reading an archive, the archive
// library reading a hostile header) may take: memory it maps (a program from its start, a
// piece of work of this process beyond what this process holds already), and time, both of
// the processor and of the wall clock: the time the user waits for it. Zero bounds nothing.
struct WorkBounds {
    uint64_t MemoryBytes = uint64_t{256} << 20;
    unsigned Milliseconds = 5000;
};

// How a bounded child ended.
enum class BoundedEnd : uint8_t {
    NotStarted,
    Exited,      // by itself: ExitStatus
    Signalled,   // by a signal it was not sent for a bound: Signal
    PastTime,    // ended at its bound of time
    PastMemory,  // refused the memory past its bound, and ended for it
};

struct BoundedRun {
    BoundedEnd End = BoundedEnd::NotStarted;
    int ExitStatus = -1;
    int Signal = 0;
    std::string Output;  // what it wrote to standard output
    std::string Errors;  // the start of what it wrote to standard error
    bool Succeeded() const { return End == BoundedEnd::Exited && ExitStatus == 0; }
};

// The bounds of children over outside input in the calling thread's platform state.
WorkBounds OutsideInputBounds();

// Runs a program (argv[0] looked up in PATH) with no input, in a process group of its own,
// held to the bounds: past its time the whole group is ended. Whatever it leaves in its group
// is ended when it ends.
BoundedRun RunBoundedProgram(const std::vector<std::string>& argv, WorkBounds bounds = OutsideInputBounds());

// Runs `work` in a child process of this one, held to the bounds as a program is; what it
// returns is the child's output, and a work that gives nothing (nullopt) ends with exit
// status 1. Whatever the work allocates goes with the child, so no input makes this process
// grow. The work must not start threads or touch the window system.
BoundedRun RunBoundedWork(const std::function<std::optional<std::string>()>& work,
                          WorkBounds bounds = OutsideInputBounds());
// The same, giving only the bytes of a work that succeeded.
std::optional<std::string> RunBounded(const std::function<std::optional<std::string>()>& work,
                                      WorkBounds bounds = OutsideInputBounds());

// How a bounded child that did not succeed ended, in words that follow its name: "ran past
// its bound of 5 s and was ended", "ended with exit status 2" ...
std::string BoundedEndText(const BoundedRun& run, WorkBounds bounds);

// The text as one word of POSIX shell code, single-quoted.
std::string ShellQuote(std::string_view text);

}  // namespace zarvik::platform

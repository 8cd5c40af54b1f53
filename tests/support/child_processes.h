#pragma once
// The children of the test process: those the kernel lists, and those a test starts itself.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvik::test {

// The children of this process that have ended and were not reaped (zombies), once every
// child there is when it is called has ended and the program has had its chance to reap them.
std::vector<int> ZombieChildren();

// A program a test starts, with whatever it starts in turn: a process group of its own, ended
// as a whole (SIGKILL) when the object goes, on every path out of the test, also when a
// HangGuard stops the test; the leader is killed with the test process too. Its output goes
// to a file, never to the test's own, so that nothing it leaves could hold the test run open.
class ProcessGroup {
public:
    // `args[0]` is looked for on PATH; `env` sets (a value) or removes (none) variables.
    ProcessGroup(const std::vector<std::string>& args, const std::filesystem::path& folder,
                 const std::filesystem::path& output,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& env = {});
    ~ProcessGroup();
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits until `ready` holds, looked at again at each change in the folder `watched` and
    // when the leader ends: true when it holds, false when the leader ended without it.
    bool WaitUntil(const std::function<bool()>& ready, const std::filesystem::path& watched);
    // Waits for the leader to end: its wait status (waitpid's).
    int Wait();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Ends every process group a ProcessGroup holds and lets on every shell a ShellGate holds:
// async-signal-safe, for a HangGuard.
void KillProcessGroups();

// A place where a shell script the program under test runs holds until the test lets it go
// on: the test looks at what the script's run leaves while it surely still runs, where a
// `sleep` in the script would guess how long the test takes (and outlive it). The script runs
// `Line()`; Release() lets it on and returns once that shell has ended, so nothing is left
// running; a gate that goes unreleased (an assertion left the test, a HangGuard stopped it)
// lets its shell on all the same.
class ShellGate {
public:
    // The gate is a named pipe made in `folder` (which must exist).
    explicit ShellGate(const std::filesystem::path& folder);
    ~ShellGate();
    ShellGate(const ShellGate&) = delete;
    ShellGate& operator=(const ShellGate&) = delete;

    // The shell line that notes its shell and waits at the gate.
    std::string Line() const;
    // Waits for a shell at the gate, lets it on and waits for its end: whether it ended.
    bool Release();

private:
    std::filesystem::path pipe_, shell_;
    bool released_ = false;
};

// What a program the test did not wait for leaves behind, as it happens: each looks again at
// every change in the folder (inotify), and gives up only after a limit against a hang (two
// minutes, which no passing run comes near; it measures nothing). The folder must exist.
// `done` holds.
bool WaitInFolder(const std::filesystem::path& folder, const std::function<bool()>& done);
// The file exists and no process has it open for writing any more.
bool WaitForFile(const std::filesystem::path& file);
// Nothing is left of the name (not even a link).
bool WaitForGone(const std::filesystem::path& file);
// The process has ended (a zombie has ended too).
bool WaitForEnd(pid_t pid);
// What no event tells (a child reaped by another thread): `done` looked at again and again,
// less often as the wait goes on, up to the same limit.
bool WaitUntil(const std::function<bool()>& done);

}  // namespace zarvik::test

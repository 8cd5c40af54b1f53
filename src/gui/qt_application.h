#pragma once
// The Qt application of the program: created first, it owns the event loop. It reports
// the end of the desktop session, and a termination request from the system (SIGTERM,
// SIGINT, SIGHUP), as the one "the system ends the program" event.
#include <functional>
#include <memory>
#include <string>

namespace zarvik::gui {

// Runs end once no modal window's event loop runs any more. A modal window runs a loop of
// its own inside the handler that showed it; ending the program in there would destroy the
// windows that handler still works on when the loop returns. So the modal windows are closed
// first and end comes after the handlers have returned (or after tries attempts, 25 ms apart).
void EndOutsideModalLoops(const std::function<bool()>& mainLoopRunning, const std::function<void()>& end,
                          int tries = 400);

class QtApplication {
public:
    QtApplication(int& argc, char** argv);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    // The arguments Qt left, joined by blanks (the program's command line).
    std::string CommandLine() const;
    // Called when the session ends or the system asks the program to end.
    void OnSystemEnd(std::function<void()> handler);
    // Runs the event loop until Quit; returns its exit code.
    int Run();
    void Quit(int code = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvik::gui

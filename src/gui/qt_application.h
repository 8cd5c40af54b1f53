#pragma once
// The Qt application of the program: created first, it owns the event loop. It reports
// the end of the desktop session, and a termination request from the system (SIGTERM,
// SIGINT, SIGHUP), as the one "the system ends the program" event.
#include <functional>
#include <memory>
#include <string>

namespace zarvik::gui {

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

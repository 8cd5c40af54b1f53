#pragma once
// The Qt application of the program: created first, it owns the event loop. It reports
// the end of the desktop session, and a termination request from the system (SIGTERM,
// SIGINT, SIGHUP), as the one "the system ends the program" event.
#include <functional>
#include <memory>
#include <string>

namespace zarvik::gui {

// Runs end once no modal window's event loop runs any more and no handler is running. A modal
// window runs a loop of its own inside the handler that showed it, and a long operation
// delivers events from inside its handler; ending the program in there would destroy the
// windows that handler still works on when it returns. So the modal windows are closed first
// (the end comes after tries attempts, 25 ms apart, if they stay), a running handler is asked
// through stopWork to give up its work, and end comes after the handlers have returned.
void EndOutsideModalLoops(const std::function<bool()>& mainLoopRunning, const std::function<void()>& end,
                          int tries = 400, const std::function<void()>& stopWork = {});

// The program ends through its quit handling, not when its last window closes (a dialog or a
// viewer closing while the main window is in the tray), nor when the last of Qt's quit locks
// goes while no window is shown. Qt's defaults would end it there without a word.
void KeepRunningWithoutWindows();

// The run of the program file that shows the box of a program that ended (the text in the
// environment variable kLastWordsBoxVariable): it shows it and ends.
int ShowLastWordsBox(int argc, char** argv);

class QtApplication {
public:
    QtApplication(int& argc, char** argv);
    ~QtApplication();
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    // The arguments Qt left, joined by blanks (the program's command line).
    std::string CommandLine() const;
    // Called when the session ends or the system asks the program to end; stopWork first, as
    // often as needed, while a handler still works.
    void OnSystemEnd(std::function<void()> handler, std::function<void()> stopWork = {});
    // Runs the event loop until Quit; returns its exit code.
    int Run();
    void Quit(int code = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zarvik::gui

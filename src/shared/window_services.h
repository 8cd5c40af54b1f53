#pragma once
// The window system's services as the program uses them: message boxes, the busy pointer and
// waits that let events run. Without a window system (a test that builds no windows) a
// message goes to the debug log and the box answers OK.
#include <cstdint>
#include <functional>
#include <string_view>

namespace zarvik {

struct App;

inline constexpr std::string_view kProgramTitle = "Zarvik";

// A message box with the program's title; returns one of ui::mb::OK .. ui::mb::No.
int MessageBox(App& app, std::string_view text, int flags = 0, std::string_view title = kProgramTitle);

// Says something on the status line that stands over the figures the window draws when the
// pass ends: a side read or selected meanwhile writes its counts there as it is drawn, which
// would take the words away before anyone saw them. Set now and again after that drawing; to
// be called after what the pass reads and changes.
void ShowStatusNote(App& app, std::string_view text);

// The hourglass for the whole program while busy, else the default pointer.
void SetBusyPointer(App& app, bool busy);

// Waits the given time while pending window events run; where `over` is given, no longer than
// until it says what was waited for has come.
void PauseWithEvents(App& app, int milliseconds, const std::function<bool()>& over = {});

// Keeps the windows drawn through a long loop that lets no handler run: Step() once per item,
// and about every 50 ms the window system draws what it must. The clock is read only every
// 256 steps, so that the loop itself does not slow down.
class KeepDrawnPacer {
public:
    explicit KeepDrawnPacer(App& app);
    void Step() {
        if ((++steps_ & 255U) == 0) Check();
    }
    // Draws if it is time, whatever the count of steps.
    void Check();

private:
    App& app_;
    uint32_t steps_ = 0;
    double due_ = 0;
};

}  // namespace zarvik

#pragma once
// The window system's services as the program uses them: message boxes, the busy pointer and
// waits that let events run. Without a window system (a test that builds no windows) a
// message goes to the debug log and the box answers OK.
#include <string_view>

namespace zarvik {

struct App;

inline constexpr std::string_view kProgramTitle = "Zarvik";

// A message box with the program's title; returns one of ui::mb::OK .. ui::mb::No.
int MessageBox(App& app, std::string_view text, int flags = 0, std::string_view title = kProgramTitle);

// The hourglass for the whole program while busy, else the default pointer.
void SetBusyPointer(App& app, bool busy);

// Waits the given time while pending window events run.
void PauseWithEvents(App& app, int milliseconds);

}  // namespace zarvik

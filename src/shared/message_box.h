#pragma once
// The program's message boxes, all through the window system. Without one (a test that
// builds no windows) the text goes to the debug log and the box answers OK.
#include <string_view>

namespace zarvik {

struct App;

inline constexpr std::string_view kProgramTitle = "Zarvik";

// A message box with the program's title; returns one of ui::mb::OK .. ui::mb::No.
int MessageBox(App& app, std::string_view text, int flags = 0, std::string_view title = kProgramTitle);

// Waits the given time while pending window events run.
void PauseWithEvents(App& app, int milliseconds);

}  // namespace zarvik

#pragma once
// Helpers that keyboard and mouse input on the directory rows share (their state is
// `RowInputState` in mainwindow_state.h).
namespace zarvik {

struct App;

// The time of day in seconds, with fractions, from the program's clock.
double InputTimeOfDay(const App& app);

// A new listing forgets the typed letters and the pending presses.
void ClearRowInput(App& app);

}  // namespace zarvik

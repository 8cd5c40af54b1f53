#pragma once
// The text a command takes as its input: the argument it was given, else the first line of
// the button that runs it.
#include <cstdint>
#include <string>

namespace zarvik {

struct App;

// `CommandArgument` when it is not empty and `CommandHasArgument` is set, else line 0 of
// `Buttons`(button, `ExecBank`); "" for a button the bank does not hold.
std::string GetButtonArgument(const App& app, int16_t button);

// Connects the services that ask commands for their argument.
// Called once at start-up, before the settings file is read.
void InitCommands(App& app);

}  // namespace zarvik

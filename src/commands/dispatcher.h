#pragma once
// The one routine through which every command runs, whatever started it: a bank label, a
// shortcut, a command name, a file-type action, the menu line, a requester's button.
#include <cstdint>
#include <string>

#include "shared/command_row.h"

namespace zarvik {

struct App;

// Runs the handler of the code's registry row with the button index (the button whose
// lines or argument the handler may use; 0 when none): 1 to 135 the internal commands, 255
// a button's external command lines, 666 the action of the current file type. Refused
// silently while the system is occupied; may be entered again by a handler (a nested
// command). A code without a row runs nothing; a row without a handler says so in the
// status line.
void ExecuteCommand(App& app, int16_t code, int16_t index);

// Whether the provider of a row's handler is built: its interface holds the real provider.
// The dispatcher's own rows, the directory windows' and the main window's are called
// directly, so theirs always are.
bool ProviderBuilt(const App& app, CommandProvider provider);

}  // namespace zarvik

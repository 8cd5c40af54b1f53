#pragma once
// The rows the command subsystem provides itself: commands the dispatcher runs on its own,
// and commands that choose between providers by what the sides show.
#include "shared/command_row.h"

namespace zarvik {

struct App;

// False when one of the codes already had a row (nothing is registered then).
bool RegisterDispatcherCommands(CommandRegistry& rows);

// "*!LoadLanguageFile": loads the first selected entry of the active side when it is a file
// and, when that worked, makes it the configured and the loaded language file.
void LoadLanguageFileCommand(App& app);

}  // namespace zarvik

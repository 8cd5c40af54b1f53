#pragma once
// The command rows whose handlers the main window provides.
#include "shared/command_row.h"

namespace zarvik {

// False when a code was registered already.
bool RegisterMainWindowCommands(CommandRegistry& rows);

}  // namespace zarvik

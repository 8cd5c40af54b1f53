#pragma once
// The rows of commands whose providers are not built yet.
#include "shared/command_row.h"

namespace zarvik {

// False when one of the codes already had a row (nothing is registered then).
bool RegisterPendingCommands(CommandRegistry& rows);

}  // namespace zarvik

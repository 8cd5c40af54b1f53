#pragma once
// The commands the directory windows provide: the buffer ring, moving between directories
// and the cursor row.
#include "shared/command_row.h"

namespace zarvik {

// False when one of the codes already had a row (nothing is registered then).
bool RegisterDirWindowCommands(CommandRegistry& rows);

}  // namespace zarvik

#pragma once
// The interpreter of a button's external command lines: header lines, the passes over the
// selection or the work list, requester lines, and the hand-over to the batch runner.
#include <cstdint>

#include "shared/command_row.h"

namespace zarvik {

struct App;

// Runs the command lines of `Buttons`(button, `ExecBank`).
void ExecuteExternalCommand(App& app, int16_t button);

// The row of command code 255.
bool RegisterExternalCommandRows(CommandRegistry& rows);

}  // namespace zarvik

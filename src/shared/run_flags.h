#pragma once
// The flags that cross subsystems (shared_state.h): every subsystem reads them, and these are
// the one way to change them.
#include "shared/flag.h"

namespace zarvik {

struct App;

// `CommandBusy`: a command runs, and nearly every main-window handler returns at once. Code
// that changes a control clears it around the change to let the control's handler run, or
// sets it to keep the handler out.
void SetCommandBusy(App& app, Flag busy);
// `TetrisRunning`: the game plays in a directory window; no command runs meanwhile.
void SetTetrisRunning(App& app, Flag running);
// `UserAbort`: the user cancelled (Shift+Esc, a Cancel answer, an empty requester answer);
// every long loop stops. A command's start clears it.
void SetUserAbort(App& app, Flag aborted);
// `CancelAll`: the user cancelled the current command, and the rest of it (the later lines
// of an external command among it) is left undone. The command's handler sets it from the
// user's answer or from the outcome of the operation it ran; an operation that runs keeps
// its own cancel in its value.
void SetCancelAll(App& app, Flag cancel);
// The user's cancel also leaves the rest of the current command undone.
void CancelAllOnUserAbort(App& app);

}  // namespace zarvik

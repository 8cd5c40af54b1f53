/*
 * Writes the shared run flags in App; each plain setter changes its own flag and no other.
 */
#include "shared/run_flags.h"

#include "app/app.h"

namespace zarvik {

void SetCommandBusy(App& app, Flag busy) { app.CommandBusy = busy; }

void SetTetrisRunning(App& app, Flag running) { app.TetrisRunning = running; }

void SetUserAbort(App& app, Flag aborted) { app.UserAbort = aborted; }

void SetCancelAll(App& app, Flag cancel) { app.CancelAll = cancel; }

// Never clears CancelAll: without a user abort an earlier cancel stays in force.
void CancelAllOnUserAbort(App& app) {
    if (IsSet(app.UserAbort)) app.CancelAll = kTrue;
}

}  // namespace zarvik

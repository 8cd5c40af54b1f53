/*
 * Passes waiting window events on, doing nothing without a window system.
 */
#include "app/app.h"

#include "ui/window_system.h"

namespace zarvik {

void LetEventsRun(App& app) {
    if (app.Windows != nullptr) app.Windows->DoEvents();
}

}  // namespace zarvik

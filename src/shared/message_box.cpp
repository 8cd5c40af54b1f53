/*
 * Routes message boxes and timed waits through the app's window system, with a log line or a
 * single pass when there is none.
 */
#include "shared/message_box.h"

#include "app/app.h"
#include "shared/debuglog.h"
#include "ui/window_system.h"

namespace zarvik {

int MessageBox(App& app, std::string_view text, int flags, std::string_view title) {
    if (app.Windows == nullptr) {
        DebugLog(app, "Message (no window system): " + std::string(text), 0);
        return ui::mb::OK;
    }
    return app.Windows->MsgBox(text, flags, title);
}

void PauseWithEvents(App& app, int milliseconds) {
    const double end = app.Clock->Seconds() + milliseconds / 1000.0;
    // The body runs before the time test, so zero milliseconds still gives events one turn.
    do {
        if (app.Windows != nullptr) app.Windows->DoEvents();
    } while (app.Clock->Seconds() < end && app.Windows != nullptr);
}

}  // namespace zarvik

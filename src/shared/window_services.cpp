#include "shared/window_services.h"

#include <chrono>
#include <string>
#include <thread>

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

void ShowStatusNote(App& app, std::string_view text) {
    app.Main->SetStatusText(text);
    if (app.Windows != nullptr) app.Windows->Defer([&app, note = std::string(text)] { app.Main->SetStatusText(note); });
}

void SetBusyPointer(App& app, bool busy) {
    if (app.Windows != nullptr) app.Windows->SetScreenMousePointer(busy ? ui::pointer::Hourglass : ui::pointer::Default);
}

void PauseWithEvents(App& app, int milliseconds, const std::function<bool()>& over) {
    if (app.Windows == nullptr) return;  // no events to let run
    // Steps of 10 ms bound the wait even when a test's clock stands still.
    const double end = app.Clock->Seconds() + milliseconds / 1000.0;
    for (int step = 0; step * 10 < milliseconds && app.Clock->Seconds() < end; ++step) {
        app.Windows->DoEvents();
        if (over && over()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

namespace {
constexpr double kKeepDrawnSeconds = 0.05;
}  // namespace

KeepDrawnPacer::KeepDrawnPacer(App& app) : app_(app), due_(app.Clock->Seconds() + kKeepDrawnSeconds) {}

void KeepDrawnPacer::Check() {
    if (app_.Windows == nullptr || app_.Clock->Seconds() < due_) return;
    app_.Windows->KeepDrawn();
    // From the end of the drawing: a slow one still leaves the loop most of the time.
    due_ = app_.Clock->Seconds() + kKeepDrawnSeconds;
}

}  // namespace zarvik

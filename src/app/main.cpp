#include <cstdlib>
#include <string>

#include "gui/qt_application.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "app/wiring.h"
#include "fileops/start_operation.h"
#include "platform/environment.h"
#include "platform/last_words.h"

int main(int argc, char** argv) {
    using namespace zarvik;
    if (std::getenv(platform::kLastWordsBoxVariable) != nullptr) return gui::ShowLastWordsBox(argc, argv);
    platform::InstallLastWords();
    platform::SettleTimeZone();
    gui::QtApplication qt(argc, argv);
    gui::QtWindowSystem windows;
    App app;
    app.Windows = &windows;
    app.CommandLine = qt.CommandLine();
    FormMain form(windows, app);
    ConnectProviders(app, form);
    // The system's end quits without the question; an operation still running is cancelled.
    qt.OnSystemEnd(
        [&form] {
            platform::SayWhyItEnds("ends: the desktop session ends, or the system asked it to end (a signal)");
            form.UnloadForm(ui::UnloadMode::AppWindows);
        },
        [&app] { CancelRunningOperation(app); });
    form.Show();
    int code = 0;
    if (!form.Ended) {
        code = qt.Run();
        // Only the program's own end leaves the event loop; anything else says so.
        if (!form.Ended)
            platform::SayWhy("ends, though nobody asked it to: its event loop ended (code " + std::to_string(code) + ")");
    }
    platform::EndsAsAsked();
    return code;
}

#include "gui/qt_application.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "app/wiring.h"
#include "fileops/start_operation.h"
#include "platform/environment.h"

int main(int argc, char** argv) {
    using namespace zarvik;
    platform::SettleTimeZone();
    gui::QtApplication qt(argc, argv);
    gui::QtWindowSystem windows;
    App app;
    app.Windows = &windows;
    app.CommandLine = qt.CommandLine();
    FormMain form(windows, app);
    ConnectProviders(app, form);
    // The system's end quits without the question; an operation still running is cancelled.
    qt.OnSystemEnd([&form] { form.UnloadForm(ui::UnloadMode::AppWindows); }, [&app] { CancelRunningOperation(app); });
    form.Show();
    if (form.Ended) return 0;
    return qt.Run();
}

#pragma once
// The App a test starts from: the program's state with every provider connected by the
// program's own wiring, on a main window that is made but not shown (its Load has not run).
// A test that needs another answer from a provider puts its fake in its place
// (`Install<FakeX>(app.X, app)`).
#include <memory>

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "ui/headless.h"

namespace zarvik::test {

// A window system of the App's own, made before the App and gone after it, since the
// providers keep their windows on it until they end.
struct OwnWindowSystem {
    std::unique_ptr<ui::HeadlessWindowSystem> Own;
};

class TestApp : private OwnWindowSystem, public App {
public:
    // The main window on the test's window system, which `Windows` names.
    explicit TestApp(ui::WindowSystem& windows);
    // A test without a window system: the main window sits on a headless one of its own, and
    // `Windows` stays empty, so that messages go to the debug log and nothing waits for events.
    TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    // Ends before the App's state and providers, as the program's main window does.
    FormMain Form;
};

}  // namespace zarvik::test

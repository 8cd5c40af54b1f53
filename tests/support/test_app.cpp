/*
 * Sets up the App first, then the main window on it, and connects the providers to both last.
 */
#include "support/test_app.h"

#include "app/wiring.h"

namespace zarvik::test {

TestApp::TestApp(ui::WindowSystem& windows) : Form(windows, *this) { ConnectProviders(*this, Form); }

TestApp::TestApp() : OwnWindowSystem{std::make_unique<ui::HeadlessWindowSystem>()}, Form(*Own, *this) {
    Windows = nullptr;
    ConnectProviders(*this, Form);
}

}  // namespace zarvik::test

// Shift+Esc pressed on the keyboard of an X server, as a person presses it: whichever of the
// program's windows has the focus, and while the keys are still held, it is the global cancel,
// and the command that runs leaves the rest of its work undone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "commands/dispatcher.h"
#include "gui/qt_window_system.h"
#include "gui_x11/x_server.h"
#include "gui_x11/xlib/real_keyboard.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/button_def.h"
#include "shared/command_row.h"
#include "shared/flag.h"
#include "shared/settings_file.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

enum class Focus { WaitingWindow, MainWindow };

// The person at the keyboard while the command runs: once the window of the program it waits
// for is up (and, for the main window's case, once the main window has the focus again) it
// presses Shift+Esc and holds the keys; once the program has had the Esc it notes the cancel
// flag, lets the keys go and ends the program that the command waits for.
class Person : public QObject {
public:
    Person(App& app, QWidget* mainWindow, Focus focus, fs::path go)
        : app_(app), main_(mainWindow), focus_(focus), go_(std::move(go)) {}
    bool PressedWhileWaiting = false;
    bool CancelledWhileHeld = false;

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowActivate && window != nullptr && window->isWindow()) {
            const bool waitingWindow = window->windowTitle() == "Force Return";
            if (waitingWindow && focus_ == Focus::MainWindow) main_->activateWindow();
            const bool focused = focus_ == Focus::MainWindow ? window == main_ && waiting_ : waitingWindow;
            waiting_ = waiting_ || waitingWindow;
            if (focused && !PressedWhileWaiting) {
                PressedWhileWaiting = true;
                keys_.Press("Shift_L");
                keys_.Press("Escape");
            }
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            PressedWhileWaiting && !escSeen_) {
            escSeen_ = true;
            // Once the program has handled the key.
            QMetaObject::invokeMethod(this, [this] { LetGo(); }, Qt::QueuedConnection);
        }
        return false;
    }
    void LetGo() {
        CancelledWhileHeld = IsSet(app_.UserAbort);
        keys_.Release("Escape");
        keys_.Release("Shift_L");
        std::ofstream(go_).put('\n');
    }
    ~Person() override {
        // Whatever happened, the batch the command waits for ends.
        if (!escSeen_) std::ofstream(go_).put('\n');
    }

private:
    App& app_;
    QWidget* main_;
    Focus focus_;
    fs::path go_;
    test::RealKeyboard keys_;
    bool waiting_ = false;
    bool escSeen_ = false;
};

class GlobalCancel : public ::testing::TestWithParam<Focus> {
protected:
    void SetUp() override {
        if (!test::OwnXServerRuns()) GTEST_SKIP() << "no X server (Xvfb) could be started";
        dir.write("prog/readme.txt", "r");
        dir.mkdir("tmp");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    test::TempDir dir;
    gui::QtWindowSystem ws;
};

TEST_P(GlobalCancel, ShiftEscHeldInAnyWindowLeavesTheRestOfTheCommandUndone) {
    test::TestApp app{ws};
    {
        test::TestApp defaults;
        defaults.Opt.ConfigFile = "T:\\prog\\test.cfg";
        defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
        defaults.Opt.TempDir = "T:\\tmp";
        defaults.Opt.DOSDelay = 20;
        SaveConfiguration(defaults);
    }
    app.CommandLine = "T:\\prog\\test.cfg";
    app.Form.Show();
    ws.DoEvents();
    ASSERT_TRUE(app.Form.Visible());

    // A button whose first line waits for a program (ended by the person), then an internal
    // command, then a line that the cancel must leave undone; its last batch is waited for too.
    ButtonDef& button = app.Opt.Buttons[1][0];
    button = {};
    button.Command = kExternalCommandCode;
    button.Flags = kButtonWait;
    button.Lines[0] = "n=0; while [ ! -e go ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done";
    button.Lines[1] = "*!ReDraw";
    button.Lines[2] = "echo > after";

    Person person(app, ws.WidgetOf(app.Form), GetParam(), dir.path() / "prog" / "go");
    ASSERT_TRUE(test::RealKeyboard().Connected());
    qApp->installEventFilter(&person);
    {
        test::HangGuard guard;
        app.ExecBank = 0;
        ExecuteCommand(app, kExternalCommandCode, 1);
    }
    qApp->removeEventFilter(&person);

    EXPECT_TRUE(person.PressedWhileWaiting);
    EXPECT_TRUE(person.CancelledWhileHeld);
    EXPECT_TRUE(fs::exists(dir.path() / "prog" / "go"));
    EXPECT_FALSE(fs::exists(dir.path() / "prog" / "after"));
}

INSTANTIATE_TEST_SUITE_P(Focus, GlobalCancel, ::testing::Values(Focus::WaitingWindow, Focus::MainWindow),
                         [](const ::testing::TestParamInfo<Focus>& focus) {
                             return focus.param == Focus::WaitingWindow ? std::string("WaitingWindow")
                                                                       : std::string("MainWindow");
                         });

}  // namespace
}  // namespace zarvik

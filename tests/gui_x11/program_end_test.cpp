// The program ends only when it is asked to. A person's clicks in its real window, under a
// window manager and with another client reading the names of the screen's windows four times
// a second as a desktop's panel does, with the example settings the README starts it with: the
// left side at a folder holding c.txt, "Max", the empty area of the left list,
// c.txt, the empty area of the right list, c.txt again, and a moment later "View" (its left
// button the program's own viewer, its right one the desktop's, which finds no program here).
// Round after round, with the pauses varied, the program runs on and its loop is never told to
// end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "gui/qt_application.h"
#include "gui/qt_window_system.h"
#include "gui_x11/x_server.h"
#include "gui_x11/xlib/name_reader.h"
#include "gui_x11/xlib/real_keyboard.h"
#include "gui_x11/xlib/real_mouse.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "support/child_processes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

const fs::path kExampleSettings = fs::path(ZARVIK_SOURCE_DIR).parent_path() / "docs" / "screenshot" / "Zarvik.cfg";

// Another client reading the names of every top-level window four times a second.
class Panel {
public:
    Panel()
        : thread_([this] {
              test::NameReader reader;
              while (!stop_) {
                  if (reader.Connected()) reader.ReadNames();
                  std::this_thread::sleep_for(std::chrono::milliseconds(250));
              }
          }) {}
    ~Panel() {
        stop_ = true;
        thread_.join();
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The person closes whatever modal window comes up (the box that no program opens the file,
// the chooser of programs) with Esc, as soon as it has the focus.
class BoxCloser : public QObject {
public:
    int Closed = 0;
    BoxCloser() { startTimer(50); }

protected:
    void timerEvent(QTimerEvent*) override {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isActiveWindow() || modal == pressedOn_) return;
        pressedOn_ = modal;
        keys_.Press("Escape");
        keys_.Release("Escape");
        ++Closed;
    }

private:
    test::RealKeyboard keys_;
    QPointer<QWidget> pressedOn_;
};

// Lets the program run for the pause; false when its event loop was told to end meanwhile (by
// the program's own end or by Qt's).
bool Pause(int ms) {
    QEventLoop loop;
    bool timeUp = false;
    QTimer::singleShot(ms, &loop, [&] {
        timeUp = true;
        loop.quit();
    });
    loop.exec();
    return timeUp;
}

// Lets the program run until `done` holds, for at most the limit; false when its event loop was
// told to end meanwhile.
bool PauseUntil(const std::function<bool()>& done, int limitMs) {
    for (int waited = 0; waited < limitMs && !done(); waited += 50)
        if (!Pause(50)) return false;
    return true;
}

QPoint CentreOf(gui::QtWindowSystem& ws, const ui::Control& c) {
    QWidget* w = ws.WidgetOf(c);
    return w == nullptr ? QPoint() : w->mapToGlobal(QPoint(w->width() / 2, w->height() / 2));
}

TEST(ProgramEnd, ClicksOfAViewInATallerWindowUnderAWindowManagerLeaveTheProgramRunning) {
    if (!test::OwnXServerRuns()) GTEST_SKIP() << "no X server (Xvfb) could be started";
    if (!platform::FindProgram("openbox")) GTEST_SKIP() << "openbox is not installed";
    gui::KeepRunningWithoutWindows();
    test::TempDir dir;
    dir.write("folder/b.txt", "b\n");
    dir.write("folder/c.txt", "the text of c\n");
    dir.mkdir("home");
    dir.mkdir("prog");
    test::ScopedEnv home{"HOME", dir.str() + "/home"};
    test::ScopedEnv registry{"ZARVIK_REGISTRY", dir.str() + "/no-registry.txt"};
    // A desktop with no program for text, whatever this machine has.
    test::ScopedEnv applications{"XDG_DATA_DIRS", dir.str() + "/home"};
    // "CURRENT" in the example is the folder the program was started in.
    const fs::path startedFrom = fs::current_path();
    fs::current_path(dir.path() / "folder");
    platform::SetProgramDirectory(*platform::FromHostPath((dir.path() / "prog").string()));
    platform::SetDriveMap("");

    test::ProcessGroup manager({"openbox"}, dir.path(), dir.path() / "openbox.log");
    ASSERT_TRUE(test::WaitUntil(test::WindowManagerRuns));
    Panel panel;
    test::RealMouse mouse;
    ASSERT_TRUE(mouse.Connected());
    BoxCloser closer;

    gui::QtWindowSystem ws;
    {
        test::TestApp app{ws};
        app.CommandLine = kExampleSettings.string();
        app.Form.Show();
        ASSERT_TRUE(Pause(300));
        ASSERT_FALSE(app.Form.Ended);
        FormMain& form = app.Form;
        size_t view = 0;
        for (size_t i = 0; i < static_cast<size_t>(form.LabelCommand.Count()); ++i)
            if (form.LabelCommand[i].Caption() == "View") view = i;
        ASSERT_NE(view, 0u);

        std::mt19937 random(116);
        auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int rounds = 8;
        // Esc closes the output list; false when the program's event loop was told to end.
        const auto closeList = [&] {
            ws.WidgetOf(form)->activateWindow();
            if (!Pause(100)) return false;
            test::RealKeyboard keys;
            keys.Press("Escape");
            keys.Release("Escape");
            return PauseUntil([&] { return !form.List.Visible(); }, 5000);
        };
        int ownShown = 0;
        int desktopSaid = 0;
        for (int round = 0; round < rounds; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            // A view that came after its round's wait is closed first.
            if (form.List.Visible()) {
                ASSERT_TRUE(closeList());
            }
            // Both sizes of the window: as it starts, and maximized by the window manager.
            if (round % 2 == 0)
                ws.WidgetOf(form)->showNormal();
            else
                ws.WidgetOf(form)->showMaximized();
            ASSERT_TRUE(Pause(between(300, 700)));
            const bool desktopViewer = round % 4 >= 2;
            // The menu line's "Max": the directory areas grow.
            const QPoint max = CentreOf(ws, form.CommandMenuLine[1]);
            mouse.Click(max.x(), max.y());
            ASSERT_TRUE(Pause(between(300, 700)));
            int cRow = -1;
            for (size_t e = 0; e < app.Sides[0].DirEntries.size(); ++e)
                if (app.Sides[0].DirEntries[e].Name == "c.txt") cRow = static_cast<int>(e) - app.Sides[0].TopLine;
            ASSERT_GE(cRow, 0);
            const int emptyRow = app.VisibleRows - 1;
            ASSERT_GT(emptyRow, cRow);
            const QPoint leftEmpty = CentreOf(ws, form.LRLine[static_cast<size_t>(emptyRow)]);
            const QPoint rightEmpty = CentreOf(ws, form.LRLine[static_cast<size_t>(100 + emptyRow)]);
            const QPoint c = CentreOf(ws, form.LRLine[static_cast<size_t>(cRow)]);
            mouse.Click(leftEmpty.x(), leftEmpty.y());
            ASSERT_TRUE(Pause(between(150, 500)));
            mouse.Click(c.x(), c.y());
            ASSERT_TRUE(Pause(between(150, 500)));
            mouse.Click(rightEmpty.x(), rightEmpty.y());
            ASSERT_TRUE(Pause(between(300, 2200)));
            mouse.Click(c.x(), c.y());
            ASSERT_TRUE(Pause(between(350, 650)));
            const QPoint button = CentreOf(ws, form.LabelCommand[view]);
            const int closedBefore = closer.Closed;
            mouse.Click(button.x(), button.y(), desktopViewer ? 3 : 1);
            // The own viewer shows the file at once; the desktop's says, once its opener has
            // ended, that no program opens it. On a loaded machine a click can come while the
            // program is still busy with the one before (it then drops it, as a user's would
            // be dropped) or two clicks can meet as one: a round whose View did nothing still
            // has to leave the program running, and every kind of View must have run.
            const auto viewed = [&] {
                return desktopViewer ? closer.Closed > closedBefore && !QApplication::activeModalWidget()
                                     : form.List.Visible();
            };
            ASSERT_TRUE(PauseUntil(viewed, 10000));
            const bool shown = viewed();
            ASSERT_TRUE(Pause(between(200, 800)));
            ASSERT_FALSE(app.Form.Ended);
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
            if (!shown) continue;
            ++(desktopViewer ? desktopSaid : ownShown);
            // The own viewer shows the text in the output list; Esc closes it for the next round.
            if (!desktopViewer) {
                ASSERT_TRUE(form.List.Visible());
                EXPECT_TRUE(form.List.ListCount() > 0 && form.List.List(0).starts_with("the text of c"));
                ASSERT_TRUE(closeList());
                EXPECT_FALSE(form.List.Visible());
            }
        }
        // Each viewer ran, and the desktop's found no program each time and said so in a box.
        EXPECT_GT(ownShown, 0);
        EXPECT_GT(desktopSaid, 0);
        EXPECT_GE(closer.Closed, desktopSaid);  // one said after its round's wait, too
        EXPECT_LE(closer.Closed, rounds / 2);
        EXPECT_FALSE(app.Form.Ended);
    }
    fs::current_path(startedFrom);
    platform::SetDriveMap("");
    platform::SetProgramDirectory("");
}

}  // namespace
}  // namespace zarvik

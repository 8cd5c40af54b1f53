// The main window through the Qt binder: a whole start-up on the offscreen platform, the
// window saved as a picture; and the real program started on a directory and ended by the
// system.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "app/app.h"
#include "shared/settings_file.h"
#include "support/child_processes.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// Pixels of a rectangle that differ clearly from the given background.
int InkPixels(const QImage& img, QRect r, QColor back) {
    int n = 0;
    for (int y = std::max(r.top(), 0); y <= r.bottom() && y < img.height(); ++y)
        for (int x = std::max(r.left(), 0); x <= r.right() && x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
                    std::abs(c.blue() - back.blue()) > 90)
                ++n;
        }
    return n;
}

// The program directory T:\prog with a few files and a settings file saved from the
// defaults, with the given changes.
class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/alpha.txt", "a");
        dir.write("prog/beta.dat", "bb");
        dir.mkdir("prog/subdir");
        drives = "C=/;T=" + dir.str();
        platform::SetDriveMap(drives);
        platform::SetProgramDirectory("T:\\prog");
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }
    std::string SaveSettings(const std::function<void(Options&)>& change = {}) {
        test::TestApp defaults;
        defaults.Opt.ConfigFile = "T:\\prog\\test.cfg";
        if (change) change(defaults.Opt);
        SaveConfiguration(defaults);
        return defaults.Opt.ConfigFile;
    }
    test::TempDir dir;
    std::string drives;
};

TEST_F(ProgramDir, TheStartedWindowDrawsTheRowsOfBothSides) {
    // Counts the program's requests to end instead of ending the test's event loop.
    struct Windows : gui::QtWindowSystem {
        int Ends = 0;
        void EndProgram() override { ++Ends; }
    };
    Windows ws;
    test::TestApp app{ws};
    app.CommandLine = SaveSettings();
    FormMain& form = app.Form;
    form.Show();
    ws.DoEvents();
    ASSERT_TRUE(form.Visible());
    ASSERT_FALSE(form.Ended);

    QWidget* window = ws.WidgetOf(form);
    ASSERT_NE(window, nullptr);
    const QImage shot = window->grab().toImage();
    shot.save(QString::fromStdString((dir.path() / "main_window.png").string()));
    if (const char* keep = std::getenv("ZARVIK_SCREENSHOT_DIR"))
        shot.save(QString::fromStdString((fs::path(keep) / "main_window.png").string()));

    int named = -1;
    for (int r = 0; r < app.VisibleRows; ++r)
        if (form.LRLine[r].Caption().rfind("alpha.txt", 0) == 0) named = r;
    ASSERT_GE(named, 0);
    const QColor back(ui::RedOf(form.LRLine[named].BackColor()), ui::GreenOf(form.LRLine[named].BackColor()),
                      ui::BlueOf(form.LRLine[named].BackColor()));
    const QRect row = ws.WidgetOf(form.LRLine[named])->geometry();
    EXPECT_GT(InkPixels(shot, row, back), 20) << "no text in the row of alpha.txt";
    // A row past the end of the listing holds no text.
    const int blankRow = app.VisibleRows - 1;
    ASSERT_TRUE(form.LRLine[blankRow].Caption().empty());
    const QRect blank = ws.WidgetOf(form.LRLine[blankRow])->geometry().adjusted(2, 2, -2, -2);
    EXPECT_EQ(InkPixels(shot, blank, back), 0);

    // The active side carries the cursor frame.
    EXPECT_EQ(form.LRLine[0].BorderStyle(), 1);
    EXPECT_EQ(form.LRLine[100].BorderStyle(), 0);

    app.Opt.ConfigChanged = 0;
    EXPECT_TRUE(form.UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_EQ(ws.Ends, 1);
}

// The splash window's sentence shows whole in the fonts this system has.
TEST_F(ProgramDir, TheSplashSentenceShowsWhole) {
    gui::QtWindowSystem ws;
    FormStartup splash(ws);
    splash.Show(false);
    ws.DoEvents();
    QWidget* label = ws.WidgetOf(splash.Label1);
    ASSERT_NE(label, nullptr);
    const QString text = QString::fromStdString(splash.Label1.Caption());
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), label->width());
    splash.UnloadForm(ui::UnloadMode::FormCode);
}

// Two main windows made and closed one after the other in one process (the widgets of the
// first still wait to be deleted while the second starts).
TEST_F(ProgramDir, ASecondMainWindowStartsAfterTheFirstWasClosed) {
    struct Windows : gui::QtWindowSystem {
        void EndProgram() override {}
    } ws;
    const std::string settings = SaveSettings();
    for (int round = 0; round < 2; ++round) {
        test::TestApp app{ws};
        app.CommandLine = settings;
        FormMain& form = app.Form;
        form.Show();
        ws.DoEvents();
        ASSERT_TRUE(form.Visible()) << "round " << round;
        app.Opt.ConfigChanged = 0;
        EXPECT_TRUE(form.UnloadForm(ui::UnloadMode::FormControlMenu));
    }
    ws.DoEvents();
}

// Two main windows, each with its own window system, destroyed without being unloaded while
// a path box has the focus: the focus that Qt moves away from the widgets being torn down
// reaches no handler of the half-destroyed window.
TEST_F(ProgramDir, MainWindowsDestroyedWithoutUnloadOneAfterTheOther) {
    int focusEvents = 0;
    for (int round = 0; round < 2; ++round) {
        int beforeTeardown = 0;
        {
            gui::QtWindowSystem ws;
            test::TestApp app{ws};
            FormMain& form = app.Form;
            form.Load = [] {};  // the window alone, without the program's start-up
            for (ui::Control* c : form.Controls()) c->GotFocus = [&focusEvents] { ++focusEvents; };
            form.TextCurDir.GotFocus = [&focusEvents](int) { ++focusEvents; };
            form.Show();
            ws.DoEvents();
            QWidget* window = ws.WidgetOf(form);
            ASSERT_NE(window, nullptr) << "round " << round;
            QApplication::setActiveWindow(window);
            form.TextCurDir[0].SetFocus();
            ws.DoEvents();
            ASSERT_EQ(QApplication::focusWidget(), ws.WidgetOf(form.TextCurDir[0])) << "round " << round;
            form.LRLine[0].SetCaption("queued");  // a change still waiting for the binder
            beforeTeardown = focusEvents;
        }
        EXPECT_EQ(focusEvents, beforeTeardown) << "round " << round;
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The program itself, started in a directory with known files, reads both start
// directories and ends cleanly when the system asks it to. Under Xvfb when it is there. Each
// start is a process group of the test's own (xvfb-run, the X server, the shell, the program),
// ended as a whole however the test ends; the test waits for what the program writes to its
// log and for the processes' end, never for a time.
TEST_F(ProgramDir, TheProgramStartsAndEndsCleanly) {
    const test::HangGuard guard(240);
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const fs::path program = fs::path(self).parent_path().parent_path() / "zarvik";
    if (!fs::exists(program)) GTEST_SKIP() << "no program at " << program;
    const bool xvfb = platform::FindProgram("xvfb-run").has_value();

    dir.mkdir("work");
    dir.write("work/known-one.txt", "1");
    dir.write("work/known-two.txt", "2");
    const std::string settings = SaveSettings([](Options& o) {
        o.TestMode = 1;
        o.TempDir = "T:\\";
        o.StartupDir = {"T:\\work", "T:\\work"};
    });
    const fs::path pidFile = dir.path() / "pid";
    const fs::path log = dir.path() / "Zarvik_Debug.log";
    const fs::path output = dir.path() / "output.txt";
    const auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The left side is read last; its display line is the last start-up line to wait for.
    const std::string leftShown = "New Directory displayed (Path is T:\\work)  Side:  0";
    const auto shown = [&] { return read(log).find(leftShown) != std::string::npos; };

    const std::string run = "echo $$ > '" + pidFile.string() + "'; exec '" + program.string() + "' '" + settings + "'";
    const std::vector<std::pair<std::string, std::optional<std::string>>> env = {
        {"ZARVIK_DRIVES", drives}, {"QT_QPA_PLATFORM", xvfb ? std::nullopt : std::optional<std::string>("offscreen")}};
    // An X server that could not be had (parallel runs may race for a display number) ends
    // the attempt, and the next one asks for another number.
    for (int attempt = 0; attempt < 3; ++attempt) {
        fs::remove(pidFile);
        const std::string server = std::to_string(200 + (::getpid() % 300) + 7 * attempt);
        test::ProcessGroup started(xvfb ? std::vector<std::string>{"xvfb-run", "-a", "-n", server, "sh", "-c", run}
                                        : std::vector<std::string>{"sh", "-c", run},
                                   dir.path() / "work", output, env);
        ASSERT_GT(started.Pid(), 0);
        if (!started.WaitUntil(shown, dir.path())) continue;

        const std::string text = read(log);
        EXPECT_NE(text.find("New Directory displayed (Path is T:\\work)  Side:  1"), std::string::npos) << text;
        pid_t programPid = 0;
        std::ifstream(pidFile) >> programPid;
        ASSERT_GT(programPid, 0);
        ::kill(programPid, SIGTERM);
        const int status = started.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << read(output);
        EXPECT_EQ(WEXITSTATUS(status), 0) << read(output);
        return;
    }
    FAIL() << "the program did not start: " << read(output) << read(log);
}

}  // namespace
}  // namespace zarvik

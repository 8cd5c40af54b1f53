// Keys and the mouse on the rows of the started main window through the Qt binder: the same
// events a person's keyboard and mouse give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <functional>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QStyleHints>
#include <QThread>
#include <QWheelEvent>
#include <QWidget>

#include "commands/dispatcher.h"
#include "dirwindows/read_directory.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/settings_file.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

class RowInputWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/alpha.txt", "a");
        dir.write("prog/beta.dat", "bb");
        dir.write("prog/subdir/inner.txt", "i");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    // A settings file with both sides starting in T:\prog, and the given changes.
    std::string WriteSettings(const std::function<void(Options&)>& change = {}) {
        test::TestApp defaults;
        defaults.Opt.ConfigFile = "T:\\prog\\test.cfg";
        defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
        if (change) change(defaults.Opt);
        SaveConfiguration(defaults);
        return defaults.Opt.ConfigFile;
    }

    int RowOf(const FormMain& form, const std::string& name) const {
        for (int r = 0; r < app.VisibleRows; ++r)
            if (form.LRLine[r].Caption().rfind(name, 0) == 0) return r;
        return -1;
    }

    static void Send(QWidget* w, QEvent::Type type, Qt::MouseButton button) {
        const QPointF at(5, 5);
        QMouseEvent e(type, at, w->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // 80 files in T:\\prog\\many, where both sides start: more than a window shows.
    std::string ManyFiles() {
        for (int i = 0; i < 80; ++i) dir.write("prog/many/f" + std::to_string(100 + i), "x");
        return WriteSettings([](Options& o) { o.StartupDir = {"T:\\prog\\many", "T:\\prog\\many"}; });
    }

    void Start() {
        app.Form.Show();
        ws.DoEvents();
    }

    // The window becomes the active one, as it is when a person uses it.
    void Activate(FormMain& form) {
        ws.WidgetOf(form)->activateWindow();
        for (int i = 0; i < 200 && ws.ActiveForm() != &form; ++i) {
            ws.DoEvents();
            QThread::msleep(5);
        }
    }
    // Closes the window without the save question.
    void Close(FormMain& form) {
        app.Opt.ConfigChanged = 0;
        form.UnloadForm(ui::UnloadMode::FormControlMenu);
    }

    static void DoubleClick(QWidget* w) {
        Send(w, QEvent::MouseButtonPress, Qt::LeftButton);
        Send(w, QEvent::MouseButtonRelease, Qt::LeftButton);
        Send(w, QEvent::MouseButtonDblClick, Qt::LeftButton);
        Send(w, QEvent::MouseButtonRelease, Qt::LeftButton);
    }

    test::TempDir dir;
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
};

TEST_F(RowInputWindow, ArrowKeySpaceAndDoubleClickWorkInTheRealWindow) {
    app.CommandLine = WriteSettings();
    FormMain& form = app.Form;
    Start();
    ASSERT_TRUE(form.Visible());
    ASSERT_EQ(app.ActiveSide, 0);

    QWidget* box = ws.WidgetOf(form.TextCurDir[0]);
    ASSERT_NE(box, nullptr);
    const int start = app.Sides[0].CursorRow;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(box, &down);
    EXPECT_EQ(app.Sides[0].CursorRow, start + 1);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(box, &space);
    EXPECT_EQ(app.Sides[0].DirEntries[static_cast<size_t>(start + 1)].Selected, -1);

    const int row = RowOf(form, "subdir");
    ASSERT_GE(row, 0);
    QWidget* label = ws.WidgetOf(form.LRLine[row]);
    ASSERT_NE(label, nullptr);
    DoubleClick(label);
    ws.DoEvents();
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog\\subdir");
    EXPECT_EQ(RowOf(form, "inner.txt"), 0);

    app.Opt.ConfigChanged = 0;
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
}

// Qt takes two quick presses close together for a double click also where they fall on two rows
// (at the border between them): the second row is clicked, not opened. Qt counts a double click
// within the program's double-click time.
TEST_F(RowInputWindow, ASecondPressOnAnotherRowIsAClickOfItsOwn) {
    app.CommandLine = WriteSettings();
    FormMain& form = app.Form;
    Start();
    EXPECT_EQ(QGuiApplication::styleHints()->mouseDoubleClickInterval(),
              static_cast<int>(app.Opt.DoubleClickTime * 1000));
    const int alphaRow = RowOf(form, "alpha.txt");
    const int subdirRow = RowOf(form, "subdir");
    ASSERT_GE(alphaRow, 0);
    ASSERT_GE(subdirRow, 0);
    QWidget* alpha = ws.WidgetOf(form.LRLine[alphaRow]);
    QWidget* subdir = ws.WidgetOf(form.LRLine[subdirRow]);
    Send(alpha, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(alpha, QEvent::MouseButtonRelease, Qt::LeftButton);
    Send(subdir, QEvent::MouseButtonDblClick, Qt::LeftButton);
    Send(subdir, QEvent::MouseButtonRelease, Qt::LeftButton);
    ws.DoEvents();
    const SideState& s = app.Sides[0];
    EXPECT_EQ(s.CurrentPath, "T:\\prog");
    EXPECT_EQ(s.DirEntries[static_cast<size_t>(s.TopLine + alphaRow)].Selected, kTrue);
    EXPECT_EQ(s.DirEntries[static_cast<size_t>(s.TopLine + subdirRow)].Selected, kTrue);
    Close(form);
}

// A key the read-only path box leaves unused goes on to the window; the program handles it
// once: Page Down moves one page, Enter enters one directory, an unused key reaches the
// hotkeys once.
TEST_F(RowInputWindow, EachKeyIsHandledOnce) {
    for (int i = 0; i < 60; ++i) dir.write("prog/f" + std::to_string(100 + i) + ".txt", "x");
    dir.write("prog/subdir/deeper/x.txt", "x");
    app.CommandLine = WriteSettings();
    FormMain& form = app.Form;
    std::vector<int> hotkeys;
    test::Install<test::ScriptedButtonBank>(app.Bank, app).On.ExecuteHotkey = [&](int, int key) {
        hotkeys.push_back(key);
        // F5's command lets pending events run while it works, as a copy of a deep tree does.
        if (key == ui::vk::F(5)) ws.DoEvents();
    };
    form.Show();
    ws.DoEvents();
    QWidget* box = ws.WidgetOf(form.TextCurDir[0]);
    ASSERT_NE(box, nullptr);
    const SideState& s = app.Sides[0];

    // Enter on "subdir" (the first entry, directories first) enters it and nothing more.
    ASSERT_EQ(s.DirEntries[static_cast<size_t>(s.TopLine + s.CursorRow)].Name, "subdir");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    ws.DoEvents();
    EXPECT_EQ(s.CurrentPath, "T:\\prog\\subdir");

    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(box, &f7);
    EXPECT_EQ(hotkeys.size(), 1u);
    // The key's release comes while its command runs; the key still runs it once.
    QApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(box, &f5);
    ws.DoEvents();
    EXPECT_EQ(hotkeys, (std::vector<int>{ui::vk::F(7), ui::vk::F(5)}));

    ReadDirectory(app, "T:\\prog");
    ASSERT_GT(s.LastEntry, 2 * app.VisibleRows);
    const int32_t before = s.TopLine + s.CursorRow;
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(box, &pageDown);
    const int32_t moved = s.TopLine + s.CursorRow - before;
    EXPECT_GT(moved, 0);
    EXPECT_LT(moved, app.VisibleRows) << "Page Down moved more than a page";

    app.Opt.ConfigChanged = 0;
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
}

// A click on a side button ("P", the parent) leaves the keys with the rows: the next Enter
// opens the cursor row instead of pressing the button again.
TEST_F(RowInputWindow, ASideButtonClickLeavesTheKeysWithTheRows) {
    app.CommandLine = WriteSettings();
    FormMain& form = app.Form;
    Start();
    QWidget* window = ws.WidgetOf(form);
    QWidget* box = ws.WidgetOf(form.TextCurDir[0]);
    QWidget* parent = ws.WidgetOf(form.CommandParentB[0]);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(parent, nullptr);
    Activate(form);
    box->setFocus(Qt::MouseFocusReason);
    Send(parent, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(parent, QEvent::MouseButtonRelease, Qt::LeftButton);
    ws.DoEvents();
    ASSERT_EQ(app.Sides[0].CurrentPath, "T:\\");
    EXPECT_EQ(window->focusWidget(), box);
    const SideState& s = app.Sides[0];
    ASSERT_EQ(s.DirEntries[static_cast<size_t>(s.TopLine + s.CursorRow)].Name, "prog");
    // A fresh listing has no cursor frame: the first Enter draws it, the second opens the
    // row. Had the button kept the keys, each Enter would press it again.
    QWidget* focused = window->focusWidget() != nullptr ? window->focusWidget() : box;
    for (int i = 0; i < 2; ++i) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focused, &enter);
        ws.DoEvents();
    }
    EXPECT_EQ(s.CurrentPath, "T:\\prog");
    Close(form);
}

// The first click into the other side's path box opens it for typing at once: the keys
// typed right after it, before the event loop runs again, all arrive.
TEST_F(RowInputWindow, KeysTypedRightAfterTheFirstClickIntoAPathBoxArrive) {
    app.CommandLine = WriteSettings();
    FormMain& form = app.Form;
    Start();
    ASSERT_EQ(app.ActiveSide, 0);
    QWidget* box = ws.WidgetOf(form.TextCurDir[1]);
    ASSERT_NE(box, nullptr);
    const std::string before = form.TextCurDir[1].Text();
    Activate(form);
    // The press gives the box the focus, as a person's click does.
    box->setFocus(Qt::MouseFocusReason);
    Send(box, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(box, QEvent::MouseButtonRelease, Qt::LeftButton);
    for (const char* typed : {"x", "y"}) {
        const QString text = QString::fromLatin1(typed);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X + (typed[0] - 'x'), Qt::NoModifier, text);
        QApplication::sendEvent(box, &press);
    }
    ws.DoEvents();
    EXPECT_EQ(app.ActiveSide, 1);
    const std::string after = form.TextCurDir[1].Text();
    EXPECT_NE(after.find("xy"), std::string::npos) << before << " -> " << after;
    Close(form);
}

// With "Allow SHIFT for multisel." a click with Shift held selects the range from the last
// clicked row; repainting the rows in between must not forget the held Shift.
TEST_F(RowInputWindow, ShiftClickSelectsARange) {
    for (int i = 0; i < 6; ++i) dir.write("prog/f" + std::to_string(100 + i) + ".txt", "x");
    app.CommandLine = WriteSettings([](Options& o) { o.UseShiftForMultiSelect = 1; });
    FormMain& form = app.Form;
    form.Show();
    // The window becomes the active one before the user starts (activation forgets Shift).
    ws.WidgetOf(form)->activateWindow();
    for (int i = 0; i < 200 && ws.ActiveForm() != &form; ++i) {
        ws.DoEvents();
        QThread::msleep(5);
    }
    ASSERT_EQ(ws.ActiveForm(), &form);
    const int first = RowOf(form, "f101");
    const int last = RowOf(form, "f104");
    ASSERT_GE(first, 0);
    ASSERT_GT(last, first);

    // The clicks are seconds apart, as a person's are: never a double click.
    double now = 36000;
    app.Clock = std::make_unique<test::VariableClock>(now);
    QWidget* firstLabel = ws.WidgetOf(form.LRLine[first]);
    Send(firstLabel, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(firstLabel, QEvent::MouseButtonRelease, Qt::LeftButton);
    ws.DoEvents();
    now += 2;
    QWidget* box = ws.WidgetOf(form.TextCurDir[0]);
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(box, &shift);
    ws.DoEvents();
    now += 2;
    QWidget* lastLabel = ws.WidgetOf(form.LRLine[last]);
    Send(lastLabel, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(lastLabel, QEvent::MouseButtonRelease, Qt::LeftButton);
    ws.DoEvents();

    const SideState& s = app.Sides[0];
    for (int r = first; r <= last; ++r)
        EXPECT_EQ(s.DirEntries[static_cast<size_t>(s.TopLine + r)].Selected, -1) << "row " << r;
    EXPECT_EQ(s.SelectedCount, last - first + 1);

    app.Opt.ConfigChanged = 0;
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
}

// The wheel over a row scrolls the active listing: the first notch after a pause two rows,
// a quick one after it two again.
TEST_F(RowInputWindow, TheWheelOverTheRowsScrollsTheListing) {
    app.CommandLine = ManyFiles();
    FormMain& form = app.Form;
    Start();
    ASSERT_GT(app.Sides[0].LastEntry, app.VisibleRows + 4);
    QWidget* row = ws.WidgetOf(form.LRLine[2]);
    ASSERT_NE(row, nullptr);
    auto wheel = [&](int delta) {
        const QPointF at(5, 5);
        QWheelEvent e(at, row->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(row, &e);
    };
    wheel(-120);  // turned towards the user: down
    EXPECT_EQ(app.Sides[0].TopLine, 2);
    EXPECT_EQ(form.VerticalScroll[0].Value(), 2);
    wheel(120);
    EXPECT_EQ(app.Sides[0].TopLine, 0);
}

// "*!Tree" in the real window draws the branch lines in the rows, and a double click on a row
// of the explorer tree opens that directory below it.
TEST_F(RowInputWindow, TreeViewsShowInTheRows) {
    dir.mkdir("prog/subdir/deeper");
    app.CommandLine = WriteSettings();
    FormMain& form = app.Form;
    Start();
    ExecuteCommand(app, 74, 0);
    ws.DoEvents();
    EXPECT_EQ(form.LRLine[0].Caption().rfind("T:\\prog", 0), 0u);
    EXPECT_EQ(form.LRLine[1].Caption().rfind("  +-subdir", 0), 0u);
    EXPECT_EQ(form.LRLine[2].Caption().rfind("    +-deeper", 0), 0u);

    ReadDirectory(app, "T:\\prog");
    ExecuteCommand(app, 97, 0);
    ws.DoEvents();
    const int row = RowOf(form, "      +-subdir");
    ASSERT_GT(row, 0);
    QWidget* label = ws.WidgetOf(form.LRLine[row]);
    ASSERT_NE(label, nullptr);
    DoubleClick(label);
    ws.DoEvents();
    EXPECT_EQ(form.LRLine[row + 1].Caption().rfind("        +-deep", 0), 0u) << form.LRLine[row + 1].Caption();

    app.Opt.ConfigChanged = 0;
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
}

// A drag moving over the last row scrolls the listing down, one over the first row back up.
TEST_F(RowInputWindow, ADragOverTheEdgeRowsScrolls) {
    app.CommandLine = ManyFiles();
    FormMain& form = app.Form;
    Start();
    ASSERT_GT(app.VisibleRows, 6);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString((dir.path() / "prog/alpha.txt").string()))});
    auto dragOver = [&](int row) {
        QWidget* label = ws.WidgetOf(form.LRLine[row]);
        ASSERT_NE(label, nullptr);
        // The drag enters the row, then moves over it.
        QDragEnterEvent enter(QPoint(5, 2), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &enter);
        QDragMoveEvent move(QPoint(5, 3), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
    };
    dragOver(app.VisibleRows - 1);
    const int32_t down = app.Sides[0].TopLine;
    EXPECT_GT(down, 0);
    dragOver(3);
    EXPECT_EQ(app.Sides[0].TopLine, down);
    dragOver(0);
    EXPECT_LT(app.Sides[0].TopLine, down);
}

}  // namespace
}  // namespace zarvik

// The path box and the output list of the started main window through the Qt binder: a click
// unlocks the box and typed keys go into it, Enter reads the path, a press on a list line
// takes the line under the pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QThread>
#include <memory>

#include "app/app.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/read_directory.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// The started main window with both sides in T:\prog.
class MainControlsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/alpha.txt", "a");
        dir.write("prog/subdir/inner.txt", "i");
        dir.write("prog/other/x.txt", "x");
        dir.write("prog/far away/inner.txt", "i");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
        test::TestApp defaults;
        defaults.Opt.ConfigFile = "T:\\prog\\test.cfg";
        defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
        SaveConfiguration(defaults);
        app.CommandLine = defaults.Opt.ConfigFile;
        form->Show();
        ws.DoEvents();
        ASSERT_TRUE(form->Visible());
    }
    void TearDown() override {
        app.Opt.ConfigChanged = 0;
        form->UnloadForm(ui::UnloadMode::FormControlMenu);
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    test::TempDir dir;
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
    FormMain* const form = &app.Form;
};

TEST_F(MainControlsWindow, TypedPathIsReadOnEnter) {
    auto* box = qobject_cast<QLineEdit*>(ws.WidgetOf(form->TextCurDir[1]));
    ASSERT_NE(box, nullptr);
    // The window is the active one and the click's press gives the box the focus, as a
    // person's click does.
    ws.WidgetOf(*form)->activateWindow();
    for (int i = 0; i < 200 && ws.ActiveForm() != form; ++i) {
        ws.DoEvents();
        QThread::msleep(5);
    }
    box->setFocus(Qt::MouseFocusReason);
    const QPointF at(10, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(box, &release);
    ws.DoEvents();
    ASSERT_EQ(app.ActiveSide, 1);
    ASSERT_FALSE(box->isReadOnly()) << "a click unlocks the box";

    box->selectAll();
    for (QChar ch : QString("T:\\prog\\far away\\missing")) {
        // Printable keys carry their upper-case character's code.
        QKeyEvent key(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &key);
    }
    ws.DoEvents();
    ASSERT_EQ(form->TextCurDir[1].Text(), "T:\\prog\\far away\\missing");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    ws.DoEvents();
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\prog\\far away");
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog");
}

// A press on a line of the buffer list in the real window restores the slot of that line:
// the line under the pointer is the one the program takes.
TEST_F(MainControlsWindow, PressOnABufferListLineRestoresItsSlot) {
    app.ActiveSide = 0;
    InitDirectoryBuffers(app);
    for (const char* path : {"T:\\prog\\subdir", "T:\\prog\\other", "T:\\prog"}) {
        StoreDirBuffer(app);
        ReadDirectory(app, path);
    }
    ShowBuffers(app);
    ws.DoEvents();
    auto* list = qobject_cast<QListWidget*>(ws.WidgetOf(form->List));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    // Lines 2, 3 and 4 are slots 0, 1 and 2; slot 1 holds the second directory stored.
    ASSERT_EQ(app.DirBuffers[0][1].Path, "T:\\prog\\subdir");
    const QPoint at = list->visualItemRect(list->item(3)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    ws.DoEvents();
    EXPECT_FALSE(form->List.Visible());
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog\\subdir");
}

}  // namespace
}  // namespace zarvik

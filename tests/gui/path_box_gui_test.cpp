// A path typed into the started main window's path box through the Qt binder: a click
// unlocks the box, the typed keys go into it and Enter reads the path.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>

#include "app/app.h"
#include "app/wiring.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

TEST(PathBoxWindow, TypedPathIsReadOnEnter) {
    test::TempDir dir;
    dir.write("prog/alpha.txt", "a");
    dir.write("prog/far away/inner.txt", "i");
    platform::SetDriveMap("C=/;T=" + dir.str());
    platform::SetProgramDirectory("T:\\prog");
    App app;
    {
        App defaults;
        defaults.Opt.ConfigFile = "T:\\prog\\test.cfg";
        defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
        SaveConfiguration(defaults);
        app.CommandLine = defaults.Opt.ConfigFile;
    }
    gui::QtWindowSystem ws;
    FormMain form(ws, app);
    ConnectProviders(app, form);
    form.Show();
    ws.DoEvents();
    ASSERT_TRUE(form.Visible());

    auto* box = qobject_cast<QLineEdit*>(ws.WidgetOf(form.TextCurDir[1]));
    ASSERT_NE(box, nullptr);
    // The window is the active one and the click's press gives the box the focus, as a
    // person's click does.
    ws.WidgetOf(form)->activateWindow();
    for (int i = 0; i < 200 && ws.ActiveForm() != &form; ++i) {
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
    ASSERT_EQ(form.TextCurDir[1].Text(), "T:\\prog\\far away\\missing");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    ws.DoEvents();
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\prog\\far away");
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog");

    app.Opt.ConfigChanged = 0;
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
    platform::SetDriveMap("");
    platform::SetProgramDirectory("");
}

}  // namespace
}  // namespace zarvik

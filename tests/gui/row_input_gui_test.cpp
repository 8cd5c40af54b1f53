// Keys and the mouse on the rows of the started main window through the Qt binder: the same
// events a person's keyboard and mouse give.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "app/wiring.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"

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

    test::TempDir dir;
    App app;
};

TEST_F(RowInputWindow, ArrowKeySpaceAndDoubleClickWorkInTheRealWindow) {
    gui::QtWindowSystem ws;
    App defaults;
    defaults.Opt.ConfigFile = "T:\\prog\\test.cfg";
    defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
    SaveConfiguration(defaults);
    app.CommandLine = defaults.Opt.ConfigFile;
    FormMain form(ws, app);
    ConnectProviders(app, form);
    form.Show();
    ws.DoEvents();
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
    Send(label, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(label, QEvent::MouseButtonRelease, Qt::LeftButton);
    Send(label, QEvent::MouseButtonDblClick, Qt::LeftButton);
    Send(label, QEvent::MouseButtonRelease, Qt::LeftButton);
    ws.DoEvents();
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog\\subdir");
    EXPECT_EQ(RowOf(form, "inner.txt"), 0);

    app.Opt.ConfigChanged = 0;
    form.UnloadForm(ui::UnloadMode::FormControlMenu);
}

}  // namespace
}  // namespace zarvik

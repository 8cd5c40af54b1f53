// The bank of the started main window through the Qt binder: a settings file's buttons are
// shown, and clicking a cell runs its command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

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

class BankWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/alpha.txt", "a");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    static void Click(QWidget* w, Qt::MouseButton button) {
        const QPointF at(5, 5);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, w->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        }
    }

    test::TempDir dir;
    App app;
};

TEST_F(BankWindow, ClickingACellRunsItsCommandForTheMouseButton) {
    {
        App defaults;
        defaults.Opt.ConfigFile = "T:\\prog\\bank.cfg";
        defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
        ButtonPair& first = defaults.Opt.Buttons[1];
        first[0].Caption = "Other side";
        first[0].Command = 26;  // "*!ChangeSide"
        first[1].Caption = "Back again";
        first[1].Command = 26;
        SaveConfiguration(defaults);
        app.CommandLine = defaults.Opt.ConfigFile;
    }
    gui::QtWindowSystem ws;
    FormMain form(ws, app);
    ConnectProviders(app, form);
    form.Show();
    ws.DoEvents();
    ASSERT_EQ(form.LabelCommand[0].Caption(), "Other side");
    QWidget* cell = ws.WidgetOf(form.LabelCommand[0]);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(app.ActiveSide, 0);

    Click(cell, Qt::LeftButton);
    EXPECT_EQ(app.ActiveSide, 1);
    Click(cell, Qt::RightButton);
    EXPECT_EQ(app.ActiveSide, 0);
    EXPECT_EQ(app.ExecBank, 1);
    EXPECT_EQ(form.LabelCommand[0].Caption(), "Other side");  // layer 0's look again
    form.Hide();
}

}  // namespace
}  // namespace zarvik

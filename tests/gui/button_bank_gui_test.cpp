// The bank of the started main window through the Qt binder: a settings file's buttons are
// shown, and clicking a cell runs its command.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/app.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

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

    // Saves the settings file that defaults make, then starts the main window on it.
    FormMain& Start(App& defaults) {
        defaults.Opt.ConfigFile = "T:\\prog\\bank.cfg";
        defaults.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
        SaveConfiguration(defaults);
        app.CommandLine = defaults.Opt.ConfigFile;
        app.Form.Show();
        ws.DoEvents();
        return app.Form;
    }

    test::TempDir dir;
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
};

TEST_F(BankWindow, ClickingACellRunsItsCommandForTheMouseButton) {
    test::TestApp defaults;
    ButtonPair& first = defaults.Opt.Buttons[1];
    first[0].Caption = "Other side";
    first[0].Command = 26;  // "*!ChangeSide"
    first[1].Caption = "Back again";
    first[1].Command = 26;
    FormMain& form = Start(defaults);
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

// A click lands on whatever widget is topmost under the pointer: nothing may lie over a cell
// (its picture lies behind it).
TEST_F(BankWindow, EveryCellIsTheWidgetUnderItsMiddle) {
    test::TestApp defaults;
    FormMain& form = Start(defaults);
    ASSERT_GT(form.LabelCommand.UBound(), 0);
    for (int k = 0; k <= form.LabelCommand.UBound(); ++k) {
        QWidget* cell = ws.WidgetOf(form.LabelCommand[k]);
        ASSERT_NE(cell, nullptr) << k;
        QWidget* window = cell->window();
        QWidget* under = window->childAt(cell->mapTo(window, cell->rect().center()));
        EXPECT_EQ(under, cell) << "cell " << k << " is covered by "
                               << (under == nullptr ? "nothing" : under->metaObject()->className());
    }
    form.Hide();
}

}  // namespace
}  // namespace zarvik

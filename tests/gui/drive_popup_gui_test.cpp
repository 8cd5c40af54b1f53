// The drive pop-up in real widgets: a letter typed on the list chooses that drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/drive_table_provider.h"
#include "dirwindows/form_drives.h"
#include "gui/qt_window_system.h"
#include "platform/filesystem.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

TEST(DrivePopupWindow, ALetterTypedOnTheListChoosesThatDrive) {
    test::TempDir dir;
    dir.mkdir("d");
    platform::SetDriveMap("C=/;D=" + dir.str() + "/d");
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    app.Clock = std::make_unique<ManualClock>();
    ReadDrives(app);
    DriveTableProvider drives(app);
    FormDrives& form = drives.Popup();

    int captionedButtons = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form.Visible() || form.Activating != 0) return;
        poll.stop();
        ws.DoEvents();  // the buttons loaded by the activation reach the widgets
        for (int i = 0; i < form.RowCount(); ++i) {
            QWidget* b = ws.WidgetOf(form.CommandDriveList[i]);
            captionedButtons += b != nullptr && b->isVisible() ? 1 : 0;
        }
        QWidget* button = ws.WidgetOf(form.CommandDriveList[0]);
        ASSERT_NE(button, nullptr);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
        QApplication::sendEvent(button, &press);
    });
    poll.start(20);
    {
        test::HangGuard guard;
        drives.ShowDrivePopup(7000, 3000);
    }
    EXPECT_EQ(app.RequestText, "D:\\");
    EXPECT_EQ(captionedButtons, 4);  // C:, D:, the network row and the buffer row
    EXPECT_FALSE(ws.WidgetOf(form)->isVisible());
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik

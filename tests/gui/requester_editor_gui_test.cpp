// The requester editor in real widgets: its captions fit, and a Shift-drag with the mouse moves
// a button of the preview by the pointer's travel.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <cstdlib>

#include "app/app.h"
#include "gui/qt_window_system.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_dialogs_provider.h"
#include "support/temp_dir.h"

namespace zarvik::gui {
namespace {

// A mouse event at a point of the screen, as the widget under it receives it.
void Mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent e(type, local, QPointF(global), button, held, Qt::ShiftModifier);
    QApplication::sendEvent(w, &e);
}

TEST(RequesterEditorWindow, CaptionsFitAndAShiftDragMovesAButtonByThePointersTravel) {
    test::TempDir tmp;
    tmp.write("ask.req",
              "ZARVIK REQUESTER\r\nSIZE 200,120\r\n"
              "BUTTON\r\nLEFT 10\r\nTOP 80\r\nWIDTH 80\r\nHEIGHT 25\r\nCAPTION Cancel\r\nEND\r\n"
              "BUTTON\r\nLEFT 100\r\nCAPTION Go\r\nEND\r\n");
    platform::SetDriveMap("C=/;T=" + tmp.str());
    QtWindowSystem ws;
    App app;
    app.Windows = &ws;
    app.Opt.TempDir = "T:\\";
    RequesterDialogsProvider provider(app);
    app.RequestText = "T:\\ask.req";

    bool checked = false;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        requesters::RequesterDesign* editor = provider.Editor();
        ASSERT_NE(editor, nullptr);
        for (QLabel* label : ws.WidgetOf(*editor)->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
        for (QAbstractButton* button : ws.WidgetOf(*editor)->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 6, button->width())
                << button->text().toStdString();
        }

        requesters::ControlRequester& preview = *editor->Preview();
        QWidget* go = ws.WidgetOf(preview.Command(1));
        ASSERT_NE(go, nullptr);
        const QPoint start = go->mapToGlobal(QPoint(10, 5));
        Mouse(go, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step) {
            ws.DoEvents();
            Mouse(go, QEvent::MouseMove, start + QPoint(10 * step, 3 * step), Qt::NoButton, Qt::LeftButton);
        }
        ws.DoEvents();
        Mouse(go, QEvent::MouseButtonRelease, start + QPoint(40, 12), Qt::LeftButton, Qt::NoButton);
        ws.DoEvents();
        EXPECT_DOUBLE_EQ(preview.Model.ButtonElements[1].Left, (100 + 40) * ws.TwipsPerPixelX());
        EXPECT_DOUBLE_EQ(preview.Model.ButtonElements[1].Top, (80 + 12) * ws.TwipsPerPixelY());
        EXPECT_EQ(go->geometry().topLeft(), QPoint(140, 92));
        EXPECT_EQ(editor->TextProperties[3].Text(), "140");
        if (const char* dir = std::getenv("ZARVIK_SHOTS")) ws.WidgetOf(*editor)->grab().save(QString(dir) + "/editor.png");
        checked = true;
        editor->UnloadForm(ui::UnloadMode::FormCode);
    });
    provider.ShowRequesterDesign();
    EXPECT_TRUE(checked);
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik::gui

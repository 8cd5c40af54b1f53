// The requester editor in real widgets: its captions fit, a Shift-drag with the mouse moves a
// button of the preview by the pointer's travel, and a Shift+right drag resizes a text box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>

#include "app/app.h"
#include "gui/qt_window_system.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_dialogs_provider.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

// Shows the requester editor on a requester file with this body and runs `check` in it.
void InEditor(const std::string& body, const std::function<void(QtWindowSystem&, requesters::RequesterDesign&)>& check) {
    test::TempDir tmp;
    tmp.write("ask.req", "ZARVIK REQUESTER\r\n" + body);
    platform::SetDriveMap("C=/;T=" + tmp.str());
    QtWindowSystem ws;
    test::TestApp app{ws};
    app.Opt.TempDir = "T:\\";
    RequesterDialogsProvider provider(app);
    app.RequestText = "T:\\ask.req";

    bool checked = false;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        requesters::RequesterDesign* editor = provider.Editor();
        ASSERT_NE(editor, nullptr);
        check(ws, *editor);
        checked = true;
        editor->UnloadForm(ui::UnloadMode::FormCode);
    });
    provider.ShowRequesterDesign();
    EXPECT_TRUE(checked);
    platform::SetDriveMap("");
}

// A mouse event at a point of the screen, as the widget under it receives it.
void Mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF local = w->mapFromGlobal(QPointF(global));
    QMouseEvent e(type, local, QPointF(global), button, held, Qt::ShiftModifier);
    QApplication::sendEvent(w, &e);
}

// A mouse event at a point of a widget, as the window system hands it to its window; the
// window makes a right-button press ask for the widget's menu.
void WindowMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers keys) {
    QWidget* top = w->window();
    const QPoint local = w->mapTo(top, at);
    QMouseEvent e(type, QPointF(local), QPointF(top->mapToGlobal(local)), button, held, keys);
    QApplication::sendEvent(top->windowHandle(), &e);
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(RequesterEditorWindow, CaptionsFitAndAShiftDragMovesAButtonByThePointersTravel) {
    InEditor("SIZE 200,120\r\n"
             "BUTTON\r\nLEFT 10\r\nTOP 80\r\nWIDTH 80\r\nHEIGHT 25\r\nCAPTION Cancel\r\nEND\r\n"
             "BUTTON\r\nLEFT 100\r\nCAPTION Go\r\nEND\r\n",
             [](QtWindowSystem& ws, requesters::RequesterDesign& editor) {
        for (QLabel* label : ws.WidgetOf(editor)->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width())
                << label->text().toStdString();
        }
        for (QAbstractButton* button : ws.WidgetOf(editor)->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) continue;
            EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 6, button->width())
                << button->text().toStdString();
        }

        requesters::ControlRequester& preview = *editor.Preview();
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
        EXPECT_EQ(editor.TextProperties[3].Text(), "140");
        if (const char* dir = std::getenv("ZARVIK_SHOTS")) ws.WidgetOf(editor)->grab().save(QString(dir) + "/editor.png");
    });
}

TEST(RequesterEditorWindow, AShiftRightDragResizesATextBoxAndARightClickOpensItsMenuAtTheRelease) {
    InEditor("SIZE 200,120\r\nTEXT\r\nLEFT 10\r\nTOP 10\r\nWIDTH 100\r\nHEIGHT 20\r\nID 1\r\nEND\r\n",
             [](QtWindowSystem& ws, requesters::RequesterDesign& editor) {
        requesters::ControlRequester& preview = *editor.Preview();
        QWidget* box = ws.WidgetOf(preview.Text(0));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->window()->windowHandle(), nullptr);

        // Menus are closed as soon as they show; each is counted, and whether the right
        // button was still down then.
        bool held = false;
        int menus = 0;
        int menusWhileHeld = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                ++menus;
                if (held) ++menusWhileHeld;
                popup->close();
            }
        });
        closer.start(10);

        const QPoint grab(90, 10);
        held = true;
        WindowMouse(box, QEvent::MouseButtonPress, grab, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
        Wait(50);
        for (int step = 1; step <= 4; ++step)
            WindowMouse(box, QEvent::MouseMove, grab + QPoint(10 * step, 3 * step), Qt::NoButton, Qt::RightButton,
                        Qt::ShiftModifier);
        held = false;
        WindowMouse(box, QEvent::MouseButtonRelease, grab + QPoint(40, 12), Qt::RightButton, Qt::NoButton,
                    Qt::ShiftModifier);
        Wait(50);
        EXPECT_DOUBLE_EQ(preview.Model.TextElements[0].Width, (100 + 40) * ws.TwipsPerPixelX());
        EXPECT_DOUBLE_EQ(preview.Model.TextElements[0].Height, (20 + 12) * ws.TwipsPerPixelY());
        EXPECT_EQ(editor.TextProperties[5].Text(), "140");
        EXPECT_EQ(menus, 0) << "a drag opens no menu";

        // A plain right click still opens the box's edit menu, once the button is let go.
        held = true;
        WindowMouse(box, QEvent::MouseButtonPress, QPoint(20, 10), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        Wait(50);
        held = false;
        WindowMouse(box, QEvent::MouseButtonRelease, QPoint(20, 10), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        Wait(100);
        EXPECT_EQ(menus, 1);
        EXPECT_EQ(menusWhileHeld, 0);
    });
}

}  // namespace
}  // namespace zarvik::gui

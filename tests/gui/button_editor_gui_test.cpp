// The button editor in real widgets: pressing a grid cell and releasing over another drops
// the first button on the second.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "app/app.h"
#include "configedit/form_buttons.h"
#include "gui/qt_window_system.h"
#include "shared/language.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

void DragMouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(ButtonEditorWindow, ACellDraggedOntoAnotherIsCopiedThere) {
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    ResizeBank(app.Opt);
    app.Opt.Buttons[1][0].Caption = "first";
    FormButtons form(app, ws);
    form.Show();
    for (int i = 0; i < 400 && form.LabelButton.Count() < 30; ++i) ws.DoEvents();
    ASSERT_EQ(form.LabelButton.Count(), 30) << "the activation lays out the grid";
    ws.DoEvents();  // the cells loaded by the activation reach their widgets

    QWidget* from = ws.WidgetOf(form.LabelButton[0]);
    QWidget* to = ws.WidgetOf(form.LabelButton[8]);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    const QPointF target = from->mapFromGlobal(to->mapToGlobal(QPointF(5, 5)));
    DragMouse(from, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    DragMouse(from, QEvent::MouseMove, target, Qt::LeftButton);
    DragMouse(from, QEvent::MouseButtonRelease, target, Qt::NoButton);
    ws.DoEvents();

    EXPECT_EQ(app.Opt.Buttons[9][0].Caption, "first");
    EXPECT_EQ(app.Opt.Buttons[1][0].Caption, "first");
    form.Hide();
}

}  // namespace
}  // namespace zarvik

// The pop-up menu window in real widgets: its labels stand where the window puts them, the
// mouse over an entry lights it, and a left click on an entry is the menu's answer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/app.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_context.h"
#include "configedit/popup_entries.h"
#include "gui/qt_window_system.h"
#include "shared/clock.h"
#include "shared/language.h"
#include "shared/settings_file.h"
#include "support/hang_guard.h"
#include "support/scripted_ports.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// Sends one mouse event straight to a widget and returns once it is handled. Only a press reports
// its button as held; a move or a release reports none.
void SendMenuMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(PopupMenuWindow, LabelsStandAtTheirTopsAndALeftClickChoosesAnEntry) {
    gui::QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    app.Clock = std::make_unique<ManualClock>();
    auto& editor = test::Install<ConfigEditorProvider>(app.ConfigEditor, app, ws);
    AddPopupEntry(app.Opt, "Delete;21;0");
    // The separator takes a label of its own, so Pack is LabelContext[2].
    AddPopupEntry(app.Opt, kPopupSeparator);
    AddPopupEntry(app.Opt, "Pack;7.5;1");
    BuildPopupMenu(app);
    FormContext& form = editor.Context();

    std::vector<int> tops;
    bool lit = false;
    QTimer poll;
    // ShowPopupMenu returns only with the answer, so this timer plays the user from inside the
    // call.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!form.Visible()) return;
        // Stopped before DoEvents, which could otherwise fire the timer again and send the click
        // twice.
        poll.stop();
        ws.DoEvents();
        for (int i = 0; i < 3; ++i) {
            QWidget* label = ws.WidgetOf(form.LabelContext[i]);
            ASSERT_NE(label, nullptr);
            tops.push_back(label->y());
        }
        QWidget* third = ws.WidgetOf(form.LabelContext[2]);
        SendMenuMouse(third, QEvent::MouseMove, {5, 5}, Qt::NoButton);
        // Read between the move and the click, while the menu is still waiting for its answer.
        lit = form.LabelContext[2].ForeColor() == ui::RGB(255, 255, 255);
        SendMenuMouse(third, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
        SendMenuMouse(third, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    });
    poll.start(20);
    std::string tag;
    {
        test::HangGuard guard;
        tag = editor.ShowPopupMenu(3000, 3000);
    }
    // The answer is Pack's second field, 7.5, with a plus in front.
    EXPECT_EQ(tag, "+7.5");
    EXPECT_TRUE(lit);
    const double tpp = ws.TwipsPerPixelY();
    // A failed ASSERT in the timer's lambda leaves only the lambda, so the count is checked before
    // indexing.
    ASSERT_EQ(tops.size(), 3u);
    // The tops are 15, 270 and 520 twips; at 15 twips per pixel that is 1, 18 and about 34.7,
    // hence the tolerance of one pixel.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(tops[static_cast<size_t>(i)], (i == 0 ? 15 : i * 250 + 20) / tpp, 1.0);
    EXPECT_FALSE(ws.WidgetOf(form)->isVisible());
}

}  // namespace
}  // namespace zarvik

// The standard requester in real widgets: a logon typed through the keyboard.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "gui/qt_window_system.h"
#include "app/app.h"
#include "shared/form_multi.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int key = c.isLetter() ? Qt::Key_A + (c.toLower().unicode() - 'a') : c.unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

void Enter(QWidget* w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
}

TEST(RequesterWindow, ALogonIsTypedMaskedAndLeavesNothingInTheBoxes) {
    QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    FormMulti& form = RequesterWindow(app);
    bool masked = false;
    int describedPixels = 0;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();  // the set-up's changes reach the widgets
        auto* upper = static_cast<QLineEdit*>(ws.WidgetOf(form.TextMulti2));
        auto* lower = static_cast<QLineEdit*>(ws.WidgetOf(form.TextMulti));
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        masked = lower->echoMode() == QLineEdit::Password && upper->echoMode() == QLineEdit::Normal;
        QImage shot = ws.WidgetOf(form.LabelMultiDescr)->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) describedPixels += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
        Type(upper, "me");
        Enter(upper);
        Type(lower, "secret");
        Enter(lower);
    });
    ShowRequester(app, kRequestNetworkLogon);
    EXPECT_TRUE(masked);
    EXPECT_GT(describedPixels, 50);  // "Enter user and password" is drawn
    EXPECT_EQ(app.RequestResult, kRequestOk);
    EXPECT_EQ(app.RequestText2, "me");
    EXPECT_EQ(app.RequestText, "secret");
    ws.DoEvents();
    EXPECT_EQ(static_cast<QLineEdit*>(ws.WidgetOf(form.TextMulti))->text(), "");
    EXPECT_FALSE(ws.WidgetOf(form)->isVisible());

    // The buttons of a decision are spread evenly over the window in pixels too.
    std::vector<int> centres;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        for (int i = 0; i < 6; ++i) {
            QWidget* b = ws.WidgetOf(form.CommandMulti[i]);
            if (b->isVisible()) centres.push_back(b->geometry().center().x());
        }
        static_cast<QAbstractButton*>(ws.WidgetOf(form.CommandMulti[kButtonNone]))->click();
    });
    ShowRequester(app, 3);
    EXPECT_EQ(app.RequestResult, kRequestNone);
    ASSERT_EQ(centres.size(), 5u);
    const int inner = static_cast<int>(form.ScaleWidth() / ws.TwipsPerPixelX());
    for (size_t k = 0; k < centres.size(); ++k)
        EXPECT_NEAR(centres[k], inner * static_cast<int>(k + 1) / 6, 2) << k;
}

// A request with a box after one without: the box named by the layout has the keys, so what
// the user types lands in it. Each pair runs twice, the window shown again each time.
TEST(RequesterWindow, TheBoxHasTheFocusAfterARequestWithoutOne) {
    QtWindowSystem ws;
    test::TestApp app{ws};
    SetDefaultTexts(app);
    FormMulti& form = RequesterWindow(app);
    struct Case {
        int16_t type;
        bool upper;  // the upper box takes the focus, else the lower
    };
    for (const Case& c : {Case{1, false}, Case{17, true}, Case{8, false}}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::to_string(c.type) + " round " + std::to_string(round));
            QTimer::singleShot(0, [&] {
                ws.DoEvents();
                static_cast<QAbstractButton*>(ws.WidgetOf(form.CommandMulti[kButtonYes]))->click();
            });
            ShowRequester(app, 7);
            ASSERT_EQ(app.RequestResult, kRequestYes);
            QWidget* focused = nullptr;
            QWidget* box = nullptr;
            QTimer::singleShot(0, [&] {
                ws.DoEvents();
                box = ws.WidgetOf(c.upper ? form.TextMulti2 : form.TextMulti);
                focused = ws.WidgetOf(form)->focusWidget();
                static_cast<QAbstractButton*>(ws.WidgetOf(form.CommandMulti[kButtonCancel]))->click();
            });
            ShowRequester(app, c.type);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(focused, box);
        }
    }
}

}  // namespace
}  // namespace zarvik::gui

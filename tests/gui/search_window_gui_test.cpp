// Typing into the byte-pattern window's fields in real widgets: the hexadecimal field is
// written out in pairs at each blank, and a token that is no byte marks it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/app.h"
#include "gui/qt_window_system.h"
#include "mainwindow/form_main.h"
#include "tools/form_search.h"
#include "tools/tools_provider.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

// Types into the two fields of the search window and checks how each keystroke changes the
// hexadecimal one. A queued callback works while ShowSearchForm holds the test, saves the field's
// text after each stage, and ends the dialog with Cancel. The saved texts are compared once the
// call has returned. The key helper maps blanks, digits and letters only, so other characters
// would get a wrong key code.
void TypeKeys(QWidget* w, const QString& text) {
    for (QChar ch : text) {
        const int key = ch == ' ' ? Qt::Key_Space : ch.isDigit() ? Qt::Key_0 + ch.digitValue() : Qt::Key_A + (ch.toUpper().unicode() - 'A');
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

TEST(SearchWindowGui, TheHexFieldIsWrittenOutInPairsAsTheUserTypes) {
    QtWindowSystem ws;
    test::TestApp app{ws};
    // The cast is unchecked: it holds only while the test application's Tools really is a
    // ToolsProvider.
    ToolsProvider& tools = static_cast<ToolsProvider&>(*app.Tools);
    FormSearch& form = tools.Search();
    QString afterPairs, afterBadToken, ascii;
    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        auto* hex = static_cast<QLineEdit*>(ws.WidgetOf(form.TextSearch[0]));
        hex->setFocus();
        // The blank ends the token, and "4142" is then split into the pairs "41 42 ".
        TypeKeys(hex, "4142 ");
        ws.DoEvents();
        afterPairs = hex->text();
        // "4g" is no hexadecimal byte, so it stays as typed behind the good pairs.
        TypeKeys(hex, "4g ");
        ws.DoEvents();
        afterBadToken = hex->text();
        auto* text = static_cast<QLineEdit*>(ws.WidgetOf(form.TextSearch[1]));
        text->setFocus();
        // Typing in the second field replaces the whole hexadecimal text with the character codes:
        // "a" is 61 and "b" is 62.
        TypeKeys(text, "ab");
        ws.DoEvents();
        ascii = hex->text();
        static_cast<QAbstractButton*>(ws.WidgetOf(form.CommandSearchCancel))->click();
    });
    tools.ShowSearchForm();
    EXPECT_EQ(afterPairs.toStdString(), "41 42 ");
    EXPECT_EQ(afterBadToken.toStdString(), "41 42 4g ");
    // The colour is read after the dialog has ended, so the mark has to outlast the later typing
    // and the Cancel.
    EXPECT_NE(form.TextSearch[0].BackColor(), ui::kSysWindow);
    EXPECT_EQ(ascii.toStdString(), "61 62");
    EXPECT_EQ(app.RequestText, "cancel");
}

}  // namespace
}  // namespace zarvik::gui

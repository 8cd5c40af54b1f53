// Keys in a requester's text box and its COMMAND button in real widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "app/app.h"
#include "gui/qt_window_system.h"
#include "platform/filesystem.h"
#include "requesters/requester_dialogs_provider.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::gui {
namespace {

// Drives a requester from a written file to the command it launches, through real key events and a
// real button click. The test writes the requester into a temporary directory mapped to drive T,
// gives side 0 one selected entry, and queues a callback that acts once the requester is up. F1
// must insert that entry's name into the text box, and the button must build its command from the
// edited text. The scripted external port records the command line in place of running it.
void SendRequesterKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

TEST(RequesterKeysGui, F1PutsANameAtTheCaretAndTheAnswerRuns) {
    test::TempDir tmp;
    // The first BUTTON block is empty, so the COMMAND button is the second and is reached below as
    // Command(1); the single text box is Text(0).
    tmp.write("ask.req", "ZARVIK REQUESTER\r\nSIZE 300,100\r\nBUTTON\r\nEND\r\nBUTTON\r\nTYPE COMMAND\r\n"
                         "FUNCTION del {T1}\r\nLEFT 10\r\nTOP 60\r\nWIDTH 80\r\nHEIGHT 25\r\nEND\r\n"
                         "TEXT\r\nID 1\r\nTEXT cd\r\nLEFT 10\r\nTOP 10\r\nWIDTH 200\r\nHEIGHT 22\r\nEND\r\n");
    platform::SetDriveMap("C=/;T=" + tmp.str());

    QtWindowSystem ws;
    test::TestApp app{ws};
    app.Opt.TempDir = "T:\\";
    app.Opt.Buttons.resize(2);
    app.CommandArgument = "T:\\ask.req";
    app.CommandHasArgument = kTrue;
    SideState& side = app.Sides[0];
    side.DirEntries.resize(1);
    side.DirEntries[0].Name = "ab.txt";
    side.DirEntries[0].Selected = kTrue;
    // LastEntry is the index of the last entry, not a count: 0 means one entry.
    side.LastEntry = 0;
    auto external = std::make_unique<zarvik::test::ScriptedExternalCommands>(app);
    std::string ran;
    external->On.ExecuteExternalCommand = [&](int16_t) { ran = app.Opt.Buttons[0][0].Lines[0]; };
    app.ExternalCommands = std::move(external);
    RequesterDialogsProvider provider(app);

    QTimer::singleShot(0, [&] {
        ws.DoEvents();
        requesters::ControlRequester* control = provider.Window().ControlRequester();
        ASSERT_NE(control, nullptr);
        auto* edit = static_cast<QLineEdit*>(ws.WidgetOf(control->Text(0)));
        edit->setFocus();
        // With the caret after the "c" of "cd", the six characters of "ab.txt" go in between,
        // giving "cab.txtd" and a caret at 1 + 6 = 7.
        edit->setCursorPosition(1);
        SendRequesterKey(edit, Qt::Key_F1);
        ws.DoEvents();
        EXPECT_EQ(edit->text(), "cab.txtd");
        EXPECT_EQ(edit->cursorPosition(), 7);
        static_cast<QAbstractButton*>(ws.WidgetOf(control->Command(1)))->click();
    });
    provider.RunRequester(1);
    EXPECT_EQ(ran, "del cab.txtd");
    // The drive map is shared by the whole process, so it is cleared for the tests that follow.
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik::gui

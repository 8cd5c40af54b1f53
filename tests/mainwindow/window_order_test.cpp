// Always on top, always in back, the mouse held in the main window, the window hook and the
// tray icon with its menu, on the headless window system.
#include "mainwindow/window_order.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_layout.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/program_file.h"
#include "support/child_processes.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// The main window alone, without the program's start-up, at 100,100 pixels, 400 x 300.
class WindowOrder : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be replaced before ui::Load, which would otherwise run the real start-up. The
        // calls after it build just the parts of the window that these tests need.
        form.Load = [] {};
        ui::Load(form);
        CreateDirLines(form);
        LoadButtons(app);
        ConnectLayout(app, form);
        // Measures are 15 to the pixel: 1500 is 100, 6000 is 400 and 4500 is 300.
        form.Move(1500, 1500, 6000, 4500);
        form.Show();
    }
    WindowOrderProvider& Provider() { return static_cast<WindowOrderProvider&>(*app.WindowOrder); }
    // The earlier state is set first so that the window has a known state to come back to from the
    // tray.
    void Minimise(ui::WindowState before) {
        form.SetWindowState(before);
        form.SetWindowState(ui::WindowState::Minimized);
    }

    // Declared before the app, which is built on it, and so destroyed after it; form is only a
    // reference into the app.
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
};

TEST_F(WindowOrder, TickingOneOrderBoxClearsTheOther) {
    struct Case {
        const char* what;
        int onTop, inBack;  // before
        ui::CheckBox FormMain::*clicked;
        int expectOnTop, expectInBack;
        bool topMost;
        bool sentToBack;
    } cases[] = {
        {"in back while on top", 1, 0, &FormMain::CheckAlwaysInBack, 0, 1, false, true},
        {"on top while in back", 0, 1, &FormMain::CheckAlwaysOnTop, 1, 0, true, false},
        {"on top cleared", 1, 0, &FormMain::CheckAlwaysOnTop, 0, 0, false, false},
        {"in back cleared", 0, 1, &FormMain::CheckAlwaysInBack, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.CheckAlwaysOnTop.SetValue(c.onTop);
        form.CheckAlwaysInBack.SetValue(c.inBack);
        // Taken after the boxes are set up, since ticking "in back" there can already send the
        // window down. Only what the click adds counts.
        const int sentBefore = ws.SentToBack(form);
        (form.*c.clicked).UserClick();
        EXPECT_EQ(form.CheckAlwaysOnTop.Value(), c.expectOnTop);
        EXPECT_EQ(form.CheckAlwaysInBack.Value(), c.expectInBack);
        EXPECT_EQ(ws.IsTopMost(form), c.topMost);
        EXPECT_EQ(form.BottomMost(), c.expectInBack == 1);
        EXPECT_EQ(ws.SentToBack(form) > sentBefore, c.sentToBack);
    }
}

TEST_F(WindowOrder, ARightPressOnInBackSendsTheWindowDownOnceWithoutTickingIt) {
    form.CheckAlwaysOnTop.SetValue(1);
    ASSERT_TRUE(ws.IsTopMost(form));
    form.CheckAlwaysInBack.UserMouseDown(ui::kLeftButton, 0, 10, 10);
    // The left button's press alone does nothing; the window is sent down by the right button
    // only.
    EXPECT_EQ(ws.SentToBack(form), 0);
    form.CheckAlwaysInBack.UserMouseDown(ui::kRightButton, 0, 10, 10);
    EXPECT_EQ(ws.SentToBack(form), 1);
    EXPECT_EQ(form.CheckAlwaysInBack.Value(), 0);
    // Going down once still ends "always on top", as the two contradict each other, while the "in
    // back" box stays clear.
    EXPECT_EQ(form.CheckAlwaysOnTop.Value(), 0);
    EXPECT_FALSE(ws.IsTopMost(form));
}

TEST_F(WindowOrder, InBackStaysWhereItIsWhileADialogIsShown) {
    form.CheckAlwaysInBack.SetValue(1);
    // Ticking the box may send the window down by itself, so the count starts here and the calls
    // below are measured against it.
    const int sent = ws.SentToBack(form);
    app.DialogShown = kTrue;
    app.WindowOrder->KeepWindowInBack();
    EXPECT_EQ(ws.SentToBack(form), sent);
    app.DialogShown = kFalse;
    app.WindowOrder->KeepWindowInBack();
    EXPECT_EQ(ws.SentToBack(form), sent + 1);
}

TEST_F(WindowOrder, HoldingTheMouseClipsToTheWindowLessFivePixelsAtTheSides) {
    const ui::RectPx before{0, 0, 1000, 700};  // holds every cursor place used
    // The window covers 100 to 500 across and 100 to 400 down; five pixels off the left and right
    // give 105 and 495, while top and bottom stay.
    const ui::RectPx window{105, 100, 495, 400};
    struct Case {
        const char* what;
        int hold;
        bool enabled;
        int cursorX;  // -1: not through the box's click but ConfineMouse(0)
        std::optional<ui::RectPx> clip;
    } cases[] = {
        {"ticked with the mouse over the window", 1, true, 300, window},
        {"ticked on a disabled window", 1, false, 300, std::nullopt},
        {"cleared with the mouse over the window", 0, true, 300, std::nullopt},
        {"ticked by keyboard beside the window", 1, true, 50, before},
        {"cleared by keyboard beside the window", 0, true, 600, before},
        {"re-applied while ticked", 1, true, -1, window},
        {"re-applied while clear", 0, true, -1, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool click = c.cursorX >= 0;
        // A click case starts from the opposite value, so that setting the box below is a real
        // change. A re-apply case already has its final value.
        form.CheckHoldMouse.SetValue(click ? 1 - c.hold : c.hold);
        form.SetEnabled(c.enabled);
        // The order matters: setting the box up may have confined the cursor, and a clip would
        // keep it from reaching places such as x = 50. So the clip is lifted, the cursor is
        // placed, and the known clip comes last.
        ws.ClipCursor(std::nullopt);
        ws.SetCursorPos({click ? c.cursorX : 300, 200});
        ws.ClipCursor(before);
        if (click)
            form.CheckHoldMouse.SetValue(c.hold);
        else
            app.WindowOrder->ConfineMouse(0);
        EXPECT_EQ(ws.CursorClip(), c.clip);
    }
}

TEST_F(WindowOrder, AFailedTrayIconLeavesTheWindowShown) {
    app.Opt.UseTrayWhenMinimized = 1;
    // With no icon to click, a hidden window could not be brought back, so it has to stay visible.
    ws.SetTrayAvailable(false);
    Minimise(ui::WindowState::Normal);
    EXPECT_EQ(app.InTray, kFalse);
    EXPECT_TRUE(form.Visible());
}

TEST_F(WindowOrder, ADoubleClickOnTheTrayIconRestoresTheWindowAsItWas) {
    struct Case {
        ui::WindowState before;
        int useWindowMessages;
        bool hookedAfter;
    } cases[] = {
        {ui::WindowState::Maximized, 0, false},
        {ui::WindowState::Normal, 1, true},
    };
    app.Opt.UseTrayWhenMinimized = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useWindowMessages);
        app.Opt.UseWindowMessages = c.useWindowMessages;
        Minimise(c.before);
        ASSERT_EQ(app.InTray, kTrue);
        ASSERT_FALSE(form.Visible());
        // In the tray the window is hooked whatever the option says; after the restore the hook
        // stays only if window messages are in use.
        ASSERT_TRUE(IsSet(Provider().WindowHooked));
        ws.ClickTray(ui::TrayClick::LeftDouble);
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.WindowState(), c.before);
        EXPECT_FALSE(ws.TrayShown());
        EXPECT_EQ(app.InTray, kFalse);
        EXPECT_EQ(IsSet(Provider().WindowHooked), c.hookedAfter);
    }
}

TEST_F(WindowOrder, TheTrayMenuOffersSpawnAndRestoreAndSpawnStartsTheProgramAgain) {
    test::TempDir dir;
    const auto marker = dir.path() / "started";
    // The program to be spawned is a shell script that creates the marker file, so the file's
    // appearance proves that it was started. It needs the execute permission set below.
    const auto program = dir.write("prog/zarvik-copy", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    platform::SetDriveMap("C=/;T=" + dir.str());
    platform::SetProgramDirectory("T:\\prog");
    platform::SetExecutableName("zarvik-copy");

    app.Opt.UseTrayWhenMinimized = 1;
    Minimise(ui::WindowState::Normal);
    std::vector<std::string> offered;
    // Runs while the menu is open: it notes the items a user could choose, then clicks the one
    // with index 1, which starts the program again.
    ws.OnPopupMenu([&](ui::Form&, ui::Menu& menu) {
        for (ui::Menu* item : menu.Items())
            if (item->Visible() && item->Enabled()) offered.push_back(item->Caption());
        form.RestoreFromTray[1].UserClick();
    });
    ws.ClickTray(ui::TrayClick::Right);
    EXPECT_EQ(offered, (std::vector<std::string>{"Spawn", "Restore"}));
    // The new process runs on its own, so its marker has to be waited for.
    EXPECT_TRUE(test::WaitForFile(marker));
    EXPECT_FALSE(form.Visible());  // the running copy stays in the tray
    EXPECT_TRUE(ws.TrayShown());

    // These settings outlive the test and would point later ones at a deleted folder. The checks
    // above are EXPECTs, so a failed one still reaches these lines.
    platform::SetExecutableName("");
    platform::SetProgramDirectory("");
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik

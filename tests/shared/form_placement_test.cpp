// Placing dialogs on the screen and giving the focus back afterwards.
#include "shared/form_placement.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "support/scripted_ports.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// Holds the pieces that the placement tests share, measured in twips. The dialog is 3000 x 2000;
// the main window covers 1500 to 7500 across and 1500 to 6000 down, so its centre is 4500, 3750.
// Requests to focus a path box land in focused_ as side numbers.
class Placement : public ::testing::Test {
protected:
    Placement() {
        dialog_.Move(0, 0, 3000, 2000);
        main_.Move(1500, 1500, 6000, 4500);
        test::Install<test::ScriptedMainView>(app_.Main, app_).On.FocusPathBox = [this](int side) {
            focused_.push_back(side);
        };
        // Hides the dialog as soon as it is shown modally. A test that needs the dialog to do more
        // registers its own handler under the same name.
        ws_.OnModal("FormDialog", [](ui::Form& f) { f.Hide(); });
    }
    // Kept out of the constructor so that a test can also place the dialog while the fixture has
    // named no main window.
    void UseMainWindow() {
        app_.MainForm = &main_;
        main_.Show();
    }

    // Has to stay the first member: app_, main_ and dialog_ are built with a reference to it, and
    // members are constructed in the order of their declaration.
    ui::HeadlessWindowSystem ws_;
    test::TestApp app_{ws_};
    ui::Form main_{ws_, "FormMain"};
    ui::Form dialog_{ws_, "FormDialog"};
    std::vector<int> focused_;
};

// The dialog is centred on cx, cy and then held inside the margins. At 1024 x 768 the centre 15360
// would give 13860, but the far limit is 15360 - 500 - 3000 = 11860. With a width of 14861 that
// limit is -1, which becomes 0, while the height of 10521 still leaves 499.
TEST_F(Placement, DialogsStay500TwipsInsideTheScreenOrStartAtZeroWhenTooBig) {
    struct Case {
        int screenW, screenH;  // pixels at 15 twips per pixel
        double width, height;
        int32_t cx, cy;
        double left, top;
    };
    const Case cases[] = {
        {1024, 768, 3000, 2000, 0, 0, 500, 500},                    // 15360 x 11520 twips
        {1024, 768, 3000, 2000, 7680, 5760, 6180, 4760},
        {1024, 768, 3000, 2000, 15360, 11520, 11860, 9020},
        {1024, 768, 3001, 2001, 7680, 5760, 6180, 4760},            // half twips round to even
        {1024, 768, 14360, 10520, 7680, 5760, 500, 500},            // just fits with both margins
        {1024, 768, 14861, 10521, 7680, 5760, 0, 499},              // the far margin wins
        {1024, 768, 15000, 11100, 7680, 5760, 0, 0},                // too big: starts at zero
        {1920, 1080, 3000, 2000, 28800, 16200, 25300, 13700},       // a second screen size
        {1920, 1080, 3000, 2000, 15360, 11520, 13860, 10520},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " at " << c.cx << "," << c.cy);
        ws_.SetScreenSizePx(c.screenW, c.screenH);
        dialog_.Move(0, 0, c.width, c.height);
        // Cleared for each row, so that the check below proves this very call of PlaceForm set it.
        app_.DialogShown = kFalse;
        PlaceForm(app_, dialog_, c.cx, c.cy);
        EXPECT_EQ(dialog_.Left(), c.left);
        EXPECT_EQ(dialog_.Top(), c.top);
        EXPECT_EQ(app_.DialogShown, kTrue);
    }
}

TEST_F(Placement, AMainWindowThatIsAlwaysOnTopStepsBackForThePlacedDialog) {
    UseMainWindow();
    main_.SetTopMost(true);
    PlaceForm(app_, dialog_, 5000, 5000);
    EXPECT_TRUE(ws_.IsTopMost(main_));  // the option is off

    // The same placement as before, now with the option on, takes the topmost flag from the main
    // window.
    app_.Opt.AlwaysOnTop = 1;
    PlaceForm(app_, dialog_, 5000, 5000);
    EXPECT_FALSE(ws_.IsTopMost(main_));

    main_.SetWindowState(ui::WindowState::Minimized);
    // -1 asks for topmost, yet a minimized window does not get it; the same call works once the
    // window is back to normal.
    SetTopMost(app_, main_, -1);
    EXPECT_FALSE(ws_.IsTopMost(main_));
    main_.SetWindowState(ui::WindowState::Normal);
    SetTopMost(app_, main_, -1);
    EXPECT_TRUE(ws_.IsTopMost(main_));
    SetTopMost(app_, main_, 1);  // anything but -1 clears it
    EXPECT_FALSE(ws_.IsTopMost(main_));
}

TEST_F(Placement, ThePlacementFollowsTheMouseOnlyOverTheMainWindowWhenAsked) {
    UseMainWindow();  // centre 4500, 3750
    ws_.SetCursorPos({200, 200});  // 3000, 3000 twips: over the main window
    int16_t placement = kPlaceOnMouseOverMain;
    ShowFormAt(app_, dialog_, 0, placement);
    // The argument is rewritten with the placement that was chosen, so it has to be set again
    // before the next call.
    EXPECT_EQ(placement, kPlaceOnMouse);
    EXPECT_EQ(dialog_.Left(), 1500);
    EXPECT_EQ(dialog_.Top(), 2000);

    // The main window ends at 7500 across, so 10500 misses it and the dialog is centred on the
    // window instead: 4500 - 1500 = 3000 and 3750 - 1000 = 2750.
    ws_.SetCursorPos({700, 50});  // 10500, 750: outside
    placement = kPlaceOnMouseOverMain;
    ShowFormAt(app_, dialog_, 0, placement);
    EXPECT_EQ(placement, kPlaceOnMainWindow);
    EXPECT_EQ(dialog_.Left(), 3000);
    EXPECT_EQ(dialog_.Top(), 2750);

    // Asked for the mouse outright, the dialog follows it outside the main window too: 10500 -
    // 1500 = 9000, while 750 - 1000 is negative and the top margin makes it 500.
    placement = kPlaceOnMouse;
    ShowFormAt(app_, dialog_, 0, placement);
    EXPECT_EQ(dialog_.Left(), 9000);
    EXPECT_EQ(dialog_.Top(), 500);

    dialog_.Move(777, 888);
    app_.DialogShown = kFalse;
    // Without a placement neither the position nor DialogShown is touched. This is also the one
    // modal call of the test, hence the single entry in ModalShows.
    ShowFormAt(app_, dialog_, 1, kPlaceNone);
    EXPECT_EQ(dialog_.Left(), 777);
    EXPECT_EQ(dialog_.Top(), 888);
    EXPECT_EQ(app_.DialogShown, kFalse);
    EXPECT_EQ(ws_.ModalShows(), std::vector<std::string>{"FormDialog"});
}

TEST_F(Placement, AModalDialogGivesTheSideThatWasActiveItsFocusBack) {
    UseMainWindow();
    app_.ActiveSide = 1;
    app_.LastFocusSide = 1;
    ws_.OnModal("FormDialog", [this](ui::Form& f) {
        // Makes the active side differ from the one that had the focus, which is what calls for
        // giving it back.
        app_.ActiveSide = 0;  // the dialog's code switched sides
        f.Hide();
    });
    ShowFormAt(app_, dialog_, 1, kPlaceOnMainWindow);
    EXPECT_EQ(app_.ActiveSide, 1);
    EXPECT_EQ(app_.LastFocusSide, 1);
    EXPECT_EQ(focused_, std::vector<int>{1});

    // Nothing to give back when the side kept its focus.
    ws_.OnModal("FormDialog", [](ui::Form& f) { f.Hide(); });
    ShowFormAt(app_, dialog_, 1, kPlaceOnMainWindow);
    EXPECT_EQ(focused_.size(), 1u);

    // Nor while the main window cannot take the focus.
    main_.SetEnabled(false);
    // Side 1 is active but side 0 had the focus last, so a return would be due; the disabled main
    // window alone prevents it, and LastFocusSide keeps its 0.
    app_.LastFocusSide = 0;
    ShowFormAt(app_, dialog_, 1, kPlaceOnMainWindow);
    EXPECT_EQ(focused_.size(), 1u);
    EXPECT_EQ(app_.LastFocusSide, 0);
}

}  // namespace
}  // namespace zarvik

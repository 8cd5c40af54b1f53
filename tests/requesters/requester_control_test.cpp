// Requester files built as controls on a headless window system: the modal window, a bank
// cell and the editor's host.
#include <gtest/gtest.h>

#include "app/app.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_control.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik::requesters {
namespace {

// Loads small requester files through ControlRequester::MyInitialize and checks the headless
// controls, the window and the model that result. Write puts a file in the temporary directory and
// returns its path on the mapped T: drive, and that path goes to a control together with a host
// index. A control given a window works on a requester window, modal or design, while one given
// nullptr stands in a cell of the main form. The message box answers and the drive map set up here
// have to be in place before a load.
class RequesterControl : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + tmp_.str());
        app_.Opt.TempDir = "T:\\tmp";
        ws_.AnswerMessageBoxes(ui::mb::OK);
    }
    // The drive map is set through a free function and so outlives the fixture. It is emptied
    // here, before tmp_ is destroyed, so that T: doesn't go on pointing at a directory that is
    // gone.
    void TearDown() override { platform::SetDriveMap(""); }
    // Writes a requester file with the header and returns its program path.
    std::string Write(const std::string& name, const std::string& body) {
        // The header line is put in front of the body, so a test that needs a wrong or absent
        // header has to write through tmp_ directly.
        tmp_.write(name, "ZARVIK REQUESTER\r\n" + body);
        return "T:\\" + name;
    }

    test::TempDir tmp_;
    // Declared before app_ and window_, which are both constructed with a reference to it and are
    // destroyed before it.
    ui::HeadlessWindowSystem ws_;
    zarvik::test::TestApp app_{ws_};
    ui::Form window_{ws_, "FormRequester"};
};

// The frame adds 7 by 25 pixels when a title is known as SIZE is read, and 3 by 3 when it isn't.
// So 200,100 becomes 207 by 125 after TITLE, but 203 by 103 before it. The design host adds
// nothing, even with a title.
TEST_F(RequesterControl, SizeGivesTheWindowRoomForItsFrame) {
    struct Case {
        const char* body;
        int16_t host;
        double widthPx, heightPx;
    } cases[] = {
        {"TITLE Ask\r\nSIZE 200,100\r\n", kModalHost, 207, 125},  // room for the title bar
        {"SIZE 200,100\r\nTITLE Ask\r\n", kModalHost, 203, 103},  // too late for it
        {"TITLE Ask\r\nSIZE 200,100\r\n", kDesignHost, 200, 100},
        {"SIZE 0,0\r\n", kModalHost, 100.0 / 15, 100.0 / 15},  // never below 100 twips
    };
    for (const Case& c : cases) {
        // The caption decides how much room SIZE adds, so an "Ask" left by the previous case would
        // turn the expected 203 by 103 of the second one into 207 by 125.
        window_.SetCaption("");  // as the modal window clears it before each load
        ControlRequester control(app_, window_, &window_);
        control.MyInitialize(Write("size.req", c.body), c.host);
        EXPECT_EQ(control.IsValid(), -1) << c.body;
        // Widths are in twips, 15 to the pixel: 207 pixels are 3105 twips. For SIZE 0,0 the
        // expected 100.0 / 15 pixels come back to the minimum of 100 twips.
        EXPECT_DOUBLE_EQ(window_.Width(), c.widthPx * 15) << c.body;
        EXPECT_DOUBLE_EQ(window_.Height(), c.heightPx * 15) << c.body;
        EXPECT_DOUBLE_EQ(control.Surface().Width(), window_.Width()) << c.body;
        EXPECT_EQ(control.Model.ScaleX, 15) << c.body;
    }
}

// The scale is the cell's size divided by the requester's: 3000 / 100 and 1500 / 50 both give 30
// twips per unit. NORESIZE keeps 15. A zero in either direction gives no usable quotient, and then
// both axes stay at 15, as SIZE 100,0 shows.
TEST_F(RequesterControl, AnEmbeddedRequesterIsStretchedOverItsCell) {
    struct Case {
        const char* body;
        float scaleX, scaleY;
    } cases[] = {
        {"SIZE 100,50\r\nBUTTON\r\nEND\r\nBUTTON\r\nLEFT 10\r\nWIDTH 20\r\nEND\r\n", 30, 30},
        {"NORESIZE\r\nSIZE 100,50\r\nBUTTON\r\nEND\r\nBUTTON\r\nLEFT 10\r\nWIDTH 20\r\nEND\r\n", 15, 15},
        {"SIZE 100,0\r\nBUTTON\r\nEND\r\nBUTTON\r\nLEFT 10\r\nWIDTH 20\r\nEND\r\n", 15, 15},  // no scale
        {"SIZE 0,0\r\nBUTTON\r\nEND\r\nBUTTON\r\nLEFT 10\r\nWIDTH 20\r\nEND\r\n", 15, 15},
    };
    ui::Form main(ws_, "FormMain");
    for (const Case& c : cases) {
        ControlRequester control(app_, main, nullptr);
        // The surface needs its size before the load, because the scale is worked out from it
        // while the file is read.
        control.Surface().Move(0, 0, 3000, 1500);
        control.MyInitialize(Write("cell.req", c.body), 7);
        EXPECT_EQ(control.IsValid(), -1) << c.body;
        EXPECT_EQ(control.Model.HostIndex, 7);
        EXPECT_FLOAT_EQ(control.Model.ScaleX, c.scaleX) << c.body;
        EXPECT_FLOAT_EQ(control.Model.ScaleY, c.scaleY) << c.body;
        // The first button never shows over a cell; the second is the first visible one.
        EXPECT_FALSE(control.Command(0).Visible());
        // The checks below reach into Command(1), so the test stops here if that button was not
        // built.
        ASSERT_TRUE(control.Has(ElementType::Button, 1));
        EXPECT_TRUE(control.Command(1).Visible());
        // At scale 30 the left edge 10 lands at 300 twips and the width 20 becomes 600; at 15 they
        // are 150 and 300.
        EXPECT_DOUBLE_EQ(control.Command(1).Left(), 10 * c.scaleX);
        EXPECT_DOUBLE_EQ(control.Command(1).Width(), 20 * c.scaleX);
    }
}

// Growing the surface from 3000 by 1500 to 6000 by 4500 gives the factors 2 and 3. They differ so
// that a mix-up of the axes shows. With NORESIZE both factors are 1 and everything stays where it
// was.
TEST_F(RequesterControl, ASurfaceThatChangesSizeScalesItsControlsAndLines) {
    const std::string body =
        "SIZE 100,50\r\nBUTTON\r\nEND\r\nBUTTON\r\nLEFT 10\r\nTOP 5\r\nWIDTH 20\r\nHEIGHT 10\r\nEND\r\n"
        "COMBOBOX\r\nLEFT 10\r\nTOP 20\r\nWIDTH 40\r\nEND\r\nLINE 10,10,90,40\r\n";
    ui::Form main(ws_, "FormMain");
    for (const bool keepPixels : {false, true}) {
        SCOPED_TRACE(keepPixels ? "NORESIZE" : "stretched");
        ControlRequester control(app_, main, nullptr);
        control.Surface().Move(0, 0, 3000, 1500);
        control.MyInitialize(Write("grow.req", (keepPixels ? "NORESIZE\r\n" : "") + body), 7);
        ASSERT_EQ(control.IsValid(), -1);
        // A reference, so the checks after MyResize see the same control moved in place; the
        // numbers on the next line are copies from before.
        const ui::CommandButton& button = control.Command(1);
        const double left = button.Left(), top = button.Top(), width = button.Width(), height = button.Height();
        const double comboTop = control.Combo(0).Top(), comboHeight = control.Combo(0).Height();
        ASSERT_EQ(control.Model.NumGeometry, 1);
        // Copied by value, because MyResize changes the element inside the model and the old
        // numbers are needed for the comparison.
        const RequesterElement line = control.Model.GeometryElements[0];

        control.Surface().Move(0, 0, 6000, 4500);
        control.MyResize(0);
        const double rx = keepPixels ? 1 : 2, ry = keepPixels ? 1 : 3;
        EXPECT_DOUBLE_EQ(button.Left(), left * rx);
        EXPECT_DOUBLE_EQ(button.Top(), top * ry);
        EXPECT_DOUBLE_EQ(button.Width(), width * rx);
        EXPECT_DOUBLE_EQ(button.Height(), height * ry);
        EXPECT_DOUBLE_EQ(control.Combo(0).Top(), comboTop * ry);
        EXPECT_DOUBLE_EQ(control.Combo(0).Height(), comboHeight);  // a combo box keeps its height
        const RequesterElement& now = control.Model.GeometryElements[0];
        EXPECT_DOUBLE_EQ(now.Left, line.Left * rx);
        EXPECT_DOUBLE_EQ(now.Height, line.Height * ry);

        // A repaint without a change of size changes nothing.
        control.MyResize(0);
        // In the stretched run the width went from 600 to 1200 twips. MyResize has to measure
        // against the size it last handled; measured against the first size again, it would give
        // 2400.
        EXPECT_DOUBLE_EQ(button.Width(), width * rx);
    }
}

// The file changes on disk between the loads, so the label's caption tells whether it was read
// again. A repeated path is skipped until Init is called, which makes the same path load anew.
TEST_F(RequesterControl, TheSamePathBuildsOnceUntilInit) {
    ControlRequester control(app_, window_, &window_);
    const std::string path = Write("same.req", "LABEL\r\nCAPTION first\r\nEND\r\n");
    control.MyInitialize(path, kModalHost);
    Write("same.req", "LABEL\r\nCAPTION second\r\nEND\r\n");
    control.MyInitialize(path, kModalHost);
    EXPECT_EQ(control.Label(0).Caption(), "first");
    control.Init();
    control.MyInitialize(path, kModalHost);
    EXPECT_EQ(control.Label(0).Caption(), "second");
}

TEST_F(RequesterControl, EveryElementTypeBecomesItsControl) {
    // The relative name in PICTURE ok.png is looked up in the program directory, which gives the
    // full path expected further down.
    platform::SetProgramDirectory("T:\\prog");
    tmp_.write("prog/ok.png", "not read here");
    ControlRequester control(app_, window_, &window_);
    control.MyInitialize(Write("all.req",
                               "TITLE Everything\r\nSIZE 300,200\r\nBACKGROUND 0,0,255\r\nFOREGROUND 255,0,0\r\n"
                               "LINE 1,2,30,40\r\nRECTANGLE 5,5,50,50\r\n"
                               "BUTTON\r\nCAPTION Cancel\r\nEND\r\n"
                               "BUTTON\r\nTYPE CYCLE\r\nCAPTION Small/s,Large/l\r\nDEFAULT 1\r\nPICTURE ok.png\r\n"
                               "TOOLTIP Size\r\nEND\r\n"
                               "LABEL\r\nCAPTION Clear\r\nEND\r\n"
                               "LABEL\r\nCAPTION Solid\r\nBACKGROUND 0,255,0\r\nFOREGROUND 1,2,3\r\nEND\r\n"
                               "TEXT\r\nTEXT typed\r\nEND\r\n"
                               "CHECK\r\nCAPTION Grey\r\nDEFAULT 2\r\nEND\r\n"
                               "CHECK\r\nCAPTION Odd\r\nDEFAULT 7\r\nEND\r\n"
                               "COMBOBOX\r\nADD one\r\nADD two\r\nDEFAULT two\r\nEND\r\n"
                               "VARIABLE\r\nID 3\r\nVALUE v\r\nEND\r\n"),
                         kModalHost);
    ASSERT_EQ(control.IsValid(), -1);
    EXPECT_EQ(window_.Caption(), "Everything");
    EXPECT_EQ(control.Surface().BackColor(), ui::RGB(0, 0, 255));
    // LINE and RECTANGLE each leave one drawing operation, in file order, so index 1 is the box.
    // It takes the requester's FOREGROUND, which was set before it.
    ASSERT_EQ(control.Surface().Draw.Ops().size(), 2u);
    EXPECT_EQ(control.Surface().Draw.Ops()[1].kind, ui::DrawOp::Kind::Box);
    EXPECT_EQ(control.Surface().Draw.Ops()[1].color, ui::RGB(255, 0, 0));

    EXPECT_TRUE(control.Command(0).Visible());
    // A cycle button shows one entry of its comma-separated caption behind an "@". DEFAULT counts
    // from 0, so 1 picks "Large/l", and the part from the slash on is not shown.
    EXPECT_EQ(control.Command(1).Caption(), "@Large");
    EXPECT_EQ(control.Command(1).Picture(), "T:\\prog\\ok.png");
    EXPECT_EQ(control.Command(1).ToolTipText(), "Size");
    // The requester's own BACKGROUND doesn't make a label solid; a BACKGROUND inside the label's
    // block does.
    EXPECT_TRUE(control.Label(0).Transparent());
    EXPECT_FALSE(control.Label(1).Transparent());
    EXPECT_EQ(control.Label(1).BackColor(), ui::RGB(0, 255, 0));
    EXPECT_EQ(control.Label(1).ForeColor(), ui::RGB(1, 2, 3));
    EXPECT_EQ(control.Text(0).Text(), "typed");
    EXPECT_EQ(control.Check(0).Value(), 2);
    EXPECT_EQ(control.Check(1).Value(), 0);  // neither ticked, clear nor greyed
    EXPECT_EQ(control.Combo(0).Items(), (std::vector<std::string>{"one", "two"}));
    // DEFAULT of a combo box names the item by its text, not by a position.
    EXPECT_EQ(control.Combo(0).Text(), "two");
    EXPECT_EQ(control.Model.Loading, 0);
}

// A stretched picture covers the drawing done before it, so just the line that follows is left.
// Without stretching, both lines remain. STRETCHBGPIC acts on a later PICTURE and has no effect on
// one already shown, so the order in the file matters.
TEST_F(RequesterControl, OnlyAPictureAfterStretchBgPicIsStretchedOverWhatWasDrawn) {
    tmp_.write("back.png", "not read here");
    struct Case {
        const char* body;
        bool stretched;
        size_t linesLeft;
    } cases[] = {
        {"LINE 1,1,9,9\r\nSTRETCHBGPIC\r\nPICTURE T:\\back.png\r\nLINE 2,2,8,8\r\n", true, 1},
        {"LINE 1,1,9,9\r\nPICTURE T:\\back.png\r\nSTRETCHBGPIC\r\nLINE 2,2,8,8\r\n", false, 2},
        {"LINE 1,1,9,9\r\nPICTURE T:\\nowhere.png\r\n", false, 1},
    };
    for (const Case& c : cases) {
        ControlRequester control(app_, window_, &window_);
        control.MyInitialize(Write("pic.req", c.body), kModalHost);
        EXPECT_EQ(control.Surface().StretchPicture(), c.stretched) << c.body;
        EXPECT_EQ(control.Surface().Draw.Ops().size(), c.linesLeft) << c.body;
        const bool found = std::string(c.body).find("back.png") != std::string::npos;
        // A picture file that doesn't exist leaves both the surface's picture and the model's path
        // empty, and the line drawn earlier stays.
        EXPECT_EQ(control.Surface().Picture(), found ? "T:\\back.png" : "") << c.body;
        EXPECT_EQ(control.Model.BGPicturePath, found ? "T:\\back.png" : "") << c.body;
    }
}

// The file has no BUTTON block, so the visible Command(0) comes from the control itself. In a cell
// that first button stays hidden.
TEST_F(RequesterControl, AModalRequesterWithoutButtonsKeepsItsCancelButton) {
    ControlRequester control(app_, window_, &window_);
    control.MyInitialize(Write("none.req", "SIZE 100,40\r\nLABEL\r\nCAPTION Only text\r\nEND\r\n"), kModalHost);
        EXPECT_TRUE(control.Command(0).Visible());
    // Kept inside the window's inner area.
    EXPECT_LE(control.Command(0).Top() + control.Command(0).Height(), window_.ScaleHeight());
    EXPECT_LE(control.Command(0).Left() + control.Command(0).Width(), window_.ScaleWidth());
}

// A wrong or absent header is reported in a message box, while a number that doesn't fit ends the
// load silently: 99999 is above 32767, the most a 16-bit size can hold. In all three cases the
// control ends invalid and with Loading back at 0.
TEST_F(RequesterControl, ARefusedOrBrokenFileLeavesNothingShownAndNotLoading) {
    struct Case {
        const char* file;
        bool message;
    } cases[] = {
        {"NOT A REQUESTER\r\nLABEL\r\nEND\r\n", true},
        {"ZARVIK REQUESTER\r\nSIZE 99999,10\r\n", false},  // a number too large for its field
        {"", true},                                         // no first line at all
    };
    ui::Form main(ws_, "FormMain");
    for (const Case& c : cases) {
        ControlRequester control(app_, main, nullptr);
        // A good file comes first so that there are visible controls for the failed load to hide.
        // It has two buttons because the first never shows in a cell and would prove nothing.
        control.MyInitialize(Write("good.req", "BUTTON\r\nEND\r\nBUTTON\r\nEND\r\nLABEL\r\nCAPTION x\r\nEND\r\n"), 3);
        ASSERT_TRUE(control.Label(0).Visible());
        // The window system keeps the boxes of all cases, so each case compares with the count
        // from before its own load.
        const size_t messages = ws_.MessageBoxes().size();
        tmp_.write("bad.req", c.file);
        // A different path from the good file is needed, since a path that is already loaded would
        // not be read again.
        control.MyInitialize("T:\\bad.req", 3);
        EXPECT_EQ(control.IsValid(), 0) << c.file;
        EXPECT_EQ(control.Model.Loading, 0) << c.file;
        EXPECT_FALSE(control.Label(0).Visible()) << c.file;
        EXPECT_FALSE(control.Command(1).Visible()) << c.file;
        EXPECT_EQ(ws_.MessageBoxes().size(), messages + (c.message ? 1 : 0)) << c.file;
    }
    // The text is the path, a carriage return and the first line found in place of the header.
    EXPECT_EQ(ws_.MessageBoxes()[0].Prompt, "T:\\bad.req\rError (0) reading requester : NOT A REQUESTER");
}

TEST_F(RequesterControl, AReloadRemovesTheItemsOfALargerEarlierLoad) {
    ui::Form main(ws_, "FormMain");
    ControlRequester control(app_, main, nullptr);
    // The second COMBOBOX has no END, so this load finishes inside an open block. Its item is
    // there to show that the reload clears such a leftover too.
    control.MyInitialize(Write("big.req", "LABEL\r\nEND\r\nLABEL\r\nEND\r\nLABEL\r\nEND\r\n"
                                          "COMBOBOX\r\nADD a\r\nEND\r\nCOMBOBOX\r\nADD b\r\n"),
                         1);
    ASSERT_TRUE(control.Has(ElementType::Label, 2));
    control.MyInitialize(Write("small.req", "LABEL\r\nEND\r\nCOMBOBOX\r\nADD c\r\nEND\r\n"), 1);
    EXPECT_TRUE(control.Has(ElementType::Label, 0));
    EXPECT_FALSE(control.Has(ElementType::Label, 1));
    EXPECT_FALSE(control.Has(ElementType::Combo, 1));  // the block that was never closed
    // Index 0 is used by both files, so its list has to be emptied as well; otherwise it would
    // hold "a" and "c".
    EXPECT_EQ(control.Combo(0).Items(), std::vector<std::string>{"c"});
}

TEST_F(RequesterControl, PlacedOnTheMainWindowOrUnderTheMouse) {
    ui::Form main(ws_, "FormMain");
    main.Move(3000, 3000, 6000, 4000);
    app_.MainForm = &main;
    ws_.SetScreenSizePx(1024, 768);
    window_.Move(0, 0, 3000, 1500);
    ControlRequester centred(app_, window_, &window_);
    centred.MyInitialize(Write("centre.req", "LABEL\r\nEND\r\n"), kModalHost);
    // The main form spans 3000 to 9000 across and 3000 to 7000 down, so its centre is at 6000,
    // 5000. Half of the window's 3000 by 1500 is taken off that.
    EXPECT_DOUBLE_EQ(window_.Left(), 6000 - 1500);
    EXPECT_DOUBLE_EQ(window_.Top(), 5000 - 750);

    // The cursor is set in pixels. 100 / 15 is an integer division giving 6, or 90 twips; centring
    // there would put the left edge at 90 - 1500 = -1410, which is what brings in the limit at the
    // edge.
    ws_.SetCursorPos({100 / 15, 300});
    ControlRequester underMouse(app_, window_, &window_);
    underMouse.MyInitialize(Write("mouse.req", "CENTERUNDERMOUSE 1\r\n"), kModalHost);
    EXPECT_DOUBLE_EQ(window_.Left(), 500);  // kept 500 twips inside the screen edge
    EXPECT_DOUBLE_EQ(window_.Top(), 300 * 15 - 750);
}

}  // namespace
}  // namespace zarvik::requesters

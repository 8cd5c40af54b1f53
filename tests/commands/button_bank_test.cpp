// The bank on a small window of its own: a 3 by 2 grid of labels over the default bank, the
// two sliders and the splitter, with the dispatcher's rows replaced where a test watches them.
#include "commands/button_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "command_fixture.h"
#include "mainwindow/bank_geometry.h"
#include "platform/environment.h"
#include "shared/debuglog.h"
#include "shared/options.h"
#include "shared/settings_file.h"

namespace zarvik::test {
namespace {

struct BankForm : ui::Form {
    explicit BankForm(ui::WindowSystem& ws) : Form(ws, "FormMain") {
        SetScaleMode(ui::ScaleMode::Pixels);
        Move(0, 0, 9000, 9000);
    }
    ui::ControlArray<ui::Label> LabelCommand{*this, "LabelCommand"};
    ui::ControlArray<ui::Image> ImageLabel{*this, "ImageLabel"};
    // Built with two elements, so SetUp can use sliders 0 and 1 without loading them, unlike the
    // labels and images.
    ui::ControlArray<ui::VScrollBar> VSlider{*this, "VSlider", 2};
    ui::CommandButton CommandDragAdd{*this, "CommandDragAdd"};
    ui::CommandButton CommandMenuLine{*this, "CommandMenuLine"};
};

// Label k shows button FirstVisibleButton + k + 1, so with the bank unscrolled label 0 is button 1
// and label 5 is button 6. Tests change app.Opt.Buttons through Button() and then call SetButtons,
// since the labels keep their old look until the bank is drawn again.
class Bank : public CommandFixture {
protected:
    BankForm form{Windows};
    // Both provider pointers are set by SetUp and only borrow what Install put into the app's
    // slots, so a test must not delete them.
    ButtonBankProvider* bank = nullptr;
    ScriptedRequesterDialogs* requesters = nullptr;
    std::vector<std::string> requesterCalls;
    ChangeLog changes{app};

    // The base SetUp comes first because it provides the texts, the clock, the message box
    // recorder and the temp directory. The grid options and the controls are then made ready
    // before the provider receives them.
    void SetUp() override {
        CommandFixture::SetUp();
        app.Opt.ButtonColumns = 3;
        app.Opt.ButtonRows = 2;
        // Twelve buttons in three columns make four rows, of which the grid shows two. That leaves
        // two rows to scroll, which is the maximum given to the sliders below.
        app.Opt.ButtonCount = 12;
        SizeBankToWholeRows(app.Opt);
        for (int k = 0; k < 6; ++k) {
            // Loads only the indexes that the array does not hold yet, as some may exist from the
            // start.
            if (!form.LabelCommand.Exists(k)) form.LabelCommand.Load(k);
            if (!form.ImageLabel.Exists(k)) form.ImageLabel.Load(k);
            // Cells are 90 by 30 pixels, spaced 100 across and 40 down. Label 4 is in column 1 of
            // row 1, so its left is 110 and its top 440. The gaps matter to tests that release the
            // mouse just outside a label.
            form.LabelCommand[k].Move(10 + 100 * (k % 3), 400 + 40 * (k / 3), 90, 30);
        }
        for (int s = 0; s < 2; ++s) {
            form.VSlider[s].SetMax(2);
            form.VSlider[s].SetLargeChange(2);
        }
        bank = &Install<ButtonBankProvider>(app.Bank, app,
                                            BankControls{form, form.LabelCommand, form.ImageLabel, form.VSlider,
                                                         form.CommandDragAdd, form.CommandMenuLine});
        requesters = &Install<ScriptedRequesterDialogs>(app.RequesterDialogs, app);
        // The scripted requesters load nothing. They write each call as text into one shared list,
        // so a test can check the order between creating, initializing and removing as well as the
        // arguments.
        requesters->On.CreateEmbeddedRequester = [this](int k) { requesterCalls.push_back("create " + std::to_string(k)); };
        requesters->On.InitializeEmbeddedRequester = [this](int k, int16_t b, const std::string& path) {
            requesterCalls.push_back("init " + std::to_string(k) + " " + std::to_string(b) + " " + path);
        };
        requesters->On.RemoveEmbeddedRequester = [this](int k) { requesterCalls.push_back("remove " + std::to_string(k)); };
    }

    // Fields other than the caption and the command keep the defaults of ButtonDef, which is what
    // the tests for missing values rely on.
    static ButtonDef Def(std::string caption, int16_t command = 0) {
        ButtonDef d;
        d.Caption = std::move(caption);
        d.Command = command;
        return d;
    }
    // Buttons are numbered from 1 in the cells, but index 0 exists too and takes part in the
    // shortcut search. Layer 0 belongs to the left mouse button and layer 1 to the right one.
    ButtonDef& Button(int b, int layer = 0) { return app.Opt.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)]; }

    // A press and release on label k, in pixels of the label (converted to twips).
    void Click(int k, int button, int shift = 0, double x = 5, double y = 5) {
        form.LabelCommand[k].UserMouseDown(button, shift, x * 15, y * 15);
        form.LabelCommand[k].UserMouseUp(button, shift, x * 15, y * 15);
    }

    // Reads the log through the host path of the directory that the base fixture sets as TempDir.
    // If no log has been written the stream fails to open and the result is an empty string, so
    // searches for text simply find nothing.
    std::string DebugLogText() const {
        std::ifstream in(Tmp.str() + "/temp/" + std::string(kDebugLogName));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Button 1 leaves its font unset to get the fallback, while button 2 sets every font value, which
// shows that the fallback does not override given ones.
TEST_F(Bank, CellsShowLayerZeroWithArialAndEightPointsForMissingFontValues) {
    Button(1) = Def("Copy", 6);
    Button(1).ForeColor = 0x0000FF;
    Button(1).BackColor = 0x00FF00;
    Button(2) = Def("Big");
    Button(2).FontSize = 14;
    Button(2).FontName = "Courier";
    Button(2).Italic = -1;
    Button(2).Bold = -1;
    // A command alone is enough for the mark; the right layer of button 2 has no caption here.
    Button(2, 1).Command = 8;
    bank->SetButtons();

    const ui::Label& first = form.LabelCommand[0];
    EXPECT_EQ(first.Caption(), "Copy");
    EXPECT_EQ(first.FontName(), "Arial");
    EXPECT_EQ(first.FontSize(), 8);
    EXPECT_EQ(first.ForeColor(), 0x0000FFu);
    EXPECT_EQ(first.BackColor(), 0x00FF00u);
    const ui::Label& second = form.LabelCommand[1];
    EXPECT_EQ(second.FontName(), "Courier");
    EXPECT_EQ(second.FontSize(), 14);
    EXPECT_TRUE(second.FontItalic());
    EXPECT_TRUE(second.FontBold());

    // Four frame lines per label, and the short mark on the label whose right layer has a command.
    const auto& ops = form.Draw.Ops();
    EXPECT_EQ(ops.size(), 6u * 4 + 1);
    // Drawing goes label by label. Operations 0 to 3 frame label 0 and 4 to 7 frame label 1, so
    // the mark of label 1 is number 8. It is 5 pixels wide and lies one pixel above the label.
    const ui::DrawOp& mark = ops[4 + 4];
    EXPECT_EQ(mark.x2 - mark.x1, 5);
    EXPECT_EQ(mark.y1, second.Top() - 1);

    // Redrawing replaces the drawing instead of adding to it.
    bank->SetButtons();
    EXPECT_EQ(form.Draw.Ops().size(), 6u * 4 + 1);
}

TEST_F(Bank, PicturesShowThroughTransparentLabelsAndUnreadableOnesAreLeftOut) {
    // The eight bytes of the PNG signature are followed by text that is no image data, and the
    // file still counts as a picture. The length is given so that exactly the signature is taken
    // before the rest is added.
    Tmp.write("pics/ok.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    Tmp.write("pics/bad.png", "not a picture at all");
    Button(1).Picture = TempPath + "\\pics\\ok.png";
    Button(2).Picture = TempPath + "\\pics\\bad.png";
    Button(3).Picture = TempPath + "\\pics\\missing.png";
    app.Opt.AllowPictures = 1;
    bank->SetButtons();

    EXPECT_EQ(form.ImageLabel[0].Picture(), Button(1).Picture);
    EXPECT_TRUE(form.ImageLabel[0].Visible());
    EXPECT_TRUE(form.LabelCommand[0].Transparent());
    // Label 1 has a file with the wrong content, label 2 a file that does not exist and label 3 no
    // picture at all. The three must end in the same state, an opaque label over a hidden, empty
    // image.
    for (int k : {1, 2, 3}) {
        EXPECT_TRUE(form.ImageLabel[k].Picture().empty()) << k;
        EXPECT_FALSE(form.ImageLabel[k].Visible()) << k;
        EXPECT_FALSE(form.LabelCommand[k].Transparent()) << k;
    }
    // The text is kept whole, so comparing it after the second drawing catches even one more line
    // about the same files.
    const std::string log = DebugLogText();
    EXPECT_NE(log.find("bad.png"), std::string::npos);
    EXPECT_NE(log.find("missing.png"), std::string::npos);
    bank->SetButtons();  // the same pictures are not tried again
    EXPECT_EQ(DebugLogText(), log);

    app.Opt.AllowPictures = 0;
    bank->SetButtons();
    EXPECT_TRUE(form.ImageLabel[0].Picture().empty());
    EXPECT_FALSE(form.LabelCommand[0].Transparent());
    EXPECT_EQ(app.ButtonPicturesShown, 0);

    // Switching pictures off only empties the images; the path stays in the button, so switching
    // them on again brings the picture back.
    app.Opt.AllowPictures = 1;
    bank->SetButtons();
    EXPECT_EQ(form.ImageLabel[0].Picture(), Button(1).Picture);
}

TEST_F(Bank, FirstLinesThatNameARequesterFileEmbedOneInTheCell) {
    struct Case {
        std::string line0;
        bool embeds;
    };
    const Case cases[] = {
        {"*??*ab", true}, {"*??*x", false}, {"*??*", false}, {"*?*abc", false}, {"", false},
    };
    // The options and cell flags carry over from case to case. The embedding case is first, so it
    // starts from an empty cell and must create a requester; the next case then has to bring the
    // count back to 0.
    for (const Case& c : cases) {
        requesterCalls.clear();
        Button(1).Lines[0] = c.line0;
        bank->SetButtons();
        EXPECT_EQ(IsSet(app.CellHasRequester[0]), c.embeds) << c.line0;
        EXPECT_EQ(app.EmbeddedRequesterCount, c.embeds ? 1 : 0) << c.line0;
        if (c.embeds) {
            EXPECT_EQ(requesterCalls, (std::vector<std::string>{"create 0", "init 0 1 " + c.line0.substr(4)}));
        }
    }
    // The line gone, the requester is removed.
    Button(1).Lines[0] = "*??*ab";
    bank->SetButtons();
    requesterCalls.clear();
    Button(1).Lines[0] = "plain";
    bank->SetButtons();
    EXPECT_EQ(requesterCalls, (std::vector<std::string>{"remove 0"}));
    EXPECT_EQ(app.EmbeddedRequesterCount, 0);
}

TEST_F(Bank, NoFurtherRequesterOnceAHundredAreLoadedAndCellsPastTheGridLoseTheirs) {
    Button(1).Lines[0] = "*??*ab";
    // Only the counter is set to the limit, with nothing really loaded, because the counter is
    // what decides whether cell 0 may get a requester.
    app.EmbeddedRequesterCount = kMaxEmbeddedRequesters;
    bank->SetButtons();
    EXPECT_TRUE(requesterCalls.empty());

    // Cells outside the grid, up to the last one, give their requesters back.
    app.EmbeddedRequesterCount = 2;
    app.CellHasRequester[610] = kTrue;
    app.CellHasRequester[611] = kTrue;
    bank->SetButtons();
    EXPECT_FALSE(IsSet(app.CellHasRequester[611]));
    EXPECT_FALSE(IsSet(app.CellHasRequester[610]));
    EXPECT_EQ(requesterCalls, (std::vector<std::string>{"create 0", "init 0 1 ab", "remove 610", "remove 611"}));
    EXPECT_EQ(app.EmbeddedRequesterCount, 1);
}

TEST_F(Bank, MovingOneSliderMovesTheOtherAndScrollsTheBankByRows) {
    Button(4).Caption = "Four";
    bank->SetButtons();
    // SetValue runs the change handler by itself. One step is one row of three buttons, so value 1
    // makes 3 the first visible index and label 0 shows button 4.
    form.VSlider[0].SetValue(1);
    EXPECT_EQ(form.VSlider[1].Value(), 1);
    EXPECT_EQ(app.FirstVisibleButton, 3);
    EXPECT_EQ(form.LabelCommand[0].Caption(), "Four");
    EXPECT_EQ(app.SlidersSynced, kFalse);

    // Dragging the thumb redraws live without loading requesters; the release loads them.
    Button(7) = Def("Seven");
    Button(7).Lines[0] = "*??*req";
    requesterCalls.clear();
    // Without the flag, SetValue would already redraw the bank and load the requester, and the
    // scroll event below would have nothing left to prove.
    app.CommandBusy = kTrue;  // the thumb moved: the value changes without the handler
    form.VSlider[0].SetValue(2);
    app.CommandBusy = kFalse;
    form.VSlider[0].FireScroll();
    EXPECT_EQ(app.FirstVisibleButton, 6);
    EXPECT_EQ(form.VSlider[1].Value(), 2);
    EXPECT_EQ(form.LabelCommand[0].Caption(), "Seven");
    EXPECT_TRUE(requesterCalls.empty());
    form.VSlider[0].FireChange();
    // Value 2 puts button 7 into cell 0, so the call names cell 0 and button 7: the first number
    // is the place in the grid, the second the button.
    EXPECT_EQ(requesterCalls, (std::vector<std::string>{"create 0", "init 0 7 req"}));
}

// The new extra height is worked out on release from the distance between the splitter and the
// menu line, which stays at 500 pixels. A right click ignores the distance and sets the height
// back to 0.
TEST_F(Bank, TheSplitterKeepsTheBankBetweenItsLimits) {
    form.CommandMenuLine.SetTop(500);
    struct Case {
        int button;
        double splitterTop;
        double before;
        double expected;
    };
    // The upper limit depends on the height inside the form, so it is read from the form instead
    // of being written as a fixed number.
    const double inner = form.ScaleHeight();
    // For the second case 500 - 478 is 22, and two pixels are taken off to give 20. A splitter at
    // 700 would give -202 and stops at -95; one at -5000 stops at the inner height less 332.
    const Case cases[] = {
        {ui::kRightButton, 100, 55, 0},
        {ui::kLeftButton, 478, 0, 20},                       // dragged 20 pixels up
        {ui::kLeftButton, 700, 0, -95},                      // far down
        {ui::kLeftButton, -5000, 0, inner - 132 - 200},      // far up
    };
    changes.Clear();
    for (const Case& c : cases) {
        // Both values are set anew for each case, so no result depends on the one before it.
        app.Opt.BankExtraHeight = c.before;
        form.CommandDragAdd.SetTop(c.splitterTop);
        form.CommandDragAdd.UserMouseUp(c.button, 0, 0, 0);
        EXPECT_DOUBLE_EQ(app.Opt.BankExtraHeight, c.expected) << c.splitterTop;
    }
    // One layout change is reported per release, including the reset by the right button and the
    // two releases that hit a limit.
    EXPECT_EQ(changes.Starting("Option Layout").size(), 4u);

    // Dragging moves the splitter by the mouse's distance.
    form.CommandDragAdd.SetTop(300);
    // The mouse distance is in twips and the splitter's top in pixels: -150 / 15 is -10, so 300
    // becomes 290.
    form.CommandDragAdd.UserMouseMove(ui::kLeftButton, 0, 0, -150);
    EXPECT_EQ(form.CommandDragAdd.Top(), 290);
}

TEST_F(Bank, AClickRunsTheLayerOfTheMouseButtonWhenReleasedOnTheLabel) {
    std::vector<std::string> runs;
    // The replaced rows record the button number and the layer that is active while the command
    // runs. The code is captured by value, since the loop variable is gone by the time a click
    // calls the row.
    for (int16_t code : {6, 8})
        Rows.Set(code, [&runs, code](App& a, int16_t index) {
            runs.push_back(std::to_string(code) + " button " + std::to_string(index) + " layer " +
                           std::to_string(a.ExecBank));
        });
    Button(2).Command = 6;
    Button(2, 1).Command = 8;
    bank->SetButtons();

    struct Case {
        const char* what;
        int down, up;
        double x;
        std::vector<std::string> runs;
    };
    // Labels are 90 pixels wide, so x = 95 lies outside and runs nothing. A release also has to
    // come from the same button as the press, and the middle button has no layer.
    const Case cases[] = {
        {"left", ui::kLeftButton, ui::kLeftButton, 5, {"6 button 2 layer 0"}},
        {"right", ui::kRightButton, ui::kRightButton, 5, {"8 button 2 layer 1"}},
        {"released outside", ui::kLeftButton, ui::kLeftButton, 95, {}},
        {"other button released", ui::kLeftButton, ui::kRightButton, 5, {}},
        {"middle", ui::kMiddleButton, ui::kMiddleButton, 5, {}},
    };
    for (const Case& c : cases) {
        runs.clear();
        form.LabelCommand[1].UserMouseDown(c.down, 0, c.x * 15, 75);
        form.LabelCommand[1].UserMouseUp(c.up, 0, c.x * 15, 75);
        EXPECT_EQ(runs, c.runs) << c.what;
        EXPECT_TRUE(app.ExecBank == 0 || app.ExecBank == 1) << c.what;
        // Whatever the press did to the look of the label, the release must bring back the colour
        // of layer 0, even when no command ran.
        EXPECT_EQ(form.LabelCommand[1].BackColor(), static_cast<ui::Color>(Button(2).BackColor)) << c.what;
    }

    // Within the second the drive pop-up closed, the click is dropped.
    app.DriveDialogClosedTime = static_cast<int32_t>(Now);
    runs.clear();
    Click(1, ui::kLeftButton);
    EXPECT_TRUE(runs.empty());
}

TEST_F(Bank, HoldingTheRightButtonShowsTheRightLayerWhenItHasACommand) {
    Button(1) = Def("Left");
    Button(1).BackColor = 0x111111;
    Button(1, 1) = Def("Right", 8);
    Button(1, 1).BackColor = 0x222222;
    // This button has no command on its right layer, so holding the right button must leave its
    // caption alone.
    Button(2).Caption = "Only left";
    bank->SetButtons();
    form.LabelCommand[0].UserMouseDown(ui::kRightButton, 0, 75, 75);
    EXPECT_EQ(form.LabelCommand[0].Caption(), "Right");
    EXPECT_EQ(form.LabelCommand[0].BackColor(), 0x222222u);
    // Label 0 is still held while label 1 is pressed, so the release below also shows that label 0
    // recovers its left layer after a press elsewhere.
    form.LabelCommand[1].UserMouseDown(ui::kRightButton, 0, 75, 75);
    EXPECT_EQ(form.LabelCommand[1].Caption(), "Only left");
    form.LabelCommand[0].UserMouseUp(ui::kRightButton, 0, 75, 75);
    EXPECT_EQ(form.LabelCommand[0].Caption(), "Left");
}

TEST_F(Bank, ShiftClickShowsWhatTheButtonDoes) {
    Button(1) = Def("Copy", 6);
    Button(2) = Def("Pack", 255);
    Button(2).Shortcut = "CTRL P";
    Button(2).Lines[0] = "zip {s}";
    Button(2).Lines[3] = "echo done";
    bank->SetButtons();
    Click(0, ui::kLeftButton, ui::kShiftMask);
    // Ctrl asks for the information just as Shift does. Three clicks give two messages, because
    // the third button has no command.
    Click(1, ui::kLeftButton, ui::kCtrlMask);
    Click(2, ui::kLeftButton, ui::kShiftMask);  // no command: nothing shown
    ASSERT_EQ(Host.Messages.size(), 2u);
    EXPECT_EQ(Host.Messages[0], "Copy\rShortcut:  NONE!\r(" + app.Language.Description(6) + ")\r\r");
    EXPECT_EQ(Host.Messages[1], "Pack\rShortcut: CTRL P\r(External Command)\r\rzip {s}\recho done\r");
    EXPECT_EQ(Windows.MessageBoxes().back().Title, "Button Information");
}

TEST_F(Bank, ACommandThatEndsAbnormallyIsReportedAndTheWindowTakesInputAgain) {
    // The row leaves a depth of 2, which the report names as level 1. After the report both the
    // depth and the busy flag must be cleared, or the window would go on refusing input.
    Rows.Set(6, [](App& a, int16_t) { a.CommandDepth = 2; });  // returned without unwinding
    Rows.Set(8, [](App& a, int16_t) { a.TetrisRunning = kTrue; });  // starts the game
    Button(1).Command = 6;
    Button(2).Command = 8;
    bank->SetButtons();

    Click(0, ui::kLeftButton);
    ASSERT_EQ(Host.Messages.size(), 1u);
    const std::string expected = "Forced Logging: Some command must have ended with error. Command was " +
                                 app.Language.Description(6) + " Try setting MasterMode ! Level is 1";
    EXPECT_EQ(Host.Messages[0], expected);
    EXPECT_NE(DebugLogText().find(expected), std::string::npos);  // without test mode
    EXPECT_EQ(app.CommandDepth, 0);
    EXPECT_EQ(app.CommandBusy, kFalse);

    // The game keeps the command flag; the click clears it without a report.
    changes.Clear();
    // The message count stays at 1, the report of the first click, and the log is searched as a
    // whole, so neither click may have written the error text.
    Click(1, ui::kLeftButton);
    EXPECT_EQ(app.CommandBusy, kFalse);
    EXPECT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(changes.Starting("Counts").empty());
    EXPECT_EQ(DebugLogText().find("certainly an ERROR"), std::string::npos);
}

TEST_F(Bank, ShortcutsMatchWithoutBlanksInAnyCaseLayerZeroFirst) {
    std::vector<std::string> runs;
    for (int16_t code : {8, 9, 10})
        Rows.Set(code, [&runs, code](App& a, int16_t index) {
            runs.push_back(std::to_string(code) + "/" + std::to_string(index) + "/" + std::to_string(a.ExecBank));
        });
    // Index 0 is searched as well. A text in its shortcut keeps it from matching as an empty one
    // until the end of the test clears it.
    Button(0).Shortcut = "none";
    Button(3).Shortcut = "ctrl  p";
    Button(3).Command = 8;
    // The same key as button 3, but on layer 1. Button 2 has the lower number and still loses,
    // because layer 0 is searched through all buttons before layer 1.
    Button(2, 1).Shortcut = "CTRL P";
    Button(2, 1).Command = 9;
    Button(5, 1).Shortcut = "F5";
    Button(5, 1).Command = 10;
    // Cell 4 belongs to button 5. Marking the cell is enough for the search to ask its requester,
    // which may take the key for itself.
    app.CellHasRequester[4] = kTrue;
    std::vector<std::string> asked;
    requesters->On.EmbeddedRequesterShortcut = [&](int k, std::string_view key) {
        asked.push_back(std::to_string(k) + " " + std::string(key));
        return key == "F5";
    };

    struct Case {
        int shift, key;
        std::vector<std::string> runs;
        std::vector<std::string> asked;
    };
    // Ctrl+P stops at button 3 before cell 4 is reached, so nobody is asked. F5 is taken by the
    // requester during the layer 0 search, so button 5 never runs it. Nobody takes Alt+Q, so the
    // requester is asked once for each layer.
    const Case cases[] = {
        {ui::kCtrlMask, 'P', {"8/3/0"}, {}},
        {0, 116, {}, {"4 F5"}},  // the requester answers before layer 1
        {ui::kAltMask, 'Q', {}, {"4 ALTQ", "4 ALTQ"}},
    };
    for (const Case& c : cases) {
        runs.clear();
        asked.clear();
        bank->ExecuteHotkey(c.shift, c.key);
        EXPECT_EQ(runs, c.runs) << c.key;
        EXPECT_EQ(asked, c.asked) << c.key;
    }

    // Layer 1 runs with its own layer; a key without a name runs the first empty shortcut.
    requesters->On.EmbeddedRequesterShortcut = nullptr;
    runs.clear();
    bank->ExecuteHotkey(0, 116);
    Button(0).Shortcut.clear();
    Button(0).Command = 9;
    bank->ExecuteHotkey(0, 17);
    EXPECT_EQ(runs, (std::vector<std::string>{"10/5/1", "9/0/0"}));
}

TEST_F(Bank, CopyByShortcutWithNothingSelectedTakesTheCursorEntryOnce) {
    SetListing(0, {{"a.txt"}, {"b.txt"}, {"c.txt"}});
    app.Sides[0].CursorRow = 1;
    std::vector<std::string> copied;
    // The row looks at the selection while the command runs, since the entry under the cursor is
    // selected only for that time and is free again afterwards.
    Rows.Set(6, [&](App& a, int16_t) {
        for (const DirEntry& e : a.Sides[0].DirEntries)
            if (IsSet(e.Selected)) copied.push_back(e.Name);
    });
    Button(3).Shortcut = "F9";
    Button(3).Command = 6;
    bank->ExecuteHotkey(0, 120);
    EXPECT_EQ(copied, (std::vector<std::string>{"b.txt"}));
    EXPECT_FALSE(IsSet(app.Sides[0].DirEntries[1].Selected));

    // With a selection the command takes it, and it stays.
    copied.clear();
    // The cursor still stands on b.txt, so copying only c.txt shows that an existing selection
    // keeps the cursor entry out.
    app.Sides[0].DirEntries[2].Selected = kTrue;
    bank->ExecuteHotkey(0, 120);
    EXPECT_EQ(copied, (std::vector<std::string>{"c.txt"}));
    EXPECT_TRUE(IsSet(app.Sides[0].DirEntries[2].Selected));
}

// A settings file with a full bank: both layers, colours, fonts, pictures, shortcuts and an
// embedded requester, shown on a grid of 3 by 2 as the file sets it.
TEST_F(Bank, ASettingsFileWithButtonsShowsThem) {
    const std::string data = std::string(ZARVIK_TEST_DATA_DIR) + "/commands/";
    // Copies byte for byte in binary mode, as pictures must not have their line ends changed.
    auto copy = [&](const std::string& from, const std::string& to) {
        std::ifstream in(data + from, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        Tmp.write(to, s.str());
    };
    copy("bank.cfg", "prog/bank.cfg");
    copy("pics/copy.png", "prog/pics/copy.png");
    copy("pics/side.bmp", "prog/pics/side.bmp");
    // Pictures and requester files are named from the program directory.
    platform::SetProgramDirectory(TempPath + "\\prog");
    // The program directory is shared by the whole process. A failed ASSERT returns from the test
    // at once, and the destructor puts the directory back even then, so later tests are not
    // affected.
    struct Reset {
        ~Reset() { platform::SetProgramDirectory(""); }
    } reset;
    app.Opt.ConfigFile = TempPath + "\\prog\\bank.cfg";
    LoadConfiguration(app);
    // These stop the test on failure, because the cells compared below make sense only for a 3 by
    // 2 grid with pictures allowed.
    ASSERT_EQ(app.Opt.ButtonColumns, 3);
    ASSERT_EQ(app.Opt.ButtonRows, 2);
    ASSERT_EQ(app.Opt.AllowPictures, 1);
    bank->SetButtons();

    struct Cell {
        std::string caption, font;
        double size;
        bool italic, bold;
        ui::Color fore, back;
        std::string picture;
    };
    // Expected cells in label order, with picture paths relative to the test's directory. An empty
    // path means that no image may be shown, either because the button names none or because its
    // file is missing.
    const Cell cells[] = {
        {"Copy", "Arial", 10, false, true, 0x000000, 0x00FFFF, "\\prog\\pics\\copy.png"},
        {"Other side", "Courier New", 12, true, false, 0xFFFFFF, 0x800000, "\\prog\\pics\\side.bmp"},
        {"Pack", "Arial", 9, false, false, 0x0000FF, 0xC0C0C0, ""},
        {"Form", "Arial", 8, false, false, 0, 0xC0C0C0, ""},
        {"Top", "Arial", 8, false, false, 0x008000, 0xFFFFFF, ""},  // its picture is missing
        {"Bottom", "Arial", 8, false, false, 0x008000, 0xFFFFFF, ""},
    };
    for (int k = 0; k < 6; ++k) {
        const Cell& c = cells[k];
        const ui::Label& l = form.LabelCommand[k];
        EXPECT_EQ(l.Caption(), c.caption);
        EXPECT_EQ(l.FontName(), c.font) << c.caption;
        EXPECT_EQ(l.FontSize(), c.size) << c.caption;
        EXPECT_EQ(l.FontItalic(), c.italic) << c.caption;
        EXPECT_EQ(l.FontBold(), c.bold) << c.caption;
        EXPECT_EQ(l.ForeColor(), c.fore) << c.caption;
        EXPECT_EQ(l.BackColor(), c.back) << c.caption;
        EXPECT_EQ(form.ImageLabel[k].Picture(), c.picture.empty() ? "" : TempPath + c.picture) << c.caption;
    }
    // The fourth button sits in cell 3. Its requester path arrives complete, with the program
    // directory put in front of the name.
    EXPECT_EQ(requesterCalls, (std::vector<std::string>{"create 3", "init 3 4 " + TempPath + "\\prog\\forms\\ask.zrq"}));

    std::vector<std::string> runs;
    for (int16_t code : {7, 26})
        Rows.Set(code, [&runs, code](App& a, int16_t index) {
            runs.push_back(std::to_string(code) + "/" + std::to_string(index) + "/" + std::to_string(a.ExecBank));
        });
    // The two keys reach both layers of the loaded bank: Ctrl+O runs button 2 on layer 0, and
    // Shift with key 116 runs button 1 on layer 1.
    bank->ExecuteHotkey(ui::kCtrlMask, 'O');
    bank->ExecuteHotkey(ui::kShiftMask, 116);
    EXPECT_EQ(runs, (std::vector<std::string>{"26/2/0", "7/1/1"}));
}

TEST_F(Bank, TheArgumentComesFromTheCommandElseFromTheButtonsFirstLine) {
    Button(4).Lines[0] = "left line";
    Button(4, 1).Lines[0] = "right line";
    struct Case {
        std::string argument;
        Flag has;
        int16_t layer;
        std::string expected;
    };
    // A command's argument counts only when its flag is set and its text is not empty. Otherwise
    // the first line of the button is taken from the layer in ExecBank, so layer 1 gives "right
    // line".
    const Case cases[] = {
        {"given", kTrue, 0, "given"},
        {"", kTrue, 0, "left line"},
        {"given", kFalse, 0, "left line"},
        {"", kFalse, 1, "right line"},
    };
    for (const Case& c : cases) {
        app.CommandArgument = c.argument;
        app.CommandHasArgument = c.has;
        app.ExecBank = c.layer;
        EXPECT_EQ(GetButtonArgument(app, 4), c.expected) << c.argument << " " << c.has;
    }
}

TEST_F(Bank, WithoutFramesTheLabelUnderTheMouseGetsABorder) {
    form.LabelCommand[1].UserMouseMove(0, 0, 15, 15);
    EXPECT_EQ(form.LabelCommand[1].BorderStyle(), 0);  // the frames are on: no hover border

    // With the frames off, at most one label has the border: entering label 2 must take it away
    // from label 1.
    app.Opt.DrawBorder = 0;
    form.LabelCommand[1].UserMouseMove(0, 0, 15, 15);
    form.LabelCommand[2].UserMouseMove(0, 0, 15, 15);
    EXPECT_EQ(form.LabelCommand[1].BorderStyle(), 0);
    EXPECT_EQ(form.LabelCommand[2].BorderStyle(), 1);
    // This is the index of the label, not the number of the button shown in it, and -1 means that
    // no label is under the mouse.
    EXPECT_EQ(app.HoveredButton, 2);
    bank->ClearHoveredButton();
    EXPECT_EQ(form.LabelCommand[2].BorderStyle(), 0);
    EXPECT_EQ(app.HoveredButton, -1);
}

}  // namespace
}  // namespace zarvik::test

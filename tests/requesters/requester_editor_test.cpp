// The requester editor window on a headless window system: its caption, layout, lists and
// fields, the dialogs behind its fields, and closing it.
#include <gtest/gtest.h>

#include <functional>

#include "design_fixture.h"
#include "requesters/requester_dialogs_provider.h"
#include "requesters/requester_editor.h"
#include "support/test_app.h"

namespace zarvik::requesters {
namespace {

// The tests write a requester file to the T: drive, open the editor on it and act as the user
// would: choosing list entries, typing into fields, pressing buttons, dragging. Each step is then
// checked on up to three sides, the editor's fields and lists, the model and controls of its
// preview, and the text of the file, because these change at different moments. Sizes of windows
// and controls are in twips, 15 to the pixel, while the file and the editor's fields hold pixels.
// Flags of the editor use -1 for true and 0 for false.
constexpr const char* kRequester =
    "TITLE Ask\r\nSIZE 300,200\r\n"
    "BUTTON\r\nLEFT 10\r\nTOP 170\r\nWIDTH 60\r\nHEIGHT 20\r\nCAPTION Cancel\r\nEND\r\n"
    "BUTTON\r\nLEFT 80\r\nCAPTION One\r\nTYPE COMMAND\r\nFUNCTION one\r\nEND\r\n"
    "BUTTON\r\nLEFT 150\r\nCAPTION Two\r\nTYPE COMMAND\r\nFUNCTION two {T1}\r\nID 7\r\nEND\r\n"
    "LABEL\r\nLEFT 5\r\nTOP 10\r\nWIDTH 50\r\nHEIGHT 15\r\nCAPTION L0\r\nEND\r\n"
    "LABEL\r\nTOP ++20\r\nCAPTION L1\r\nEND\r\n"
    "LABEL\r\nTOP ++20\r\nCAPTION L2\r\nEND\r\n"
    "TEXT\r\nLEFT 60\r\nTOP 10\r\nWIDTH 100\r\nHEIGHT 20\r\nID 1\r\nEND\r\n";

class RequesterEditor : public test::DesignFixture {
protected:
    // The active side's directory is where the file dialogs start, so it gets a value that differs
    // from the program directory and can be told apart from it.
    void SetUp() override {
        DesignFixture::SetUp();
        app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath = "T:\\work";
    }
    // Constructs and shows the editor, then checks that it reports itself ready. The editor works
    // on the fixture's app, window system and window, so the returned pointer must be dropped
    // before the fixture goes.
    std::unique_ptr<RequesterDesign> Open(const std::string& path) {
        auto editor = std::make_unique<RequesterDesign>(app_, ws_, window_, path);
        editor->Show();
        EXPECT_EQ(editor->EditorReady, -1);
        return editor;
    }
    static std::vector<std::string> Entries(const ui::ComboBox& list) { return list.Items(); }
    // Selects by caption, so the tests do not depend on the order of the types. A name that is not
    // in the list gives an index one past its last entry.
    void ChooseType(RequesterDesign& e, const std::string& name) {
        const auto& items = e.ComboTypes.Items();
        e.ComboTypes.UserSelect(static_cast<int>(std::find(items.begin(), items.end(), name) - items.begin()));
    }
    // The index counts within the chosen type only, so ChooseType has to come first: that choice
    // is what fills this list.
    void ChooseElement(RequesterDesign& e, int index) { e.ComboControls.UserSelect(index); }
    // Switches to the requester panel.
    void RequesterPanel(RequesterDesign& e) {
        // Command[5] toggles between the two panels. The test before the click lets a caller ask
        // for the requester panel when it already shows without being thrown back to the element
        // panel.
        if (IsSet(e.ShowElementPanel)) e.Command[5].UserClick();
    }
};

TEST_F(RequesterEditor, OpensOnTheFileWithTheElementPanel) {
    auto editor = Open(Write("ask.req", kRequester));
    EXPECT_EQ(editor->Caption(), "Requester Design - T:\\ask.req - Work only on copies !");
    EXPECT_EQ(editor->ShowElementPanel, -1);
    EXPECT_TRUE(editor->TextProperties[16].Visible());
    // Command[1] writes the requester's own fields and is hidden while the element panel shows.
    EXPECT_FALSE(editor->Command[1].Visible());
    EXPECT_EQ(editor->LabelProperties[0].Caption(), "Caption");
    EXPECT_EQ(editor->LabelProperties[12].Caption(), "Max/F.col");
    EXPECT_EQ(editor->LabelProperties[16].Caption(), "UseBackgr.");
    EXPECT_EQ(Entries(editor->ComboTypes),
              (std::vector<std::string>{"Button", "Check", "Label", "Text", "Combo", "Geometry", "Variable"}));
    EXPECT_EQ(editor->ComboTypes.ListIndex(), -1);
    // The preview is dereferenced right after this, so a missing one must end the test here.
    ASSERT_NE(editor->Preview(), nullptr);
    EXPECT_EQ(editor->Preview()->Surface().Width(), 300 * 15);
    EXPECT_EQ(editor->Preview()->Command(2).Caption(), "Two");
    // The requester's TITLE goes to the window that was handed to the editor. The editor's own
    // caption carries the path instead.
    EXPECT_EQ(window_.Caption(), "Ask");
}

// Every control of the window that shows lies inside it, beside or below the preview, and is
// wide enough for its caption.
void ExpectLaidOut(const RequesterDesign& e, ui::HeadlessWindowSystem& ws) {
    const ui::PictureBox& preview = e.Preview()->Surface();
    const double right = preview.Left() + preview.Width();
    const double bottom = preview.Top() + preview.Height();
    for (const ui::Control* c : e.Controls()) {
        // Hidden controls take no room, and controls inside a container are not measured against
        // the window. The preview itself and separator lines are exempt from the rules below.
        if (!c->Visible() || c->Container() != nullptr || c == &preview || c->Kind() == ui::ControlKind::Line) continue;
        const std::string what = c->Name() + "(" + std::to_string(c->Index()) + ")";
        EXPECT_GT(c->Width(), 0) << what;
        EXPECT_GT(c->Height(), 0) << what;
        EXPECT_LE(c->Left() + c->Width(), e.ScaleWidth()) << what;
        EXPECT_LE(c->Top() + c->Height(), e.ScaleHeight()) << what;
        // Being clear in one direction is enough: a control beside the preview may start above its
        // lower edge, and one below it may start left of its right edge.
        EXPECT_TRUE(c->Left() >= right || c->Top() >= bottom) << what << " lies on the preview";
        // The text is measured in pixels and the control in twips, hence the factor. A check box
        // caption of 40 pixels needs (40 + 20) * 15 = 900 twips, a button with the same caption
        // (40 + 8) * 15 = 720.
        double textWidth = ws.TextWidthPx(c->GetFont(), c->DisplayText()) * 15;
        if (c->Kind() == ui::ControlKind::CheckBox) textWidth += 20 * 15;  // the box
        if (c->Kind() == ui::ControlKind::CommandButton) textWidth += 8 * 15;
        // Text and combo boxes may hold more text than they show, so only controls with a fixed
        // caption must be wide enough.
        if (c->Kind() != ui::ControlKind::TextBox && c->Kind() != ui::ControlKind::ComboBox) {
            EXPECT_LE(textWidth, c->Width()) << what << " clips \"" << c->DisplayText() << "\"";
        }
    }
    for (int i = 0; i < kPropertyFields; ++i) {
        EXPECT_LE(e.LabelProperties[i].Left() + e.LabelProperties[i].Width(), e.TextProperties[i].Left()) << i;
    }
}

TEST_F(RequesterEditor, BothPanelsFitBesideSmallAndLargeRequesters) {
    // The small sizes leave the panels taller than the preview, the large one does the opposite,
    // and 2 by 2 is what the editor makes of a size of 0.
    for (const char* body : {"SIZE 100,40\r\n", "SIZE 600,450\r\n", "SIZE 2,2\r\n"}) {
        auto editor = Open(Write("size.req", body));
        SCOPED_TRACE(body);
        ExpectLaidOut(*editor, ws_);
        const double w = editor->Preview()->Surface().Width();
        const double h = editor->Preview()->Surface().Height();
        // The property rows are one field height and a pixel apart, each label two pixels lower.
        EXPECT_EQ(editor->TextProperties[3].Top(), 315 + 3 * 285 + 3 * 15);
        // For row 3 this gives 315 + 855 + 45 = 1215 twips for the field and 1245 for its label.
        EXPECT_EQ(editor->LabelProperties[3].Top(), 315 + 3 * 285 + 5 * 15);
        EXPECT_EQ(editor->LabelProperties[0].Left(), w + 6 * 15);
        EXPECT_EQ(editor->Command[0].Top(), h + 21 * 15);
        EXPECT_GE(editor->Height(), h + 70 * 15);
        RequesterPanel(*editor);
        ExpectLaidOut(*editor, ws_);
        // These places on the requester panel are the same for all three sizes, unlike the command
        // buttons, which move down with the preview's height.
        EXPECT_EQ(editor->Check[3].Top(), 175 * 15);
        EXPECT_EQ(editor->Text[4].Top(), 275 * 15);
        EXPECT_EQ(editor->TextSize[0].Text(), std::to_string(static_cast<int>(w / 15)));
        // ArrangedHeight keeps the height the layout was last made for. It has to match the real
        // height after a panel switch too, or a later drag of the border would start from a wrong
        // base.
        EXPECT_EQ(editor->ArrangedHeight, editor->Height());
    }
}

TEST_F(RequesterEditor, AShiftPressShowsTheElementInTheFieldsAndLists) {
    auto editor = Open(Write("ask.req", kRequester));
    ControlRequester& preview = *editor->Preview();
    // A left press with Shift held picks the element for editing instead of working the button.
    preview.Command(2).UserMouseDown(ui::kLeftButton, ui::kShiftMask, 10, 10);
    EXPECT_EQ(editor->TextProperties[0].Text(), "Two");
    EXPECT_EQ(editor->TextProperties[1].Text(), "two {T1}");
    EXPECT_EQ(editor->TextProperties[3].Text(), "150");
    // The block of this button has no HEIGHT line, yet the field shows the height in use, the same
    // 20 the first button states.
    EXPECT_EQ(editor->TextProperties[6].Text(), "20");
    EXPECT_EQ(editor->TextProperties[7].Text(), "COMMAND");
    EXPECT_EQ(editor->TextProperties[8].Text(), "7");
    // The file names no colour for the button. The field shows the light grey in use as one
    // decimal number, 12632256.
    EXPECT_EQ(editor->TextProperties[15].Text(), std::to_string(RGB(192, 192, 192)));
    EXPECT_EQ(editor->ComboTypes.Text(), "Button");
    EXPECT_EQ(Entries(editor->ComboControls), (std::vector<std::string>{"Button_0", "Button_1", "Button_2"}));
    EXPECT_EQ(editor->ComboControls.Text(), "Button_2");

    // The fields keep the values of the press during the drag, and show the new ones after it.
    preview.Command(2).UserMouseMove(ui::kLeftButton, ui::kShiftMask, 160, 10);
    EXPECT_EQ(editor->TextProperties[3].Text(), "150");
    // Mouse positions are relative to the control, which has already moved with the pointer. The
    // move from 10 to 160 was 150 twips, or 10 pixels; the release at 17.5 is again measured from
    // 10 and adds 7.5 twips, half a pixel. So 150 + 10 + 0.5 = 160.5.
    preview.Command(2).UserMouseUp(ui::kLeftButton, ui::kShiftMask, 17.5, 10);
    EXPECT_EQ(editor->TextProperties[3].Text(), "160.5");
}

TEST_F(RequesterEditor, UpdateControlWritesTheFieldsIntoTheFileAndThePreview) {
    auto editor = Open(Write("ask.req", kRequester));
    ChooseType(*editor, "Button");
    // Choosing the element loads its values into the fields, so the edits below must come after
    // it.
    ChooseElement(*editor, 1);
    EXPECT_EQ(editor->TextProperties[0].Text(), "One");
    editor->TextProperties[3].SetText("10");
    editor->TextProperties[0].SetText("First");
    editor->TextProperties[8].SetText("99999");  // beyond 16 bits: the largest ID
    editor->Command[0].UserClick();
    // The typed 10 is in pixels and the control's place in twips: 10 * 15 = 150.
    EXPECT_EQ(editor->Preview()->Command(1).Left(), 150);
    EXPECT_EQ(editor->Preview()->Command(1).Caption(), "First");
    const std::string text = Read("ask.req");
    // The four lines are searched as one piece, which also fixes their order and the leading
    // space. Height and width come from the fields, since the block in the original file had
    // neither.
    EXPECT_NE(text.find(" Left 10\r\n Height 20\r\n Width 60\r\n Caption First\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ID 32767\r\n"), std::string::npos);
    EXPECT_EQ(editor->Preview()->Model.ButtonElements[2].Caption, "Two") << "no other button changed";
}

TEST_F(RequesterEditor, AddAndDelKeepTheElementListInStep) {
    auto editor = Open(Write("ask.req", kRequester));
    RequesterPanel(*editor);
    ChooseType(*editor, "Geometry");
    EXPECT_TRUE(Entries(editor->ComboControls).empty());
    // Add writes to the file at once with starting values for the new element, so the rectangle is
    // found there without any save.
    editor->Command[2].UserClick();
    EXPECT_EQ(Entries(editor->ComboControls), (std::vector<std::string>{"Geometry_0"}));
    EXPECT_NE(Read("ask.req").find("\r\nRectangle 1,1,30,1\r\n"), std::string::npos);

    ChooseType(*editor, "Label");
    ChooseElement(*editor, 1);
    // Deleting the middle label moves the last one from index 2 to 1. The names in the list are
    // numbered afresh, so the caption is needed to tell which label went.
    editor->Command[3].UserClick();
    EXPECT_EQ(Entries(editor->ComboControls), (std::vector<std::string>{"Label_0", "Label_1"}));
    EXPECT_EQ(editor->Preview()->Model.LabelElements[1].Caption, "L2");
    // Update Control right after Del leaves the label that moved up alone.
    editor->Command[0].UserClick();
    EXPECT_EQ(editor->Preview()->Model.LabelElements[1].Caption, "L2");

    // Add with no type and Del with no element chosen do nothing.
    const std::string before = Read("ask.req");
    editor->ComboTypes.SetListIndex(-1);
    editor->Command[2].UserClick();
    editor->Command[3].UserClick();
    // Comparing the whole text shows that neither press changed the file in any place.
    EXPECT_EQ(Read("ask.req"), before);
}

TEST_F(RequesterEditor, AComboIsChosenAgainAfterUpdateSoItsNewItemShows) {
    auto editor = Open(Write("combo.req", "SIZE 200,100\r\nCOMBOBOX\r\nADD a\r\nADD b\r\nEND\r\n"));
    ChooseType(*editor, "Combo");
    ChooseElement(*editor, 0);
    // For a combo, field 0 holds an item to add rather than a caption. Update Control appends it
    // after the items from the file.
    editor->TextProperties[0].SetText("c");
    editor->Command[0].UserClick();
    EXPECT_EQ(editor->Preview()->Combo(0).Items(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(editor->TextProperties[0].Text(), "") << "the item went into the list";
    EXPECT_EQ(editor->ComboControls.Text(), "Combo_0");
}

TEST_F(RequesterEditor, FileDialogsWriteProgramPathsRelativeToTheProgram) {
    auto editor = Open(Write("ask.req", kRequester));
    // The handler reads this variable when the dialog opens, so each assignment below sets the
    // next reply. Empty stands for a cancelled dialog.
    std::string answer;
    std::vector<ui::FileDialogRequest> asked;
    ws_.OnFileDialog([&](const ui::FileDialogRequest& r) -> std::optional<std::string> {
        asked.push_back(r);
        // Arranging is set for as long as the dialog is open and must be back at 0 afterwards,
        // also checked below.
        EXPECT_EQ(editor->Arranging, -1);
        if (answer.empty()) return std::nullopt;
        return answer;
    });
    RequesterPanel(*editor);
    // The program prefix is accepted in any case and resolved for the dialog, so its file name
    // reads T:\prog\old.bmp.
    editor->Text[2].SetText("ZARVIK:\\old.bmp");
    // The folder matches the program directory in spite of its upper case. Only that part is
    // replaced, and the rest of the path keeps its own case.
    answer = "T:\\PROG\\Pics\\back.bmp";
    editor->Text[2].UserDblClick();
    EXPECT_EQ(editor->Text[2].Text(), "Zarvik:\\Pics\\back.bmp");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Title, "Select file");
    EXPECT_EQ(asked[0].InitialDir, "T:\\work");
    EXPECT_EQ(asked[0].FileName, "T:\\prog\\old.bmp");
    EXPECT_EQ(asked[0].Filter, "All Files (*.*)|*.*");
    EXPECT_EQ(asked[0].Flags, 4096);
    EXPECT_FALSE(asked[0].Save);
    EXPECT_EQ(editor->Arranging, 0);

    // This folder merely starts with the same letters as the program directory, so the path must
    // stay absolute.
    answer = "T:\\prog2\\back.bmp";
    editor->Text[1].UserDblClick();
    EXPECT_EQ(editor->Text[1].Text(), "T:\\prog2\\back.bmp");
    answer.clear();  // cancelled: the field stays
    editor->Text[1].UserDblClick();
    EXPECT_EQ(editor->Text[1].Text(), "T:\\prog2\\back.bmp");

    editor->Command[5].UserClick();  // back to the element panel
    editor->TextProperties[1].SetText("notepad.exe");
    // In the function field the chosen file is added after the command as its argument, with a
    // space between, instead of replacing the text.
    answer = "C:\\a.txt";
    editor->TextProperties[1].UserDblClick();
    EXPECT_EQ(editor->TextProperties[1].Text(), "notepad.exe C:\\a.txt");
    answer = "T:\\prog\\x.bmp";
    editor->TextProperties[10].UserDblClick();
    EXPECT_EQ(editor->TextProperties[10].Text(), "Zarvik:\\x.bmp");
    editor->TextProperties[0].UserDblClick();  // no dialog behind the caption
    // The five are Text[2] once, Text[1] twice, and the fields 1 and 10 of the element.
    EXPECT_EQ(asked.size(), 5u);
}

TEST_F(RequesterEditor, ColourFieldsOpenTheColourDialogOnTheirValue) {
    auto editor = Open(Write("ask.req", kRequester));
    std::optional<ui::Color> answer = ui::RGB(1, 2, 3);
    std::vector<ui::Color> presets;
    ws_.OnColorDialog([&](ui::Color initial) {
        presets.push_back(initial);
        return answer;
    });
    editor->TextProperties[14].SetText("255");
    editor->TextProperties[14].UserDblClick();
    EXPECT_EQ(editor->TextProperties[14].Text(), std::to_string(RGB(1, 2, 3)));
    answer.reset();
    // The dialog gets the number at the start of the text, 65280, with the spaces before it and
    // the word after it ignored. Cancelling leaves the text exactly as typed.
    editor->TextProperties[15].SetText("  65280 green");
    editor->TextProperties[15].UserDblClick();
    EXPECT_EQ(editor->TextProperties[15].Text(), "  65280 green");
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(presets[0], 255u);
    EXPECT_EQ(presets[1], 65280u);
}

TEST_F(RequesterEditor, SetAndTheWindowBorderSizeThePreview) {
    auto editor = Open(Write("ask.req", kRequester));
    RequesterPanel(*editor);
    // A size of 0 is raised to 2 pixels in both directions, and the field then shows the size
    // really used.
    editor->TextSize[0].SetText("0");
    editor->TextSize[1].SetText("0");
    editor->Command[4].UserClick();
    EXPECT_EQ(editor->Preview()->Surface().Width(), 2 * 15);
    EXPECT_EQ(editor->Preview()->Surface().Height(), 2 * 15);
    EXPECT_EQ(editor->TextSize[0].Text(), "2");

    // The sums below start from a width of 300, so the preview is brought back to it first.
    editor->TextSize[0].SetText("300");
    editor->TextSize[1].SetText("200");
    editor->Command[4].UserClick();
    EXPECT_EQ(editor->Preview()->Surface().Width(), 300 * 15);
    const double panel = editor->Check[0].Left();
    // The user drags the right border 50 pixels outwards.
    editor->SizeChangedBySystem(editor->Width() + 50 * 15, editor->Height());
    // The whole drag goes to the preview: 4500 + 750 = 5250 twips. Button Two, at 150 of 300
    // pixels, keeps its share of the width and ends at 2250 * 350 / 300 = 2625 twips.
    EXPECT_EQ(editor->Preview()->Surface().Width(), 350 * 15);
    EXPECT_EQ(editor->Check[0].Left(), panel + 50 * 15);
    EXPECT_EQ(editor->ArrangedWidth, editor->Width());
    // The controls follow the preview's size.
    EXPECT_NEAR(editor->Preview()->Command(2).Left(), 150 * 15 * 350.0 / 300, 1e-6);

    // What was typed in the requester fields and not applied comes back from the preview.
    editor->Text[0].SetText("Typed");
    editor->SizeChangedBySystem(editor->Width() + 15, editor->Height());
    // Arranging the window fills the requester fields again, so the typed title gives way to the
    // one in the preview.
    EXPECT_EQ(editor->Text[0].Text(), "Ask");
}

// The window's lower border grows and shrinks the preview by as much as the pointer moves,
// however many steps the drag takes; the field panel keeps the window from getting shorter
// than it.
TEST_F(RequesterEditor, TheLowerBorderDragsThePreviewAlongWithThePointer) {
    struct Case {
        const char* body;
        std::vector<double> stepsPx;  // window heights during the drag, pixels from the first
        double previewPx;             // the preview's height after the last step
        double windowPx;              // the window's height then, pixels from the first
    } cases[] = {
        {"SIZE 300,450\r\n", {10, 30, 50}, 500, 50},
        {"SIZE 300,450\r\n", {-20}, 430, -20},
        // A short requester beside the taller panel: the same step again changes nothing.
        {"SIZE 300,40\r\n", {12, 12, 24, 36}, 76, 36},
        {"SIZE 300,40\r\n", {-30, -30}, 40, 0},
    };
    for (const Case& c : cases) {
        auto editor = Open(Write("drag.req", c.body));
        SCOPED_TRACE(c.body);
        const double first = editor->Height();
        for (double step : c.stepsPx) editor->SizeChangedBySystem(editor->Width(), first + step * 15);
        EXPECT_EQ(editor->Preview()->Surface().Height(), c.previewPx * 15);
        EXPECT_EQ(editor->Height(), first + c.windowPx * 15);
        EXPECT_EQ(editor->ArrangedHeight, editor->Height());
        ExpectLaidOut(*editor, ws_);
    }
}

TEST_F(RequesterEditor, RequesterFieldsReachTheFileWithTheNextWrite) {
    auto editor = Open(Write("ask.req", kRequester));
    RequesterPanel(*editor);
    editor->Text[0].SetText("New title");
    // This box stands for the NoResize line. Like the title, it reaches the file only with the
    // press of Command[1].
    editor->Check[1].SetValue(1);
    editor->Command[1].UserClick();
    const std::string text = Read("ask.req");
    EXPECT_NE(text.find("NoResize\r\n"), std::string::npos);
    EXPECT_NE(text.find("Title New title\r\n"), std::string::npos);
    // The line break in front ties the search to the start of a line.
    EXPECT_EQ(text.find("\r\nBackground"), std::string::npos) << "the requester still has no colour of its own";
}

TEST_F(RequesterEditor, ClosingWithChangesAsksAndKeepsTheFileUnlessTold) {
    // This must equal what Write puts on the drive, header line included, because whole files are
    // compared below.
    const std::string original = std::string("ZARVIK REQUESTER\r\n") + kRequester;
    struct Case {
        int answer;
        bool closed;
        bool written;
    } cases[] = {{ui::mb::Cancel, false, false}, {ui::mb::No, true, false}, {ui::mb::Yes, true, true}};
    for (const Case& c : cases) {
        // The file is written anew for each answer, and each round installs its own handler, since
        // the handler refers to variables of that round.
        auto editor = Open(Write("ask.req", kRequester));
        int asked = 0;
        ws_.OnMessageBox([&](const ui::MessageBoxRequest&) {
            ++asked;
            return c.answer;
        });
        // A drag changes the preview but writes nothing.
        editor->Preview()->Label(0).UserMouseDown(ui::kLeftButton, ui::kShiftMask, 0, 0);
        // The 300 twips are 20 pixels, so the label goes from 5 to 25, the value expected in the
        // file after Yes.
        editor->Preview()->Label(0).UserMouseUp(ui::kLeftButton, ui::kShiftMask, 300, 0);
        EXPECT_EQ(editor->UnloadForm(ui::UnloadMode::FormControlMenu), c.closed) << c.answer;
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Read("ask.req") != original, c.written) << c.answer;
        if (c.written) {
            EXPECT_NE(Read("ask.req").find("Label\r\n Top 10\r\n Left 25\r\n"), std::string::npos);
        }
    }

    // Nothing changed, or everything written: closed without a question.
    int asked = 0;
    // With Cancel as the answer, a question would also keep the window open, so the two closings
    // below would fail as well as the count.
    ws_.OnMessageBox([&](const ui::MessageBoxRequest&) {
        ++asked;
        return ui::mb::Cancel;
    });
    auto untouched = Open(Write("ask.req", kRequester));
    EXPECT_TRUE(untouched->UnloadForm(ui::UnloadMode::FormControlMenu));
    auto added = Open(Write("ask.req", kRequester));
    RequesterPanel(*added);
    ChooseType(*added, "Check");
    // Add has already written the new check, so nothing is left to ask about.
    added->Command[2].UserClick();
    EXPECT_TRUE(added->UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_EQ(asked, 0);
    // A field typed and not applied yet counts, also across a switch of the panels.
    auto typed = Open(Write("ask.req", kRequester));
    typed->TextProperties[9].SetText("typed");
    RequesterPanel(*typed);
    EXPECT_FALSE(typed->UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_EQ(asked, 1);
}

// What Update Control or Save Requester wrote is saved: closing, by the close box or by
// Escape, asks nothing and closes. A field typed after the last write still counts.
TEST_F(RequesterEditor, WrittenFieldsCloseWithoutAQuestionAndEscapeClosesAsTheCloseBoxDoes) {
    // An edit to make, and whether closing must then ask about it.
    struct Case {
        const char* name;
        std::function<void(RequesterDesign&)> edit;
        bool unsaved;
    };
    const Case cases[] = {
        {"element updated",
         [this](RequesterDesign& e) {
             ChooseType(e, "Button");
             ChooseElement(e, 1);
             e.TextProperties[3].SetText("10");
             e.TextProperties[0].SetText("First");
             e.Command[0].UserClick();
         },
         false},
        {"title updated",
         [this](RequesterDesign& e) {
             RequesterPanel(e);
             e.Text[0].SetText("New title");
             // The title is typed on one panel and written from the other: Update Control writes
             // the requester's fields along with the element's.
             e.Command[5].UserClick();
             e.Command[0].UserClick();
         },
         false},
        {"title saved",
         [this](RequesterDesign& e) {
             RequesterPanel(e);
             e.Text[0].SetText("New title");
             e.Command[1].UserClick();
         },
         false},
        {"typed after the update",
         [this](RequesterDesign& e) {
             ChooseType(e, "Button");
             ChooseElement(e, 1);
             e.TextProperties[0].SetText("First");
             e.Command[0].UserClick();
             e.TextProperties[0].SetText("Second");
         },
         true},
    };
    for (const Case& c : cases) {
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (escape ? " (Escape)" : " (close box)"));
            auto editor = Open(Write("ask.req", kRequester));
            c.edit(*editor);
            // The handler is installed after the edit, so the count covers the closing alone.
            int asked = 0;
            ws_.OnMessageBox([&](const ui::MessageBoxRequest&) {
                ++asked;
                return ui::mb::Cancel;
            });
            if (escape)
                editor->TextProperties[0].UserKey(ui::vk::Escape);
            else
                editor->UnloadForm(ui::UnloadMode::FormControlMenu);
            EXPECT_EQ(asked, c.unsaved ? 1 : 0);
            EXPECT_EQ(editor->IsLoaded(), c.unsaved) << "Cancel keeps it open, nothing to ask closes it";
        }
    }
}

TEST_F(RequesterEditor, AFileThatIsNoRequesterIsLeftAloneUnlessReplacingIsConfirmed) {
    // Written directly, so that the file has no header line.
    tmp_.write("notes.txt", "my notes\r\n");
    std::vector<std::string> prompts;
    ws_.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        prompts.push_back(r.Prompt);
        // Questions offering Yes and No are declined and plain messages are acknowledged, so no
        // press here may replace the file.
        return r.Flags & ui::mb::YesNo ? ui::mb::No : ui::mb::OK;
    });
    auto editor = Open("T:\\notes.txt");
    RequesterPanel(*editor);
    ChooseType(*editor, "Button");
    editor->Command[2].UserClick();
    editor->Command[1].UserClick();
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[0].find("reading requester : my notes") != std::string::npos);
    EXPECT_TRUE(prompts[1].find("not a requester file") != std::string::npos);
    EXPECT_EQ(Read("notes.txt"), "my notes\r\n");
    // Closing asks whether to save; declining the replacement keeps the window open.
    ws_.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        prompts.push_back(r.Prompt);
        // The low three bits of the flags say which buttons the box has. The question with three
        // buttons, whether to save, gets Yes; another question gets No; a plain message gets OK.
        return r.Flags & 7 ? (r.Flags & 7) == ui::mb::YesNoCancel ? ui::mb::Yes : ui::mb::No : ui::mb::OK;
    });
    EXPECT_FALSE(editor->UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_EQ(Read("notes.txt"), "my notes\r\n");
}

TEST_F(RequesterEditor, DesignRequesterShowsTheEditorModallyAndLetsItGo) {
    RequesterDialogsProvider provider(app_);
    // The path of the file to design is handed over in RequestText, which the COMMAND button
    // pressed below then overwrites.
    app_.RequestText = Write("ask.req", kRequester);
    bool shown = false;
    // The handler plays the user while the modal window is open and must close it itself.
    ws_.OnModal("RequesterDesign", [&](ui::Form& f) {
        auto& editor = static_cast<RequesterDesign&>(f);
        shown = true;
        EXPECT_EQ(provider.Editor(), &editor);
        RequesterPanel(editor);
        ChooseType(editor, "Check");
        editor.Command[2].UserClick();
        // The preview's COMMAND buttons answer as they do at run time.
        editor.Preview()->Command(1).UserClick();
        EXPECT_EQ(app_.RequestText, "one");
        EXPECT_TRUE(editor.UnloadForm(ui::UnloadMode::FormControlMenu));
    });
    provider.ShowRequesterDesign();
    // Without this check the test could pass with the window never opened and nothing in the
    // handler run.
    EXPECT_TRUE(shown);
    EXPECT_EQ(provider.Editor(), nullptr);
    EXPECT_NE(Read("ask.req").find("Check\r\n"), std::string::npos);
}

TEST(ProgramRelativePaths, OnlyInsideTheProgramFolder) {
    zarvik::test::TestApp app;
    // The directory is a global setting, so it is cleared at the end of the test.
    platform::SetProgramDirectory("C:\\Prog");
    EXPECT_EQ(ProgramRelativePath(app, "C:\\Prog\\Pics\\back.bmp"), "Zarvik:\\Pics\\back.bmp");
    EXPECT_EQ(ProgramRelativePath(app, "c:\\prog\\back.bmp"), "Zarvik:\\back.bmp");
    EXPECT_EQ(ProgramRelativePath(app, "C:\\Prog2\\back.bmp"), "C:\\Prog2\\back.bmp");
    // The folder itself, with nothing after it, is not rewritten.
    EXPECT_EQ(ProgramRelativePath(app, "C:\\Prog"), "C:\\Prog");
    platform::SetProgramDirectory("");
}

}  // namespace
}  // namespace zarvik::requesters

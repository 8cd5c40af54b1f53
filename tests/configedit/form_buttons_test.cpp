// The button editor opened from the configuration menu: editing and storing a button, the
// shortcut clash, the command-line list, drops between cells, scrolling and button files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_buttons.h"
#include "configedit/form_menue.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// The tests drive the forms through the headless window system and read the result in app.Opt.
// Members are built in the order declared, and app and editor take the ones above them, so that
// order must stay.
class ButtonEditor : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + dir.str());
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        Options& o = app.Opt;
        o.ButtonColumns = 6;
        o.ButtonRows = 5;
        o.ButtonCount = 96;
        ResizeBank(o);
        // Both layers get the same caption, so a test that must tell them apart sets its own data.
        // The caption number equals the bank index, which lets a label show which button it
        // displays.
        for (size_t b = 0; b < o.Buttons.size(); ++b) {
            for (ButtonDef& d : o.Buttons[b]) {
                d = EmptyButton();
                d.Caption = "B" + std::to_string(b);
            }
        }
    }
    // The drive map is not held by the fixture, so without this the next test would still see this
    // one's T: drive.
    void TearDown() override { platform::SetDriveMap(""); }

    // Opens the editor from the menu; act runs while it is shown, then Exit closes it.
    void Edit(const std::function<void(FormButtons&)>& act) {
        // Both handlers have to be in place before ShowConfigMenu. The click on MenuButtons opens
        // the editor and runs act inside that call, so the captured references are still alive and
        // MenuExit comes only after the editor has closed.
        ws.OnModal("FormButtons", [&](ui::Form& f) {
            auto& e = static_cast<FormButtons&>(f);
            act(e);
            e.CommandButtonsExit.UserClick();
        });
        ws.OnModal("FormMenue", [](ui::Form& f) {
            auto& menu = static_cast<FormMenue&>(f);
            menu.MenuButtons.UserClick();
            menu.MenuExit.UserClick();
        });
        editor.ShowConfigMenu();
    }
    // FAIL returns from this helper only; the calling test goes on.
    static void Choose(ui::ComboBox& box, const std::string& text) {
        for (int i = 0; i < box.ListCount(); ++i)
            if (box.List(i) == text) return box.UserSelect(i);
        FAIL() << text << " is not in " << box.Name();
    }
    static void PressEnter(ui::TextBox& box) {
        int key = 13;
        box.FireKeyPress(key);
    }
    // The index b counts from 1 for the buttons shown: unscrolled, LabelButton[n] shows Button(n +
    // 1).
    ButtonDef& Button(int b, int layer = 0) { return app.Opt.Buttons[static_cast<size_t>(b)][static_cast<size_t>(layer)]; }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ConfigEditorProvider editor{app, ws};
};

TEST_F(ButtonEditor, UpdateStoresTheFieldsAndTheArgumentReopensWithTheCaption) {
    // A three-digit size on the neighbour shows that opening it refills the size box.
    Button(5).FontSize = 100;
    Edit([&](FormButtons& e) {
        e.LabelButton[3].UserDblClick();
        EXPECT_EQ(e.Caption(), "Configure Buttons  - Button  4");
        e.TextConfigButtons.SetText("Filter:*.txt");
        Choose(e.ComboButtons, app.Language.Description(46));
        e.ComboSize.SetText("12.5");
        e.CommandCBUpdate.UserClick();
        EXPECT_EQ(e.LabelButton[3].Caption(), "Filter");

        // Going to another button and back makes the fields come from the bank and not from what
        // was typed.
        e.LabelButton[4].UserDblClick();
        EXPECT_EQ(e.ComboSize.Text(), "100");
        e.LabelButton[3].UserDblClick();
        EXPECT_EQ(e.TextConfigButtons.Text(), "Filter:*.txt");
        EXPECT_EQ(e.ComboSize.Text(), "12");
    });
    EXPECT_EQ(Button(4).Caption, "Filter");
    EXPECT_EQ(Button(4).Lines[0], "*.txt");
    EXPECT_EQ(Button(4).Command, 46);
    EXPECT_EQ(Button(4).FontSize, 12);
    EXPECT_EQ(app.Opt.ConfigChanged, kTrue);
}

TEST_F(ButtonEditor, ACapturedShortcutTakenFromOtherButtonsWithOneMessageEach) {
    Button(9, 1).Shortcut = "SHIFT F5";
    Button(20, 0).Shortcut = "shift f5";
    // The edited button's own other layer does not clash with it, so only buttons 9 and 20 are
    // cleared, with two messages.
    Button(5, 1).Shortcut = "SHIFT F5";
    Edit([&](FormButtons& e) {
        e.LabelButton[4].UserDblClick();
        e.CheckShortcut.SetValue(1);
        e.TextCBShortcut.UserKey(ui::vk::F(5), ui::kShiftMask);
        EXPECT_EQ(e.TextCBShortcut.Text(), "SHIFT F5");
        e.CommandCBUpdate.UserClick();
    });
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, app.Language.Text(40));
    EXPECT_EQ(Button(5).Shortcut, "SHIFT F5");
    EXPECT_EQ(Button(5, 1).Shortcut, "SHIFT F5");
    EXPECT_EQ(Button(9, 1).Shortcut, "");
    EXPECT_EQ(Button(20).Shortcut, "");
}

TEST_F(ButtonEditor, CommandLinesAreEditedInPlaceAndAFullListRefusesInsert) {
    ButtonDef& b = Button(2);
    b.Command = kExternalCommandCode;
    for (int i = 0; i < kButtonLines; ++i) b.Lines[static_cast<size_t>(i)] = "line" + std::to_string(i);
    const ButtonLines full = b.Lines;
    Edit([&](FormButtons& e) {
        e.LabelButton[1].UserDblClick();
        EXPECT_EQ(e.Height(), e.FullHeight);
        EXPECT_EQ(e.ListButtonsExternal.ListIndex(), 0);
        e.CommandCBLineInsert.UserClick();
        EXPECT_EQ(ws.MessageBoxes().size(), 1u);
        EXPECT_EQ(Button(2).Lines, full);

        e.CommandCBLineDelete.UserClick();
        EXPECT_EQ(Button(2).Lines[0], "line1");
        e.TextButtonsExternal.SetText("first {f}");
        PressEnter(e.TextButtonsExternal);
        EXPECT_EQ(e.ListButtonsExternal.ListIndex(), 1);
        e.ListButtonsExternal.UserSelect(49);
        e.CommandCBLineDown.UserClick();
        e.CommandCBLineDown.UserClick();  // line 50: nothing below it
        EXPECT_EQ(e.ListButtonsExternal.ListIndex(), 50);
    });
    EXPECT_EQ(Button(2).Lines[0], "first {f}");
    EXPECT_EQ(Button(2).Lines[49], "");
    EXPECT_EQ(Button(2).Lines[50], "line50");
}

TEST_F(ButtonEditor, DraggingOneCellOntoAnotherMovesBothLayers) {
    Edit([&](FormButtons& e) {
        e.CommandCBDrag.UserClick();
        EXPECT_EQ(e.CommandCBDrag.Caption(), "Drag to move");
        e.CheckAffectBoth.SetValue(1);
        ui::Label& from = e.LabelButton[0];
        const ui::Label& to = e.LabelButton[7];
        from.UserMouseDown(ui::kLeftButton, 0, 30, 30);
        // A move onto the same cell must leave it alone instead of emptying it.
        from.UserMouseUp(ui::kLeftButton, 0, 30, 30);  // on itself
        EXPECT_EQ(Button(1).Caption, "B1");
        from.UserMouseDown(ui::kLeftButton, 0, 30, 30);
        // The release point is measured from the label where the press began, so the distance
        // between the cells is added to the 30 inside the cell.
        from.UserMouseUp(ui::kLeftButton, 0, to.Left() - from.Left() + 30, to.Top() - from.Top() + 30);
        EXPECT_EQ(e.LabelButton[7].Caption(), "B1");
    });
    EXPECT_EQ(Button(8, 0).Caption, "B1");
    EXPECT_EQ(Button(8, 1).Caption, "B1");
    EXPECT_EQ(Button(1, 0), EmptyButton());
    EXPECT_EQ(Button(1, 1), EmptyButton());
}

TEST_F(ButtonEditor, ScrollingReachesAPartialLastRowAndUpdateFollowsTheHighlight) {
    app.Opt.ButtonCount = 97;
    Edit([&](FormButtons& e) {
        EXPECT_EQ(e.LabelButton.Count(), 30);
        EXPECT_EQ(e.VScroll1.Max(), 12);
        // Twelve rows of 6 are skipped, so label 0 shows 12 * 6 + 1 = 73 and label 24, first in
        // the fifth row, shows 97.
        e.VScroll1.UserScroll(12);
        EXPECT_EQ(e.LabelButton[0].Caption(), "B73");
        EXPECT_EQ(e.LabelButton[24].Caption(), "B97");
        // No cell was double-clicked, so Update finds its button from the highlighted label and
        // the scroll position.
        e.TextConfigButtons.SetText("moved");
        e.CommandCBUpdate.UserClick();
    });
    EXPECT_EQ(Button(73).Caption, "moved");  // the highlight stayed on label 0
}

TEST_F(ButtonEditor, AButtonFileSavedFromOneButtonLoadsIntoAnother) {
    Button(2).Command = kExternalCommandCode;
    Button(2).Lines[0] = "run {f}";
    Button(2).Lines[2] = "echo done";
    Button(3).Command = kExternalCommandCode;
    Button(3).Lines[4] = "kept";
    dir.write("bad.but", std::string("MZ\0\0", 4));
    // The dialog handler holds this by reference, so assigning it later changes the next answer.
    std::string chosen = "T:\\Run It.but";
    ws.OnFileDialog([&](const ui::FileDialogRequest& r) -> std::optional<std::string> {
        if (r.Save) {
            EXPECT_EQ(r.FileName, "B2");
        }
        return chosen;
    });
    Edit([&](FormButtons& e) {
        e.LabelButton[1].UserDblClick();
        e.CheckButtons[1].SetValue(1);
        e.CheckButtons[7].SetValue(1);
        // The right button saves and the left one loads. Boxes 1 and 7 give the flag word 2 + 128
        // = 130.
        e.CommandCBFile.UserMouseUp(ui::kRightButton, 0, 0, 0);

        e.LabelButton[2].UserDblClick();
        e.ListButtonsExternal.UserSelect(4);
        chosen = "T:\\bad.but";
        e.CommandCBFile.UserMouseUp(ui::kLeftButton, 0, 0, 0);
        EXPECT_EQ(ws.MessageBoxes().size(), 1u);
        chosen = "T:\\Run It.but";
        e.CommandCBFile.UserMouseUp(ui::kLeftButton, 0, 0, 0);
        EXPECT_EQ(e.CheckButtons[7].Value(), 1);
    });
    EXPECT_EQ(*platform::ReadWholeFile("T:\\Run It.but"), "***** 130\r\nrun {f}\r\necho done\r\n");
    EXPECT_EQ(Button(3).Lines[4], "run {f}");
    EXPECT_EQ(Button(3).Lines[5], "echo done");
    EXPECT_EQ(Button(3).Lines[6], "kept");
    EXPECT_EQ(Button(3).Flags, 130);
}

}  // namespace
}  // namespace zarvik

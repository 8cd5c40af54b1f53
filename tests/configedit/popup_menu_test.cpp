// The user's pop-up menu: the entry strings, the Pop-Up page of the options window that builds
// the list, and the pop-up menu window that shows it beside the mouse and returns the tag of
// the entry chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_context.h"
#include "configedit/form_options.h"
#include "configedit/popup_entries.h"
#include "shared/language.h"
#include "shared/option_changes.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "support/command_rows.h"
#include "support/options_window.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// A sorted list orders its rows ignoring case.
bool ListedBefore(const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); }

// The rows pad the caption with these ten blanks before the semicolon. The blanks stay part of the
// caption when the row becomes an entry, so expected captions have to include them.
const std::string kGap(10, ' ');

// The last field is the type and the one before it the number; whatever is left is the caption.
// That is why "a;b ;7;0" keeps the semicolon in its caption.
TEST(PopupEntryString, IsReadFromTheRight) {
    struct Case {
        std::string Text;
        // After the caption come the number, whether it means a button's second layer, and whether
        // it is a button at all. "Pack;12.5;1" thus gives 12, true, true, and "12.0" gives 12,
        // false, true.
        PopupEntry Want;
    };
    const std::vector<Case> cases = {
        {"Copy files" + kGap + ";6;0", {"Copy files" + kGap, 6, kFalse, kFalse}},
        {"Pack" + kGap + ";12.5;1", {"Pack" + kGap, 12, kTrue, kTrue}},
        {"Pack" + kGap + ";12.0;1", {"Pack" + kGap, 12, kFalse, kTrue}},
        {std::string(kPopupSeparator), {std::string(20, '-'), 0, kFalse, kFalse}},
        {"a;b ;7;0", {"a;b ", 7, kFalse, kFalse}},
        // Any type but 1 is an internal command; a number too big for the entry names nothing.
        {"x;3;2", {"x", 3, kFalse, kFalse}},
        {"x;99999;0", {"x", 0, kFalse, kFalse}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(PopupEntryFromString(c.Text), c.Want);
    }
}

TEST(PopupEntryString, RowsGiveBackTheirEntryAndItsKey) {
    // A row has no type field, so the caller appends it: ";0" for a command and ";1" for a button
    // layer.
    const PopupEntry command = PopupEntryFromString(PopupCommandRow("Delete", 21) + ";0");
    EXPECT_EQ(command, (PopupEntry{"Delete" + kGap, 21, kFalse, kFalse}));
    EXPECT_EQ(PopupRowKey(command), ";21");
    const PopupEntry second = PopupEntryFromString(PopupButtonRow("Pack", 7, 1) + ";1");
    EXPECT_EQ(second, (PopupEntry{"Pack" + kGap, 7, kTrue, kTrue}));
    EXPECT_EQ(PopupRowKey(second), ";7.5");
    // A button's key names the first layer too, as ".0". A command's key has no point, so button 7
    // and command 7 cannot be mistaken for each other.
    EXPECT_EQ(PopupRowKey(PopupEntryFromString(PopupButtonRow("Pack", 7, 0) + ";1")), ";7.0");
}

TEST(PopupEntryList, GrowsByFiveKeepingItsEntries) {
    Options o;
    ASSERT_EQ(o.PopupCapacity, 5);
    // Five entries fill the first capacity exactly, so growth has to wait for the sixth.
    for (int i = 0; i < 5; ++i) AddPopupEntry(o, "e" + std::to_string(i) + ";" + std::to_string(i + 1) + ";0");
    EXPECT_EQ(o.PopupCapacity, 5);
    AddPopupEntry(o, "sixth;9;0");
    EXPECT_EQ(o.PopupCount, 6);
    EXPECT_EQ(o.PopupCapacity, 10);
    // The table has one slot more than its capacity: a capacity of 10 makes 11 slots.
    ASSERT_EQ(o.PopupEntries.size(), 11u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(o.PopupEntries[static_cast<size_t>(i)].Number, i + 1);
    EXPECT_EQ(o.PopupEntries[5].Caption, "sixth");
    // The slot after the last entry stays empty.
    EXPECT_EQ(o.PopupEntries[6], PopupEntry{});
}

// A table read from a file may be shorter than its capacity says; adding still has its slot.
TEST(PopupEntryList, AddingToAShortTableMakesRoom) {
    Options o;
    // Two slots with a stated capacity of 7: the count alone would say that a third entry fits,
    // although the table has no place for it. The add must bring the table to at least 7 + 1 slots
    // before it writes.
    o.PopupEntries.assign(2, PopupEntry{"old", 1, 0, 0});
    o.PopupCount = 2;
    o.PopupCapacity = 7;
    AddPopupEntry(o, "new;4;0");
    ASSERT_GE(o.PopupEntries.size(), 8u);
    EXPECT_EQ(o.PopupEntries[2].Caption, "new");
    EXPECT_EQ(o.PopupCount, 3);
}

// The entries live in app.Opt, and the page works on them while the window is open. A test can
// therefore prepare them with AddPopupEntry, check them inside Edit, and check them again after
// the window has closed.
class PopUpPage : public ::testing::Test {
protected:
    void SetUp() override {
        // The drive map is shared by the process, so TearDown has to reset it. T: must exist
        // before TempDir names it, because leaving the options window stores a reachable temp
        // directory.
        platform::SetDriveMap("C=/;T=" + dir.str());
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        app.Opt.TempDir = "T:\\";
        app.Opt.Buttons.resize(40);
        // Button 12 is still inside a bank of 12, so the offer runs up to and including
        // ButtonCount.
        app.Opt.ButtonCount = 12;
        app.Opt.Buttons[7][1].Caption = "Pack";
        app.Opt.Buttons[12][0].Caption = "Mail";
        app.Opt.Buttons[12][1].Caption = "Fax";
        // Past the bank: not offered.
        app.Opt.Buttons[13][0].Caption = "Spare";
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // Opens the options window on its Pop-Up page; act runs while it is shown.
    void Edit(const std::function<void(FormOptions&)>& act) {
        // The answer must be set up before ShowConfigMenu, which opens the window and does not
        // come back until the answer has run.
        test::AnswerWithOptionsWindow(ws, [&](FormOptions& w) {
            w.CommandStrip[FormOptions::kPopUp].UserClick();
            act(w);
        });
        editor.ShowConfigMenu();
    }
    // Rows are found by their key at the end, not by position, since the command list is sorted by
    // text. Include the semicolon in the key: ";6" does not match a row ending in ";16".
    static void DoubleClickRow(ui::ListBox& list, std::string_view end) {
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.List(i).ends_with(end)) {
                // The row is selected first because the double-click acts on the selected row.
                list.SetListIndex(i);
                list.UserDblClick();
                return;
            }
        // FAIL leaves this helper only; the test that called it goes on and may report further
        // failures.
        FAIL() << "no row of " << list.Name() << " ends with " << end;
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> c;
        // The table has spare slots after the last entry, so PopupCount and not the table's size
        // ends the loop.
        for (int i = 0; i < app.Opt.PopupCount; ++i) c.push_back(app.Opt.PopupEntries[static_cast<size_t>(i)].Caption);
        return c;
    }

    test::TempDir dir;
    // The order of these members matters: app is built on ws, and editor is installed into app.
    // They are destroyed in the opposite order.
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ConfigEditorProvider& editor = test::Install<ConfigEditorProvider>(app.ConfigEditor, app, ws);
};

TEST_F(PopUpPage, ActivationListsTheCommandsSortedAndTheNamedButtonLayers) {
    Edit([&](FormOptions& w) {
        EXPECT_EQ(w.FrameCommands.Caption(), app.Language.Text(513));
        EXPECT_EQ(w.List2.ListCount(), app.Language.CommandCount - 1);
        EXPECT_TRUE(std::is_sorted(w.List2.Items().begin(), w.List2.Items().end(), ListedBefore));
        // The button rows follow the bank's order and are not sorted. A layer without a caption
        // gets no row, so button 7 appears with ".5" alone.
        EXPECT_EQ(w.List3.Items(), (std::vector<std::string>{"Pack" + kGap + ";7.5", "Mail" + kGap + ";12.0",
                                                             "Fax" + kGap + ";12.5"}));
        // No entries: the window keeps one blank label, and the list shows it.
        EXPECT_EQ(w.List1.Items(), std::vector<std::string>{""});
    });
}

TEST_F(PopUpPage, DoubleClicksAddEntriesThatShowWhereTheyCameFrom) {
    Edit([&](FormOptions& w) {
        // The layers of button 12 are added in reverse order, which shows that entries follow the
        // clicks and not the order of the source list.
        DoubleClickRow(w.List2, ";6");
        DoubleClickRow(w.List3, ";12.5");
        DoubleClickRow(w.List3, ";12.0");
        w.CommandPopDummy.UserClick();
        // Three rows and the separator make four. The blank row shown for an empty menu must be
        // gone, or there would be five.
        EXPECT_EQ(w.List1.ListCount(), 4);
        EXPECT_EQ(w.List1.ListIndex(), -1);

        // Selecting an entry looks for its key in both source lists, marks the row that has it and
        // clears the selection in the other list.
        w.List1.SetListIndex(1);
        EXPECT_EQ(w.Text1.Text(), "Fax" + kGap);
        EXPECT_EQ(w.List2.ListIndex(), -1);
        EXPECT_EQ(w.List3.List(w.List3.ListIndex()), "Fax" + kGap + ";12.5");
        w.List1.SetListIndex(0);
        EXPECT_EQ(w.List3.ListIndex(), -1);
        EXPECT_TRUE(w.List2.List(w.List2.ListIndex()).ends_with(";6"));
        // The separator came from no row.
        w.List1.SetListIndex(3);
        EXPECT_EQ(w.List2.ListIndex(), -1);
        EXPECT_EQ(w.List3.ListIndex(), -1);
    });
    const auto& e = app.Opt.PopupEntries;
    EXPECT_EQ(e[0], (PopupEntry{app.Language.Description(6) + kGap, 6, kFalse, kFalse}));
    EXPECT_EQ(e[1], (PopupEntry{"Fax" + kGap, 12, kTrue, kTrue}));
    EXPECT_EQ(e[2], (PopupEntry{"Mail" + kGap, 12, kFalse, kTrue}));
    EXPECT_EQ(e[3], (PopupEntry{std::string(20, '-'), 0, kFalse, kFalse}));
}

TEST_F(PopUpPage, EnterRenamesTheSelectedEntry) {
    for (const char* s : {"one;1;0", "two;2;0"}) AddPopupEntry(app.Opt, s);
    Edit([&](FormOptions& w) {
        w.List1.SetListIndex(1);
        w.Text1.SetText("");
        w.Text1.UserType("Zwei");
        // Typing changes the box alone; the entry and its row in the list take the new text
        // together on Enter.
        EXPECT_EQ(app.Opt.PopupEntries[1].Caption, "two");  // only Enter takes it
        w.Text1.UserKey(13);
        EXPECT_EQ(w.List1.List(1), "Zwei");
    });
    EXPECT_EQ(Captions(), (std::vector<std::string>{"one", "Zwei"}));
}

TEST_F(PopUpPage, UpAndDownMoveTheSelectedEntryButNotPastTheEnds) {
    for (const char* s : {"a;1;0", "b;2;0", "c;3;0"}) AddPopupEntry(app.Opt, s);
    Edit([&](FormOptions& w) {
        w.List1.SetListIndex(0);
        w.CommandPopUp.UserClick();
        EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
        w.CommandPopDown.UserClick();
        EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "a", "c"}));
        // The selection moves with the entry, so a second click on Down would carry on with "a"
        // and not with the entry that took its place.
        EXPECT_EQ(w.List1.ListIndex(), 1);
        EXPECT_EQ(w.Text1.Text(), "a");
        // Row 2 is the last one, so Down changes nothing here, and the Up that follows swaps "c"
        // with "a".
        w.List1.SetListIndex(2);
        w.CommandPopDown.UserClick();
        EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "a", "c"}));
        w.CommandPopUp.UserClick();
        EXPECT_EQ(Captions(), (std::vector<std::string>{"b", "c", "a"}));
        EXPECT_EQ(w.List1.Items(), (std::vector<std::string>{"b", "c", "a"}));
    });
}

TEST_F(PopUpPage, DeletingTheOnlyEntryTwiceLeavesAnEmptyList) {
    AddPopupEntry(app.Opt, "only;5;0");
    Edit([&](FormOptions& w) {
        w.List1.SetListIndex(0);
        w.CommandPopDelete.UserClick();
        EXPECT_EQ(app.Opt.PopupCount, 0);
        EXPECT_EQ(w.List1.ListCount(), 0);
        // The text box keeps the caption of the deleted entry. The second click comes with an
        // empty list and must not bring the count below 0.
        EXPECT_EQ(w.Text1.Text(), "only");
        w.CommandPopDelete.UserClick();
        EXPECT_EQ(app.Opt.PopupCount, 0);
    });
    EXPECT_EQ(app.Opt.PopupEntries[0], PopupEntry{});
}

TEST_F(PopUpPage, DeletingMovesTheLaterEntriesUp) {
    for (const char* s : {"a;1;0", "b;2;0", "c;3;0"}) AddPopupEntry(app.Opt, s);
    Edit([&](FormOptions& w) {
        w.List1.SetListIndex(1);
        w.CommandPopDelete.UserClick();
        EXPECT_EQ(w.List1.Items(), (std::vector<std::string>{"a", "c"}));
    });
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "c"}));
    // The slot freed at the end is emptied, otherwise "c" would remain in the table a second time
    // behind the count.
    EXPECT_EQ(app.Opt.PopupEntries[2], PopupEntry{});
}

// The pop-up menu window follows the page once the options window is left.
TEST_F(PopUpPage, LeavingTheOptionsWindowBuildsThePopupMenu) {
    Edit([&](FormOptions& w) {
        DoubleClickRow(w.List3, ";7.5");
        // The menu still has its blank label with tag "0" here, although the entry has already
        // been added to the options. The rebuild happens as the window is left.
        EXPECT_EQ(editor.Context().LabelContext[0].Tag(), "0");
    });
    EXPECT_EQ(editor.Context().LabelContext[0].Caption(), "Pack" + kGap);
    EXPECT_EQ(editor.Context().LabelContext[0].Tag(), "+7.5");
}

// The three entries cover the three kinds: a command, a separator and a button's second layer.
// BuildPopupMenu has to run after they are added, because the labels are made from the list as it
// stands at that call.
class PopupWindow : public ::testing::Test {
protected:
    void SetUp() override {
        AddPopupEntry(app.Opt, "Delete;21;0");
        AddPopupEntry(app.Opt, kPopupSeparator);
        AddPopupEntry(app.Opt, "Pack;7.5;1");
        BuildPopupMenu(app);
    }
    // Shows the menu; act is what the user does in it.
    std::string Choose(const std::function<void(FormContext&)>& act) {
        // The handler is registered before the menu is shown and plays the user while it is modal.
        // It has to end with something that closes the menu, and the assertion catches an act that
        // does not.
        ws.OnModal("FormContext", [&](ui::Form& f) {
            act(static_cast<FormContext&>(f));
            ASSERT_FALSE(f.Visible()) << "the menu is still open";
        });
        return editor.ShowPopupMenu(3000, 3000);
    }
    ui::Label& Label(int i) { return editor.Context().LabelContext[i]; }

    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ConfigEditorProvider& editor = test::Install<ConfigEditorProvider>(app.ConfigEditor, app, ws);
};

TEST_F(PopupWindow, OneLabelPerEntryWithItsTag) {
    FormContext& w = editor.Context();
    ASSERT_EQ(w.LabelContext.Count(), 3);
    // A command's tag is its plain number, a button's has a "+" in front and the layer behind, and
    // a separator's is "0". The distance to the next label is 255 after the command and 250 after
    // the separator.
    const std::vector<std::pair<double, std::string>> want = {{15, "21"}, {270, "0"}, {520, "+7.5"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Label(i).Top(), want[static_cast<size_t>(i)].first);
        EXPECT_EQ(Label(i).Tag(), want[static_cast<size_t>(i)].second);
        EXPECT_EQ(Label(i).Left(), 150);
        EXPECT_EQ(Label(i).Height(), 195);
        EXPECT_TRUE(Label(i).Visible());
    }
    EXPECT_EQ(Label(2).Caption(), "Pack");
    // Fewer entries unload the labels past them.
    DeletePopupEntry(app.Opt, 2);
    BuildPopupMenu(app);
    EXPECT_EQ(w.LabelContext.Count(), 2);
}

TEST_F(PopupWindow, TheLeftButtonChoosesAnEntryButNotASeparator) {
    EXPECT_EQ(Choose([](FormContext& w) { w.LabelContext[0].UserMouseUp(ui::kLeftButton, 0, 100, 100); }), "21");
    EXPECT_EQ(Choose([](FormContext& w) {
                  // A click on the separator neither closes the menu nor sets a tag, so the same
                  // showing can go on to a real choice.
                  w.LabelContext[1].UserMouseUp(ui::kLeftButton, 0, 100, 100);
                  EXPECT_TRUE(w.Visible());
                  w.LabelContext[2].UserMouseUp(ui::kLeftButton, 0, 100, 100);
              }),
              "+7.5");
}

TEST_F(PopupWindow, EveryOtherWayOutReturnsNoTag) {
    const std::vector<std::pair<std::string, std::function<void(FormContext&)>>> ways = {
        {"right click on an entry", [](FormContext& w) { w.LabelContext[0].UserMouseUp(ui::kRightButton, 0, 100, 100); }},
        {"right click on the background", [](FormContext& w) { w.UserMouseUp(ui::kRightButton, 0, 1000, 3000); }},
        {"Escape", [](FormContext& w) { w.LabelContext[0].UserKey(ui::vk::Escape); }},
        {"the strip left of the line", [](FormContext& w) { w.UserMouseMove(0, 0, 39, 500); }},
    };
    // Each way out follows a real choice that returned "21". If the tag were not reset for a new
    // showing, that value would come back in place of the empty one.
    for (const auto& [name, way] : ways) {
        SCOPED_TRACE(name);
        // A choice before leaves no tag behind.
        Choose([](FormContext& w) { w.LabelContext[0].UserMouseUp(ui::kLeftButton, 0, 100, 100); });
        EXPECT_EQ(Choose(way), "");
    }
    // Right of the line the menu stays open.
    EXPECT_EQ(Choose([](FormContext& w) {
                  // 39 and 40 are the two sides of the limit: at 39 the menu closes, at 40 it does
                  // not.
                  w.UserMouseMove(0, 0, 40, 500);
                  EXPECT_TRUE(w.Visible());
                  w.LabelContext[0].UserMouseUp(ui::kLeftButton, 0, 100, 100);
              }),
              "21");
}

TEST_F(PopupWindow, TheEntryUnderTheMouseIsHighlightedButNotASeparator) {
    const ui::Color white = ui::RGB(255, 255, 255);
    const ui::Color black = ui::RGB(0, 0, 0);
    Choose([&](FormContext& w) {
        w.LabelContext[0].UserMouseMove(0, 0, 100, 100);
        EXPECT_EQ(Label(0).ForeColor(), white);
        EXPECT_EQ(Label(0).BackColor(), ui::kSysHighlight);
        w.LabelContext[1].UserMouseMove(0, 0, 100, 100);
        EXPECT_EQ(Label(1).ForeColor(), black);
        // Entering the separator takes the highlight off the entry before it, although the
        // separator gets none itself.
        EXPECT_EQ(Label(0).ForeColor(), black);
        w.LabelContext[0].UserMouseMove(0, 0, 100, 100);
        w.LabelContext[2].UserMouseMove(0, 0, 100, 100);
        EXPECT_EQ(Label(2).ForeColor(), white);
        EXPECT_EQ(Label(0).ForeColor(), black);
        // The separator has the normal background, so it serves as the reference for a label that
        // has been set back.
        EXPECT_EQ(Label(0).BackColor(), Label(1).BackColor());
        // Off the labels everything is normal again.
        w.UserMouseMove(0, 0, 500, 3000);
        EXPECT_EQ(Label(2).ForeColor(), black);
        // Moving the mouse closes nothing here, so the act needs this click to end the showing.
        w.Command1.UserClick();
    });
}

TEST_F(PopupWindow, LabelsFollowTheWidthAndTheSizeIsKept) {
    FormContext& w = editor.Context();
    // A label is 300 narrower than the window but not below 100: 4000 gives 3700, while 350 would
    // give 50 and is held at 100. The line ends 100 above the bottom, 1900 for a height of 2000.
    for (const auto& [width, label] : std::vector<std::pair<double, double>>{{4000, 3700}, {350, 100}}) {
        SCOPED_TRACE(width);
        w.LoadForm();
        w.SizeChangedBySystem(width, 2000);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Label(i).Width(), label);
        EXPECT_EQ(w.Line1.Y2(), 1900);
        EXPECT_EQ(app.Opt.PopupWindowWidth, static_cast<float>(width));
        EXPECT_EQ(app.Opt.PopupWindowHeight, 2000.0f);
    }
    // A settings file's size comes back to the window.
    app.ConfigEditor->SizePopupWindow(3000, 2500);
    EXPECT_EQ(w.Width(), 3000);
    EXPECT_EQ(w.Height(), 2500);
    EXPECT_EQ(Label(0).Width(), 2700);
}

TEST_F(PopupWindow, ItOpensBesideTheMouse) {
    ws.SetScreenSizePx(1024, 768);
    Choose([](FormContext& w) { w.Command1.UserClick(); });
    // The window starts 200 left of and 100 above the given point, which puts the mouse inside it
    // from the beginning, right of the strip that closes it.
    EXPECT_EQ(editor.Context().Left(), 3000 - 200);
    EXPECT_EQ(editor.Context().Top(), 3000 - 100);
}

TEST(PopupWindowWithoutEntries, ShowsOneBlankRowThatCannotBeChosen) {
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    auto& editor = test::Install<ConfigEditorProvider>(app.ConfigEditor, app, ws);
    BuildPopupMenu(app);
    FormContext& w = editor.Context();
    ASSERT_EQ(w.LabelContext.Count(), 1);
    EXPECT_EQ(w.LabelContext[0].Caption(), "");
    ws.OnModal("FormContext", [](ui::Form& f) {
        auto& menu = static_cast<FormContext&>(f);
        // The blank row behaves like a separator: the left button leaves the menu open, and Escape
        // is needed to get out.
        menu.LabelContext[0].UserMouseUp(ui::kLeftButton, 0, 100, 100);
        EXPECT_TRUE(menu.Visible());
        menu.LabelContext[0].UserKey(ui::vk::Escape);
    });
    EXPECT_EQ(editor.ShowPopupMenu(0, 0), "");
}

}  // namespace
}  // namespace zarvik

// Check boxes, text boxes and shortcuts of a built requester.
#include <gtest/gtest.h>

#include "dirwindows/dir_windows_provider.h"
#include "requesters/requester_fixture.h"
#include "shared/strings.h"

namespace zarvik::requesters {
namespace {

class RequesterKeys : public test::RequesterFixture {
protected:
    void SetUp() override {
        RequesterFixture::SetUp();
        app_.Dirs = std::make_unique<DirWindowsProvider>(app_);
    }
    // The listing of a side; names with a "*" in front are selected.
    void List(int side, std::vector<std::string> names) {
        SideState& s = app_.Sides[static_cast<size_t>(side)];
        s.DirEntries.clear();
        for (std::string& name : names) {
            DirEntry e;
            e.Selected = name.starts_with('*') ? kTrue : kFalse;
            e.Name = name.starts_with('*') ? name.substr(1) : name;
            s.DirEntries.push_back(e);
        }
        s.LastEntry = static_cast<int32_t>(names.size()) - 1;
    }
    static void Press(ui::TextBox& box, int key, int shift = 0) { box.UserKey(key, shift); }
};

TEST_F(RequesterKeys, TickingABoxUnticksTheBoxesItsExcludeListNames) {
    auto control = Modal(Write("ex.req", "CHECK\nID 1\nEXCLUDE 2,3\nEND\nCHECK\nID 2\nDEFAULT 1\nEND\n"
                                         "CHECK\nID 3\nDEFAULT 1\nEND\nCHECK\nID 4\nDEFAULT 1\nEND\n"
                                         "CHECK\nID 5\nEXCLUDE 4,0,2\nEND\nCHECK\nID 6\nEXCLUDE 6\nEND\n"
                                         "CHECK\nID 7\nEXCLUDE 4,x,2\nEND\n"));
    auto values = [&] {
        std::string v;
        for (int i = 0; i < 7; ++i) v += std::to_string(control->Check(i).Value());
        return v;
    };
    app_.RequesterHasFocus = -1;
    control->Check(0).UserClick();
    EXPECT_EQ(values(), "1001000");
    EXPECT_EQ(app_.RequesterHasFocus, 0);
    control->Check(0).UserClick();  // unticking leaves the others alone
    EXPECT_EQ(values(), "0001000");
    control->Check(1).SetValue(1);
    control->Check(3).SetValue(1);
    control->Check(4).UserClick();  // a 0 ends the list
    EXPECT_EQ(values(), "0100100");
    control->Check(5).UserClick();  // its own ID
    EXPECT_EQ(values(), "0100100");
    control->Check(3).SetValue(1);
    control->Check(6).UserClick();  // a word ends it too
    EXPECT_EQ(values(), "0100101");
}

TEST_F(RequesterKeys, F1InsertsTheSelectedNamesOneAfterTheOther) {
    const std::string path = Write("names.req", "TEXT\nEND\n");
    struct Case {
        std::vector<std::string> listing;
        std::vector<std::string> texts;  // after each F1
    } cases[] = {
        // The last selected entry is the listing's last: the next F1 starts again.
        {{"a", "*b", "c", "*d", "*e"}, {"b", "d", "e", "b"}},
        // Otherwise one F1 finds nothing and the one after it starts again.
        {{"*a", "*b", "c"}, {"a", "b", "b", "a"}},
        {{"x", "y"}, {"", ""}},
    };
    for (const Case& c : cases) {
        List(0, c.listing);
        auto control = Modal(path);
        ui::TextBox& box = control->Text(0);
        for (const std::string& text : c.texts) {
            Press(box, ui::vk::F1);
            EXPECT_EQ(box.Text(), text) << c.listing.size();
        }
    }
    EXPECT_EQ(app_.RequesterHasFocus, -1);
}

TEST_F(RequesterKeys, NamesGoInAtTheCaretFromEitherSide) {
    auto control = Modal(Write("names.req", "TEXT\nTEXT copy  now\nEND\nTEXT\nEND\n"));
    List(0, {"*left.txt", "all.txt"});
    List(1, {"*right.txt", "other.txt"});
    app_.ActiveSide = 0;
    ui::TextBox& box = control->Text(0);
    box.SetSelStart(5);
    Press(box, ui::vk::F(2));
    EXPECT_EQ(box.Text(), "copy right.txt now");
    EXPECT_EQ(box.SelStart(), 14);
    Press(box, ui::vk::F1);  // the other side starts from its first name, in the same place
    EXPECT_EQ(box.Text(), "copy left.txt now");
    Press(box, ui::vk::F1, kShiftMask);  // every entry
    EXPECT_EQ(box.Text(), "copy all.txt now");
    Press(box, ui::vk::Shift, kShiftMask);  // holding Shift does not end the completion
    Press(box, ui::vk::F1, kShiftMask);
    EXPECT_EQ(box.Text(), "copy left.txt now");
    EXPECT_EQ(app_.ActiveSide, 0);

    // Typing ends the completion: the next F1 inserts into the text of that moment, after
    // the name inserted last.
    box.SetText("x");
    box.SetSelStart(1);
    Press(box, ui::vk::Back);
    ASSERT_EQ(box.Text(), "");
    Press(box, ui::vk::F1, kShiftMask);
    EXPECT_EQ(box.Text(), "all.txt");
    // Another box starts from the first name again.
    Press(control->Text(1), ui::vk::F1);
    EXPECT_EQ(control->Text(1).Text(), "left.txt");
}

TEST_F(RequesterKeys, MinAndMaxHoldOnceEditingEnds) {
    auto control = Modal(Write("num.req", "TEXT\nID 1\nMIN 1\nMAX 10\nEND\nTEXT\nMIN 10\nMAX 20\nEND\n"
                                          "TEXT\nMIN 5\nEND\nTEXT\nEND\nTEXT\nMIN -5\nMAX -1\nEND\n"
                                          "BUTTON\nEND\nBUTTON\nTYPE COMMAND\nFUNCTION {T1}\nEND\n"));
    struct Case {
        int box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {0, "25", "10"}, {0, "", "1"}, {0, "7", "7"}, {0, "4.5", "4"}, {0, "abc", "1"},
        {1, "15", "15"}, {2, "3", "5"}, {2, "999999", "999999"}, {3, "abc", "abc"}, {4, "7", "-1"},
        {4, "-9", "-5"},
    };
    for (const Case& c : cases) {
        ui::TextBox& box = control->Text(c.box);
        box.SetFocus();
        box.SetText("");
        box.UserType(c.typed);
        EXPECT_EQ(box.Text(), c.typed) << c.typed;  // every value can be typed
        control->Text(3).SetFocus();
        EXPECT_EQ(box.Text(), c.shown) << c.box << " " << c.typed;
    }
    // A press that leaves the focus where it is (a shortcut) takes the clamped value too.
    ui::TextBox& first = control->Text(0);
    first.SetFocus();
    first.SetText("25");
    control->CommandClick(1);
    EXPECT_EQ(app_.RequestText, "10");
}

TEST_F(RequesterKeys, ADoubleClickChoosesAFile) {
    auto control = Modal(Write("file.req", "TEXT\nTEXT old.txt\nEND\n"));
    app_.Sides[1].CurrentPath = "T:\\work";
    app_.ActiveSide = 1;
    std::optional<std::string> answer = "T:\\work\\new.txt";
    ui::FileDialogRequest seen;
    ws_.OnFileDialog([&](const ui::FileDialogRequest& r) {
        seen = r;
        return answer;
    });
    ui::TextBox& box = control->Text(0);
    box.UserDblClick();
    EXPECT_EQ(seen.Title, "Select file");
    EXPECT_EQ(seen.InitialDir, "T:\\work");
    EXPECT_EQ(seen.FileName, "old.txt");
    EXPECT_EQ(seen.Filter, "All Files (*.*)|*.*");
    EXPECT_EQ(seen.DefaultExt, "");
    EXPECT_EQ(seen.Flags, 4096);
    EXPECT_FALSE(seen.Save);
    EXPECT_EQ(box.Text(), "T:\\work\\new.txt");
    EXPECT_EQ(box.SelStart(), 15);
    answer = std::nullopt;
    box.UserDblClick();
    EXPECT_EQ(box.Text(), "T:\\work\\new.txt");
}

TEST_F(RequesterKeys, AShortcutActsOnTheFirstElementThatHasIt) {
    auto control = Modal(Write("keys.req", "BUTTON\nSHORTCUT Esc\nEND\n"
                                           "BUTTON\nTYPE CYCLE\nCAPTION a,b\nSHORTCUT ctrl  F5\nEND\n"
                                           "CHECK\nSHORTCUT CTRL F5\nEND\nCHECK\nSHORTCUT F6\nDEFAULT 2\nEND\n"
                                           "TEXT\nSHORTCUT F7\nEND\nCOMBOBOX\nSHORTCUT F8\nEND\n"
                                           "TEXT\nSHORTCUT F8\nEND\n"));
    EXPECT_TRUE(control->CheckForShortcut("CTRLF5"));
    EXPECT_EQ(control->Command(1).Caption(), "@b");
    EXPECT_EQ(control->Check(0).Value(), 0);
    EXPECT_TRUE(control->CheckForShortcut("F6"));
    EXPECT_EQ(control->Check(1).Value(), 0);
    EXPECT_TRUE(control->CheckForShortcut("F6"));
    EXPECT_EQ(control->Check(1).Value(), 1);
    app_.RequesterHasFocus = 0;
    EXPECT_TRUE(control->CheckForShortcut("F7"));
    EXPECT_EQ(window_.ActiveControl(), &control->Text(0));
    EXPECT_EQ(app_.RequesterHasFocus, -1);
    // Combo boxes come after the text boxes, whatever the file's order.
    EXPECT_TRUE(control->CheckForShortcut("F8"));
    EXPECT_EQ(window_.ActiveControl(), &control->Text(1));
    EXPECT_FALSE(control->CheckForShortcut("F9"));
    EXPECT_FALSE(control->CheckForShortcut(""));
    window_.Show();
    app_.RequestText = "x";
    EXPECT_TRUE(control->CheckForShortcut("ESC"));
    EXPECT_EQ(app_.RequestText, "");
    EXPECT_FALSE(window_.Visible());
    control->Init();
    EXPECT_FALSE(control->CheckForShortcut("F6"));
}

}  // namespace
}  // namespace zarvik::requesters

// The file-type editor opened from the configuration menu: showing a type, storing and
// deleting by the key before the caption's colon, the command choices, the fields' Enter
// navigation, and the table kept in the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_file_types.h"
#include "configedit/form_menue.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "support/command_rows.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// A sorted list orders its rows ignoring case.
bool SortedAsListed(const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); }

FileTypeDef MakeType(std::string pattern, std::string description, std::string action) {
    FileTypeDef t;
    // The caption has to be built before pattern is moved from. Its part before the colon is the
    // key by which the editor finds a type.
    t.Caption = pattern + ": " + description;
    t.Pattern = std::move(pattern);
    t.Actions[0] = std::move(action);
    t.BackColor = 0x102030;
    t.ForeColor = 0x405060;
    return t;
}

// The provider is installed into app.ConfigEditor and editor is only a reference to it, so app has
// to be declared first. Tests read the outcome in app.Opt, in messages and in the form's controls.
class FileTypesEditor : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + dir.str());
        SetDefaultTexts(app);
        ws.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            messages.push_back(r.Prompt);
            return ui::mb::OK;
        });
        Options& o = app.Opt;
        // One slot more than the capacity of 10; the growth test expects the same relation, 21
        // slots for a capacity of 20.
        o.FileTypes.assign(11, FileTypeDef{});
        o.FileTypes[0] = MakeType(".ZIP", "Zip archives", "*!Unpack");
        o.FileTypes[1] = MakeType(".TXT", "Texts", "notepad");
        o.FileTypes[1].UseOptions[2] = 1;
        // The window shows this as Colors[kColorFileBack], set below.
        o.FileTypes[1].BackColor = -1;
        o.FileTypeCount = 2;
        o.FileTypeCapacity = 10;
        o.FileTypeCommandsStale = kTrue;
        o.Colors[kColorFileBack] = 0x00DCDCDC;
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // Opens the editor from the configuration menu; act runs while it is shown, then Exit
    // closes it and the menu.
    void Edit(const std::function<void(FormFileTypes&)>& act) {
        // Registered before the menu is shown, because MenuFiletypes opens this form from inside
        // the menu's own handler.
        ws.OnModal("FormFileTypes", [&](ui::Form& f) {
            auto& w = static_cast<FormFileTypes&>(f);
            act(w);
            w.CommandFTOK.UserClick();
        });
        ws.OnModal("FormMenue", [](ui::Form& f) {
            auto& menu = static_cast<FormMenue&>(f);
            menu.MenuFiletypes.UserClick();
            menu.MenuExit.UserClick();
        });
        editor.ShowConfigMenu();
    }
    // Setting the index is enough to load the type into the fields. A text that is not listed
    // fails the test but returns only from this helper.
    static void Select(ui::ListBox& list, std::string_view text) {
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.List(i) == text) return list.SetListIndex(i);
        FAIL() << text << " is not listed";
    }
    // Emptying the box first makes the typed text its whole content. Typing a caption selects no
    // list row, so Update and Delete have to find the type by its key.
    static void Enter(ui::TextBox& box, std::string_view text) {
        box.SetText("");
        box.UserType(text);
    }
    // Gives the patterns in table order, up to FileTypeCount, unlike ListFileTypes, which is
    // sorted.
    std::vector<std::string> Patterns() const {
        std::vector<std::string> p;
        for (int t = 0; t < app.Opt.FileTypeCount; ++t) p.push_back(app.Opt.FileTypes[static_cast<size_t>(t)].Pattern);
        return p;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ConfigEditorProvider& editor = test::Install<ConfigEditorProvider>(app.ConfigEditor, app, ws);
    std::vector<std::string> messages;
};

TEST_F(FileTypesEditor, ClickingATypeShowsItsActionsBoxesAndColours) {
    Edit([&](FormFileTypes& w) {
        EXPECT_EQ(w.Caption(), "Configure Filetypes");
        EXPECT_EQ(w.ListFileTypes.Items(), (std::vector<std::string>{".TXT: Texts", ".ZIP: Zip archives"}));
        Select(w.ListFileTypes, ".ZIP: Zip archives");
        // Field 0 holds the caption, so the actions are shifted by one: Actions[0] is in field 1.
        // CheckShell has no such shift and shares its index with UseOptions.
        EXPECT_EQ(w.TextFileTypes[0].Text(), ".ZIP: Zip archives");
        EXPECT_EQ(w.TextFileTypes[1].Text(), "*!Unpack");
        EXPECT_EQ(w.CheckStdBack.Value(), 0);
        EXPECT_EQ(w.TextFileTypes[0].BackColor(), 0x102030u);
        EXPECT_EQ(w.TextFileTypes[0].ForeColor(), 0x405060u);
        Select(w.ListFileTypes, ".TXT: Texts");
        EXPECT_EQ(w.TextFileTypes[1].Text(), "notepad");
        EXPECT_EQ(w.CheckShell[2].Value(), 1);
        EXPECT_EQ(w.CheckShell[0].Value(), 0);
        // The standard back colour stands for -1.
        EXPECT_EQ(w.CheckStdBack.Value(), 1);
        EXPECT_EQ(w.TextFileTypes[0].BackColor(), 0x00DCDCDCu);
    });
}

TEST_F(FileTypesEditor, UpdateReplacesTheTypeOfTheSameKeyInAnyCase) {
    Edit([&](FormFileTypes& w) {
        // No type is selected first: the key ".zip" finds ".ZIP" in slot 0, which is replaced in
        // place and takes the new spelling.
        Enter(w.TextFileTypes[0], ".zip: Packed");
        Enter(w.TextFileTypes[2], "unzip -l");
        w.CheckShell[1].UserClick();
        w.CommandFTUpdate.UserClick();
    });
    ASSERT_EQ(app.Opt.FileTypeCount, 2);
    const FileTypeDef& t = app.Opt.FileTypes[0];
    EXPECT_EQ(t.Pattern, ".zip");
    EXPECT_EQ(t.Caption, ".zip: Packed");
    EXPECT_EQ(t.Actions[1], "unzip -l");
    EXPECT_EQ(t.UseOptions[1], 1);
    EXPECT_EQ(app.Opt.FileTypes[1].Pattern, ".TXT");
}

TEST_F(FileTypesEditor, UpdateWithANewKeyAtFullCapacityGrowsTheTableByTen) {
    Options& o = app.Opt;
    // Slots 2 to 9 fill the table to its capacity of 10, so the next new key has to enlarge it.
    // The new type goes to index 10 and the old ones keep their places.
    for (int t = 2; t < 10; ++t) o.FileTypes[static_cast<size_t>(t)] = MakeType(".T" + std::to_string(t), "x", "");
    o.FileTypeCount = 10;
    Edit([&](FormFileTypes& w) {
        Enter(w.TextFileTypes[0], ".NEW: New one");
        w.CommandFTUpdate.UserClick();
        EXPECT_NE(std::find(w.ListFileTypes.Items().begin(), w.ListFileTypes.Items().end(), ".NEW: New one"),
                  w.ListFileTypes.Items().end());
    });
    EXPECT_EQ(o.FileTypeCount, 11);
    EXPECT_EQ(o.FileTypeCapacity, 20);
    ASSERT_EQ(o.FileTypes.size(), 21u);
    EXPECT_EQ(o.FileTypes[10].Pattern, ".NEW");
    EXPECT_EQ(o.FileTypes[9].Pattern, ".T9");
}

TEST_F(FileTypesEditor, ACaptionWithoutAKeyIsRefusedWithAMessage) {
    for (const char* caption : {"no colon", ":starts with one"}) {
        SCOPED_TRACE(caption);
        // The fixture lives through both rounds, so the list is emptied to count one message per
        // caption.
        messages.clear();
        Edit([&](FormFileTypes& w) {
            // The caption ":starts with one" has a colon but an empty key, which is refused like a
            // caption with no colon.
            Enter(w.TextFileTypes[0], caption);
            w.CommandFTUpdate.UserClick();
            w.CommandFTDelete.UserClick();  // says nothing
        });
        EXPECT_EQ(messages, std::vector<std::string>{app.Language.Text(39)});
        EXPECT_EQ(Patterns(), (std::vector<std::string>{".ZIP", ".TXT"}));
    }
}

TEST_F(FileTypesEditor, DeleteTakesTheTypeByTheKeyBeforeItsColon) {
    Options& o = app.Opt;
    // This key begins with ".ZIP", so comparing only the start could take the wrong type.
    o.FileTypes[2] = MakeType(".ZIPX", "Longer key", "");
    o.FileTypeCount = 3;
    Edit([&](FormFileTypes& w) {
        // Neither a key that is only the start of another nor one that matches nothing.
        for (const char* caption : {".ZI: x", ".RAR: y"}) {
            Enter(w.TextFileTypes[0], caption);
            w.CommandFTDelete.UserClick();
        }
        EXPECT_EQ(Patterns(), (std::vector<std::string>{".ZIP", ".TXT", ".ZIPX"}));
        // Only the key counts: its case and the description after the colon make no difference.
        Enter(w.TextFileTypes[0], ".zip: whatever it says");
        w.CommandFTDelete.UserClick();
        EXPECT_EQ(w.ListFileTypes.Items(), (std::vector<std::string>{".TXT: Texts", ".ZIPX: Longer key"}));
    });
    EXPECT_EQ(Patterns(), (std::vector<std::string>{".TXT", ".ZIPX"}));
    // The types behind the deleted one move up, and the slot left over at the end is reset to a
    // blank record.
    EXPECT_EQ(o.FileTypes[2], FileTypeDef{});
}

TEST_F(FileTypesEditor, TheLastTypeStays) {
    // Lowering the count hides ".TXT" in slot 1 and leaves ".ZIP" as the last type, which Delete
    // must not remove.
    app.Opt.FileTypeCount = 1;
    Edit([&](FormFileTypes& w) {
        Enter(w.TextFileTypes[0], ".ZIP: x");
        w.CommandFTDelete.UserClick();
    });
    EXPECT_EQ(Patterns(), std::vector<std::string>{".ZIP"});
}

TEST_F(FileTypesEditor, ColoursAreStoredAndTheStandardBackIsMinusOne) {
    std::vector<ui::Color> offered;
    ws.OnColorDialog([&](ui::Color initial) -> std::optional<ui::Color> {
        offered.push_back(initial);
        return ui::RGB(1, 2, 3);
    });
    Edit([&](FormFileTypes& w) {
        Select(w.ListFileTypes, ".TXT: Texts");
        // The dialog starts from the colour shown, 0x00DCDCDC, and not from the stored -1. The
        // choice appears in the box, but CheckStdBack stays ticked, so Update still stores -1.
        w.CommandFTBackcol.UserClick();
        EXPECT_EQ(w.TextFileTypes[0].BackColor(), ui::RGB(1, 2, 3));
        EXPECT_EQ(w.CheckStdBack.Value(), 1);
        w.CommandFTUpdate.UserClick();
        Select(w.ListFileTypes, ".ZIP: Zip archives");
        // This type has its own back colour, which a new text colour must not touch.
        w.CommandFTForecol.UserClick();
        w.CommandFTUpdate.UserClick();
    });
    EXPECT_EQ(offered, (std::vector<ui::Color>{0x00DCDCDCu, 0x405060u}));
    EXPECT_EQ(app.Opt.FileTypes[1].BackColor, -1);
    EXPECT_EQ(app.Opt.FileTypes[0].ForeColor, static_cast<int32_t>(ui::RGB(1, 2, 3)));
    EXPECT_EQ(app.Opt.FileTypes[0].BackColor, 0x102030);
}

TEST_F(FileTypesEditor, ChoicesGoIntoTheFieldOfTheChosenClickKind) {
    app.Opt.FileTypes[1].Actions[3] = "*!UNPACK";  // the same command as another type's
    ws.OnFileDialog([](const ui::FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.Flags, 0x1000);
        return "C:\\bin\\viewer";
    });
    Edit([&](FormFileTypes& w) {
        const std::vector<std::string>& choices = w.ComboFileTypes.Items();
        const auto count = [&](std::string_view c) {
            // Ignoring case, both spellings would be counted, so a result of 1 shows that they
            // share one entry.
            return std::count_if(choices.begin(), choices.end(), [&](const std::string& s) { return EqualsNoCase(s, c); });
        };
        EXPECT_EQ(count("*!Unpack"), 1);
        EXPECT_EQ(count("<executable>"), 1);
        EXPECT_EQ(count("*!*NoCommand"), 1);
        EXPECT_EQ(count(app.CommandRows.Find(6)->Name), 1);
        EXPECT_TRUE(std::is_sorted(choices.begin(), choices.end(), SortedAsListed));

        // Option n belongs to field n + 1, as field 0 is the caption, so the choice lands in field
        // 3.
        w.FTOption[2].UserClick();
        w.ComboFileTypes.UserSelect(static_cast<int>(std::find(choices.begin(), choices.end(), "*!*NoCommand") - choices.begin()));
        EXPECT_EQ(w.TextFileTypes[3].Text(), "*!*NoCommand");
        // Clicking a field chooses its kind.
        w.TextFileTypes[5].UserClick();
        // The file goes to field 5 because the click on that field switched the kind to option 4.
        w.CommandFTFFile.UserClick();
        EXPECT_EQ(w.TextFileTypes[5].Text(), "C:\\bin\\viewer");
        w.CommandFTClear.UserClick();
        // Clear empties the caption field along with the action fields.
        for (int i = 0; i < FormFileTypes::kFields; ++i) EXPECT_EQ(w.TextFileTypes[i].Text(), "");
    });
    // The kind chosen last comes back with the window.
    Edit([&](FormFileTypes& w) { EXPECT_TRUE(w.FTOption[4].Value()); });
}

TEST_F(FileTypesEditor, EnterWalksTheFieldsAndTheLastStores) {
    Edit([&](FormFileTypes& w) {
        Enter(w.TextFileTypes[0], ".PDF: Documents");
        // Enter in field i moves the focus to i + 1 and chooses option i, the one that belongs to
        // the new field. The loop stops before the last field, where Enter does the work of Update
        // instead.
        for (int i = 0; i < FormFileTypes::kFields - 1; ++i) {
            SCOPED_TRACE(i);
            w.TextFileTypes[i].UserKey(13);
            EXPECT_EQ(w.ActiveControl(), &w.TextFileTypes[i + 1]);
            EXPECT_TRUE(w.FTOption[i].Value());
        }
        // Nothing may be stored on the way; the count rises only with the Enter in field 5.
        EXPECT_EQ(app.Opt.FileTypeCount, 2);
        w.TextFileTypes[5].UserKey(13);
    });
    EXPECT_EQ(Patterns(), (std::vector<std::string>{".ZIP", ".TXT", ".PDF"}));
}

// After the editor every row looks its file type up again, and the change is to be saved.
TEST_F(FileTypesEditor, TheMenuForgetsCachedTypesAndMarksTheChange) {
    for (SideState& side : app.Sides) {
        side.DirEntries.assign(4, DirEntry{});
        for (DirEntry& e : side.DirEntries) e.FileType = 1;
    }
    // Side 1 has LastEntry 0, yet its entries 0 to 2 are expected to be reset as well, so its own
    // LastEntry is not the limit. Entry 3 lies past both values and keeps its type.
    app.Sides[0].LastEntry = 2;
    app.Sides[1].LastEntry = 0;
    Edit([](FormFileTypes&) {});
    for (SideState& side : app.Sides) {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(side.DirEntries[static_cast<size_t>(i)].FileType, kFileTypeUnknown);
        EXPECT_EQ(side.DirEntries[3].FileType, 1);
    }
    EXPECT_EQ(app.Opt.ConfigChanged, kTrue);
}

// A type added in the editor is in the settings file and comes back with it.
TEST_F(FileTypesEditor, ATypeAddedIsKeptInTheSettingsFile) {
    app.Opt.ConfigFile = "T:\\Zarvik.cfg";
    Edit([&](FormFileTypes& w) {
        Enter(w.TextFileTypes[0], ".PDF: Documents");
        Enter(w.TextFileTypes[1], "C:\\bin\\reader");
        w.CommandFTUpdate.UserClick();
    });
    ASSERT_TRUE(SaveConfiguration(app));
    // A second app has none of the edited options, so the third type can come only from the file.
    // Its ConfigFile has to be set before LoadConfiguration.
    test::TestApp fresh{ws};
    SetDefaultTexts(fresh);
    fresh.Opt.ConfigFile = "T:\\Zarvik.cfg";
    LoadConfiguration(fresh);
    ASSERT_EQ(fresh.Opt.FileTypeCount, 3);
    EXPECT_EQ(fresh.Opt.FileTypes[2].Caption, ".PDF: Documents");
    EXPECT_EQ(fresh.Opt.FileTypes[2].Actions[0], "C:\\bin\\reader");
}

}  // namespace
}  // namespace zarvik

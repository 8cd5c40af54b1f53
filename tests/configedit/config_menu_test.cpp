// The configuration menu: saving the settings file under a chosen name and loading it back,
// a save that may not replace a file, and a reload asked for by "*!LoadConfig".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/app.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_menue.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "shared/settings_file.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

class ConfigMenu : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + dir.str());
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        app.Opt.ConfigFile = "T:\\Zarvik.cfg";
        // What a failed save logs stays in the test's own folder.
        app.Opt.TempDir = "T:\\";
        app.Opt.Buttons.resize(130);
        ws.OnFileDialog([this](const ui::FileDialogRequest& r) -> std::optional<std::string> {
            requests.push_back(r);
            return chosen;
        });
    }
    void TearDown() override { platform::SetDriveMap(""); }
    void OnMenu(void (*act)(FormMenue&)) {
        ws.OnModal("FormMenue", [act](ui::Form& f) {
            auto& menu = static_cast<FormMenue&>(f);
            act(menu);
            if (menu.Visible()) menu.MenuExit.UserClick();
        });
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ConfigEditorProvider editor{app, ws};
    std::optional<std::string> chosen;
    std::vector<ui::FileDialogRequest> requests;
};

TEST_F(ConfigMenu, SettingsSavedUnderANewNameLoadBack) {
    app.Opt.Buttons[4][1].Caption = "saved";
    app.Opt.ConfigChanged = kTrue;
    chosen = "T:\\mine.cfg";
    EXPECT_EQ(editor.MenuSaveConfig(), SaveOutcome::Saved);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Save);
    EXPECT_EQ(requests[0].FileName, "T:\\Zarvik.cfg");
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\mine.cfg");
    EXPECT_EQ(app.Opt.ConfigChanged, 0);
    EXPECT_TRUE(platform::PathExists("T:\\mine.cfg"));

    app.Opt.Buttons[4][1].Caption = "changed";
    app.Opt.ConfigFile = "T:\\Zarvik.cfg";
    OnMenu([](FormMenue& m) { m.MenuLoadConfig.UserClick(); });
    ASSERT_TRUE(editor.ShowConfigMenu().ConfigChosen);
    EXPECT_EQ(requests.back().Flags, 0x1000);
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\mine.cfg");
    LoadConfiguration(app);
    EXPECT_EQ(app.Opt.Buttons[4][1].Caption, "saved");
}

// A save that cannot write its file says so, whether or not anything had changed, and the
// changes stay marked as unsaved.
TEST_F(ConfigMenu, ASaveThatCannotWriteFailsAndKeepsTheChangeMark) {
    chosen = "T:\\missing\\mine.cfg";
    for (const Flag changed : {kTrue, kFalse}) {
        SCOPED_TRACE(changed);
        app.Opt.ConfigChanged = changed;
        EXPECT_EQ(editor.MenuSaveConfig(), SaveOutcome::Failed);
        EXPECT_EQ(app.Opt.ConfigChanged, changed);
        EXPECT_FALSE(platform::PathExists("T:\\missing\\mine.cfg"));
    }
}

TEST_F(ConfigMenu, AFileThatMayNotBeReplacedIsKeptButItsNameIsRemembered) {
    test::Install<test::NullFileOperations>(app.FileOps, app);  // replaces no existing file
    dir.write("old.cfg", "keep");
    chosen = "T:\\old.cfg";
    EXPECT_EQ(editor.MenuSaveConfig(), SaveOutcome::NotChosen);
    EXPECT_EQ(*platform::ReadWholeFile("T:\\old.cfg"), "keep");
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\old.cfg");

    chosen.reset();
    EXPECT_EQ(editor.MenuSaveConfig(), SaveOutcome::NotChosen);
}

TEST_F(ConfigMenu, APendingReloadTakesTheArgumentWithoutADialog) {
    app.Opt.ReloadPending = kTrue;
    app.CommandArgument = "T:\\other.cfg";
    OnMenu([](FormMenue&) {});
    EXPECT_TRUE(editor.ShowConfigMenu().ConfigChosen);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\other.cfg");
    EXPECT_EQ(app.Opt.ReloadPending, kFalse);
}

// The file-type editor comes and goes inside the menu, which stays open, and marks the
// configuration as changed.
TEST_F(ConfigMenu, TheFiletypesEntryShowsTheEditorAndTheMenuStaysOpen) {
    int shown = 0;
    ws.OnModal("FormFileTypes", [&shown](ui::Form& f) {
        ++shown;
        f.Hide();
    });
    OnMenu([](FormMenue& m) {
        m.MenuFiletypes.UserClick();
        EXPECT_TRUE(m.Visible());
    });
    editor.ShowConfigMenu();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(app.Opt.ConfigChanged, kTrue);
}

}  // namespace
}  // namespace zarvik

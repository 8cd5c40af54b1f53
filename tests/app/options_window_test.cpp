// The options window in the running program: what the user changes there reaches the main
// window when the configuration menu closes, and the settings file keeps it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/app.h"
#include "configedit/form_menue.h"
#include "configedit/form_options.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/options_window.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

class OptionsInTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/settings.cfg", "");
        dir.mkdir("prog/start");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
        ws.AnswerMessageBoxes(ui::mb::OK);
        form.Show();
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }
    // The menu button, "Standard Adjustments", act on the options window, Exit, Exit.
    void Adjust(const std::function<void(FormOptions&)>& act) {
        test::AnswerWithOptionsWindow(ws, act);
        form.CommandMenu.UserClick();
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
};

TEST_F(OptionsInTheProgram, ChangesTakeEffectAtOnceAndASaveKeepsThem) {
    Adjust([](FormOptions& w) {
        for (int i = 0; i < w.ComboColorPrefs.ListCount(); ++i)
            if (w.ComboColorPrefs.List(i) == "Grey") w.ComboColorPrefs.UserSelect(i);
        w.VScrollFontSize.UserScroll(13);
        w.TextNrOfBuffers.SetText("20");
        w.TextStartup[0].SetText("T:\\prog\\start");
    });
    const int32_t grey = Rgb(143, 143, 143);
    EXPECT_EQ(static_cast<int32_t>(form.BackColor()), grey);
    EXPECT_EQ(form.LRLine[0].FontSize(), 13);
    EXPECT_EQ(app.Opt.BufferCount, 20);
    EXPECT_EQ(app.DirBuffers[0].size(), 21u);

    ws.OnFileDialog([](const ui::FileDialogRequest&) { return std::optional<std::string>("T:\\prog\\kept.cfg"); });
    ASSERT_EQ(app.ConfigEditor->MenuSaveConfig(), SaveOutcome::Saved);

    test::TestApp restarted;
    restarted.Opt.ConfigFile = "T:\\prog\\kept.cfg";
    LoadConfiguration(restarted);
    EXPECT_EQ(restarted.Opt.MainBackColor, grey);
    EXPECT_EQ(restarted.Opt.Colors[kColorDirText], Rgb(95, 95, 95));
    EXPECT_EQ(restarted.Opt.DirFontSize, 13);
    EXPECT_EQ(restarted.Opt.BufferCount, 20);
    EXPECT_EQ(restarted.Opt.StartupDir[0], "T:\\prog\\start");
}

// The menu holds change notification off; option 24 edits it, and a save made while the
// menu is open writes it as the user set it.
TEST_F(OptionsInTheProgram, ChangeNotificationTickedInTheListIsOnAfterwardsAndSaved) {
    app.Opt.AutoRefresh = 0;
    ws.OnFileDialog([](const ui::FileDialogRequest&) { return std::optional<std::string>("T:\\prog\\notify.cfg"); });
    ws.OnModal("FormOptions", [](ui::Form& f) {
        auto& w = static_cast<FormOptions&>(f);
        for (int r = 0; r < w.ListOptions.ListCount(); ++r)
            if (w.ListOptions.ItemData(r) == kAutoNotificationOption) w.ListOptions.UserCheck(r, true);
        w.cmdOK.UserClick();
    });
    ws.OnModal("FormMenue", [this](ui::Form& f) {
        auto& menu = static_cast<FormMenue&>(f);
        menu.MenuConfiguration.UserClick();
        EXPECT_EQ(app.Opt.AutoRefresh, 0);
        menu.MenuSaveConfig.UserClick();
        menu.MenuExit.UserClick();
    });
    form.CommandMenu.UserClick();
    EXPECT_EQ(app.Opt.AutoRefresh, 1);
    test::TestApp restarted;
    restarted.Opt.ConfigFile = "T:\\prog\\notify.cfg";
    LoadConfiguration(restarted);
    EXPECT_EQ(restarted.Opt.AutoRefresh, 1);
}

// Start-up hides the "Forbid Use of DLL" box of every archiver library that is not there
// and leaves the boxes of the libraries found.
TEST_F(OptionsInTheProgram, StartUpHidesTheBoxesOfAbsentLibraries) {
    const std::string found = app.ArchiverDllState;
    ASSERT_GE(found.size(), 5u);
    // The libraries in the order start-up finds them (RAR, ZIP, ACE, ARJ, LHA), and their boxes.
    const std::pair<size_t, int> boxes[] = {{0, 4}, {1, 2}, {2, 6}, {3, 0}, {4, 3}};
    Adjust([&](FormOptions& w) {
        for (const auto& [library, box] : boxes)
            EXPECT_EQ(w.CheckAllowDLL[box].Visible(), found[library] != 'A') << "box " << box;
        for (int box : {1, 5}) EXPECT_FALSE(w.CheckAllowDLL[box].Visible()) << "box " << box;
    });
    // ARJ and ACE archives are read without a library of their own.
    EXPECT_EQ(found[3], 'A');
}

}  // namespace
}  // namespace zarvik

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mainwindow/form_main.h"
#include "mainwindow/startup.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/app.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// The program lives in T:\prog, which holds a few files; E:\ is the right side's default.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/alpha.txt", "a");
        dir.write("prog/beta.dat", "bb");
        dir.mkdir("prog/sub");
        dir.write("e/right.txt", "r");
        platform::SetDriveMap("C=/;T=" + dir.str() + ";E=" + dir.str() + "/e");
        platform::SetProgramDirectory("T:\\prog");
        ws.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        app.MainHooks.EndProgram = [this] { ++ends; };
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    // A settings file as the program writes it, from the built-in defaults.
    std::string WriteDefaultSettings(const std::string& name) {
        App defaults;
        const std::string text = WriteSettings(defaults);
        std::ofstream(dir.path() / "prog" / name, std::ios::binary) << text;
        return "T:\\prog\\" + name;
    }

    std::string RowText(int side, int row) { return form.LRLine[row + 100 * side].Caption(); }
    bool ShowsName(int side, const std::string& name) {
        for (int r = 0; r < app.VisibleRows; ++r)
            if (RowText(side, r).rfind(name, 0) == 0) return true;
        return false;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    App app;
    FormMain form{ws, app};
    std::vector<ui::MessageBoxRequest> boxes;
    int answer = ui::mb::OK;
    int ends = 0;
};

TEST_F(StartUp, WithoutArgumentsTheProgramDirectorySettingsAreReadAndBothSidesShown) {
    std::string splashVersion;
    bool splashShown = false;
    app.OptHooks.ReadDrives = [&] {
        splashShown = form.Splash && form.Splash->Visible();
        if (form.Splash) splashVersion = form.Splash->Label2.Caption();
    };
    form.Show();

    EXPECT_TRUE(splashShown);
    EXPECT_EQ(splashVersion, "v2.72a");
    EXPECT_EQ(form.Splash, nullptr);
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\prog\\Zarvik.cfg");
    // The missing file is the first start: the reader says so once and goes on.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Prompt, app.Language.Text(41));
    EXPECT_EQ(form.Caption(), "Zarvik 2.72a");
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(IsSet(app.StartingUp));
    EXPECT_EQ(ends, 0);

    EXPECT_EQ(app.ActiveSide, kLeftSide);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog");
    EXPECT_EQ(app.Sides[1].CurrentPath, "e:\\");
    EXPECT_GE(app.VisibleRows, 3);
    EXPECT_TRUE(ShowsName(0, "alpha.txt"));
    EXPECT_TRUE(ShowsName(0, "sub"));
    EXPECT_TRUE(ShowsName(1, "right.txt"));
    EXPECT_EQ(form.TextCurDir[0].Text(), "T:\\prog");
    EXPECT_NE(form.TextStatusbar.Text().find("Selected:"), std::string::npos);
    // The active side shows its cursor frame, the other none.
    EXPECT_EQ(form.LRLine[0].BorderStyle(), 1);
    EXPECT_EQ(form.LRLine[100].BorderStyle(), 0);
    EXPECT_EQ(form.ActiveControl(), &form.TextCurDir[0]);
    EXPECT_EQ(app.CommandNames[30], "*!DirTop");
    EXPECT_TRUE(form.ZarvTimer.Enabled());
}

}  // namespace
}  // namespace zarvik

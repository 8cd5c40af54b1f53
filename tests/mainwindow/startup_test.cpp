#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "commands/button_argument.h"
#include "commands/dispatcher.h"
#include "mainwindow/form_main.h"
#include "mainwindow/main_view_provider.h"
#include "mainwindow/menu_line.h"
#include "mainwindow/startup.h"
#include "mainwindow/status_watch.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "support/scripted_ports.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "shared/paths.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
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
        ws.Ends = &ends;
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    // A settings file as the program saves it, from the built-in defaults.
    std::string WriteDefaultSettings(const std::string& name) {
        test::TestApp defaults;
        defaults.Opt.ConfigFile = name;
        SaveConfiguration(defaults);
        return "T:\\prog\\" + name;
    }

    std::string RowText(int side, int row) { return form.LRLine[row + 100 * side].Caption(); }
    bool ShowsName(int side, const std::string& name) {
        for (int r = 0; r < app.VisibleRows; ++r)
            if (RowText(side, r).rfind(name, 0) == 0) return true;
        return false;
    }

    test::TempDir dir;
    // Counts the program's requests to end.
    struct Windows : ui::HeadlessWindowSystem {
        int* Ends = nullptr;
        void EndProgram() override { ++*Ends; }
    };
    Windows ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
    std::vector<ui::MessageBoxRequest> boxes;
    int answer = ui::mb::OK;
    int ends = 0;
};

TEST_F(StartUp, WithoutArgumentsTheProgramDirectorySettingsAreReadAndBothSidesShown) {
    std::string splashVersion;
    bool splashShown = false;
    test::Install<test::ScriptedDirWindows>(app.Dirs, app).On.ReadDrives = [&] {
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
    ASSERT_NE(app.CommandRows.Find(30), nullptr);
    EXPECT_EQ(app.CommandRows.Find(30)->Name, "*!DirTop");
    EXPECT_TRUE(form.ZarvTimer.Enabled());
    EXPECT_EQ(form.ZarvTimer.Interval(), 2500);
    // Both sides' change handles start on the program directory; the reads ask for new ones.
    EXPECT_EQ(app.WatchedPath[0], "T:\\prog");
    EXPECT_EQ(app.WatchedPath[1], "T:\\prog");
    EXPECT_NE(app.Sides[0].WatchRearm, 0);
    EXPECT_NE(dynamic_cast<StatusWatchProvider*>(app.StatusWatch.get()), nullptr);
    // Commands and the subsystems below reach this window.
    ASSERT_NE(dynamic_cast<MainViewProvider*>(app.Main.get()), nullptr);
    app.Main->SetStatusText("from a command");
    EXPECT_EQ(form.TextStatusbar.Text(), "from a command");
    EXPECT_EQ(form.TextCurDir[1].Text(), "e:\\");
}

// A settings file named on the command line that is not there is named on the error output,
// by its host path, beside the box of the load; neither the program's own file missing at the
// first start nor a named file that is there says anything there.
TEST_F(StartUp, ANamedSettingsFileThatIsNotThereIsNamedOnTheErrorOutput) {
    const struct {
        std::string CommandLine;
        std::string Said;
        size_t Boxes;
    } cases[] = {
        {"T:\\prog\\missing.cfg", "zarvik: " + (dir.path() / "prog" / "missing.cfg").string() + ": no such file\n", 1},
        {"", "", 1},
        {WriteDefaultSettings("there.cfg"), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CommandLine);
        Windows windows;
        windows.Ends = &ends;
        std::vector<std::string> said;
        windows.OnMessageBox([&said](const ui::MessageBoxRequest& r) {
            said.push_back(r.Prompt);
            return ui::mb::OK;
        });
        test::TestApp started{windows};
        started.CommandLine = c.CommandLine;
        testing::internal::CaptureStderr();
        started.Form.Show();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.Said);
        ASSERT_EQ(said.size(), c.Boxes);
        if (c.Boxes > 0) {
            EXPECT_EQ(said[0], started.Language.Text(41));
        }
    }
}

TEST_F(StartUp, ACommandLineNamesTheSettingsFile) {
    app.CommandLine = WriteDefaultSettings("my settings.cfg");
    form.Show();
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\prog\\my settings.cfg");
    // The window system counts double clicks by the settings' time, not a time of its own.
    EXPECT_DOUBLE_EQ(ws.DoubleClickTime(), app.Opt.DoubleClickTime);
    EXPECT_TRUE(boxes.empty());  // read without complaint
    EXPECT_TRUE(ShowsName(0, "beta.dat"));
    // Commands given without an argument read it from their button.
    EXPECT_NE(dynamic_cast<CommandsProvider*>(app.Commands.get()), nullptr);
}

// The settings file named on the command line as a host path, absolute or relative to the
// directory the program was started in, is that file; program paths are taken as they stand.
TEST_F(StartUp, TheCommandLineNamesTheSettingsFileAsAHostOrAProgramPath) {
    const std::pair<std::string, std::string> cases[] = {
        {dir.str() + "/prog/my settings.cfg", "T:\\prog\\my settings.cfg"},
        {"T:\\prog\\my settings.cfg", "T:\\prog\\my settings.cfg"},
        {"\\\\server\\share\\my.cfg", "\\\\server\\share\\my.cfg"},
        {"", "T:\\prog\\Zarvik.cfg"},
        {"my settings.cfg", "E:\\my settings.cfg"},
        {"sub/../sub/my.cfg", "E:\\sub\\my.cfg"},
    };
    for (const auto& [line, file] : cases) EXPECT_EQ(SettingsFileOfCommandLine(line, "E:\\"), file) << line;
}

// Started from another directory than its own, the program reads the file a relative name
// names there, although it runs in its own directory once started, as it reads an absolute one.
TEST_F(StartUp, ARelativeSettingsFileCountsFromWhereTheProgramWasStarted) {
    WriteDefaultSettings("my settings.cfg");
    const std::filesystem::path settings = dir.path() / "prog" / "my settings.cfg";
    dir.mkdir("work/here");
    dir.mkdir("elsewhere");
    for (const char* file : {"work/here/bare.cfg", "work/here/dot.cfg", "work/up.cfg", "elsewhere/absolute.cfg"})
        std::filesystem::copy_file(settings, dir.path() / file);
    const std::pair<std::string, std::string> cases[] = {
        {"bare.cfg", "T:\\work\\here\\bare.cfg"},
        {"./dot.cfg", "T:\\work\\here\\dot.cfg"},
        {"../up.cfg", "T:\\work\\up.cfg"},
        {dir.str() + "/elsewhere/absolute.cfg", "T:\\elsewhere\\absolute.cfg"},
    };
    const std::filesystem::path before = std::filesystem::current_path();
    for (const auto& [line, file] : cases) {
        SCOPED_TRACE(line);
        ui::HeadlessWindowSystem windows;
        std::vector<std::string> said;
        windows.OnMessageBox([&](const ui::MessageBoxRequest& r) {
            said.push_back(r.Prompt);
            return ui::mb::OK;
        });
        test::TestApp started{windows};
        started.CommandLine = line;
        std::filesystem::current_path(dir.path() / "work" / "here");
        started.Form.Show();
        std::filesystem::current_path(before);
        EXPECT_EQ(started.Opt.ConfigFile, file);
        EXPECT_TRUE(said.empty()) << said.front();  // found and read without complaint
    }
}

// The window is shown with its rows placed before the start directories are read, and the
// side read first is drawn before the other is read: a large directory leaves no blank
// window. Handlers run only once both sides are read.
TEST_F(StartUp, TheWindowIsShownBeforeTheStartDirectoriesAreRead) {
    app.CommandLine = WriteDefaultSettings("my settings.cfg");
    struct Pass {
        bool visible;
        int rows;
        bool left, right;
    };
    std::vector<Pass> passes, drawn;
    auto pass = [&] {
        return Pass{form.Visible(), app.VisibleRows, ShowsName(0, "alpha.txt"), ShowsName(1, "right.txt")};
    };
    ws.OnDoEvents([&] {
        if (form.Splash == nullptr && !IsSet(app.StartingUp)) passes.push_back(pass());
    });
    ws.OnKeepDrawn([&] { drawn.push_back(pass()); });
    form.Show();
    ASSERT_GE(passes.size(), 2u);
    EXPECT_TRUE(passes[0].visible);
    EXPECT_GE(passes[0].rows, 3);
    EXPECT_FALSE(passes[0].left || passes[0].right);
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(drawn.back().right);
    EXPECT_FALSE(drawn.back().left);
    for (size_t i = 1; i < passes.size(); ++i) EXPECT_TRUE(passes[i].left && passes[i].right) << i;
}

// The side buttons whose behaviour is built do their job when clicked: "P" goes up, "<" and
// ">" step through the ring, "C" empties it.
TEST_F(StartUp, TheParentRingAndClearButtonsWork) {
    app.CommandLine = WriteDefaultSettings("my settings.cfg");
    form.Show();
    ASSERT_EQ(app.Sides[0].CurrentPath, "T:\\prog");
    StoreDirBuffer(app);
    app.Sides[0].CurrentPath = "T:\\prog\\sub";
    ReadDirectory(app, app.Sides[0].CurrentPath);

    form.CommandPreviousBuffer[0].UserClick();
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog");
    form.CommandNextBuffer[0].UserClick();
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog\\sub");

    app.ActiveSide = kRightSide;
    form.CommandParentB[0].UserClick();
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\prog");
    EXPECT_EQ(app.ActiveSide, kRightSide);  // the other side stays the active one
    EXPECT_TRUE(ShowsName(0, "alpha.txt"));

    boxes.clear();
    form.CommandClearBuffer.UserClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Prompt, "All buffers have been cleared !");
    for (const DirBuffer& slot : app.DirBuffers[0]) EXPECT_TRUE(slot.Path.empty());
}

// "CURRENT" names the directory the program was started in, although start-up moves to the
// program's own directory; the drive window is as high as the screen until the file says.
TEST_F(StartUp, CurrentIsWhereTheProgramWasStartedAndTheDriveWindowIsScreenHigh) {
    test::TestApp settings;
    settings.Opt.ConfigFile = "start.cfg";
    settings.Opt.StartupDir = {"T:\\prog", "CURRENT"};
    SaveConfiguration(settings);
    platform::SetCurrentDirectory("E:\\");
    app.CommandLine = "T:\\prog\\start.cfg";
    form.Show();
    EXPECT_EQ(UpperCase(app.Sides[1].CurrentPath), "E:\\");
    EXPECT_TRUE(ShowsName(1, "right.txt"));

    test::TestApp fresh{ws};
    FormMain& other = fresh.Form;
    platform::SetCurrentDirectory("T:\\prog");
    other.Show();
    EXPECT_FLOAT_EQ(fresh.Opt.DriveWindowHeight, static_cast<float>(ws.ScreenHeight()));
    fresh.Opt.ConfigChanged = 0;
    other.UnloadForm(ui::UnloadMode::FormCode);
}

// Both sides starting in one directory show it alike, and each keeps a listing of its own
// afterwards.
TEST_F(StartUp, BothSidesInOneDirectoryShowItAndKeepTheirOwnListings) {
    test::TestApp settings;
    settings.Opt.ConfigFile = "same.cfg";
    settings.Opt.StartupDir = {"T:\\prog", "T:\\prog"};
    SaveConfiguration(settings);
    app.CommandLine = "T:\\prog\\same.cfg";
    form.Show();
    ASSERT_EQ(app.Sides[0].CurrentPath, "T:\\prog");
    ASSERT_EQ(app.Sides[1].CurrentPath, "T:\\prog");
    auto names = [&](int side) {
        std::vector<std::string> shown;
        for (int32_t i = 0; i <= app.Sides[side].LastEntry; ++i) shown.push_back(app.Sides[side].DirEntries[i].Name);
        return shown;
    };
    const std::vector<std::string> expected = {"sub", "alpha.txt", "beta.dat", "same.cfg"};
    EXPECT_EQ(names(0), expected);
    EXPECT_EQ(names(1), expected);
    for (int side : {0, 1})
        for (const std::string& name : expected) EXPECT_TRUE(ShowsName(side, name)) << side << name;

    dir.write("prog/gamma.txt", "g");
    app.ActiveSide = kLeftSide;
    ReadDirectory(app, app.Sides[0].CurrentPath);
    EXPECT_EQ(names(0), (std::vector<std::string>{"sub", "alpha.txt", "beta.dat", "gamma.txt", "same.cfg"}));
    EXPECT_EQ(names(1), expected);
}

TEST_F(StartUp, TheScrollBarReachesTheEndOfAListingPast32767Entries) {
    app.CommandLine = WriteDefaultSettings("my settings.cfg");
    form.Show();
    // A listing of 100,000 entries shown from its last full page.
    SideState& s = app.Sides[0];
    s.DirEntries.resize(static_cast<size_t>(100'000 + app.VisibleRows + 1));
    s.LastEntry = 99'999;
    s.SideEmpty = kFalse;
    const int32_t lastPage = 100'000 - app.VisibleRows;
    ScrollListingTo(app, 0, lastPage);
    AnnounceChange(app, 0, ListingChange::Rows);
    ws.RunDeferred();
    EXPECT_GT(lastPage, 32'767);
    EXPECT_EQ(form.VerticalScroll[0].Max(), lastPage);
    EXPECT_EQ(form.VerticalScroll[0].Value(), lastPage);
}

TEST_F(StartUp, ResizingPlacesTheRowsForTheNewSize) {
    form.Show();
    boxes.clear();
    const int before = app.VisibleRows;
    form.Move(form.Left(), form.Top(), 12000, 9000);
    const int rows = app.VisibleRows;
    EXPECT_GT(rows, before);
    EXPECT_TRUE(form.LRLine[rows - 1].Visible());
    EXPECT_FALSE(form.LRLine[rows].Visible());
    EXPECT_TRUE(form.LRLine[100 + rows - 1].Visible());
    EXPECT_FALSE(form.LRLine[99].Visible());
    // Nothing overlaps: left rows, their scroll bar, the right rows, all inside the window.
    const ui::Label& left = form.LRLine[0];
    const ui::Label& right = form.LRLine[100];
    EXPECT_LE(left.Left() + left.Width(), form.VerticalScroll[0].Left());
    EXPECT_LE(form.VerticalScroll[1].Left() + form.VerticalScroll[1].Width(), right.Left());
    EXPECT_LE(right.Left() + right.Width(), form.ScaleWidth());
    EXPECT_LE(form.CommandMenuLine[8].Top() + form.CommandMenuLine[8].Height(), form.ScaleHeight());
    EXPECT_GT(app.Sides[0].CharsPerRow, 20);
    EXPECT_TRUE(ShowsName(0, "alpha.txt"));
}

// A companion that reports another version and system.
struct OtherCompanion : companion::Companion {
    int16_t version = 80, os = 11;
    int16_t DLLVersion() const override { return version; }
    int16_t OSVersion() const override { return os; }
};

TEST_F(StartUp, AnOldCompanionLibraryEndsTheProgramWithItsMessage) {
    auto old = std::make_shared<OtherCompanion>();
    old->version = 79;
    app.Companion = old;
    app.Opt.ConfigChanged = kTrue;  // would ask, were it not for the version
    form.Show();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Prompt, "Zarvik.dll Version >= 80 required !\r\nVersion installed is 79");
    EXPECT_EQ(boxes[0].Title, "Zarvik");
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(form.Ended);
    EXPECT_FALSE(form.IsLoaded());
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(form.Splash, nullptr);
    EXPECT_TRUE(app.Sides[0].CurrentPath.empty());  // nothing after the check ran
}

TEST_F(StartUp, TheCaptionCarriesTheSystemTagOfTheVersionCode) {
    EXPECT_EQ(OperatingSystemTag(11), "");
    EXPECT_EQ(OperatingSystemTag(0), "");
    EXPECT_EQ(OperatingSystemTag(1), " W95A");
    auto xp = std::make_shared<OtherCompanion>();
    xp->os = 7;
    app.Companion = xp;
    form.Show();
    EXPECT_EQ(form.Caption(), "Zarvik 2.72a XP");
}

TEST_F(StartUp, ASavedPlaceBeyondTheScreenIsPulledBack) {
    ws.SetScreenSizePx(1024, 768);
    test::Install<test::ScriptedDirWindows>(app.Dirs, app).On.ReadDrives = [this] {
        // What the settings file would set: the option and a place off the right and top.
        app.Opt.SaveWindowPosition = 1;
        app.Opt.SavedWindowLeft = 20000;
        app.Opt.SavedWindowTop = -900;
    };
    form.Show();
    EXPECT_DOUBLE_EQ(form.Left() + form.Width(), 1024 * 15 + 5 * 15);
    EXPECT_DOUBLE_EQ(form.Top(), -5 * 15);
}

// Every quit passes through the question, which comes only for changed settings.
class Quit : public StartUp {
protected:
    void SetUp() override {
        StartUp::SetUp();
        app.CommandLine = WriteDefaultSettings("Zarvik.cfg");
        form.Show();
        ASSERT_TRUE(boxes.empty());
        std::filesystem::remove(dir.path() / "prog" / "Zarvik.cfg");
        // The save dialog of the configuration menu: the user takes the proposed name.
        ws.OnFileDialog([](const ui::FileDialogRequest& r) { return std::optional<std::string>(r.FileName); });
    }
    bool Saved() { return std::filesystem::exists(dir.path() / "prog" / "Zarvik.cfg"); }
};

TEST_F(Quit, TheQuestionComesOnlyForChangedSettingsFromTheWindowsOwnClose) {
    const struct {
        int16_t changed, exitAtOnce;
        ui::UnloadMode mode;
        bool asked;
    } cases[] = {
        {0, 0, ui::UnloadMode::FormControlMenu, false},
        {-1, 1, ui::UnloadMode::FormControlMenu, false},
        {-1, 0, ui::UnloadMode::AppWindows, false},  // the session ends
        {-1, 0, ui::UnloadMode::FormControlMenu, true},
    };
    answer = ui::mb::No;
    for (const auto& c : cases) {
        boxes.clear();
        ends = 0;
        form.Ended = false;
        app.Opt.ConfigChanged = c.changed;
        app.Opt.ExitAtOnce = c.exitAtOnce;
        int cancel = 0;
        QueryUnloadMain(app, form, cancel, c.mode);
        EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(cancel, 0);
    }
    EXPECT_EQ(boxes[0].Prompt, "Quit Zarvik.\rDo you want to save the configuration ?");
    EXPECT_EQ(boxes[0].Title, "Quit Zarvik 2.72a");
    EXPECT_EQ(boxes[0].Flags, ui::mb::YesNoCancel | ui::mb::Question);
    EXPECT_FALSE(Saved());  // No writes nothing
}

TEST_F(Quit, CancelKeepsTheProgramRunning) {
    app.Opt.ConfigChanged = kTrue;
    answer = ui::mb::Cancel;
    EXPECT_FALSE(form.UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(Saved());
}

// The menu line's "&Quit" closes as the window's close box does, but not while a file
// operation runs in its own window.
TEST_F(Quit, TheMenuLinesQuitAsksAsTheCloseBoxUnlessAnOperationRuns) {
    app.Opt.ConfigChanged = kTrue;
    app.CopyRunning = kTrue;
    answer = ui::mb::OK;
    form.CommandMenuLine[kMenuLineQuit].UserClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Prompt, "Process must be finished !");
    EXPECT_TRUE(form.IsLoaded());
    app.CopyRunning = kFalse;
    answer = ui::mb::Cancel;
    form.CommandMenuLine[kMenuLineQuit].UserClick();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Prompt, "Quit Zarvik.\rDo you want to save the configuration ?");
    EXPECT_TRUE(form.IsLoaded());
    answer = ui::mb::No;
    ExecuteCommand(app, 109, 0);  // "*!QuitZarvik"
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(Saved());
}

TEST_F(Quit, YesSavesTheSettingsFirst) {
    app.Opt.ConfigChanged = kTrue;
    form.CheckAlwaysOnTop.SetValue(1);
    answer = ui::mb::Yes;
    EXPECT_TRUE(form.UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_TRUE(Saved());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(form.CheckAlwaysOnTop.Value(), 0);
}

TEST_F(Quit, ASaveThatFailsKeepsTheProgramOpenAndSaysWhy) {
    app.Opt.ConfigChanged = kTrue;
    app.Opt.ConfigFile = "T:\\no such dir\\Zarvik.cfg";
    answer = ui::mb::Yes;
    EXPECT_FALSE(form.UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_TRUE(form.Enabled());
    EXPECT_TRUE(IsSet(app.Opt.ConfigChanged));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Prompt, app.Language.Text(42));

    // A save command whose dialog was left without a file still quits.
    boxes.clear();
    test::Install<test::ScriptedConfigEditor>(app.ConfigEditor, app).On.MenuSaveConfig = [] {
        return SaveOutcome::NotChosen;
    };
    EXPECT_TRUE(form.UnloadForm(ui::UnloadMode::FormControlMenu));
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace zarvik

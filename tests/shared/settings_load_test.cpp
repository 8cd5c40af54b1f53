/*
 * Exercises loading and saving of the settings file against a temporary drive and a headless
 * window system. The fixture builds an application whose ports are scripted hooks, and each hook
 * appends a short text to one shared list, so a test can check both what a load did and in what
 * order. Tests put a file into the program directory, usually by serialising a sample application,
 * run the load, then compare the options and the recorded calls. A second application made within
 * a test shares the window system, the directory and, once scripted, the call list. The last test
 * drives the reload command, which reaches the load through the configuration menu.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "settings_sample.h"
#include "shared/language.h"
#include "shared/settings_file.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// A program directory "T:\App" on a temporary drive, and hooks that record what the
// windows are told.
struct LoadFixture : ::testing::Test {
    // The order matters: the directory must exist and T: must map to it before "T:\App" becomes
    // the program directory, and MakeApp comes last because it works with those paths.
    LoadFixture() {
        dir.mkdir("App");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\App");
        app = MakeApp();
    }
    // The drive map is set through a free function and not held by the fixture, so it is reset
    // here to keep this test's T: mapping from outliving it.
    ~LoadFixture() override { platform::SetDriveMap(""); }

    // ConfigFile is a bare name, which resolves to the program directory, so the tests find it as
    // App/Zarvik.cfg. TempDir is the root of T:, which is why the debug log turns up directly in
    // the temporary directory.
    std::unique_ptr<test::TestApp> MakeApp() {
        auto a = std::make_unique<test::TestApp>(ws);
        SetDefaultTexts(*a);
        a->Opt.ConfigFile = "Zarvik.cfg";
        a->Opt.TempDir = "T:\\";
        Script(*a);
        return a;
    }

    // The screen, the message boxes and the windows and pieces the load reaches, recorded.
    void Script(App& a) {
        // The hooks run long after this function has returned, so they capture this pointer by
        // value. The application must therefore stay at one address, which holding it by
        // unique_ptr gives.
        App* p = &a;
        a.Windows = &ws;
        ws.SetTwipsPerPixel(15, 15);
        // The window system takes pixels while the settings count twips. At 15 twips per pixel,
        // 15360 x 11520 twips become 1024 x 768 pixels.
        ws.SetScreenSizePx(screenW / 15, screenH / 15);
        ws.AnswerMessageBoxes(ui::mb::OK);
        auto& drives = test::Install<test::ScriptedDirWindows>(a.Dirs, a);
        // Supplies two drives at indexes 0 and 1, so user paths read from a settings file begin at
        // index 2.
        drives.On.ReadDrives = [p, this] {
            calls.push_back("drives");
            p->Opt.DriveList[0] = {"C:\\", "[System]"};
            p->Opt.DriveList[1] = {"T:\\", "[Temp]"};
            p->Opt.DriveListCount = 2;
        };
        auto& view = test::Install<test::ScriptedMainView>(a.Main, a);
        // CommandBusy is written into the text at the moment of the event, because by the time the
        // load returns the flag has been released and could no longer be checked.
        a.OptionsApplied.Subscribe([p, this](AppliedOption o) {
            if (o == AppliedOption::BankSliders) calls.push_back("sliders busy " + std::to_string(p->CommandBusy));
            if (o == AppliedOption::RowFont) calls.push_back("row font");
        });
        view.On.SetTimerInterval = [this](int32_t ms) { calls.push_back("timer " + std::to_string(ms)); };
        view.On.HideMainWindow = [this] { calls.push_back("hide"); };
        // All four values must be present, since each one is dereferenced. The casts drop
        // fractions so that a position can be compared as plain text.
        view.On.MoveMainWindow = [this](std::optional<float> l, std::optional<float> t, std::optional<float> w,
                                        std::optional<float> hh) {
            calls.push_back("main " + std::to_string(static_cast<int>(*l)) + " " + std::to_string(static_cast<int>(*t)) +
                            " " + std::to_string(static_cast<int>(*w)) + " " + std::to_string(static_cast<int>(*hh)));
        };
        test::Install<test::ScriptedArchives>(a.Archives, a).On.SetArchiveWait = [this](int16_t v) {
            calls.push_back("wait " + std::to_string(v));
        };
        test::Install<test::ScriptedHistories>(a.Histories, a).On.PlaceDriveWindow = [this](const WindowPlace& p2) {
            calls.push_back("drive window " + std::to_string(static_cast<int>(p2.Width)));
            return p2;
        };
        test::Install<test::ScriptedConfigEditor>(a.ConfigEditor, a).On.SetPopupLabels =
            [this](const std::vector<PopupLabel>& labels) { calls.push_back("popup labels " + std::to_string(labels.size())); };
    }
    // The cast holds only for an application that has been through Script, which installs this
    // type as Main.
    test::ScriptedMainView& View(App& a) { return static_cast<test::ScriptedMainView&>(*a.Main); }
    // Returns every prompt shown since the fixture was built, by whichever application, because
    // the window system is shared and the list is not cleared.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : ws.MessageBoxes()) texts.push_back(m.Prompt);
        return texts;
    }

    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // Binary mode keeps the \r\n line ends that the header check looks for. A file that cannot be
    // opened gives an empty string.
    std::string ConfigBytes() const {
        std::ifstream in(dir.path() / "App" / "Zarvik.cfg", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    int32_t screenW = 15360;
    int32_t screenH = 11520;
    // Declared after the window system, so it is destroyed first and its pointer to ws stays valid
    // for its whole life.
    std::unique_ptr<test::TestApp> app;
    std::vector<std::string> calls;
};

TEST_F(LoadFixture, StartWithoutASettingsFile) {
    LoadConfiguration(*app);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Error loading configuration file.\rUsing as much as possible");
    EXPECT_EQ(app->Opt.BufferCount, 10);
    EXPECT_EQ(app->Opt.TimerInterval, 0);
    // 5000 x 5000 twips, centred; the bank is set up with CommandBusy held.
    EXPECT_EQ(calls, (std::vector<std::string>{"drives", "hide", "main 5180 3260 5000 5000", "sliders busy -1"}));
    EXPECT_EQ(app->CommandBusy, kFalse);
    EXPECT_EQ(app->Opt.LoadingLayout, 0);
    // The debug log says what the message box cannot: which file and why.
    std::ifstream log(dir.path() / "Zarvik_Debug.log", std::ios::binary);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Zarvik.cfg: the file does not exist"), std::string::npos) << text.str();
}

TEST_F(LoadFixture, SaveThenLoad) {
    auto saved = test::SampleApp();
    Script(*saved);
    saved->Language = app->Language;
    saved->Opt.ConfigFile = "Zarvik.cfg";
    saved->Opt.ConfigChanged = kTrue;
    saved->Opt.TempDir = "T:\\";
    saved->Opt.LanguageFile = "";
    // Position and size that the save asks the main view for: left 300, top 400, width 8000,
    // height 6000.
    const auto shown = [] { return MainWindowValues{.Place = {300, 400, 8000, 6000}}; };
    View(*saved).On.WindowValues = shown;
    SaveConfiguration(*saved);
    EXPECT_EQ(saved->Opt.ConfigChanged, 0);
    EXPECT_TRUE(Messages().empty());
    const std::string bytes = ConfigBytes();
    EXPECT_TRUE(bytes.starts_with("Zarvik Configuration file V4\r\n"));
    // The row of this screen was updated in place; the other screen's row stays.
    EXPECT_EQ(saved->Opt.MainWindowSizes.size(), 3u);
    // The first two numbers are the screen size in twips, the key of the row; the other four are
    // the window values supplied above.
    EXPECT_EQ(saved->Opt.MainWindowSizes[1], (WindowSizeRow{15360, 11520, 300, 400, 8000, 6000}));

    // Set beforehand so that the zero checked below can only come from the load.
    app->Opt.ConfigChanged = kTrue;
    LoadConfiguration(*app);
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
    EXPECT_EQ(app->Opt.ConfigChanged, 0);
    EXPECT_EQ(app->Opt.BufferCount, 17);
    // Two drives from the ReadDrives hook plus two user paths from the file.
    EXPECT_EQ(app->Opt.DriveListCount, 4);
    EXPECT_EQ(app->Opt.DriveList[2], (DriveEntry{"D:\\Work", "Work"}));
    EXPECT_EQ(app->Opt.TempDir, "T:\\");
    // The stored row of this screen gives the size; the window is centred.
    EXPECT_TRUE(Called("main 3680 2760 8000 6000"));
    // The stored left edge is kept in the options although the window itself was placed at (15360
    // - 8000) / 2 = 3680.
    EXPECT_EQ(app->Opt.SavedWindowLeft, 300);
    EXPECT_TRUE(Called("timer 3000"));
    EXPECT_TRUE(Called("wait 0"));
    EXPECT_TRUE(Called("popup labels 2"));
    EXPECT_TRUE(Called("drive window 1800"));

    // Saving again on the same screen keeps one row per screen.
    View(*app).On.WindowValues = shown;
    SaveConfiguration(*app);
    EXPECT_EQ(app->Opt.MainWindowSizes.size(), 3u);
    // A width of 1600 pixels is 24000 twips. No row has that screen size, so the next save appends
    // a fourth one instead of updating.
    ws.SetScreenSizePx(24000 / 15, screenH / 15);
    SaveConfiguration(*app);
    EXPECT_EQ(app->Opt.MainWindowSizes.size(), 4u);
    EXPECT_EQ(app->Opt.MainWindowSizes[3].ScreenWidth, 24000);
}

TEST_F(LoadFixture, HeightCutToTheScreenAndMaximisedWindowKept) {
    auto a = test::SampleApp();
    // Drops the sample's own row for this screen, so that the oversized one added next is the row
    // that matches.
    a->Opt.MainWindowSizes.resize(1);
    a->Opt.MainWindowSizes.push_back(WindowSizeRow{15360, 11520, 0, 0, 20000, 30000});
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    LoadConfiguration(*app);
    // Both 20000 and 30000 exceed the screen and are cut to 15360 and 11520. Centring a window as
    // large as the screen then gives 0 for left and top.
    EXPECT_TRUE(Called("main 0 0 15360 11520")) << testing::PrintToString(calls);

    a->Opt.MainWindowState = 2;
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    // Without this, a "hide" left from the first load could be mistaken for one made by the
    // second.
    calls.clear();
    LoadConfiguration(*app);
    EXPECT_EQ(app->Opt.MainWindowState, 2);
    EXPECT_FALSE(Called("hide"));
}

TEST_F(LoadFixture, HeaderOfNoVersion) {
    dir.write("App/Zarvik.cfg", "Zarvik Settings V9\r\n Directoryentry colors\r\n 5 \r\n");
    // Differs from the 5 in the file, so an unchanged 42 shows that nothing below an unknown
    // header is applied. The calls are the same as with no file at all.
    app->Opt.Colors[0] = 42;
    LoadConfiguration(*app);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(app->Opt.Colors[0], 42);
    EXPECT_EQ(calls, (std::vector<std::string>{"drives", "hide", "main 5180 3260 5000 5000", "sliders busy -1"}));
}

TEST_F(LoadFixture, UserPathWithoutNameAfterANamedOne) {
    auto a = test::SampleApp();
    a->Opt.DriveList[2] = {"D:\\X", "named"};
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    LoadConfiguration(*app);
    EXPECT_EQ(app->Opt.DriveList[2], (DriveEntry{"D:\\X", "named"}));
    // Loading into the same application again shows that an empty name replaces "named" and is not
    // skipped, which would leave the old name in place.
    a->Opt.DriveList[2].Name.clear();
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    LoadConfiguration(*app);
    EXPECT_EQ(app->Opt.DriveList[2], (DriveEntry{"D:\\X", ""}));
}

TEST_F(LoadFixture, EndsByLoadingTheLanguageFile) {
    dir.write("App/Deutsch.zlf", "ZARVIK LANGUAGE FILE\r\n42:Fehler beim Speichern.\r\n");
    auto a = test::SampleApp();
    a->Opt.LanguageFile = "T:\\App\\Deutsch.zlf";
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    LoadConfiguration(*app);
    EXPECT_EQ(app->Language.Text(42), "Fehler beim Speichern.");
    EXPECT_EQ(app->Language.LoadedLanguageFile, "T:\\App\\Deutsch.zlf");

    // A failed save says so in the new language and keeps ConfigChanged.
    app->Opt.ConfigFile = "T:\\missing\\dir\\Zarvik.cfg";
    app->Opt.ConfigChanged = kTrue;
    SaveConfiguration(*app);
    // The list covers the whole test, so this also shows that the load before it raised no message
    // box.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Fehler beim Speichern."}));
    EXPECT_EQ(app->Opt.ConfigChanged, kTrue);
}

TEST_F(LoadFixture, StartDirectories) {
    dir.mkdir("Start");
    // Must be set before the load, because the load ends with the program directory as the current
    // one. The lower-case "current" in the settings is accepted too.
    platform::SetCurrentDirectory("T:\\Start");
    auto a = test::SampleApp();
    a->Opt.StartupDir = {"current", "T:\\App"};
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    LoadConfiguration(*app);
    // "CURRENT" is where the program was started, not the program directory it moved to.
    EXPECT_EQ(app->Sides[0].CurrentPath, "T:\\Start");
    EXPECT_EQ(app->Sides[1].CurrentPath, "T:\\App");
    EXPECT_EQ(platform::GetCurrentDirectory(), "T:\\App");
}

// A language file that is not there leaves the load's own outcome in `OperationFailed`:
// the name of a missing file is not taken as loaded.
TEST_F(LoadFixture, AMissingLanguageFileIsNotTakenAsLoaded) {
    auto a = test::SampleApp();
    a->Opt.LanguageFile = "T:\\App\\missing.lng";
    dir.write("App/Zarvik.cfg", WriteSettings(*a));
    app->OperationFailed = kTrue;
    // A marker that must survive: the option takes over the missing path, while the record of what
    // is really loaded stays as it was.
    app->Language.LoadedLanguageFile = "T:\\App\\before.lng";
    LoadConfiguration(*app);
    EXPECT_EQ(app->Opt.LanguageFile, "T:\\App\\missing.lng");
    EXPECT_EQ(app->Language.LoadedLanguageFile, "T:\\App\\before.lng");
}

TEST_F(LoadFixture, LoadConfigCommand) {
    auto a = test::SampleApp();
    dir.write("Other.cfg", WriteSettings(*a));
    // Set by the test as the state to be given back: the command clears it while the menu runs, as
    // the hook below checks, and restores it afterwards.
    app->CommandBusy = kTrue;
    LoadConfigCommand(*app, std::string_view{});
    EXPECT_TRUE(calls.empty());
    LoadConfigCommand(*app, std::nullopt);  // nothing selected
    EXPECT_TRUE(calls.empty());
    auto& dirs = static_cast<test::ScriptedDirWindows&>(*app->Dirs);
    dirs.On.FirstSelectedFilePath = [] { return std::string(); };
    LoadConfigCommand(*app, std::nullopt);
    EXPECT_TRUE(calls.empty());

    // Through the configuration menu, which sees the reload pending.
    std::string reloaded;
    // This hook only observes and loads nothing, so the bank position stays the same and no "row
    // font" is expected. It captures a local by reference and may run only within this test.
    static_cast<test::ScriptedHistories&>(*app->Histories).On.RunMenuButton = [&] {
        reloaded = app->CommandArgument;
        EXPECT_EQ(app->Opt.ReloadPending, kTrue);
        EXPECT_EQ(app->CommandBusy, kFalse);
    };
    LoadConfigCommand(*app, std::string_view("T:\\Other.cfg"));
    EXPECT_EQ(reloaded, "T:\\Other.cfg");
    EXPECT_EQ(app->CommandBusy, kTrue);
    EXPECT_FALSE(Called("row font"));

    // The first selected file when no argument names one; the menu reloads it, and a changed
    // bank position re-applies the row font afterwards.
    static_cast<test::ScriptedHistories&>(*app->Histories).On.RunMenuButton = [&] {
        app->Opt.ConfigFile = app->CommandArgument;
        app->Opt.ReloadPending = kFalse;
        LoadConfiguration(*app);
    };
    dirs.On.FirstSelectedFilePath = [] { return std::string("T:\\Other.cfg"); };
    LoadConfigCommand(*app, std::nullopt);
    EXPECT_EQ(app->Opt.ConfigFile, "T:\\Other.cfg");
    EXPECT_EQ(app->Opt.ReloadPending, kFalse);
    EXPECT_EQ(app->Opt.BufferCount, 17);
    EXPECT_EQ(app->Opt.ButtonsAtTop, 44);
    // The list was not cleared, but the earlier check found no "row font" in it, so this entry
    // belongs to the second run, where the load brought ButtonsAtTop to 44.
    EXPECT_TRUE(Called("row font"));
    EXPECT_EQ(app->CommandBusy, kTrue);
}

}  // namespace
}  // namespace zarvik

/*
 * Feeds "KEY=value" texts to SetOptionText, and one button's argument to SetOption, then checks
 * the stored option and what was passed on to the windows. The fixture's scripted main view,
 * archives and option events append a line to a shared call list, so a test can compare both the
 * content and the order of the notifications. Message boxes are answered by a headless window
 * system and their prompts read back afterwards. Within a test the settings build on each other,
 * because one app and one call list serve all of its steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "app/app.h"
#include "support/scripted_ports.h"
#include "ui/headless.h"
#include "shared/language.h"
#include "shared/set_option.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// An App whose window hooks record what reached them.
struct SetFixture : ::testing::Test {
    // The default texts have to be loaded before a test compares a message, and the prepared OK
    // answers the message boxes that unknown keys raise.
    SetFixture() {
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        auto& h = test::Install<test::ScriptedMainView>(app.Main, app).On;
        auto& archives = test::Install<test::ScriptedArchives>(app.Archives, app).On;
        archives.SetArchiveForce = [this](int16_t v) { calls.push_back("force " + std::to_string(v)); };
        archives.SetArchiveWait = [this](int16_t v) { calls.push_back("wait " + std::to_string(v)); };
        archives.SelectArchiver = [this](std::string_view n) { calls.push_back("archiver " + std::string(n)); };
        h.SetWindowState = [this](MainWindowState s) {
            // The numbers are this fixture's own shorthand for the call list: 1 minimized, 2
            // maximized, 0 for the rest.
            const int code = s == MainWindowState::Minimized ? 1 : s == MainWindowState::Maximized ? 2 : 0;
            calls.push_back("state " + std::to_string(code));
        };
        // What the main window is told to apply, as it sees it.
        app.OptionsApplied.Subscribe([this](AppliedOption o) {
            // The switches are read at the moment of the event, so the recorded line also proves
            // that the new value was stored before the window was told.
            if (o == AppliedOption::Switches)
                calls.push_back("switches filter " + std::to_string(app.Switches.Filter) + " tree files " +
                                std::to_string(app.Switches.TreeFiles));
            if (o == AppliedOption::RowFont) calls.push_back("row font");
            // CommandBusy is recorded as the subscriber sees it, which is how NumberKeys checks
            // that it is lowered during a redraw.
            if (o == AppliedOption::Layout) calls.push_back("layout busy " + std::to_string(app.CommandBusy));
        });
        h.MoveMainWindow = [this](std::optional<float> l, std::optional<float> t, std::optional<float> w,
                                  std::optional<float> hh) {
            // A coordinate that is not passed shows as "-", which tells "leave alone" from a move
            // to 0.
            auto s = [](std::optional<float> v) { return v ? std::to_string(static_cast<int>(*v)) : std::string("-"); };
            calls.push_back("move " + s(l) + " " + s(t) + " " + s(w) + " " + s(hh));
        };
    }
    void Set(std::string_view text) { SetOptionText(app, text); }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : ws.MessageBoxes()) texts.push_back(m.Prompt);
        return texts;
    }

    // The app is built on this window system, so ws must be declared first; members are destroyed
    // in reverse order, and the app goes before it.
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    std::vector<std::string> calls;
};

TEST_F(SetFixture, FlagValuesAreCutToZeroOrOne) {
    // Values are rounded before they are cut, so 0.6 becomes 1. A number too large for 16 bits
    // gives 0 here, whereas the number keys below keep their old value. Blanks in and around the
    // key do not count.
    const std::pair<const char*, int16_t> cases[] = {
        {"TESTMODE=1", 1}, {"TESTMODE=5", 1}, {"TESTMODE=-3", 0}, {"TESTMODE=abc", 0},
        {"TESTMODE=70000", 0}, {" testMode =  1 ", 1}, {"Test Mode=1", 1}, {"TESTMODE=0.6", 1},
    };
    for (const auto& [text, expected] : cases) {
        // 7 is a value no flag key can store, so a text that left the option alone would be
        // noticed.
        app.Opt.TestMode = 7;
        Set(text);
        EXPECT_EQ(app.Opt.TestMode, expected) << text;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SetFixture, EveryFlagKeyReachesItsOption) {
    int keys = 0;
    for (int i = 0; i < kFlagOptionCount; ++i) {
        const FlagOptionInfo& info = FlagOptions[static_cast<size_t>(i)];
        // A flag without a key cannot be reached by a text; the count after the loop keeps the
        // table from losing keys unnoticed.
        if (info.Key.empty()) continue;
        ++keys;
        // Starting from 0 makes sure that the 1 found afterwards came through the key.
        SetFlagOption(app.Opt, i, 0);
        Set(std::string(info.Key) + "=1");
        EXPECT_EQ(GetFlagOption(app.Opt, i), 1) << info.Key;
    }
    EXPECT_EQ(keys, 44);
    // Options "*!Set" does not reach are unknown keys.
    Set("SHOWBYTESPERSEC=0");
    EXPECT_EQ(app.Opt.ShowBytesPerSec, 1);
    ASSERT_EQ(Messages().size(), 1u);

    // AUTONOTIFICATION is the change notification itself.
    app.Opt.AutoRefresh = 1;
    Set("AUTONOTIFICATION=0");
    EXPECT_EQ(app.Opt.AutoRefresh, 0);
}

TEST_F(SetFixture, OtherFlagKeys) {
    Set("USEWINRARFORZIP=1");
    EXPECT_EQ(app.Opt.UseWinRarForZip, 1);
    Set("WATCHBUTTONENABLE=2");
    EXPECT_EQ(app.Opt.WatchButtonEnable, 1);
    Set("SIDE=1");
    EXPECT_EQ(app.ActiveSide, 1);
    // MasterMode stores on as -1, unlike the flags above, which store 1.
    Set("MASTERMODE=1");
    EXPECT_EQ(app.Opt.MasterMode, -1);
    Set("MASTERMODE=0");
    EXPECT_EQ(app.Opt.MasterMode, 0);
    EXPECT_TRUE(calls.empty());  // none of them touches a window
}

TEST_F(SetFixture, ControlKeys) {
    Set("FILTER=1");
    Set("ARCHIVEFORCE=9");
    Set("ARCHIVEWAIT=0");
    // The toggle ignores the value given: tree files go from 0 to 1 in spite of "=0".
    // ARCHIVEKEYPRESS leaves no line in the call list.
    Set("INCLUDEFILESINTREETOGGLE=0");
    Set("ARCHIVEKEYPRESS=1");
    EXPECT_EQ(calls, (std::vector<std::string>{"switches filter 1 tree files 0", "force 1", "wait 0",
                                               "switches filter 1 tree files 1"}));
    EXPECT_EQ(app.Opt.ArchiveWait, 0);
    EXPECT_EQ(app.Opt.ArchiveKeypress, 1);
}

TEST_F(SetFixture, UnknownKeyAndMissingEquals) {
    // A text without "=" is dropped silently, while an unknown key with one raises a message
    // showing the key trimmed and in upper case.
    Set("TESTMODE");
    EXPECT_TRUE(Messages().empty());
    Set(" foo = 1");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Unknown value to set in *!Set-command !\r(FOO)");
}

TEST_F(SetFixture, NumberKeys) {
    struct Case {
        const char* text;
        std::function<int32_t(const App&)> get;
        int32_t expected;
    };
    auto divider = [](const App& a) { return a.Opt.DividerPercent; };
    auto width0 = [](const App& a) { return a.Sides[0].DisplayWidth; };
    auto width1 = [](const App& a) { return a.Sides[1].DisplayWidth; };
    auto sleep = [](const App& a) { return a.Opt.SleepAfterRead; };
    // The rows run in order on one app, so an "unchanged" row expects what the row before it
    // stored. The divider is held within 32 either way, and a left or right width of 10 ends up as
    // 25 although 11 is taken as given.
    const Case cases[] = {
        {"DIVIDERPERCENT=50", divider, 32},
        {"DIVIDERPERCENT=-40", divider, -32},
        {"DIVIDERPERCENT=70000", divider, -32},  // does not fit: unchanged
        {"DIVIDERPERCENT=5", divider, 5},
        {"DISPLAYWIDTH0=10", width0, 25},
        {"DISPLAYWIDTH0=11", width0, 11},
        {"DISPLAYWIDTH1=60", width1, 60},
        {"SLEEPAFTERREAD=70000", sleep, 70000},
        {"SLEEPAFTERREAD=99999999999", sleep, 70000},
        {"PDFSTREAMSIZE=1e4", [](const App& a) { return a.Opt.PdfStreamSize; }, 10000},
        {"COUNTERINCREMENT=-2", [](const App& a) { return a.Opt.CounterIncrement; }, -2},
        {"LINEHEIGHT=18", [](const App& a) { return a.Opt.LineHeight; }, 18},
    };
    for (const Case& c : cases) {
        Set(c.text);
        EXPECT_EQ(c.get(app), c.expected) << c.text;
    }
    // The divider waits for REDRAW; the row font is applied at once.
    EXPECT_EQ(calls, (std::vector<std::string>{"row font"}));
    Set("FONTSIZE=12");
    EXPECT_EQ(app.Opt.DirFontSize, 12);
    // REDRAW has to lower the busy flag while the layout is applied and put it back afterwards:
    // the subscriber sees 0, the test sees kTrue again.
    app.CommandBusy = kTrue;
    Set("REDRAW=");
    EXPECT_EQ(calls, (std::vector<std::string>{"row font", "row font", "layout busy 0"}));
    EXPECT_EQ(app.CommandBusy, kTrue);
}

TEST_F(SetFixture, CounterInitTakesTheDigitsAsTyped) {
    // The value sets the counter, the length of the text its width: "007" is 7 shown with three
    // digits.
    Set("COUNTERINIT=007");
    EXPECT_EQ(app.Opt.Counter, 7);
    EXPECT_EQ(app.Opt.CounterDigits, 3);
    // Every character after "=" counts, blanks included.
    Set("COUNTERINIT= 007");
    EXPECT_EQ(app.Opt.Counter, 7);
    EXPECT_EQ(app.Opt.CounterDigits, 4);
    Set("COUNTERINIT = 0001");
    EXPECT_EQ(app.Opt.Counter, 1);
    EXPECT_EQ(app.Opt.CounterDigits, 5);
}

TEST_F(SetFixture, WindowPlaceInPixels) {
    // Different factors for the two axes reveal a mix-up: 100 x 15 = 1500 for the left edge, 50 x
    // 12 = 600 for the height. Only the coordinate that was set is passed to the window.
    ws.SetTwipsPerPixel(15, 12);
    Set("XPOS=100");
    Set("YSIZE=50");
    EXPECT_EQ(app.Opt.MainWindowLeft, 1500);
    EXPECT_EQ(app.Opt.MainWindowHeight, 600);
    EXPECT_EQ(calls, (std::vector<std::string>{"move 1500 - - -", "move - - - 600"}));
}

TEST_F(SetFixture, TextKeysUpperCaseTheirValue) {
    Set("FILTERPATTERN=*.txt");
    EXPECT_EQ(app.Opt.FilterPattern, "*.TXT");
    // A leading "+" appends to the pattern after a blank; "+" with nothing behind it empties the
    // pattern.
    Set("FILTERPATTERN=+*.doc");
    EXPECT_EQ(app.Opt.FilterPattern, "*.TXT *.DOC");
    Set("FILTERPATTERN=+");
    EXPECT_EQ(app.Opt.FilterPattern, "");
    Set("WATCHBUTTON=12.5");
    EXPECT_EQ(app.Opt.WatchButton, "12.5");
    const std::pair<const char*, int> paths[] = {{"ARCHIVEPATHARJ", 5}, {"ARCHIVEPATHZIP", 6}, {"ARCHIVEPATHUNZIP", 7},
                                                 {"ARCHIVEPATHLHA", 8}, {"ARCHIVEPATHRAR", 9}, {"ARCHIVEPATHJAR", 10},
                                                 {"ARCHIVEPATHACE", 11}};
    for (const auto& [key, slot] : paths) {
        Set(std::string(key) + "=c:\\tools\\" + key + ".exe");
        EXPECT_EQ(app.Opt.CommandPaths[static_cast<size_t>(slot)], std::string("C:\\TOOLS\\") + key + ".EXE");
    }
    Set("ARCHIVER=zip");
    // An unknown archiver changes neither the choice nor the call list, so ZIP stays and is
    // reported once.
    Set("ARCHIVER=foo");
    EXPECT_EQ(app.Opt.ArchiverChoice, "ZIP");
    EXPECT_EQ(calls, (std::vector<std::string>{"archiver ZIP"}));
}

// The upper-cased path still finds its file on a case-sensitive file system.
TEST_F(SetFixture, UpperCasedPathStillFindsItsFile) {
    test::TempDir dir;
    dir.write("Tools/pkzip.exe", "x");
    platform::SetDriveMap("C=/;T=" + dir.str());
    // The stored path no longer matches the spelling on disk, Tools/pkzip.exe, so PathExists has
    // to find it without regard to case.
    Set("ARCHIVEPATHZIP=t:\\Tools\\pkzip.exe");
    EXPECT_EQ(app.Opt.CommandPaths[kPathPkZip], "T:\\TOOLS\\PKZIP.EXE");
    EXPECT_TRUE(platform::PathExists(app.Opt.CommandPaths[kPathPkZip]));
    // The map is process-wide and would otherwise still point T: at a directory that is removed
    // with dir.
    platform::SetDriveMap("");
}

TEST_F(SetFixture, WordKeys) {
    // SORT and SORTORDER act on the active side, so side 0 must keep its key.
    app.ActiveSide = 1;
    Set("SORT=date");
    EXPECT_EQ(app.Sides[1].SortKey, 2);
    EXPECT_EQ(app.Sides[0].SortKey, 0);
    // Not one of the accepted words: the key stays at 2 from "date".
    Set("SORT=BYSIZE");
    EXPECT_EQ(app.Sides[1].SortKey, 2);
    Set("SORTORDER=FilesFirst");
    EXPECT_EQ(app.Sides[1].SortOrder, 2);
    Set("WINDOWSTATE=min");
    // An unknown state is skipped without a call, which is why only two states are recorded.
    Set("WINDOWSTATE=huge");
    Set("WINDOWSTATE=NORMAL");
    EXPECT_EQ(calls, (std::vector<std::string>{"state 1", "state 0"}));
    EXPECT_EQ(app.Opt.MainWindowState, 0);
}

TEST_F(SetFixture, FromABankButton) {
    // Only button 12 has an argument, so the option can change only if SetOption asks for the
    // button it was given.
    test::Install<test::ScriptedCommands>(app.Commands, app).On.GetButtonArgument = [](int16_t button) {
        return button == 12 ? std::string("TESTMODE=1") : std::string();
    };
    SetOption(app, 12);
    EXPECT_EQ(app.Opt.TestMode, 1);
}

}  // namespace
}  // namespace zarvik

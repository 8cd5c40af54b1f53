// The path and filter histories, the path log, the history window, the drive window and the
// menu line, on a headless main window over real directories.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "dirwindows/drive_window.h"
#include "dirwindows/path_history.h"
#include "mainwindow/controls_fixture.h"
#include "mainwindow/histories_provider.h"
#include "mainwindow/menu_line.h"
#include "commands/command_table.h"
#include "shared/requester_api.h"
#include "shared/settings_file.h"

namespace zarvik {
namespace {

using test::ControlsFixture;

// Base fixture for the history, drive window and menu line tests below. It reaches past the app's
// ports to the concrete provider, so a test can act through a command or a click and then check
// the lists and windows behind it.
class Histories : public ControlsFixture {
protected:
    // The cast is unchecked: it holds only while app.Histories is a HistoriesProvider, so a test
    // that installs another implementation there must not use the helpers built on it.
    HistoriesProvider& Provider() { return static_cast<HistoriesProvider&>(*app.Histories); }
    PathHistories& H() { return Provider().Histories(); }
    // Copies just the first Count entries, oldest first. Slots behind Count are left out, so a
    // test that cares about them has to look at h.Items itself.
    std::vector<std::string> Items(const HistoryList& h) const {
        return {h.Items.begin(), h.Items.begin() + h.Count};
    }
    std::vector<std::string> LogLines() { return H().LogWindow().List1.Items(); }
    bool Listed(int side, const std::string& name) const { return IndexOf(side, name) >= 0; }
};

// Adding a path already present in another case removes the old entry and appends the new
// spelling. That is why D:\x comes first after the third call, although c:\data was added before
// it.
TEST_F(Histories, AHistoryKeepsEachPathOnceInAnyCaseAndAtMost49) {
    HistoryList h;
    H().AddToHistory("c:\\data", h);
    H().AddToHistory("D:\\x", h);
    H().AddToHistory("C:\\DATA", h);
    EXPECT_EQ(Items(h), (std::vector<std::string>{"D:\\x", "C:\\DATA"}));
    // The path log keeps both spellings, each once, at the place of its latest visit.
    H().AddToHistory("D:\\x", h);
    // D:\x stood second in the log until the repeated visit moved it to the end. Unlike the
    // history, the log compares with case, so c:\data and C:\DATA both stay.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"c:\\data", "C:\\DATA", "D:\\x"}));

    HistoryList full;
    // Fifty different paths go into 49 places: P0 falls out at the front, P1 moves to index 0 and
    // P49 ends at index 48.
    for (int i = 0; i < 50; ++i) H().AddToHistory("P" + std::to_string(i), full);
    EXPECT_EQ(full.Count, 49);
    EXPECT_EQ(full.Items[0], "P1");
    EXPECT_EQ(full.Items[48], "P49");
    // The slots behind the last entry must be blank again, so moving the entries down may leave no
    // second copy of P49 there.
    EXPECT_TRUE(full.Items[49].empty());
    EXPECT_TRUE(full.Items[50].empty());
}

// The switch stops the recording, not the work: directories are still read and the filter pattern
// still changes, both when set directly and when asked for. Just the histories and the log stay as
// they were.
TEST_F(Histories, DisabledPathLoggingChangesNoHistoryNorTheLog) {
    app.Opt.DisablePathLogging = 1;
    const HistoryList filtersBefore = app.Opt.FilterHistory;
    Read(0, "T:\\data");
    EXPECT_EQ(app.Sides[0].PathHistory.Count, 0);
    std::string pattern = "*.txt";
    H().SetFileFilter(pattern);
    EXPECT_EQ(app.Opt.FilterPattern, "*.txt");
    // Plays the user at the requester. The answer travels back through app.RequestText and
    // app.RequestResult, so both have to be set before the modal show ends.
    ws.OnModal("FormMulti", [&](ui::Form& f) {
        app.RequestText = "*.doc";
        f.Hide();
        app.RequestResult = kRequestOk;
    });
    H().EditFileFilter(ui::kRightButton);
    EXPECT_EQ(app.Opt.FilterPattern, "*.doc");
    EXPECT_EQ(app.Opt.FilterHistory, filtersBefore);
    EXPECT_FALSE(H().PathLogWindowVisible());
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(Histories, ReadingADirectoryLogsItsPathAndTheLogShowsAClickedLine) {
    Read(0, "T:\\data");
    Read(0, "T:\\data\\sub");
    EXPECT_EQ(Items(app.Sides[0].PathHistory), (std::vector<std::string>{"T:\\data", "T:\\data\\sub"}));
    // The command is a toggle: this call shows the log window, and the same call further down
    // hides it.
    ExecuteCommand(app, 101, 0);  // "*!ShowPathLogWindow"
    ASSERT_TRUE(H().PathLogWindowVisible());
    FormLogPath& log = H().LogWindow();
    ASSERT_EQ(log.List1.Items(), (std::vector<std::string>{"T:\\data", "T:\\data\\sub"}));
    log.List1.UserSelect(0);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data");
    EXPECT_TRUE(Listed(0, "file.txt"));
    ExecuteCommand(app, 101, 0);
    EXPECT_FALSE(H().PathLogWindowVisible());
    // Closing the window discards its list; the next logged path starts a new one.
    log.UnloadForm(ui::UnloadMode::FormControlMenu);
    Read(1, "T:\\c");
    // The window is asked for again, since log was taken before the unload. A single line shows
    // that the two earlier paths went with the old list.
    EXPECT_EQ(H().LogWindow().List1.Items(), (std::vector<std::string>{"T:\\c"}));
}

TEST_F(Histories, TheFilterBoxsRightButtonAsksForTheNextReadsFilter) {
    ws.OnModal("FormMulti", [&](ui::Form& f) {
        // The requester opens with the current pattern filled in, so confirming it untouched would
        // keep the filter.
        EXPECT_EQ(app.RequestText, app.Opt.FilterPattern);
        app.RequestText = "";
        f.Hide();
        app.RequestResult = kRequestOk;
    });
    // A left release must not open the requester; checking this first makes the single FormMulti
    // below the work of the right button.
    form.CheckFilter.UserMouseUp(ui::kLeftButton, 0, 10, 10);
    EXPECT_TRUE(ws.ModalShows().empty());
    form.CheckFilter.UserMouseUp(ui::kRightButton, 0, 10, 10);
    EXPECT_EQ(ws.ModalShows(), std::vector<std::string>{"FormMulti"});
    EXPECT_EQ(app.Opt.FilterPattern, "");  // an empty answer stays empty
    EXPECT_EQ(app.Opt.FilterHistory.Items[static_cast<size_t>(app.Opt.FilterHistory.Count - 1)], "");
}

// What the history window does with the path and filter the user leaves it with.
TEST_F(Histories, TheHistoryWindowShowsThePickedPathOrTheChangedFilter) {
    Read(0, "T:\\data");
    Read(0, "T:\\data\\sub");
    disk.write("data/later.txt", "n");  // only a real read sees it

    struct Case {
        const char* name;
        std::function<void(FormAdditional&)> user;
        std::string path;
        // Without a value the case makes no claim about later.txt, because a listing from the ring
        // may or may not have been refreshed.
        std::optional<bool> laterListed;  // the ring may read a changed directory again
    };
    const std::vector<Case> cases = {
        {"exit unchanged reads nothing", [](FormAdditional& f) { f.CommandExit.UserClick(); }, "T:\\data\\sub", std::nullopt},
        {"Escape leaves as Exit does",
         [](FormAdditional& f) {
             // 27 is the key code of Escape. The window must already be hidden when the key call
             // returns, without a click on Exit.
             f.ComboFilters.UserKey(27);
             EXPECT_FALSE(f.Visible());
         },
         "T:\\data\\sub", std::nullopt},
        {"a picked path comes from the ring",
         [](FormAdditional& f) {
             // The window lists the newest path first, the reverse of the stored history, so index
             // 1 is T:\data.
             ASSERT_EQ(f.ListPathes.Items(), (std::vector<std::string>{"T:\\data\\sub", "T:\\data"}));
             f.ListPathes.UserSelect(1);
         },
         "T:\\data", std::nullopt},
        {"ticking the filter reads the directory",
         [](FormAdditional& f) {
             // Changing the filter state rules out the ring's stored listing: the picked directory
             // is read from disk, and later.txt, written after the first read, has to appear.
             f.CheckFilters.UserClick();
             f.ListPathes.UserSelect(1);
         },
         "T:\\data", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes what the previous case left behind. Clearing the box keeps a ticked filter from
        // forcing a read, and reading the sub directory makes it the newest path again, so index 1
        // means T:\data in each case that picks it.
        form.CheckFilter.SetValue(0);
        Read(0, "T:\\data\\sub");
        // The handler has to be registered before the click, because it runs inside the modal show
        // that the click starts.
        ws.OnModal("FormAdditional", [&](ui::Form& f) { c.user(static_cast<FormAdditional&>(f)); });
        form.CommandAdditional[0].UserClick();
        EXPECT_EQ(app.Sides[0].CurrentPath, c.path);
        // This asks whether the optional holds a value, not whether that value is true; the
        // expected answer is the dereferenced one in the next line.
        if (c.laterListed) {
            EXPECT_EQ(Listed(0, "later.txt"), *c.laterListed);
        }
    }
}

// The blank text itself becomes the pattern, while the history records a star in its place. The
// star was on offer when the window opened, so it must not appear twice afterwards.
TEST_F(Histories, EnterOnABlankPatternLeavesTheFilterBlankAndAddsStarOnce) {
    Read(0, "T:\\data");
    ws.OnModal("FormAdditional", [&](ui::Form& f) {
        auto& w = static_cast<FormAdditional&>(f);
        EXPECT_EQ(w.ComboFilters.Items(), std::vector<std::string>{"*"});
        w.ComboFilters.UserSetText("   ");
        // 13 is the key code of Enter.
        w.ComboFilters.UserKey(13);
    });
    form.CommandAdditional[0].UserClick();
    EXPECT_EQ(app.Opt.FilterPattern, "   ");
    EXPECT_EQ(Items(app.Opt.FilterHistory), std::vector<std::string>{"*"});
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\data");
}

// The button empties the whole box on screen, but in the stored history of side 0 the first entry,
// T:\data, survives. The other side's history is not touched, although its path was shown in the
// same box.
TEST_F(Histories, ClearListKeepsTheOldestEntryOfTheActiveSide) {
    Read(1, "T:\\c");
    Read(0, "T:\\data");
    Read(0, "T:\\data\\sub");
    ws.OnModal("FormAdditional", [&](ui::Form& f) {
        auto& w = static_cast<FormAdditional&>(f);
        EXPECT_EQ(w.ListPathes.Items(), (std::vector<std::string>{"T:\\data\\sub", "T:\\data", "T:\\c"}));
        w.CommandClearList.UserClick();
        EXPECT_EQ(w.ListPathes.ListCount(), 0);
        w.CommandExit.UserClick();
    });
    form.CommandAdditional[0].UserClick();
    EXPECT_EQ(Items(app.Sides[0].PathHistory), std::vector<std::string>{"T:\\data"});
    EXPECT_EQ(app.Sides[1].PathHistory.Count, 1);
}

// Supplies three rows that cover the kinds of name the window treats differently: an ordinary one,
// one between tildes and one with a ">" in it. DriveListCount has to match the number of rows
// filled in.
class DriveWindowTest : public Histories {
protected:
    void SetUp() override {
        app.Opt.DriveList[0] = {"C:\\", "[system]"};
        app.Opt.DriveList[1] = {"T:\\", "~Remote~"};
        app.Opt.DriveList[2] = {"T:\\data", "Data>Work"};
        app.Opt.DriveListCount = 3;
    }
    FormDrives2& W() { return Provider().Drives().Form(); }
};

TEST_F(DriveWindowTest, ButtonsShowTheRowsAndFlowIntoColumns) {
    ExecuteCommand(app, 113, 0);  // "*!OpenDrivewindow"
    ASSERT_TRUE(app.Histories->DriveWindowIsVisible());
    FormDrives2& w = W();
    ASSERT_EQ(w.CommandDriveList.Count(), 3);
    EXPECT_EQ(w.CommandDriveList[0].Caption(), "C:\\ [system]");
    EXPECT_EQ(w.CommandDriveList[1].Caption(), "T:\\ ~Remote~");
    // For a name with ">" the part behind it is shown in parentheses in place of the path, and the
    // path moves to the tool tip. The other rows already show their path and get no tool tip.
    EXPECT_EQ(w.CommandDriveList[2].Caption(), "(Work)");
    EXPECT_EQ(w.CommandDriveList[2].ToolTipText(), "T:\\data");
    EXPECT_EQ(w.CommandDriveList[0].ToolTipText(), "");
    EXPECT_EQ(app.Opt.DriveWindowVisible, 1);

    const double px = ws.TwipsPerPixelX();
    const double bw = w.ButtonWidth;
    struct Case {
        double width;
        int columns;
    };
    // The first two widths are n * (bw + 4 px) + 10 px, for n = 1 and n = 2. The last has room to
    // spare, so all three buttons stand in one row.
    for (const Case& c : {Case{bw + 14 * px, 1}, Case{2 * (bw + 4 * px) + 10 * px, 2}, Case{10 * bw, 3}}) {
        SCOPED_TRACE(c.columns);
        w.SetWidth(c.width);
        const ui::CommandButton& last = w.CommandDriveList[2];
        // Integer division places the button with index 2: row 2, column 0 with one column; row 1,
        // column 0 with two; row 0, column 2 with three.
        const int row = 2 / c.columns;
        EXPECT_DOUBLE_EQ(last.Left(), (w.CommandDriveList[0].Width() + 4 * px) * (2 % c.columns) + 4 * px);
        EXPECT_DOUBLE_EQ(last.Top(), (w.CommandDriveList[0].Height() + ws.TwipsPerPixelY()) * row + 4 * px);
    }
    w.SetWidth(100);  // no column fits: one, at least 1470 twips wide
    EXPECT_DOUBLE_EQ(w.CommandDriveList[1].Width(), std::max(bw, 1470.0));
}

// The mouse button picks the side, which also becomes the active one. Closing the window then
// stores its position and size in the options and marks it as not visible.
TEST_F(DriveWindowTest, ALeftClickShowsTheRowOnTheLeftARightClickOnTheRight) {
    app.Histories->ShowDriveWindow();
    FormDrives2& w = W();
    w.CommandDriveList[2].UserMouseUp(ui::kRightButton, 0, 10, 10);
    EXPECT_EQ(app.ActiveSide, 1);
    EXPECT_EQ(app.Sides[1].CurrentPath, "T:\\data");
    w.CommandDriveList[1].UserMouseUp(ui::kLeftButton, 0, 10, 10);
    EXPECT_EQ(app.ActiveSide, 0);
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\");
    EXPECT_NE(app.Opt.DriveList[1].Name, "~Remote~");  // looked up on first use

    w.Move(300, 400, 2500, 3000);
    w.UnloadForm(ui::UnloadMode::FormControlMenu);
    EXPECT_EQ(app.Opt.DriveWindowVisible, 0);
    EXPECT_FLOAT_EQ(app.Opt.DriveWindowLeft, 300);
    EXPECT_FLOAT_EQ(app.Opt.DriveWindowHeight, 3000);
}

// Replaces the drive table and the selection with scripted ones, so a test can record that a
// button reached them. The base fixture is built before these members, so app is ready when they
// install themselves.
class MenuLine : public Histories {
protected:
    test::ScriptedDriveTable& drives = test::Install<test::ScriptedDriveTable>(app.DriveTable, app);
    test::ScriptedSelection& selection = test::Install<test::ScriptedSelection>(app.Selection, app);
};

// Big moves the window to the top and gives it the full screen height; Small keeps the top and
// sets the height to 4000. The second Move is needed because Big has already changed both values.
TEST_F(MenuLine, BigAndSmallChangeOnlyANormalWindowsHeight) {
    form.Move(1000, 2000, 9000, 7000);
    MenuLineClick(app, form, kMenuLineBig);
    EXPECT_EQ(form.Top(), 0);
    EXPECT_EQ(form.Height(), ws.ScreenHeight());
    form.Move(1000, 2000, 9000, 7000);
    MenuLineClick(app, form, kMenuLineSmall);
    EXPECT_EQ(form.Top(), 2000);
    EXPECT_EQ(form.Height(), 4000);
    // A maximized window must ignore the command, so its height is compared with the one taken
    // just before.
    form.SetWindowState(ui::WindowState::Maximized);
    const double h = form.Height();
    ExecuteCommand(app, 28, 0);  // "*!WindowMax"
    EXPECT_EQ(form.Height(), h);
}

TEST_F(MenuLine, EachButtonReachesItsAction) {
    std::vector<std::string> calls;
    selection.On.ShowSortDialog = [&] { calls.push_back("sort"); };
    selection.On.ReselectRememberedNames = [&] { calls.push_back("reselect"); };
    drives.On.DriveChange = [&] { calls.push_back("drives"); };
    Read(1, "T:\\c");
    Read(0, "T:\\data");
    for (int i : {kMenuLineSortOrder, kMenuLineReselect, kMenuLineDrives})
        form.CommandMenuLine[i].UserClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"sort", "reselect", "drives"}));

    // Refresh reads both windows again; with the right button held it also clears the cache.
    disk.write("data/new.txt", "n");
    disk.write("c/new.txt", "n");
    // The caption tells the two kinds of refresh apart: a plain one leaves it as it was, one with
    // the right button held reports the cleared drive there.
    const std::string caption = form.Caption();
    form.CommandMenuLine[kMenuLineRefresh].UserClick();
    EXPECT_TRUE(Listed(0, "new.txt"));
    EXPECT_TRUE(Listed(1, "new.txt"));
    EXPECT_EQ(form.Caption(), caption);
    // The click itself is an ordinary one; the held right button is a state of the window system.
    // It is released right afterwards so that the later clicks do not see it.
    ws.SetButtonDown(ui::kRightButton, true);
    form.CommandMenuLine[kMenuLineRefresh].UserClick();
    ws.SetButtonDown(ui::kRightButton, false);
    EXPECT_EQ(form.Caption(), "Clearing drive cache of T:\\");

    // Nothing while a command runs or the output list is shown.
    calls.clear();
    // The two blocking states are tested one at a time: the output list is hidden again before
    // CommandBusy is set, so neither can cover for the other.
    app.Main->ShowOutputList({"x"});
    form.CommandMenuLine[kMenuLineSortOrder].UserClick();
    app.Main->HideOutputList();
    app.CommandBusy = kTrue;
    form.CommandMenuLine[kMenuLineDrives].UserClick();
    app.CommandBusy = kFalse;
    EXPECT_TRUE(calls.empty());
}

// The first right release shows the log and the second hides it. The same release on the sort
// button changes nothing, so the toggle belongs to the Drives button.
TEST_F(MenuLine, ARightReleaseOnDrivesTogglesThePathLog) {
    Read(0, "T:\\data");
    form.CommandMenuLine[kMenuLineDrives].UserMouseUp(ui::kRightButton, 0, 5, 5);
    EXPECT_TRUE(app.Histories->PathLogWindowVisible());
    form.CommandMenuLine[kMenuLineDrives].UserMouseUp(ui::kRightButton, 0, 5, 5);
    EXPECT_FALSE(app.Histories->PathLogWindowVisible());
    form.CommandMenuLine[kMenuLineSortOrder].UserMouseUp(ui::kRightButton, 0, 5, 5);
    EXPECT_FALSE(app.Histories->PathLogWindowVisible());
}

TEST_F(MenuLine, TheMenuButtonAppliesAReloadedSettingsFileAndPullsTheWindowOnScreen) {
    // A settings file that keeps the window far off the left and bottom edges.
    ws.AnswerMessageBoxes(ui::mb::OK);
    // Without this option the position would not be part of what the test relies on: the file is
    // saved while the window is far outside, then the window is moved back, so an outside position
    // can come only from loading other.cfg.
    app.Opt.SaveWindowPosition = 1;
    app.Opt.ConfigFile = "T:\\data\\other.cfg";
    form.Move(-3000, 20000, 9000, 7000);
    SaveConfiguration(app);
    form.Move(0, 0, 9000, 7000);
    app.Opt.ConfigFile = "T:\\data\\first.cfg";

    auto& editor = test::Install<test::ScriptedConfigEditor>(app.ConfigEditor, app);
    app.Opt.AutoRefresh = 1;
    editor.On.ShowConfigMenu = [&] {
        EXPECT_EQ(app.Opt.AutoRefresh, 0);  // the watch waits while the menu is open
        EXPECT_TRUE(IsSet(app.StartingUp));
        // Plays the user choosing the other file. The outcome returned with ConfigChosen set makes
        // the menu button load it once the menu has closed.
        app.Opt.ConfigFile = "T:\\data\\other.cfg";
        return ConfigMenuOutcome{.ConfigChosen = true};
    };
    form.CommandMenu.UserClick();
    EXPECT_FALSE(IsSet(app.StartingUp));
    EXPECT_FALSE(IsSet(app.ConfigReloaded));
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\data\\other.cfg");
    // The saved left of -3000 is limited to five pixels beyond the left edge, and the saved top of
    // 20000 is pulled up until the window's bottom meets the bottom of the screen.
    EXPECT_DOUBLE_EQ(form.Left(), -5 * ws.TwipsPerPixelX());
    EXPECT_DOUBLE_EQ(form.Top(), ws.ScreenHeight() - form.Height());
}

// The window system takes a second press for a double click within the option's time, also once
// the options window has changed it.
TEST_F(MenuLine, TheMenuButtonGivesTheWindowSystemTheDoubleClickTime) {
    auto& editor = test::Install<test::ScriptedConfigEditor>(app.ConfigEditor, app);
    editor.On.ShowConfigMenu = [&] {
        // The time changes while the menu is open and no file is chosen, so it must be handed on
        // after the menu returns, even without a reload.
        app.Opt.DoubleClickTime = 0.3;
        return ConfigMenuOutcome{};
    };
    form.CommandMenu.UserClick();
    EXPECT_DOUBLE_EQ(ws.DoubleClickTime(), 0.3);
}

TEST_F(MenuLine, AChangedBankFitLaysTheWindowOutAndAppliesTheRowFont) {
    auto& editor = test::Install<test::ScriptedConfigEditor>(app.ConfigEditor, app);
    editor.On.ShowConfigMenu = [&] {
        app.Opt.ButtonRows = 1;  // the bank now scrolls
        return ConfigMenuOutcome{};
    };
    // Starts with exactly as many buttons as the bank has places. Cutting the rows to one inside
    // the menu then leaves more buttons than places, and that change of fit triggers the new
    // layout.
    app.Opt.ButtonCount = static_cast<int16_t>(app.Opt.ButtonRows * app.Opt.ButtonColumns);
    form.CommandMenu.UserClick();
    EXPECT_TRUE(IsSet(app.DirFontChanged));
    EXPECT_FALSE(IsSet(app.LayoutChanged));  // applied and cleared
}

// The configuration menu, opened with the reload pending, loads the file and closes itself.
TEST_F(MenuLine, LoadConfigReloadsThroughTheConfigurationMenu) {
    // The handler does nothing on purpose: the menu has to load the file and end without any user
    // action.
    ws.OnModal("FormMenue", [](ui::Form&) {});
    app.Opt.ConfigFile = "T:\\data\\again.cfg";
    SaveConfiguration(app);
    // Switches to another name after saving, so that finding again.cfg in the options later proves
    // the command loaded it.
    app.Opt.ConfigFile = "T:\\data\\first.cfg";
    app.CommandBusy = kFalse;
    app.ActiveSide = 0;
    ExecuteInternalCommand(app, "*!LoadConfig T:\\data\\again.cfg");
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\data\\again.cfg");
    EXPECT_FALSE(IsSet(app.Opt.ReloadPending));
    EXPECT_EQ(ws.ModalShows(), std::vector<std::string>{"FormMenue"});
}

}  // namespace
}  // namespace zarvik

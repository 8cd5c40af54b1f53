// The options window opened from the configuration menu: its tabs and pages, what its controls
// change at once, the colours page, the double-click test, the ISO offset scan, and what the
// window stores and applies when it is left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_menue.h"
#include "configedit/form_options.h"
#include "configedit/iso_offset.h"
#include "configedit/option_list.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "support/command_rows.h"
#include "support/options_window.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"
#include "ui/text_util.h"

namespace zarvik {
namespace {

// The tests drive the options window the way a user does: Edit scripts the modal answers, opens
// the configuration menu and runs the test's callback while the window is up. Checks inside a
// callback therefore see what a control changes at once, and checks after Edit returns see what
// leaving the window stored. The settings, the window system and the window itself live as long as
// the test, so a second Edit shows what carried over from the first. Message boxes and the file,
// colour and font dialogs are answered by handlers, which have to be in place before the action
// that opens them.
class OptionsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The drive map is set through a free function and not through a member of the fixture, so
        // it would outlast the test if TearDown did not empty it.
        platform::SetDriveMap("C=/;T=" + dir.str());
        dir.mkdir("data");
        SetDefaultTexts(app);
        // The app owns the clock; the raw pointer is kept beside it so that a test can move the
        // time forward. It is valid as long as the app keeps this clock.
        app.Clock = std::unique_ptr<Clock>(clock = new ManualClock());
        // This answer stands for the whole test unless the test gives another one.
        ws.AnswerMessageBoxes(ui::mb::OK);
        app.Opt.TempDir = "T:\\";
        app.Opt.TimerInterval = 2500;
        app.Opt.DriveList[0] = {"C:\\", "[root]"};
        app.Opt.DriveList[1] = {"T:\\data", "Data"};
        app.Opt.DriveListCount = 2;
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // Opens the window through "Standard Adjustments"; act runs while it is shown, then
    // Exit closes the window and the menu.
    ConfigMenuOutcome Edit(const std::function<void(FormOptions&)>& act) {
        // The script has to be in place first, because ShowConfigMenu returns only after the menu
        // and the window opened from it have been left.
        test::AnswerWithOptionsWindow(ws, act);
        return editor.ShowConfigMenu();
    }
    // The menu keeps its options window after it is left, so a test can still read the controls
    // when Edit has returned.
    FormOptions& Window() { return editor.Menu().OptionsWindow(); }
    // Picks the first row whose whole text matches, through the user's route so that the box's
    // handlers run. FAIL leaves only this function; the calling callback goes on.
    static void Choose(ui::ComboBox& box, const std::string& text) {
        for (int i = 0; i < box.ListCount(); ++i)
            if (box.List(i) == text) return box.UserSelect(i);
        FAIL() << text << " is not in " << box.Name();
    }
    // Rows are grouped under section headers and do not follow the option numbers, so the row is
    // looked up by the number stored with it. The result is -1 if no row carries the option.
    static int RowOfOption(const ui::ListBox& list, int option) {
        for (int r = 0; r < list.ListCount(); ++r)
            if (list.ItemData(r) == option) return r;
        return -1;
    }

    // Members are built in this order and destroyed in reverse: app needs ws, and editor needs
    // both, so neither may move above what it refers to.
    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ManualClock* clock = nullptr;
    ConfigEditorProvider editor{app, ws};
};

TEST_F(OptionsWindow, ATabShowsItsPageAndMovesTheOthersAway) {
    Edit([](FormOptions& w) {
        // A window not used before opens on the colours page; 240 is the left edge of whichever
        // page is shown.
        EXPECT_EQ(w.PicOptions[FormOptions::kColors].Left(), 240);
        w.CommandStrip[FormOptions::kBank].UserClick();
        for (int p = 0; p < FormOptions::kPages; ++p) {
            SCOPED_TRACE(p);
            const bool shown = p == FormOptions::kBank;
            // A page that is not chosen is put far outside the window and disabled as well, so two
            // separate properties have to follow each tab click.
            EXPECT_EQ(w.PicOptions[p].Left(), shown ? 240 : -20000);
            EXPECT_EQ(w.PicOptions[p].Enabled(), shown);
            EXPECT_EQ(w.CommandStrip[p].Height(), shown ? 465 : 375);
        }
    });
    // The page chosen last comes back with the window.
    Edit([](FormOptions& w) { EXPECT_EQ(w.PicOptions[FormOptions::kBank].Left(), 240); });
}

TEST_F(OptionsWindow, ActivationLoadsTheControlsFromTheSettings) {
    // The setting is one higher than the command row it stands for: 7 shows the name of row 6. The
    // value 1, tried in the second opening, shows "Pop-Up Menu".
    app.Opt.ThirdButtonAction = 7;
    app.Opt.UseSliders = 2;
    app.Opt.ButtonColumns = 6;
    // The setting is in seconds and the box in milliseconds, so 0.25 shows as "250".
    app.Opt.DoubleClickTime = 0.25;
    app.Opt.WatchButton = "3.5";
    app.Opt.CommandPaths[kPathHexViewer] = "C:\\bin\\hv";
    // The path box of the active side, which Enter in the drive list adds as a row.
    app.ActiveSide = 0;
    app.Sides[0].PathShown = "T:\\data";
    Edit([&](FormOptions& w) {
        EXPECT_EQ(w.Caption(), "Standard adjustments");
        EXPECT_EQ(w.Combo3rdButton.Text(), app.CommandRows.Find(6)->Name);
        EXPECT_EQ(w.ComboUseSliders.Text(), "Use right slider");
        EXPECT_EQ(w.Label1.Caption(), "Buttons horizontal (6)");
        EXPECT_EQ(w.TextDCTime.Text(), "250");
        EXPECT_EQ(w.TextWatchButton.Text(), "3.5");
        EXPECT_EQ(w.TextConfigPath[kPathHexViewer].Text(), "C:\\bin\\hv");
        // The caret stands behind the last character, and the path has nine of them.
        EXPECT_EQ(w.TextConfigPath[kPathHexViewer].SelStart(), 9);
        // A row joins path and name with ">". Without a name the separator goes too, as the second
        // opening shows.
        EXPECT_EQ(w.ComboConfig.Items(), (std::vector<std::string>{"C:\\>[root]", "T:\\data>Data"}));
        EXPECT_EQ(w.ComboConfig.Text(), "T:\\data");
        // ASSERT inside the callback ends only the callback; the window is still left and the test
        // continues below.
        ASSERT_EQ(w.ComboTempPath.ListCount(), 4);
        EXPECT_EQ(w.ComboTempPath.Text(), "T:\\");
    });
    // The same window object is opened again, so these changes show only if each opening reloads
    // the controls from the settings.
    app.Opt.ThirdButtonAction = 1;
    app.Opt.DriveList[1].Name.clear();
    Edit([](FormOptions& w) {
        EXPECT_EQ(w.Combo3rdButton.Text(), "Pop-Up Menu");
        EXPECT_EQ(w.ComboConfig.List(1), "T:\\data");
    });
}

// Before a settings file sets the timer interval it is unset, and the timer runs with the
// usual one; the window shows and keeps that one instead of making it 1 ms.
TEST_F(OptionsWindow, AnUnsetTimerIntervalShowsAndKeepsTheOneInUse) {
    app.Opt.TimerInterval = 0;
    auto& view = test::Install<test::ScriptedMainView>(app.Main, app);
    std::vector<int32_t> intervals;
    view.On.SetTimerInterval = [&](int32_t ms) { intervals.push_back(ms); };
    Edit([](FormOptions& w) { EXPECT_EQ(w.TextTimerInterval.Text(), "2500"); });
    EXPECT_EQ(app.Opt.TimerInterval, 2500);
    // The whole list is compared, so a second call, or one with the unset 0, would fail as well.
    EXPECT_EQ(intervals, std::vector<int32_t>{2500});
}

TEST_F(OptionsWindow, TheByteDisplayStepsAtOnceAndWrapsAfterMegabytes) {
    app.Opt.ByteDisplay = 2;
    Edit([&](FormOptions& w) {
        EXPECT_EQ(w.CommandShowBytes.Caption(), "Show in MegaBytes");
        w.CommandShowBytes.UserClick();
        // Read while the window is still open: the click itself writes the setting, from 2 round
        // to 0, without waiting for Exit.
        EXPECT_EQ(app.Opt.ByteDisplay, 0);
        EXPECT_EQ(w.CommandShowBytes.Caption(), "Show in Bytes");
    });
}

TEST_F(OptionsWindow, EnterGoesRoundThePathBoxesOfItsPage) {
    Edit([](FormOptions& w) {
        // Each pair is the box left and the box reached. 2 to 3 and 7 to 8 are plain steps; 4 to 0
        // and 11 to 5 close the rings, so boxes 0 to 4 and 5 to 11 never lead into each other.
        const std::pair<int, int> moves[] = {{11, 5}, {4, 0}, {2, 3}, {7, 8}};
        for (const auto& [from, to] : moves) {
            w.TextConfigPath[from].UserKey(ui::vk::Return);
            EXPECT_EQ(w.ActiveControl(), &w.TextConfigPath[to]) << "from box " << from;
        }
    });
}

TEST_F(OptionsWindow, TheDriveListTakesTheEditTextAndGivesAStartDirectory) {
    dir.mkdir("data/new");
    Edit([](FormOptions& w) {
        w.TextStartup[1].SetText("before");
        // With nothing in the drive list's edit field, the double click must leave the start
        // directory as it was.
        w.ComboConfig.SetText("");
        w.TextStartup[1].UserDblClick();
        EXPECT_EQ(w.TextStartup[1].Text(), "before");
        w.ComboConfig.SetText("T:\\data>Data");
        // Only the part before ">" is a path, so "T:\data>Data" gives "T:\data".
        w.TextStartup[1].UserDblClick();
        EXPECT_EQ(w.TextStartup[1].Text(), "T:\\data");

        w.ComboConfig.SetText("T:\\data\\new");
        w.ComboConfig.UserKey(ui::vk::Return);
        EXPECT_EQ(w.ComboConfig.List(w.ComboConfig.ListCount() - 1), "T:\\data\\new");
        // Removing works on the selected row, here the "C:\" entry. The rows behind it move up,
        // which is why "T:\data" is expected at index 0 afterwards.
        w.ComboConfig.SetListIndex(0);
        w.CommandConfigRemovePath.UserClick();
    });
    // Two rows at the start, one added and one removed leave two. The new one was typed without
    // ">" and so has an empty name.
    ASSERT_EQ(app.Opt.DriveListCount, 2);
    EXPECT_EQ(app.Opt.DriveList[0], (DriveEntry{"T:\\data", "Data"}));
    EXPECT_EQ(app.Opt.DriveList[1], (DriveEntry{"T:\\data\\new", ""}));
    EXPECT_EQ(app.Opt.StartupDir[1], "T:\\data");
}

TEST_F(OptionsWindow, LeavingStoresTheFieldsAndAsksBeforeTheBuffersAreCleared) {
    app.Opt.BufferCount = 10;
    // Cancel refuses only the new number of buffers. The other fields are still stored, which the
    // checks below tell apart.
    ws.AnswerMessageBoxes(ui::mb::Cancel);
    Edit([](FormOptions& w) {
        w.TextNrOfBuffers.SetText("150");
        // Values out of range are pulled to the nearest limit: 50000 becomes 32000 here, and the
        // chunk of 512 becomes 1024.
        w.TextTimerInterval.SetText("50000");
        w.TextChunk.SetText("512");
        w.TextPassword.SetText("secret");
        // No such directory exists in the mapped drive, so the old temporary path has to survive.
        w.ComboTempPath.SetText("T:\\nowhere");
    });
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, app.Language.Text(487));
    EXPECT_EQ(app.Opt.BufferCount, 10);
    EXPECT_EQ(app.Opt.TimerInterval, 32000);
    EXPECT_EQ(app.Opt.Chunk, 1024);
    EXPECT_EQ(app.Opt.DeEncodeKey, "secret");
    EXPECT_EQ(app.Opt.TempDir, "T:\\");
    EXPECT_EQ(app.Opt.ConfigChanged, kTrue);
    // The corrected number is also written back into the box, so the window never shows a value
    // that is not in force.
    EXPECT_EQ(Window().TextTimerInterval.Text(), "32000");

    ws.AnswerMessageBoxes(ui::mb::OK);
    const ConfigMenuOutcome outcome = Edit([](FormOptions& w) { w.TextNrOfBuffers.SetText("150"); });
    // Once the question is accepted, the typed 150 is stored as 100, the upper limit.
    EXPECT_EQ(app.Opt.BufferCount, 100);
    EXPECT_TRUE(outcome.LayoutChanged);
    EXPECT_FALSE(outcome.RowFontChanged);
    Edit([](FormOptions& w) { EXPECT_EQ(w.TextNrOfBuffers.Text(), "100"); });
    // The recorded boxes add up over the test: one from the refused change, one from the accepted
    // one, none from the last visit.
    EXPECT_EQ(ws.MessageBoxes().size(), 2u) << "the same number asks nothing";
}

TEST_F(OptionsWindow, TheCloseBoxLeavesTheWindowAsExitDoes) {
    // The script is written out here because Edit leaves by Exit, and this test needs the close
    // box instead.
    ws.OnModal("FormOptions", [](ui::Form& f) {
        auto& w = static_cast<FormOptions&>(f);
        w.TextSortLimit.SetText("77");
        // The unload is refused, yet the window is left: its fields are stored and it stays loaded
        // for the next opening.
        EXPECT_FALSE(w.UnloadForm(ui::UnloadMode::FormControlMenu));
    });
    ws.OnModal("FormMenue", [](ui::Form& f) {
        auto& menu = static_cast<FormMenue&>(f);
        // This click shows the options window, whose handler above runs to its end before the
        // menu's own Exit is clicked.
        menu.MenuConfiguration.UserClick();
        menu.MenuExit.UserClick();
    });
    editor.ShowConfigMenu();
    EXPECT_EQ(app.Opt.SortLimit, 77);
    EXPECT_TRUE(Window().IsLoaded());
}

TEST_F(OptionsWindow, BankBarsChangeTheBankAtOnce) {
    app.Opt.ButtonColumns = 6;
    Edit([&](FormOptions& w) {
        w.CommandStrip[FormOptions::kBank].UserClick();
        w.HScroll1.UserScroll(8);
        // Both bars are checked before Exit, since the bank has to follow them while the window is
        // still open.
        EXPECT_EQ(app.Opt.ButtonColumns, 8);
        EXPECT_EQ(w.Label1.Caption(), "Buttons horizontal (8)");
        w.HScroll4.UserScroll(12, true);
        EXPECT_EQ(app.Opt.ButtonVGap, 12);
    });
}

TEST_F(OptionsWindow, TheListOfOptionsStoresItsTicks) {
    app.Opt.TestMode = 1;
    // Only a value of exactly 1 counts as ticked. -1 is therefore shown without a tick, and
    // leaving the window stores it as 0.
    app.Opt.UseDOS83Names = -1;
    Edit([](FormOptions& w) {
        EXPECT_FALSE(w.ListOptions.Checked(RowOfOption(w.ListOptions, 2)));
        w.ListOptions.UserCheck(RowOfOption(w.ListOptions, 28), false);
        w.ListOptions.UserCheck(RowOfOption(w.ListOptions, 42), true);
        // Row 0 is a section header. Its tick belongs to no option, so it is not stored and is
        // gone at the next opening.
        w.ListOptions.UserCheck(0, true);
    });
    EXPECT_EQ(app.Opt.TestMode, 0);
    EXPECT_EQ(app.Opt.ButtonsAtTop, 1);
    EXPECT_EQ(app.Opt.UseDOS83Names, 0);
    Edit([](FormOptions& w) { EXPECT_FALSE(w.ListOptions.Checked(0)); });
}

TEST_F(OptionsWindow, TheLanguageFileChosenIsLoadedWhenTheWindowCloses) {
    // Text 126 is the window's caption, so the next opening shows whether the new texts are in
    // use.
    dir.write("data/deutsch.zlf", "ZARVIK LANGUAGE FILE\r\n126:Grundeinstellungen\r\n");
    ws.OnFileDialog([](const ui::FileDialogRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.Title, "Select Language File");
        EXPECT_EQ(r.Flags, 4096);
        return "T:\\data\\deutsch.zlf";
    });
    Edit([&](FormOptions& w) {
        w.TextLanguageFile.UserDblClick();
        // The path is stored at the double click, while the texts are read from the file only on
        // leaving; hence the check of text 126 after Edit.
        EXPECT_EQ(app.Opt.LanguageFile, "T:\\data\\deutsch.zlf");
        // The caret position counts characters and not bytes, which differ as soon as a path holds
        // non-ASCII letters.
        EXPECT_EQ(w.TextLanguageFile.SelStart(), ui::CodePointCount(w.TextLanguageFile.Text()));
    });
    EXPECT_EQ(app.Language.Text(126), "Grundeinstellungen");
    Edit([](FormOptions& w) { EXPECT_EQ(w.Caption(), "Grundeinstellungen"); });
}

// A program path is chosen in the Open dialog; cancelling it keeps the box.
TEST_F(OptionsWindow, AProgramButtonFillsItsBox) {
    // The handler refers to this variable, so emptying it between the two clicks turns the second
    // answer into a cancel.
    std::optional<std::string> chosen = "C:\\bin\\editor";
    ws.OnFileDialog([&](const ui::FileDialogRequest& r) {
        EXPECT_EQ(r.Filter, "Executables (*.exe)|*.exe|Batchfiles (*.bat)|*.bat|Coms (*.com)|*.com|All Files (*.*)|*.*");
        return chosen;
    });
    Edit([&](FormOptions& w) {
        w.CommandConfigPath[0].UserClick();
        chosen.reset();
        w.CommandConfigPath[9].UserClick();
    });
    EXPECT_EQ(app.Opt.CommandPaths[0], "C:\\bin\\editor");
    EXPECT_EQ(app.Opt.CommandPaths[9], "");
}

// ---- the colours page ---------------------------------------------------------------------

TEST_F(OptionsWindow, ExamplesLoadTheColourFieldAndButtonsSetTheirSlots) {
    app.Opt.Colors[2] = Rgb(10, 20, 30);
    app.Opt.Colors[6] = Rgb(40, 50, 60);
    Edit([&](FormOptions& w) {
        // A click on an example takes the first of its two colours, slot 2 here, and a double
        // click the second, slot 6. The three bars take red, green and blue.
        w.LabelConfig[2].UserClick();
        EXPECT_EQ(w.HScrollConfig[0].Value(), 10);
        EXPECT_EQ(w.HScrollConfig[1].Value(), 20);
        EXPECT_EQ(w.HScrollConfig[2].Value(), 30);
        w.LabelConfig[2].UserDblClick();
        EXPECT_EQ(static_cast<int32_t>(w.LabelConfigRGB.BackColor()), Rgb(40, 50, 60));
        EXPECT_EQ(w.HScrollConfig[2].Value(), 60);

        // Each bar changes one part of the mixed colour; the field shows pure red only after all
        // three have moved.
        w.HScrollConfig[0].UserScroll(255);
        w.HScrollConfig[1].UserScroll(0);
        w.HScrollConfig[2].UserScroll(0);
        EXPECT_EQ(static_cast<int32_t>(w.LabelConfigRGB.BackColor()), Rgb(255, 0, 0));
        // The "Backcolor" button of the "Config.Sys" row.
        ui::CommandButton& back = w.CommandConfig[5];
        EXPECT_EQ(back.Left(), 3720);
        EXPECT_EQ(back.Top(), 350);
        back.UserClick();
        // The button copies the mixed colour into slot 5, and the example beside it,
        // LabelConfig[1], is repainted without reopening the window.
        EXPECT_EQ(app.Opt.Colors[5], Rgb(255, 0, 0));
        EXPECT_EQ(static_cast<int32_t>(w.LabelConfig[1].BackColor()), Rgb(255, 0, 0));
    });
}

TEST_F(OptionsWindow, ThePresetGreySetsTenSlotsAndTheMainBackColour) {
    // Three different marks are put into slots 10 to 12, so a preset that wrote beyond slot 9
    // would be noticed.
    app.Opt.Colors[10] = 1;
    app.Opt.Colors[11] = 2;
    app.Opt.Colors[12] = 3;
    Edit([](FormOptions& w) { Choose(w.ComboColorPrefs, "Grey"); });
    const int32_t grey = Rgb(143, 143, 143);
    EXPECT_EQ(app.Opt.MainBackColor, grey);
    EXPECT_EQ(app.Opt.Colors[2], Rgb(95, 95, 95));
    EXPECT_EQ(app.Opt.Colors[4], Rgb(207, 207, 207));
    EXPECT_EQ(app.Opt.Colors[9], Rgb(95, 95, 95));
    EXPECT_EQ(app.Opt.Colors[10], 1);
    EXPECT_EQ(app.Opt.Colors[11], 2);
    EXPECT_EQ(app.Opt.Colors[12], 3);
}

TEST_F(OptionsWindow, ACancelledColourDialogLeavesTheField) {
    app.Opt.Colors[0] = Rgb(1, 2, 3);
    ws.OnColorDialog([](ui::Color c) {
        // The dialog starts from the mixed colour and not from the stored slot: the click loads
        // (1, 2, 3), then the bar raises red to 200.
        EXPECT_EQ(static_cast<int32_t>(c), Rgb(200, 2, 3));
        return std::optional<ui::Color>();
    });
    Edit([](FormOptions& w) {
        w.LabelConfig[0].UserClick();
        w.HScrollConfig[0].UserScroll(200);
        w.LabelConfigRGB.UserDblClick();
        EXPECT_EQ(static_cast<int32_t>(w.LabelConfigRGB.BackColor()), Rgb(200, 2, 3));
        EXPECT_EQ(w.HScrollConfig[0].Value(), 200);
    });
}

TEST_F(OptionsWindow, TheExampleLineCarriesTheRowHeightAndFont) {
    app.Opt.LineHeight = 14;
    app.TwipsPerPixelY = 15;
    ws.OnFontDialog([](const ui::Font& f) {
        EXPECT_EQ(f.Name, "Courier");
        ui::Font chosen = f;
        chosen.Name = "Courier New";
        chosen.Size = 12;
        chosen.Italic = true;
        return std::optional<ui::Font>(chosen);
    });
    const ConfigMenuOutcome outcome = Edit([](FormOptions& w) {
        // The setting is in pixels and the control in twips: 14 * 15 = 210, and after the bar has
        // moved, 20 * 15 = 300.
        EXPECT_EQ(w.LabelLine.Height(), 210);
        w.VScrollLineSize.UserScroll(20);
        EXPECT_EQ(w.LabelLine.Height(), 300);
        w.LabelLine.UserDblClick();
    });
    EXPECT_TRUE(outcome.RowFontChanged);
    EXPECT_EQ(app.Opt.LineHeight, 20);
    EXPECT_EQ(app.Opt.DirFontName, "Courier New");
    EXPECT_EQ(app.Opt.DirFontSize, 12);
    EXPECT_EQ(app.Opt.DirFontItalic, kTrue);
    // The outcome speaks of one visit only: leaving without a change must not report the font
    // change of the visit before.
    EXPECT_FALSE(Edit([](FormOptions&) {}).RowFontChanged);
}

// A row height beyond the bar's range stays as it is until the bar is moved.
TEST_F(OptionsWindow, ARowHeightBeyondTheBarStays) {
    app.Opt.LineHeight = 90;
    // The bar stops at 70. Were its value stored on leaving, 90 would shrink to 70 and the outcome
    // would report a change.
    EXPECT_FALSE(Edit([](FormOptions& w) { EXPECT_EQ(w.VScrollLineSize.Value(), 70); }).RowFontChanged);
    EXPECT_EQ(app.Opt.LineHeight, 90);
}

TEST_F(OptionsWindow, TheDoubleClickTestFlipsOnlyWithinTheTypedTime) {
    Edit([&](FormOptions& w) {
        w.TextDCTime.SetText("500");
        ui::CommandButton& test = w.CommandDCTest;
        // The time given runs from the first press to the second release, with the second press
        // halfway.
        auto doubleClick = [&](double seconds) {
            test.UserMouseDown(ui::kLeftButton, 0, 0, 0);
            test.UserMouseUp(ui::kLeftButton, 0, 0, 0);
            clock->Advance(seconds / 2);
            test.UserMouseDown(ui::kLeftButton, 0, 0, 0);
            clock->Advance(seconds / 2);
            test.UserMouseUp(ui::kLeftButton, 0, 0, 0);
        };
        doubleClick(0.4);
        EXPECT_EQ(test.Caption(), "OOOOO");
        clock->Advance(10);
        // Here the presses are only 0.3 s apart, but the second release comes after 0.6 s. Since
        // the limit is 0.5 s, the whole span up to that release must count.
        doubleClick(0.6);
        EXPECT_EQ(test.Caption(), "OOOOO");
        clock->Advance(10);
        // A first press, and long after it a new test.
        test.UserMouseDown(ui::kLeftButton, 0, 0, 0);
        test.UserMouseUp(ui::kLeftButton, 0, 0, 0);
        // The lone press is too old to pair with the next one. The following double click has to
        // start afresh, and flips the caption back.
        clock->Advance(6);
        doubleClick(0.2);
        EXPECT_EQ(test.Caption(), "XXXXX");
    });
}

// ---- the ISO offset scan ------------------------------------------------------------------

TEST(IsoOffset, TheDescriptorIsFoundWhereItEndsWithinTheScannedBytes) {
    // The literal is split because C, D, 0 and 1 are hex digits too and would be drawn into the
    // \x01 escape.
    const std::string signature("\x01" "CD001", 6);
    std::string bytes(static_cast<size_t>(kIsoScanBytes), 'x');
    EXPECT_FALSE(FindPrimaryDescriptor(bytes).has_value());
    bytes.replace(bytes.size() - 6, 6, signature);
    EXPECT_EQ(FindPrimaryDescriptor(bytes), kIsoScanBytes - 6);
    // One byte longer than the scanned range, so the last byte of the signature falls outside and
    // nothing may be found.
    bytes.assign(static_cast<size_t>(kIsoScanBytes) - 5, 'x');
    bytes += signature;
    EXPECT_FALSE(FindPrimaryDescriptor(bytes).has_value());
    // The start at index 1 fails on the byte at index 4, which itself begins the real signature.
    // The search must try that byte again as a start.
    EXPECT_EQ(FindPrimaryDescriptor("\x01\x01" "CD\x01" "CD001"), 4);
}

// Adds the making of real images and one scripted visit to the offset box; everything else comes
// from the options window fixture.
class IsoScan : public OptionsWindow {
protected:
    // An image made by genisoimage, behind `header` bytes of its own.
    std::optional<std::string> Image(const std::string& name, size_t header) {
        // Any step that fails gives no value, which the test takes as a reason to skip and not as
        // a failure.
        if (std::system("command -v genisoimage >/dev/null 2>&1") != 0) return std::nullopt;
        dir.write("src/readme.txt", "hello");
        // The tool needs the host's path, while the window gets the same directory as drive T:.
        const std::string iso = (dir.path() / "plain.iso").string();
        const std::string command = "genisoimage -quiet -o '" + iso + "' '" + (dir.path() / "src").string() + "'";
        if (std::system(command.c_str()) != 0) return std::nullopt;
        const std::optional<std::string> image = platform::ReadWholeHostFile(iso);
        if (!image) return std::nullopt;
        dir.write(name, std::string(header, '\0') + *image);
        return "T:\\" + name;
    }
    // Returns the offset stored after the window is left. The dialog handler refers to the
    // parameter, so it serves this call only, and each call installs its own.
    int32_t Scan(const std::optional<std::string>& chosen, int answer) {
        ws.OnFileDialog([&](const ui::FileDialogRequest& r) {
            EXPECT_EQ(r.Title, "Select an image to get probable offset:");
            return chosen;
        });
        ws.AnswerMessageBoxes(answer);
        Edit([](FormOptions& w) { w.TextISOOffset.UserDblClick(); });
        return app.Opt.ISOOffset;
    }
};

TEST_F(IsoScan, AnImagesDescriptorGivesTheOffsetOfItsHeader) {
    const auto plain = Image("plain-copy.iso", 0);
    const auto headed = Image("headed.iso", 512);
    if (!plain || !headed) GTEST_SKIP() << "genisoimage is not installed";
    // The offset is the expected position less the one found: 32768 - 32768 = 0, and with 512
    // bytes in front 32768 - 33280 = -512. Answering No expects 37656 instead, which gives 4888.
    EXPECT_EQ(Scan(plain, ui::mb::Yes), 0);
    EXPECT_EQ(Scan(headed, ui::mb::Yes), -512);
    EXPECT_EQ(Scan(plain, ui::mb::No), 37656 - 32768);
    EXPECT_EQ(ws.MessageBoxes().back().Prompt, "Mode 1 ?");
    EXPECT_EQ(Window().TextISOOffset.Text(), "4888");
}

TEST_F(IsoScan, AFileWithoutADescriptorGivesZeroAndCancelKeepsTheOffset) {
    dir.write("text.bin", std::string(80000, 'a'));
    app.Opt.ISOOffset = 77;
    // The cancelled dialog has to come first, as the next scan overwrites the 77.
    EXPECT_EQ(Scan(std::nullopt, ui::mb::Yes), 77);
    EXPECT_EQ(Scan("T:\\text.bin", ui::mb::Yes), 0);
    // The mode is asked only once a descriptor is found, so neither of these scans may show a box.
    EXPECT_TRUE(ws.MessageBoxes().empty());
}

}  // namespace
}  // namespace zarvik

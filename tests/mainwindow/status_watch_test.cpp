/*
 * Drives the main window's timer by hand and checks what each tick leaves behind: the caption, the
 * tray tip, the border of a hovered button, the re-read of a changed folder and the runs of a
 * watch button. A change goes to the temporary disk first and a tick then picks it up, so a test
 * arms the watch before it writes. The expectations read shared state in app, such as WatchedPath,
 * WatchChanged and the active side. Two fixtures build on the first one: one records the runs of a
 * button, the other supplies registry text for finding the paging directory.
 */
#include "mainwindow/status_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/controls_fixture.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "support/command_rows.h"

namespace zarvik::test {
namespace {

// The companion with figures the test sets: memory figures and registry values.
class FixedCompanion final : public companion::Companion {
public:
    // The three figures differ so that the caption shows where each one lands: 1 and 2 follow
    // "M:", and 3 follows the slash after "Swp:".
    MemoryFigures Memory{1, 2, 3};
    std::map<std::string, std::string> DynData;  // value name -> value
    std::optional<std::string> RegistryRead(uint32_t root, std::string_view /*subKey*/,
                                            std::string_view valueName) const override {
        // Values exist under the dynamic-data root only. The sub key is ignored, so the value name
        // alone must tell entries apart.
        if (root != platform::kHKeyDynData) return std::nullopt;
        const auto it = DynData.find(std::string(valueName));
        return it == DynData.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    MemoryFigures GetAvailableMemory(int16_t /*versionCode*/) const override { return Memory; }
};

// Side 1 shows T:\c and side 0 shows T:\data; on the disk helper these are the folders "c" and
// "data". Tests change files through the disk and look for them through the sides.
class StatusWatch : public ControlsFixture {
protected:
    StatusWatch() {
        companion = std::make_shared<FixedCompanion>();
        app.Companion = companion;
        app.VersionCaption = "Zv";
        app.PagingDirectory = "T:\\";
        app.Opt.ByteDisplay = 0;
        app.Opt.AutoRefresh = 1;
        // Side 0 is read last, and the tests below count on it being the active side.
        Read(1, "T:\\c");
        Read(0, "T:\\data");
    }
    // The cast is unchecked, so it fits only while the real provider is installed; a test that
    // puts in a scripted one must not call it.
    StatusWatchProvider& Provider() { return static_cast<StatusWatchProvider&>(*app.StatusWatch); }
    void Tick() { form.ZarvTimer.FireTimer(); }
    // Both sides get their handles, as at the first tick after a read.
    void Arm() {
        // ASSERT_EQ returns from the function it stands in, which therefore has to be void; it
        // ends Arm, not the calling test.
        Tick();
        ASSERT_EQ(app.WatchedPath[0], "T:\\data");
        ASSERT_EQ(app.WatchedPath[1], "T:\\c");
    }

    std::shared_ptr<FixedCompanion> companion;
};

TEST_F(StatusWatch, TimerOfTheMainWindowIsTheRealProvider) {
    EXPECT_NE(dynamic_cast<StatusWatchProvider*>(app.StatusWatch.get()), nullptr);
    Tick();
    EXPECT_EQ(form.Caption().substr(0, 2), "Zv");
}

TEST_F(StatusWatch, TickReachesAProviderPutInLater) {
    auto& scripted = Install<ScriptedStatusWatch>(app.StatusWatch, app);
    int ticks = 0;
    scripted.On.Tick = [&] { ++ticks; };
    Tick();
    EXPECT_EQ(ticks, 1);
    // The real provider writes " M:" into the caption, so its absence shows that the tick went to
    // the scripted one alone.
    EXPECT_EQ(form.Caption().find(" M:"), std::string::npos);
}

TEST_F(StatusWatch, CaptionShowsLoadMemoryAndSwapFigures) {
    struct Case {
        std::optional<std::string> Load;
        std::optional<std::string> Swap;
        bool Busy;
        std::string Caption;
    };
    // Registry values are raw bytes, lowest first: 07 gives "07%", hex 64 gives "100%", and the
    // pair 00 01 gives 0 + 1 * 256 = 256. That pair needs the explicit length 2, or the string
    // would end at its zero byte. While a command runs, a star stands in the caption and no load
    // is shown.
    const std::vector<Case> cases = {
        {std::string(1, '\x07'), std::string(1, '\x04'), false, "Zv 07%  M: 1 / 2 Swp: 4 / 3 [T:\\]"},
        {std::string(1, '\x64'), std::string("\x00\x01", 2), false, "Zv 100%  M: 1 / 2 Swp: 256 / 3 [T:\\]"},
        {std::nullopt, std::string(1, '\x04'), true, "Zv* M: 1 / 2 Swp: 4 / 3 [T:\\]"},
        // No swap value: the swap file in the paging directory (none there) gives 0.
        {std::string(1, '\x0c'), std::nullopt, false, "Zv 12%  M: 1 / 2 Swp: 0 / 3 [T:\\]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        // Without this, a case with no load or swap value would still see the one set by the case
        // before.
        companion->DynData.clear();
        if (c.Load) companion->DynData["kernel\\cpuusage"] = *c.Load;
        if (c.Swap) companion->DynData["vmm\\cpgswapfile"] = *c.Swap;
        app.CommandBusy = c.Busy ? kTrue : kFalse;
        Tick();
        EXPECT_EQ(form.Caption(), c.Caption);
    }
}

TEST_F(StatusWatch, WithoutSwapValueTheSwapFileSizeIsShown) {
    // The registry map is empty here, so the swap figure has to come from the file. With IsNT set
    // that is pagefile.sys in the paging directory, and its 5 bytes give "Swp: 5".
    app.IsNT = kTrue;
    app.PagingDirectory = "T:\\data";
    disk.write("data/pagefile.sys", "12345");
    EXPECT_EQ(Provider().StatusCaption(), "Zv  M: 1 / 2 Swp: 5 / 3 [T:\\data]");
    app.IsNT = kFalse;  // the 9x family's swap file has another name
    EXPECT_EQ(Provider().StatusCaption(), "Zv  M: 1 / 2 Swp: 0 / 3 [T:\\data]");
}

TEST_F(StatusWatch, TrayTipFollowsTheCaptionOnlyWhileMinimisedInTheTray) {
    companion->Memory = {1, 2, 3};
    // With 80 characters the version text alone overfills the tip: 63 of them remain and the
    // memory figures drop out entirely.
    std::string longCaption(80, 'v');
    struct Case {
        bool Minimised, InTray;
        std::string Version, Tip;
    };
    const std::vector<Case> cases = {
        {false, true, "Zv", ""},
        {true, false, "Zv", ""},
        {true, true, "Zv", "Zv  M: 1 / 2 Swp: 0 / 3 [T:\\]"},
        // The record has room for 64 characters, the last one the end mark.
        {true, true, longCaption, longCaption.substr(0, 63)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tip);
        // Each case starts from an empty tip, so an empty result means that this tick wrote none.
        ws.TrayModify("");
        app.VersionCaption = c.Version;
        app.InTray = c.InTray ? kTrue : kFalse;
        form.SetWindowState(c.Minimised ? ui::WindowState::Minimized : ui::WindowState::Normal);
        Tick();
        EXPECT_EQ(ws.TrayTip(), c.Tip);
    }
}

TEST_F(StatusWatch, HoverBorderGoesOnlyWhenTheMouseLeavesTheWindow) {
    form.Move(1500, 1500, 3000, 3000);
    form.LabelCommand.Load(1);
    // Window measures are 15 to the pixel, so the window spans pixels 100 to 300 across. Position
    // 4500 is pixel 300, which still counts as inside, and 4515 is pixel 301, just outside. The
    // height, pixel 133, is inside both times.
    for (const auto& [x, keeps] : std::vector<std::pair<int, bool>>{{4500, true}, {4515, false}}) {
        SCOPED_TRACE(x);
        app.HoveredButton = 1;
        form.LabelCommand[1].SetBorderStyle(1);
        ws.SetCursorPos({x / 15, 2000 / 15});
        Tick();
        // The value -1 stands for no hovered button; the border has to go together with it.
        EXPECT_EQ(app.HoveredButton, keeps ? 1 : -1);
        EXPECT_EQ(form.LabelCommand[1].BorderStyle(), keeps ? 1 : 0);
    }
}

TEST_F(StatusWatch, ChangeInADirectoryReReadsThatSide) {
    Arm();
    disk.write("c/new.txt", "n");
    Tick();
    // IndexOf gives a negative number for a name that is not listed, so 0 or more means that the
    // side was read again.
    EXPECT_GE(IndexOf(1, "new.txt"), 0);
    EXPECT_EQ(app.ActiveSide, 0);
    // The re-read drew the side, and its new handle sees the next change.
    EXPECT_EQ(app.WatchChanged[1], 0);
    disk.write("c/third.txt", "t");
    Tick();
    EXPECT_GE(IndexOf(1, "third.txt"), 0);
}

// Each of several quick changes, every one made right after the re-read of the one before,
// shows at the next tick: the watch was armed again before the read.
TEST_F(StatusWatch, AChangeRightAfterAnAutomaticReReadShowsAtTheNextTick) {
    Arm();
    for (int n = 0; n < 5; ++n) {
        const std::string name = "quick" + std::to_string(n) + ".txt";
        SCOPED_TRACE(name);
        disk.write("c/" + name, "q");
        Tick();
        EXPECT_GE(IndexOf(1, name), 0);
    }
}

TEST_F(StatusWatch, SelectionKeepsTheChangePendingAndStopsTheWatch) {
    Arm();
    // A re-read would lose the selection, so a tick may only note the change in WatchChanged and
    // must leave the list alone.
    app.Sides[0].SelectedCount = 1;
    disk.write("data/left.txt", "l");
    Tick();
    EXPECT_LT(IndexOf(0, "left.txt"), 0);
    EXPECT_NE(app.WatchChanged[0], 0);
    // Until the left side is redrawn neither side is looked at.
    disk.write("c/right.txt", "r");
    Tick();
    EXPECT_LT(IndexOf(1, "right.txt"), 0);

    // The selection stays in place from here on. Only the option differs, so the re-read at the
    // end shows that it overrides the selection.
    app.Opt.AutoNotifyIgnoreSelected = 1;
    // Clears the pending change by hand and asks for a new handle. The next tick arms it, which is
    // why a tick comes before the file is written.
    app.WatchChanged[0] = 0;
    app.Sides[0].WatchRearm = kTrue;
    Tick();
    disk.write("data/later.txt", "l");
    Tick();
    EXPECT_GE(IndexOf(0, "later.txt"), 0);
}

TEST_F(StatusWatch, NothingIsWatchedWhileTheActiveSideIsNoPlainDirectoryOrACommandRuns) {
    Arm();
    struct Case {
        const char* What;
        std::function<void()> Set, Reset;
    };
    // Archive and NoWatch are set on side 0 while the file changes on side 1: the state of the
    // active side holds up both. Each Reset must undo its Set, or the next case would start out
    // blocked.
    const std::vector<Case> cases = {
        {"archive", [&] { app.Sides[0].DirType = kDirTypeArchive; }, [&] { app.Sides[0].DirType = kDirTypeDirectory; }},
        {"busy", [&] { app.CommandBusy = kTrue; }, [&] { app.CommandBusy = kFalse; }},
        {"no watch", [&] { app.Sides[0].NoWatch = kTrue; }, [&] { app.Sides[0].NoWatch = kFalse; }},
        {"off", [&] { app.Opt.AutoRefresh = 0; }, [&] { app.Opt.AutoRefresh = 1; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string name = "f" + std::to_string(n++) + ".txt";
        // The file is written before the watch is held up. It must stay hidden during the first
        // tick and appear after Reset, so a change made meanwhile is delayed but not lost.
        disk.write("c/" + name, "x");
        c.Set();
        Tick();
        EXPECT_LT(IndexOf(1, name), 0);
        c.Reset();
        Tick();
        EXPECT_GE(IndexOf(1, name), 0);
        Tick();  // the re-read's new handle
    }
}

// The watch of a folder just entered was armed as its read began: a file that arrives before
// the next tick is shown at the tick after, without waiting for another change.
TEST_F(StatusWatch, AFileThatArrivesRightAfterEnteringAFolderIsShown) {
    // Made before the watch is armed, since side 0 watches the parent folder and a new folder
    // there would be a change of its own.
    disk.mkdir("data/sub");
    Arm();
    Read(1, "T:\\data\\sub");
    app.ActiveSide = 0;
    disk.write("data/sub/early.txt", "e");
    Tick();
    EXPECT_EQ(app.WatchedPath[1], "T:\\data\\sub");
    Tick();
    EXPECT_GE(IndexOf(1, "early.txt"), 0);
    disk.write("data/sub/late.txt", "l");
    Tick();
    EXPECT_GE(IndexOf(1, "late.txt"), 0);
}

TEST_F(StatusWatch, WatchButtonNamesButtonAndLayer) {
    struct Case {
        std::string Text;
        int Button, Layer;
    };
    // The whole part is the button and a fraction of .5 selects layer 1: "12.5" gives button 12,
    // layer 1. Without a fraction the layer is 0, and -1 passes through unchanged.
    for (const auto& c : std::vector<Case>{{"12", 12, 0}, {"12.5", 12, 1}, {"3.5", 3, 1}, {"-1", -1, 0}}) {
        SCOPED_TRACE(c.Text);
        const auto ref = ParseWatchButton(c.Text);
        EXPECT_EQ(ref.Button, c.Button);
        EXPECT_EQ(ref.Layer, c.Layer);
    }
}

TEST_F(StatusWatch, ArrivalNameLosesThePatternTail) {
    struct Case {
        std::string Arrival, Pattern, Renamed;
    };
    // The text after the wildcard is cut off the end of the name, then three underscores are
    // added: "report.txt" with "*.txt" becomes "report" and then "report___". A name without that
    // ending, such as "a.b", is kept whole.
    for (const auto& c : std::vector<Case>{{"report.txt", "*.txt", "report___"},
                                           {"report", "*", "report___"},
                                           {"a.b", "*.txt", "a.b___"},
                                           {"x.txt", "?.txt", "x___"}}) {
        SCOPED_TRACE(c.Arrival + " " + c.Pattern);
        EXPECT_EQ(WatchRenamed(c.Arrival, c.Pattern), c.Renamed);
    }
}

// Sets up button 3 on layer 1 as the watch button and records the state it is run with.
class WatchFolder : public StatusWatch {
protected:
    WatchFolder() {
        // The list must be long enough before the first call of Button(), which indexes entry 3
        // without a check.
        app.Opt.Buttons.resize(5);
        app.Opt.WatchButton = "3.5";
        app.Opt.WatchButtonEnable = 1;
        Button().Lines[0] = "***filter:*.job";
        // This line and the flag value 7 are marks: the tests tell by them whether a run saw the
        // button's own content or that of a trigger file.
        Button().Lines[2] = "kept";
        Button().Flags = 7;
        // Lines and flags are copied during the call, because a trigger file replaces them for
        // that one run and they are back in place afterwards.
        rows.Set(255, [this](App& a, int16_t index) {
            runs.push_back({index, a.ExecBank, a.WatchedFileName, Button().Lines, Button().Flags});
        });
    }
    // Must name the same button and layer as the "3.5" in WatchButton.
    ButtonDef& Button() { return app.Opt.Buttons[3][1]; }
    struct Run {
        int16_t Index, Bank;
        std::string File;
        ButtonLines Lines;
        int32_t Flags;
    };
    FakeCommandRows rows{app};
    std::vector<Run> runs;
};

TEST_F(WatchFolder, ArrivingFilesAreRenamedAndHandedToTheButtonOneByOne) {
    Arm();
    // The target name is already taken, so renaming report.job has to replace this file; the
    // content "new" is checked for that below.
    disk.write("data/report___", "old");
    disk.write("data/report.job", "new");
    disk.write("data/notes.job", "n");
    app.ExecBank = 0;
    Tick();
    ASSERT_EQ(runs.size(), 2u);
    std::vector<std::string> files{runs[0].File, runs[1].File};
    // The order in which a folder lists its files is not fixed, so the names are sorted before
    // they are compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"notes.job", "report.job"}));
    for (const auto& r : runs) {
        EXPECT_EQ(r.Index, 3);
        EXPECT_EQ(r.Bank, 1);
    }
    // Each run saw bank 1, the button's layer; the value from before the tick has to be back
    // afterwards.
    EXPECT_EQ(app.ExecBank, 0);
    EXPECT_EQ(*platform::ReadWholeFile("T:\\data\\report___"), "new");
    EXPECT_TRUE(platform::PathExists("T:\\data\\notes___"));
    EXPECT_FALSE(platform::PathExists("T:\\data\\report.job"));
    EXPECT_TRUE(form.ZarvTimer.Enabled());
    EXPECT_GE(IndexOf(0, "report___"), 0);
}

TEST_F(WatchFolder, RemoteButtonTakesLinesAndFlagsFromTheTriggerFileForOneRun) {
    Button().Lines[1] = "***remote";
    const ButtonDef before = Button();
    Arm();
    disk.write("data/job.job", "*****2\r\nfirst\r\nsecond\r\n");
    Tick();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Flags, 2);
    EXPECT_EQ(runs[0].Lines[0], "first");
    EXPECT_EQ(runs[0].Lines[1], "second");
    // Lines that the trigger file does not fill are blank for the run, so "kept" from the button
    // must not show through at index 2.
    for (size_t i = 2; i < runs[0].Lines.size(); ++i) EXPECT_EQ(runs[0].Lines[i], "") << i;
    EXPECT_EQ(Button(), before);
}

// A trigger file comes from another program, often on another system: its flag line is
// found behind a UTF-8 byte-order mark, a carriage return alone ends a line, and text in the
// Windows code page arrives as the same characters.
TEST_F(WatchFolder, TriggerFilesOfOtherSystemsGiveTheSameLines) {
    Button().Lines[1] = "***REMOTE";
    // The accented letter is C3 A9 in UTF-8 and the single byte E9 in the code page; all three
    // texts must end up with C3 A9.
    const std::string texts[] = {"\xEF\xBB\xBF*****2\r\ncopy caf\xC3\xA9\r\nsecond\r\n",
                                 "*****2\rcopy caf\xC3\xA9\rsecond\r", "*****2\r\ncopy caf\xE9\r\nsecond\r\n"};
    Arm();
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        runs.clear();
        disk.write("data/job.job", text);
        Tick();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Flags, 2);
        EXPECT_EQ(runs[0].Lines[0], "copy caf\xC3\xA9");
        EXPECT_EQ(runs[0].Lines[1], "second");
        EXPECT_EQ(runs[0].Lines[2], "");
    }
}

// A flag number too large for the flag word sets no bits at random: the button keeps its own.
TEST_F(WatchFolder, ATriggerFlagTooLargeForTheWordLeavesTheButtonsFlags) {
    Button().Lines[1] = "***REMOTE";
    Arm();
    // The second number is 2^32 + 2, which would turn into 2 if it were merely cut to 32 bits.
    // Both lines still count as flag lines, so "run" becomes the first command line.
    disk.write("data/job.job", "*****99999999999\r\n*****4294967298\r\nrun\r\n");
    Tick();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Flags, 7);
    EXPECT_EQ(runs[0].Lines[0], "run");
}

TEST_F(WatchFolder, TriggerFileBeyondTheButtonsRoomIsCut) {
    Button().Lines[1] = "***REMOTE";
    Arm();
    std::string text;
    // There is no flag line, so line n of the file lands at index n and the button's flags stay at
    // 7.
    for (int i = 0; i < 60; ++i) text += "line" + std::to_string(i) + "\n";
    disk.write("data/big.job", text);
    Tick();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Lines[50], "line50");
    EXPECT_EQ(runs[0].Flags, 7);
}

TEST_F(WatchFolder, ButtonWithoutFilterLineSwitchesTheWatchOff) {
    // Without the filter prefix there is no pattern to match, so the tick turns the option off and
    // leaves the file under its own name.
    Button().Lines[0] = "echo";
    Arm();
    disk.write("data/report.job", "x");
    Tick();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(app.Opt.WatchButtonEnable, 0);
    EXPECT_TRUE(platform::PathExists("T:\\data\\report.job"));
}

TEST_F(WatchFolder, OnlyAChangeOnTheActiveSideRunsTheButton) {
    Arm();
    // The name matches the filter, so only the side it arrives on keeps the button from running.
    disk.write("c/report.job", "x");
    Tick();
    EXPECT_TRUE(runs.empty());
    EXPECT_GE(IndexOf(1, "report.job"), 0);
}

// A button that renames every file it finds sees its own renames as no change: each change
// from outside runs it once over the folder, also one that comes right after the re-read.
TEST_F(WatchFolder, TheButtonsOwnRenamesAreNoNewChange) {
    // This pattern also matches files that were already renamed, so a rename taken for a change
    // would start the button again and again.
    Button().Lines[0] = "***filter:*";
    Arm();
    const auto names = [&] {
        std::vector<std::string> listed;
        for (const auto& e : std::filesystem::directory_iterator(disk.path() / "data"))
            listed.push_back(e.path().filename().string());
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    for (const std::string arrival : {"first.txt", "second.txt"}) {
        SCOPED_TRACE(arrival);
        const size_t before = runs.size();
        disk.write("data/" + arrival, "x");
        Tick();
        const size_t after = runs.size();
        // Renaming keeps the number of files, so counting them after the tick gives the number
        // found by it.
        ASSERT_EQ(after - before, names().size());  // one run for each file of the folder
        EXPECT_TRUE(std::any_of(runs.begin() + static_cast<std::ptrdiff_t>(before), runs.end(),
                                [&](const Run& r) { return r.File == arrival; }));
        const std::vector<std::string> renamed = names();
        // A rename wrongly seen as a change would show up in one of these ticks as a further run
        // or a longer name.
        for (int idle = 0; idle < 3; ++idle) Tick();
        EXPECT_EQ(runs.size(), after);
        EXPECT_EQ(names(), renamed);
    }
}

class PagingDirectory : public StatusWatch {
protected:
    void SetRegistry(const std::string& text) {
        const auto file = disk.write("registry.txt", text);
        platform::SetRegistryFile(file.string());
    }
    // The registry file is set through a platform function and not held by the fixture, so it is
    // reset here for the tests that follow.
    ~PagingDirectory() override { platform::SetRegistryFile(""); }
};

TEST_F(PagingDirectory, NtValueGivesTheDriveRootOfThePageFile) {
    app.IsNT = kTrue;
    // Only the drive root is taken from the value: the file name and the two sizes behind it are
    // dropped, leaving "C:\".
    SetRegistry(
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management]\n"
        "\"PagingFiles\"=\"C:\\\\pagefile.sys 100 200\"\n");
    Provider().FindPagingDirectory();
    EXPECT_EQ(app.PagingDirectory, "C:\\");
}

TEST_F(PagingDirectory, SystemIniIsReadOnlyUpToTheEndOfItsSection) {
    app.IsNT = kFalse;
    SetRegistry("");
    // The same key stands again in the next section with E:, so reading past the end of [386Enh]
    // would show in the result. The key is matched in lower case too.
    disk.write("win/system.ini",
               "[boot]\r\n[386Enh]\r\npagingdrive=D:\r\n[other]\r\nPAGINGDRIVE=E:\r\n");
    // The environment belongs to the whole process, so the variable is removed again right after
    // the call.
    setenv("winbootdir", "T:\\win", 1);
    Provider().FindPagingDirectory();
    unsetenv("winbootdir");
    EXPECT_EQ(app.PagingDirectory, "D:");
}

}  // namespace
}  // namespace zarvik::test

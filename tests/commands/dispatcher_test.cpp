/*
 * Drives ExecuteCommand and its relatives through a whole command: whether it may start, what is
 * reset before the handler, what the handler is given, and what is put right after it returns. The
 * state that commands share lives in the app, chiefly CommandBusy, CommandDepth, ExecBank and the
 * argument fields, so many checks look at it from inside a handler as well as afterwards. Handlers
 * and operation hooks are replaced by recorders, and the fixture's Host collects status lines,
 * messages and window changes. The later tests cover re-reading, the debug log and copying out of
 * a container.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "command_fixture.h"
#include "dirwindows/listing_access.h"
#include "shared/requester_api.h"

namespace zarvik::test {
namespace {

class Dispatcher : public CommandFixture {};

// Three things can hold a command back, and they rank differently. "*!CloseList" gets past the
// busy flag and the visible list, since otherwise the list could not be closed by command, but the
// running game stops it too.
TEST_F(Dispatcher, RefusesWhileBusyWhileTheListIsShownAndDuringTheGame) {
    FileOps().OnCopy = Record("copy");

    app.CommandBusy = kTrue;
    ExecuteCommand(app, 6, 0);
    // The flag belongs to the command already running; a refused one that cleared it would let
    // further commands in beside the first.
    EXPECT_EQ(app.CommandBusy, kTrue);  // untouched
    app.CommandBusy = kFalse;

    Host.ListVisible = true;
    ExecuteCommand(app, 6, 0);
    EXPECT_TRUE(Calls.empty());
    ExecuteCommand(app, 84, 0);  // "*!CloseList" passes and hides the list
    EXPECT_FALSE(Host.ListVisible);

    Host.ListVisible = true;
    app.CommandBusy = kTrue;
    ExecuteCommand(app, 84, 0);  // even while another command runs
    EXPECT_FALSE(Host.ListVisible);

    Host.ListVisible = true;
    app.CommandBusy = kFalse;
    app.TetrisRunning = kTrue;
    ExecuteCommand(app, 84, 0);
    ExecuteCommand(app, 6, 0);
    EXPECT_TRUE(Host.ListVisible);
    EXPECT_TRUE(Calls.empty());
    // Refusals must leave the depth balanced, whichever reason stopped the command.
    EXPECT_EQ(app.CommandDepth, 0);
}

TEST_F(Dispatcher, NestedCommandsCountTheirDepthAndLeaveTheOuterOneRunning) {
    std::vector<int32_t> depths;
    // Records the depth it runs at. The refused call never gets here, so the list holds 1 on entry
    // to the outer command, 2 in the nested one and 1 after it.
    Rows.Set(8, [&](App& a, int16_t) { depths.push_back(a.CommandDepth); });
    Rows.Set(255, [&](App& a, int16_t) {
        depths.push_back(a.CommandDepth);
        ExecuteCommand(a, 8, 0);  // refused: the outer command is busy
        a.CommandBusy = kFalse;   // as the runner of "*!" lines does
        ExecuteInternalCommand(a, "*!Delete");
        depths.push_back(a.CommandDepth);
        // A nested command ends with the flag cleared, not restored to what its caller had, so the
        // outer handler has to set it again before it returns.
        EXPECT_EQ(a.CommandBusy, kFalse);
        a.CommandBusy = kTrue;
    });
    ExecuteCommand(app, 255, 3);
    EXPECT_EQ(depths, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(app.CommandDepth, 0);
    EXPECT_EQ(app.CommandBusy, kFalse);
    EXPECT_EQ(app.LastCommandCode, 8);  // the command started last
}

TEST_F(Dispatcher, ControlHandlersRunWithBusyClearedOthersWithBusySet) {
    std::vector<std::pair<std::string, Flag>> seen;
    // 21, 25 and 109 have RunsFree in their rows and 26 has not. The flag is read inside the
    // handler because after every one of the four it is clear again.
    for (int16_t code : {21, 109, 26, 25})
        Rows.Set(code, [&, code](App& a, int16_t) { seen.emplace_back(std::to_string(code), a.CommandBusy); });
    app.ActiveSide = 1;
    ExecuteCommand(app, 21, 0);
    ExecuteCommand(app, 109, 0);
    ExecuteCommand(app, 26, 0);
    ExecuteCommand(app, 25, 0);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Flag>>{
                        {"21", kFalse}, {"109", kFalse}, {"26", kTrue}, {"25", kFalse}}));
    EXPECT_EQ(app.CommandBusy, kFalse);
}

// Goes through the guards by changing the kind of each side in turn. The recorders append to
// Calls, so a command that was stopped shows only by its absence from the list.
TEST_F(Dispatcher, ArchiveViewsStopTheCommandsThatNeedPlainDirectories) {
    Rows.Set(8, RecordRow("delete"));
    Rows.Set(33, RecordRow("moveas"));
    FileOps().OnMove = Record("move");
    Rows.Set(74, RecordRow("tree"));
    Rows.Set(99, RecordRow("syscopy"));
    FileOps().OnRename = Record("rename");
    Archives().OnRenameInside = Record("rename-in-archive");

    app.Sides[0].DirType = kDirTypeArchive;  // active side
    ExecuteCommand(app, 8, 0);
    ExecuteCommand(app, 74, 0);
    // Rename has no guard: on an archive it goes to the rename inside the archive, on other
    // listings to the file operation.
    ExecuteCommand(app, 5, 0);
    app.Sides[0].DirType = kDirTypeDirectory;
    app.Sides[1].DirType = kDirTypeArchive;  // the other side
    ExecuteCommand(app, 33, 0);
    ExecuteCommand(app, 7, 0);  // into an archive only with an argument
    ExecuteInternalCommand(app, "*!Move x");
    // The guard of Delete looks at the active side alone, so an archive on the other side does not
    // stop it.
    ExecuteCommand(app, 8, 0);
    app.Sides[1].DirType = kDirTypeNetworkList;
    ExecuteCommand(app, 99, 0);
    app.Sides[0].DirType = kDirTypeTreeList;
    ExecuteCommand(app, 74, 0);
    ExecuteCommand(app, 5, 0);

    // In order: 5 on the archive, "*!Move x", 8 with the archive opposite, and 5 on the tree list.
    // The calls of 8, 74, 33, 7, 99 and the second 74 left nothing.
    EXPECT_EQ(Calls, (std::vector<std::string>{"rename-in-archive", "move", "delete", "rename"}));
}

// A command kept from archive views says so on the status line instead of doing nothing in
// silence, and names the command that does the work there where one does; a command kept
// from a tree or a network list says nothing of archives.
TEST_F(Dispatcher, CommandsKeptFromArchiveViewsSaySo) {
    struct Case {
        int16_t code;
        int16_t active, other;  // the sides' kinds of listing
        std::string said;       // "" nothing
    };
    const int16_t dir = kDirTypeDirectory, archive = kDirTypeArchive;
    // Codes 2, 62 and 66 have no guard in their rows, yet the same sentence is expected of them.
    // Move towards an archive on the other side points to Copy, which has no guard; "Move as"
    // points to nothing there, because "Copy as" is itself kept from an archive on the other side.
    const Case cases[] = {
        {8, archive, dir, "\"Delete selected files\" does not work inside an archive."},
        {3, archive, dir, "\"MakeDir\" does not work inside an archive."},
        {7, archive, dir, "\"Move selected files\" does not work inside an archive; \"Copy selected files\" does."},
        {7, dir, archive,
         "\"Move selected files\" does not work with an archive on the other side; \"Copy selected files\" does."},
        {33, archive, dir, "\"Move as\" does not work inside an archive; \"Copy as\" does."},
        {33, dir, archive, "\"Move as\" does not work with an archive on the other side."},
        {4, dir, archive, "\"Compare selected files\" does not work with an archive on the other side."},
        {74, archive, dir, "\"Tree\" does not work inside an archive."},
        {62, archive, dir,
         "\"Archive Requester - Extract\" does not work inside an archive; \"Invoke Archive-Requester\" does."},
        {66, archive, dir,
         "\"Archive Requester - View .Diz\" does not work inside an archive; \"Invoke Archive-Requester\" does."},
        {2, archive, dir, "\"ByteCount\" does not work inside an archive."},
        {74, kDirTypeTreeList, archive, ""},
        {99, dir, kDirTypeNetworkList, ""},
    };
    // Both listings are built anew for each case, so neither a side's kind nor a changed selection
    // carries over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.active) + " " + std::to_string(c.other));
        SetListing(0, {{"a.txt", true}});
        SetListing(1, {{"b.txt"}});
        app.Sides[0].DirType = c.active;
        app.Sides[1].DirType = c.other;
        for (ArchiveListing& v : app.ArchiveListings) v.ArchiveType = "ZIP";
        Host.Status.clear();
        ExecuteCommand(app, c.code, 0);
        // The silent cases are still stopped by their guards, but by a tree list or a network
        // list.
        if (c.said.empty()) {
            EXPECT_TRUE(Host.Status.empty()) << Host.Status.front();
        } else {
            // Must stop the case when there is no line, since back() on an empty vector is
            // undefined. Only the last line is compared; earlier ones are allowed.
            ASSERT_FALSE(Host.Status.empty());
            EXPECT_EQ(Host.Status.back(), c.said);
        }
        // The selection is left as it was, for the command that does work.
        EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kTrue);
        EXPECT_TRUE(Host.Messages.empty());
    }
}

TEST_F(Dispatcher, AMissingHandlerSaysSoInTheStatusLineAndDoesNothingElse) {
    SetListing(0, {{"a.txt", true}});
    Rows.Unbuilt(103);
    Rows.Unbuilt(119);
    ExecuteCommand(app, 103, 0);
    ExecuteCommand(app, 119, 2);
    // A reserved code has no row and thus no name to report, which is why only two lines are
    // expected from three commands.
    ExecuteCommand(app, 121, 0);  // reserved: nothing, no message
    ASSERT_EQ(Host.Status.size(), 2u);
    EXPECT_EQ(Host.Status[0], "*!ConvertDMS2ADF is not available in this version");
    EXPECT_EQ(Host.Status[1], "*!VOBCopy is not available in this version");
    EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kTrue);
    EXPECT_TRUE(Host.Messages.empty());
    EXPECT_EQ(app.CommandBusy, kFalse);
    EXPECT_EQ(app.CommandDepth, 0);
}

TEST_F(Dispatcher, HandlersGetTheButtonIndexTheArgumentOrAPresetAction) {
    std::vector<std::string> seen;
    // The index passed to ExecuteCommand must reach the handler unchanged, whatever the code.
    for (int16_t code : {46, 100, 98})
        Rows.Set(code, [&, code](App&, int16_t i) { seen.push_back(std::to_string(code) + ":" + std::to_string(i)); });
    Rows.Set(115, [&](App& a, int16_t) { seen.push_back("root:" + a.CommandArgument); });
    // The row and the dialog hook below write the same "sel" form, so what counts is the preset
    // that arrives and not the way it took.
    Rows.Set(1, [&](App& a, int16_t) { seen.push_back("sel" + std::to_string(a.PresetAction)); });
    Archives().OnInvokeRequester = [&] { seen.push_back("arc" + std::to_string(app.PresetAction)); };
    Selection().OnShowSelectDialog = [&] { seen.push_back("sel" + std::to_string(app.PresetAction)); };

    ExecuteCommand(app, 46, 7);
    ExecuteCommand(app, 100, 4);
    ExecuteCommand(app, 98, 5);
    ExecuteInternalCommand(app, "*!BringToRoot sub");
    // The special archive and selection commands share one dialog each and differ by PresetAction:
    // 62 arrives as 1 and 66 as 5, 68 as 1, 70 as 3 and 72 as 5.
    ExecuteCommand(app, 62, 0);
    ExecuteCommand(app, 66, 0);
    ExecuteCommand(app, 68, 0);
    ExecuteCommand(app, 70, 0);
    ExecuteCommand(app, 72, 0);
    // Plain "*!Select" must see 0; a 5 here would be the preset left over from code 72.
    ExecuteCommand(app, 1, 0);
    app.Sides[0].DirType = kDirTypeArchive;  // an archive listing has no use for the archive requester
    ExecuteCommand(app, 63, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"46:7", "100:4", "98:5", "root:sub", "arc1", "arc5", "sel1", "sel3",
                                              "sel5", "sel0"}));
}

// What the other windows hand a command for its run alone is gone afterwards, also when the
// command was refused.
TEST_F(Dispatcher, ALayerOrAnArgumentGivenForOneCommandIsGoneAfterIt) {
    // Writes index, bank and argument as one text, with "-" for no argument: "7/0/-" is index 7 in
    // bank 0.
    std::vector<std::string> seen;
    Rows.Set(46, [&](App& a, int16_t i) {
        seen.push_back(std::to_string(i) + "/" + std::to_string(a.ExecBank) + "/" +
                       (IsSet(a.CommandHasArgument) ? a.CommandArgument : "-"));
    });
    app.Opt.Buttons[3][1].Command = 46;
    // The second round finds the app busy. Nothing is recorded then, but the bank and the argument
    // must come out the same as when the command ran.
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy);
        seen.clear();
        app.CommandBusy = busy ? kTrue : kFalse;
        app.ExecBank = 1;
        // Bank 0 applies to this run only; the 1 set just before must be back when the call
        // returns.
        ExecuteCommandInLayer(app, 46, 7, 0);
        EXPECT_EQ(app.ExecBank, 1);
        ExecuteCommandWithArgument(app, 46, "C:\\a b");
        EXPECT_FALSE(IsSet(app.CommandHasArgument));
        EXPECT_TRUE(app.CommandArgument.empty());
        app.ExecBank = 0;
        ExecuteButton(app, 3, 1);
        EXPECT_EQ(app.ExecBank, 1);  // a click's layer stays the running button's
        const std::vector<std::string> ran = {"7/0/-", "0/1/C:\\a b", "3/1/-"};
        EXPECT_EQ(seen, busy ? std::vector<std::string>{} : ran);
    }
}

TEST_F(Dispatcher, ClearsThePerCommandAnswersButKeepsTheSharedOnesOfAnExternalCommand) {
    // Each starts with the opposite of the value expected, so the checks fail if the copy hook is
    // never called.
    Flag userAbort = 1, overwrite = 1, deleteConfirmed = 0;
    FileOps().OnCopy = [&] {
        userAbort = app.UserAbort;
        overwrite = app.Answers.OverwriteAll;
        deleteConfirmed = app.Answers.DeleteConfirmed;
    };
    app.UserAbort = kTrue;
    app.Answers.OverwriteAll = kTrue;
    app.Answers.DeleteConfirmed = kTrue;
    app.CancelAll = kTrue;
    // While an external command runs, the delete confirmation is shared by its commands and
    // survives the start of this one; the overwrite answer is cleared all the same.
    app.ExternalCommandRunning = kTrue;
    app.RequestText = "left over";
    ExecuteCommand(app, 6, 0);
    EXPECT_EQ(userAbort, kFalse);
    EXPECT_EQ(overwrite, kFalse);
    EXPECT_EQ(deleteConfirmed, kTrue);
    EXPECT_EQ(app.CancelAll, kTrue);  // the starters of file operations clear it
    EXPECT_TRUE(app.RequestText.empty());

    // Without the external command the confirmation is cleared too, so the hook must now see
    // kFalse.
    app.ExternalCommandRunning = kFalse;
    ExecuteCommand(app, 6, 0);
    EXPECT_EQ(deleteConfirmed, kFalse);
}

TEST_F(Dispatcher, RemembersTheSelectionForReselectExceptWhenReselecting) {
    FileOps().OnCopy = Record("copy");
    Rows.Set(44, [&](App& a, int16_t) {
        // "*!Reselect" sees the names of the command before.
        Calls.push_back("reselect:" + std::to_string(a.ReselectCount));
    });
    SetListing(0, {{"a", true}, {"b", false}, {"c", true, false, "C~1"}});
    ExecuteCommand(app, 6, 0);
    EXPECT_EQ(app.ReselectNames, (std::vector<std::string>{"a", "c"}));
    SetListing(0, {{"x", true}});
    // Reselect runs with "x" selected. Had the selection been remembered first, it would find one
    // name, "x", instead of the two it is meant to restore.
    ExecuteCommand(app, 44, 0);
    EXPECT_EQ(app.ReselectNames, (std::vector<std::string>{"a", "c"}));
    // With short names in use the list is built from them, so "c" is remembered as "C~1".
    app.Opt.UseDOS83Names = 1;
    SetListing(0, {{"a", false}, {"c", true, false, "C~1"}});
    ExecuteCommand(app, 6, 0);
    EXPECT_EQ(app.ReselectNames, (std::vector<std::string>{"C~1"}));
    EXPECT_EQ(Calls, (std::vector<std::string>{"copy", "reselect:2", "copy"}));
}

TEST_F(Dispatcher, ReReadsBothWindowsWhenAPathBoxNoLongerMatches) {
    // The disk has changed since both listings were read.
    Tmp.write("left/new.txt", "n");
    Tmp.write("elsewhere/there.txt", "t");
    SetListing(0, {{"old.txt"}});
    SetListing(1, {{"old.txt"}});
    // Moves the right side's path without touching PathShown, and the difference between the two
    // is what sets off the reading.
    Rows.Set(134, [&](App& a, int16_t) { a.Sides[1].CurrentPath = TempPath + "\\elsewhere"; });
    app.Sides[0].PathShown = UpperCase(app.Sides[0].CurrentPath);  // case does not count
    ExecuteCommand(app, 121, 0);                              // nothing runs: nothing is read
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"old.txt"}));

    ExecuteCommand(app, 134, 0);
    // The left side's own path still matched, but one difference makes both sides read again, so
    // it drops the stale "old.txt" as well.
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"new.txt"}));
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"there.txt"}));
    EXPECT_TRUE(Host.Messages.empty());

    // Path and display are made equal again, so that the handler creates the difference a second
    // time, now in test mode, where it is also reported.
    app.Sides[1].CurrentPath = TempPath + "\\right";
    app.Sides[1].PathShown = app.Sides[1].CurrentPath;
    app.Opt.TestMode = 1;
    ExecuteCommand(app, 134, 0);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_EQ(Host.Messages[0], "Path problem with command  134\r" + app.Sides[0].CurrentPath +
                                    " :(Left Path)<>(Left Display): " + app.Sides[0].PathShown + "\r" +
                                    TempPath + "\\elsewhere :(Right Path)<>(RightDisplay): " + TempPath +
                                    "\\right");
}

// The scroll bars follow the top lines through the listings' events (the main window's tests).
TEST_F(Dispatcher, ClosingKeepsTheWindowInBackAndLeavesTheTopLinesAlone) {
    app.Sides[0].TopLine = 20;
    app.Sides[1].TopLine = 7;
    ExecuteCommand(app, 121, 0);
    EXPECT_EQ(app.Sides[0].TopLine, 20);
    EXPECT_EQ(app.Sides[1].TopLine, 7);
    EXPECT_EQ(app.ScrollSyncing, kFalse);
    EXPECT_EQ(app.CommandBusy, kFalse);
    // Code 121 has no row and no handler, yet the closing steps run, exactly once.
    EXPECT_EQ(Host.KeptInBack, 1);
}

TEST_F(Dispatcher, LoadConfigLaysTheWindowOutAnewUnlessMaximizedOrMinimized) {
    ExecuteCommand(app, 91, 0);  // nothing selected and no argument: nothing is loaded
    // Going to maximized and back to normal is what lays the window out again; a minimized window
    // is left alone, as it would otherwise be opened by the command.
    EXPECT_EQ(Host.StateChanges, (std::vector<MainWindowState>{MainWindowState::Maximized, MainWindowState::Normal}));
    Host.StateChanges.clear();
    Host.State = MainWindowState::Minimized;
    ExecuteCommand(app, 91, 0);
    EXPECT_TRUE(Host.StateChanges.empty());
}

TEST_F(Dispatcher, RequesterDesignerTakesTheFirstSelectedFileOrAsks) {
    std::vector<std::string> designed;
    ScriptedRequester requester;
    // The empty answer stands for giving up: the first command asks and designs nothing. The
    // second asks and gets a full path.
    requester.Answers = {"", "C:\\req\\new.req"};
    app.StandardRequester = &requester;
    // Takes RequestText at the moment the dialog opens, since the dispatcher empties it when a
    // later command starts.
    RequesterDialogs().OnShowDesign = [&] { designed.push_back(app.RequestText); };
    SetListing(0, {{"sub", true, true}, {"my.req", true}});
    ExecuteCommand(app, 116, 0);  // a directory first: it asks
    ExecuteCommand(app, 116, 0);  // a full path is taken as it is
    SetListing(0, {{"my.req", true}});
    ExecuteCommand(app, 116, 0);
    // Asked twice only: the third command finds the file "my.req" first in the selection and puts
    // the side's path before it.
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{8, 8}));
    EXPECT_EQ(designed, (std::vector<std::string>{"C:\\req\\new.req", TempPath + "\\left\\my.req"}));
}

TEST_F(Dispatcher, WritesStartAndEndLinesToTheDebugLogInTestMode) {
    app.Opt.TestMode = 1;
    Rows.Set(8, [](App&, int16_t) {});
    Rows.Set(255, [](App& a, int16_t) {
        // The nested command would be refused while the outer one is busy, so the flag is cleared
        // around it.
        a.CommandBusy = kFalse;
        ExecuteInternalCommand(a, "*!Delete now");
        a.CommandBusy = kTrue;
    });
    ExecuteCommand(app, 255, 12);
    app.Opt.TestMode = 0;
    // Runs the same handler with test mode off; a line from it would appear as a seventh entry
    // below.
    ExecuteCommand(app, 8, 0);  // not logged

    std::ifstream in(Tmp.path() / "temp" / "Zarvik_Debug.log", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(all, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // "Execut" covers both the "Executing" and the "Execute of" lines; the status blocks
        // between them are left out of the comparison.
        if (line.rfind("Execut", 0) == 0 || line.rfind("Additional", 0) == 0) lines.push_back(line);
    }
    // The nested pair stands inside the outer one. The word "now" that ends both "Additional"
    // lines is the argument of "*!Delete now", logged when it is set and again when it is removed.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Executing command: External Command  Index is  12  Execution started ...",
                         "Executing command: Delete selected files  Index is  0  Execution started ...",
                         "Additional command-string is now",
                         "Execute of command Delete selected files with Index  0:  Execution ended ....",
                         "Additional information (removed) now",
                         "Execute of command: External Command with Index  12  Execution ended ....",
                     }));
    // Each start line is followed by the status block of both sides.
    EXPECT_NE(all.str().find(app.Sides[0].CurrentPath), std::string::npos);
}

// "*!Copy" towards a game container's listing extracts its selection with the sides swapped
// for the call; the listing's side keeps its path, which the extraction moved for a command
// that does not follow here.
TEST_F(Dispatcher, CopyFromAContainerOnTheOtherSide) {
    SetListing(0, {{"x.txt", true}});
    SetListing(1, {{"A.TXT", true}});
    app.Sides[1].DirType = kDirTypeArchive;
    app.ArchiveListings[1].ArchiveType = "WAD";
    app.ArchiveListings[1].ArchivePath = "SUB";
    const std::string path = app.Sides[1].CurrentPath;
    std::vector<std::pair<int16_t, bool>> calls;
    Archives().OnExtractContainerEntries = [&](bool clear) {
        calls.emplace_back(app.ActiveSide, clear);
        // Moves the side's path as an extraction does, so that the path check after the copy shows
        // the dispatcher putting it back.
        SetCurrentPath(app, app.ActiveSide, path + "\\SUB");
    };
    ExecuteCommand(app, 6, 0);
    // Side 1 is active during the call although side 0 started the copy, and the entries are
    // extracted, not cleared. Afterwards side 0 must be active again.
    EXPECT_EQ(calls, (std::vector<std::pair<int16_t, bool>>{{1, false}}));
    EXPECT_EQ(app.ActiveSide, 0);
    EXPECT_EQ(app.Sides[1].CurrentPath, path);

    // "*!NullifyFilesInISO" on the container's own side clears.
    calls.clear();
    // The container's side is now active itself, so the call needs no swap and still reports side
    // 1, this time with clear set.
    SetActiveSide(app, 1);
    ExecuteCommand(app, 114, 0);
    EXPECT_EQ(calls, (std::vector<std::pair<int16_t, bool>>{{1, true}}));
}

}  // namespace
}  // namespace zarvik::test

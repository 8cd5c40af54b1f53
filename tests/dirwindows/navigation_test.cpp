// Moving between directories: into, parent, the ring's previous and next, re-reading,
// vanished directories, both windows on one directory, and rebuilding after an operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "navigation_fixture.h"
#include "shared/strings.h"

namespace zarvik::test {
namespace {

using Names = std::vector<std::string>;

// One action and the state expected right after it. The steps write and remove touch the disk
// alone, so their names are still those of the old listing.
struct Step {
    std::string op;   // read, enter, parent, prev, next, show (from the ring or disk), reread, write, remove
    std::string arg;  // a path below the tree's root
    std::string path; // the active side's path afterwards, below the root
    Names names;      // what it shows afterwards
    bool disk;        // whether the disk was read
};

// The steps of a sequence build on each other, since what the ring holds at one step comes from
// those before it.
struct Sequence {
    const char* what;
    std::vector<Step> steps;
};

class Navigation : public NavigationTest {
protected:
    // A step that opens a row goes through Enter, which stores the listing being left, while read
    // replaces the listing without storing it. That difference decides whether a later parent step
    // finds its directory in the ring.
    void Run(const Step& step) {
        if (step.op == "read") {
            ReadDirectory(app, Path(step.arg));
        } else if (step.op == "enter") {
            Enter(step.arg);
        } else if (step.op == "parent") {
            GoParent(app, Side().CurrentPath);
        } else if (step.op == "prev") {
            PreviousBuffer(app, app.ActiveSide);
        } else if (step.op == "next") {
            NextBuffer(app, app.ActiveSide);
        } else if (step.op == "show") {
            // DirBufferChange takes no path; it works from the side's current path, which must
            // therefore be set first.
            Side().CurrentPath = Path(step.arg);
            DirBufferChange(app);
        } else if (step.op == "reread") {
            ReReadCurrentWindow(app);
        } else if (step.op == "write") {
            tree.write("root/" + step.arg, "new");
        } else if (step.op == "remove") {
            std::filesystem::remove_all(tree.path() / "root" / step.arg);
        } else {
            // An unknown op fails the test, so a misspelt step in the table cannot pass as one
            // that does nothing.
            FAIL() << step.op;
        }
    }
};

TEST_F(Navigation, Sequences) {
    // Directories stand before files, and names ascend within both groups; the comparison below
    // depends on this order.
    const Names root_ = {"a", "c", "x.txt"};
    const Names a = {"b", "a1.txt", "a2.txt"};
    const Names b = {"b1.txt"};
    // The last flag of a step tells ring from disk. In the last sequence a\b is read directly, so
    // neither a nor the root has been stored and both parent steps read the disk; entering c then
    // stores the root, and the next parent step finds it in the ring.
    const std::vector<Sequence> sequences = {
        {"into and back up from the ring",
         {{"read", "", "", root_, true},
          {"enter", "a", "a", a, true},
          {"enter", "b", "a\\b", b, true},
          {"parent", "", "a", a, false},
          {"parent", "", "", root_, false}}},
        {"previous and next step through the ring",
         {{"read", "", "", root_, true},
          {"enter", "a", "a", a, true},
          {"enter", "b", "a\\b", b, true},
          {"prev", "", "a", a, false},
          {"prev", "", "", root_, false},
          {"next", "", "a", a, false},
          {"next", "", "a\\b", b, false},
          {"next", "", "a\\b", b, false}}},  // an empty slot: the listing stays
        {"a change on disk shows after a re-read, not from the ring",
         {{"read", "", "", root_, true},
          {"enter", "a", "a", a, true},
          {"parent", "", "", root_, false},
          {"write", "a/a3.txt", "", root_, false},
          {"show", "a", "a", a, false},
          {"reread", "", "a", {"b", "a1.txt", "a2.txt", "a3.txt"}, true}}},
        {"a directory that vanished is read anew, and shows empty",
         {{"read", "", "", root_, true},
          {"enter", "c", "c", {"c1.txt"}, true},
          {"parent", "", "", root_, false},
          {"remove", "c", "", root_, false},
          {"show", "c", "c", {}, true}}},
        {"the parent not in the ring comes from disk",
         {{"read", "a\\b", "a\\b", b, true},
          {"parent", "", "a", a, true},
          {"parent", "", "", root_, true},
          {"enter", "c", "c", {"c1.txt"}, true},
          {"parent", "", "", root_, false}}},
    };
    for (const Sequence& seq : sequences) {
        SCOPED_TRACE(seq.what);
        // The sequences share one tree and one App. Clearing the ring and undoing the changes to c
        // and a3.txt lets each start from the same state, whatever ran before it.
        InitDirectoryBuffers(app);
        tree.write("root/c/c1.txt", "4444");
        std::filesystem::remove(tree.path() / "root" / "a" / "a3.txt");
        for (size_t i = 0; i < seq.steps.size(); ++i) {
            const Step& step = seq.steps[i];
            SCOPED_TRACE("step " + std::to_string(i) + ": " + step.op + " " + step.arg);
            // Taking the log also deletes it, so the check after the step sees the lines of that
            // step alone. ReadFromDisk empties it too, so it can be asked once per step.
            TakeLog();
            Run(step);
            EXPECT_EQ(ReadFromDisk(), step.disk);
            EXPECT_EQ(Side().CurrentPath, Path(step.path));
            EXPECT_EQ(Shown(), step.names);
        }
    }
}

TEST_F(Navigation, SelectionAndCursorSurviveALeaveAndReturn) {
    ReadDirectory(app, Path("a"));
    // Row 2 is a2.txt, after b and a1.txt. Enter stores the listing with this flag and the cursor
    // row, and GoParent has to bring both back; a fresh read would have no reason to know them.
    Side().DirEntries[2].Selected = kTrue;
    Side().CursorRow = 2;
    Enter("b");
    GoParent(app, Side().CurrentPath);
    EXPECT_EQ(Side().DirEntries[2].Selected, kTrue);
    EXPECT_EQ(Side().CursorRow, 2);
    // The listing just left sits in the slot the ring points at.
    EXPECT_EQ(app.DirBuffers[0][static_cast<size_t>(Side().CurrentBuffer)].Path, Path("a"));
}

TEST_F(Navigation, TheRingTellsApartFoldersWhoseNamesDifferOnlyInCase) {
    // The two folders exist side by side only where the host's file system keeps letter case
    // apart.
    tree.write("root/p/X/upper.txt");
    tree.write("root/p/x/lower.txt");
    tree.mkdir("root/p/x/sub");
    // p\X goes into the ring; p\x\sub is reached by its path, as when typed.
    ReadDirectory(app, Path("p\\X"));
    StoreDirBuffer(app);
    // Moving on one slot keeps the stored p\X from being overwritten when the next listing is
    // stored.
    ++Side().CurrentBuffer;
    ReadDirectory(app, Path("p\\x\\sub"));
    GoParent(app, Side().CurrentPath);
    EXPECT_EQ(Side().CurrentPath, Path("p\\x"));
    EXPECT_EQ(Shown(), (Names{"sub", "lower.txt"}));
    // Storing p\x keeps the slot of p\X, which comes back from the ring, also for a path
    // that names it in another case.
    StoreDirBuffer(app);
    TakeLog();
    Side().CurrentPath = Path("P\\X");
    DirBufferChange(app);
    EXPECT_FALSE(ReadFromDisk());
    EXPECT_EQ(Shown(), Names{"upper.txt"});
}

TEST_F(Navigation, ParentAtRootsAndServers) {
    int drivePopups = 0;
    std::vector<int> networks;
    // The fake drive table records the two possible outcomes at a root, the drive popup and the
    // network list, so each call can be checked for which of them it caused.
    FakeDriveTable& drives = Install<FakeDriveTable>(app, app.DriveTable);
    drives.OnDriveChange = [&] { ++drivePopups; };
    drives.OnShowNetwork = [&](int mode) { networks.push_back(mode); };
    Side().CurrentPath = "C:\\";

    app.Opt.ParentFromRootShowsDrives = 1;
    GoParent(app, "C:\\");
    EXPECT_EQ(drivePopups, 1);
    EXPECT_TRUE(networks.empty());

    // Without the option nothing shows, but the listing went into the ring.
    app.Opt.ParentFromRootShowsDrives = 0;
    // Clearing the ring first makes slot 0 the place where the listing must turn up, and
    // CurrentBuffer staying 0 shows that the ring points at it.
    InitDirectoryBuffers(app);
    GoParent(app, "C:\\");
    EXPECT_EQ(drivePopups, 1);
    EXPECT_TRUE(networks.empty());
    EXPECT_EQ(Side().CurrentPath, "C:\\");
    EXPECT_EQ(app.DirBuffers[0][0].Path, "C:\\");
    EXPECT_EQ(Side().CurrentBuffer, 0);

    // Once the network has been read, the parent of a root is the network.
    app.NetworkInfoRead = app.NetworkInfoRead2 = kTrue;
    // The drive option is still off, so the second popup that does not come and the network list
    // that does are both due to the two network flags.
    GoParent(app, "C:\\");
    EXPECT_EQ(networks, std::vector<int>{0});

    // The root of a share steps up to its server, shown as the network list.
    app.NetworkInfoRead = app.NetworkInfoRead2 = kFalse;
    // The network flags are off again, so the network list shown for a share does not depend on
    // them, unlike that for a drive root.
    Side().CurrentPath = "\\\\srv\\share";
    GoParent(app, "\\\\srv\\share");
    EXPECT_EQ(networks, (std::vector<int>{0, 0}));
    EXPECT_EQ(Side().CurrentPath, "\\\\srv");
}

TEST_F(Navigation, TheParentButtonLeavesTheActiveSideAlone) {
    auto actualSide = [&] { return std::count(view.Calls.begin(), view.Calls.end(), "ShowActualSide"); };
    app.ActiveSide = kRightSide;
    ReadDirectory(app, Path("a"));
    app.ActiveSide = kLeftSide;
    ReadDirectory(app, Path("c"));
    // The right side shows a, so its parent is the root. The left side stays active and keeps c,
    // and the active side is redrawn once.
    ReadParentOfSide(app, kRightSide);
    EXPECT_EQ(app.ActiveSide, kLeftSide);
    EXPECT_EQ(Side(kRightSide).CurrentPath, root);
    EXPECT_EQ(Side(kLeftSide).CurrentPath, Path("c"));
    EXPECT_EQ(actualSide(), 1);

    // While a command is busy the button does nothing: the left side would otherwise go from c to
    // the root.
    app.CommandBusy = kTrue;
    ReadParentOfSide(app, kLeftSide);
    EXPECT_EQ(Side(kLeftSide).CurrentPath, Path("c"));
}

TEST_F(Navigation, ChangeSideTogglesTheActiveSide) {
    ChangeSide(app);
    EXPECT_EQ(app.ActiveSide, kRightSide);
    ChangeSide(app);
    EXPECT_EQ(app.ActiveSide, kLeftSide);
}

TEST_F(Navigation, GotoDirReadsAReachablePathOnly) {
    ReadDirectory(app, Path("a"));
    app.CommandArgument = Path("c");
    app.CommandHasArgument = kTrue;
    GotoDir(app, 0);
    EXPECT_EQ(Shown(), Names{"c1.txt"});
    EXPECT_TRUE(app.DirBuffers[0][0].Path.empty());  // the listing left is not stored

    app.CommandArgument = Path("nowhere");
    // The log still holds the read of c, which would be taken for a read of the unreachable path.
    TakeLog();
    GotoDir(app, 0);
    EXPECT_FALSE(ReadFromDisk());
    EXPECT_EQ(Side().CurrentPath, Path("c"));
}

// The directory is taken from the first selected row of the active side. The listing it replaces
// on the other side goes into that side's own ring, and the row is deselected once it has been
// shown.
TEST_F(Navigation, SelectedDirectoryShowsInTheOtherWindow) {
    app.ActiveSide = kRightSide;
    ReadDirectory(app, Path("c"));
    app.ActiveSide = kLeftSide;
    ReadDirectory(app, root);

    // A selected file first: nothing happens.
    Side().DirEntries[static_cast<size_t>(IndexOf("x.txt"))].Selected = kTrue;
    DisplayDirInOtherWindow(app);
    EXPECT_EQ(Side(kRightSide).CurrentPath, Path("c"));

    Side().DirEntries[static_cast<size_t>(IndexOf("x.txt"))].Selected = 0;
    Side().DirEntries[static_cast<size_t>(IndexOf("a"))].Selected = kTrue;
    DisplayDirInOtherWindow(app);
    EXPECT_EQ(app.ActiveSide, kLeftSide);
    EXPECT_EQ(Shown(kRightSide), (Names{"b", "a1.txt", "a2.txt"}));
    EXPECT_EQ(app.DirBuffers[1][0].Path, Path("c"));
    EXPECT_EQ(Side().DirEntries[static_cast<size_t>(IndexOf("a"))].Selected, 0);
}

// The kind of listing decides what follows the re-read: a tree list calls the tree hook, an
// explorer tree toggles the node of its path, and a plain directory calls neither.
TEST_F(Navigation, ReReadKeepsTreesAndThePositionThroughItsHooks) {
    std::vector<std::string> trees;
    FakeTrees& treeViews = Install<FakeTrees>(app, app.Trees);
    treeViews.OnShowTree = [&] { trees.emplace_back("tree"); };
    treeViews.OnToggleNode = [&](const std::string& p) { trees.push_back("explorer " + p); };
    // With the option to stick at the position the side is shown from its old top line again;
    // without it the new listing starts at its top.
    app.Opt.StickAtPosOnReread = 1;
    ReadDirectory(app, Path("a"));
    Side().TopLine = 2;
    Side().DirType = kDirTypeTreeList;
    // Earlier announcements are dropped so that the one expected line can come only from this
    // re-read.
    changes.Clear();
    ReReadCurrentWindow(app);
    EXPECT_EQ(Side().TopLine, 2);
    EXPECT_EQ(changes.Starting("TopLine"), (Names{"TopLine 0 @2"}));
    Side().TopLine = 1;
    Side().DirType = kDirTypeExplorerTree;
    ReReadCurrentWindow(app);
    EXPECT_EQ(Side().TopLine, 1);
    EXPECT_EQ(trees, (Names{"tree", "explorer " + Path("a")}));
    app.Opt.StickAtPosOnReread = 0;
    Side().DirType = kDirTypeDirectory;
    changes.Clear();
    ReReadCurrentWindow(app);
    EXPECT_EQ(Side().TopLine, 0);
    EXPECT_TRUE(changes.Starting("TopLine").empty());

    // The other window: re-read there, the active side unchanged.
    app.ActiveSide = kRightSide;
    ReadDirectory(app, Path("c"));
    app.ActiveSide = kLeftSide;
    // The new file makes the re-read visible, since c would otherwise look the same before and
    // after.
    tree.write("root/c/c2.txt");
    ReReadOtherWindow(app);
    EXPECT_EQ(app.ActiveSide, kLeftSide);
    EXPECT_EQ(Shown(kRightSide), (Names{"c1.txt", "c2.txt"}));
}

// A window is read when it shows the directory that holds the file or the path itself. For
// a\b\deeper\new.txt that directory is a\b\deeper, so the right window on a\b is left alone: an
// ancestor is not enough.
TEST_F(Navigation, CheckAndReReadReadsTheWindowsOfTheFile) {
    struct Case {
        std::string file;
        bool left;   // left shows a
        bool right;  // right shows a\b
    };
    const std::vector<Case> cases = {
        {"a\\new.txt", true, false},
        {"a\\b\\new.txt", false, true},
        {"a\\b\\deeper\\new.txt", false, false},
        {"c\\new.txt", false, false},
        {"a", true, false},  // the window's own path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        app.ActiveSide = kRightSide;
        ReadDirectory(app, Path("a\\b"));
        app.ActiveSide = kLeftSide;
        ReadDirectory(app, Path("a"));
        TakeLog();
        // The path is passed in upper case while the windows hold a and a\b, so the comparison has
        // to ignore case.
        CheckAndReRead(app, UpperCase(Path(c.file)));
        int leftReads = 0, rightReads = 0;
        for (const auto& line : TakeLog()) {
            // A log line for a directory read ends with the side it was made for, which is how
            // reads of the two windows are counted apart.
            if (!line.starts_with("Reading Directory ")) continue;
            (line.ends_with("Side:  0") ? leftReads : rightReads)++;
        }
        EXPECT_EQ(leftReads, c.left ? 1 : 0);
        EXPECT_EQ(rightReads, c.right ? 1 : 0);
        EXPECT_EQ(app.ActiveSide, kLeftSide);
    }
}

// A directory read again for a change brings its other listings up to date: the other side's
// at once (or, while a command runs, once it has ended), and one stored in a ring when it
// comes back.
TEST_F(Navigation, AReReadBringsTheOtherListingsOfTheDirectoryUpToDate) {
    // A missing name counts as not selected, which also keeps the row index of -1 from being used.
    auto selected = [&](const std::string& name, int side) {
        const int32_t i = IndexOf(name, side);
        return i >= 0 && Side(side).DirEntries[static_cast<size_t>(i)].Selected == kTrue;
    };
    app.ActiveSide = kLeftSide;
    ReadDirectory(app, Path("a"));
    Side().DirEntries[static_cast<size_t>(IndexOf("a2.txt"))].Selected = kTrue;
    app.ActiveSide = kRightSide;
    ReadDirectory(app, Path("a"));

    tree.write("root/a/new.txt", "n");
    // With a command under way the other side is not touched, because row numbers the command
    // holds would shift. The change is remembered until ReadChangedListings is called at depth 0.
    app.CommandDepth = 1;
    ReReadCurrentWindow(app);
    EXPECT_LT(IndexOf("new.txt", kLeftSide), 0);  // the command's steps find the rows they knew
    app.CommandDepth = 0;
    // The late read picks up new.txt and still keeps a2.txt selected, so the selection is carried
    // over by name and not by row.
    ReadChangedListings(app);
    EXPECT_GE(IndexOf("new.txt", kLeftSide), 0);
    EXPECT_TRUE(selected("a2.txt", kLeftSide));

    // The left side goes down into b: its ring keeps a's listing, which comes back read anew.
    app.ActiveSide = kLeftSide;
    Enter("b");
    tree.write("root/a/later.txt", "l");
    app.ActiveSide = kRightSide;
    // The right side's re-read makes the copy of a in the left ring out of date. GoParent must
    // notice this, or later.txt would be missing from the listing it brings back.
    ReReadCurrentWindow(app);
    app.ActiveSide = kLeftSide;
    GoParent(app, Side().CurrentPath);
    EXPECT_EQ(Side().CurrentPath, Path("a"));
    EXPECT_GE(IndexOf("later.txt"), 0);
    EXPECT_TRUE(selected("a2.txt", kLeftSide));
}

TEST_F(Navigation, BothWindowsOnOneDirectoryStayInStep) {
    // The field copies counts listings copied to the other side, and rearmed says whether that
    // side's watch is armed again. The two differ where the other side reads the directory itself
    // instead of getting a copy.
    struct Case {
        const char* what;
        int16_t option;
        bool otherSelected;
        int16_t otherSortKey;
        const char* otherPath;
        int copies;
        bool rearmed;
        const char* ownPath = "a";
    };
    // This needs a C beside c, which the last case uses to show that two such folders do not count
    // as one directory.
    tree.write("root/C/c2.txt");
    const std::vector<Case> cases = {
        {"same directory", 1, false, kSortByName, "a", 1, true},
        {"same directory in another letter case", 1, false, kSortByName, "A", 1, true},
        // No copy: the other side reads the changed directory itself, which arms its watch.
        {"option off", 0, false, kSortByName, "a", 0, true},
        {"an entry selected on the other side", 1, true, kSortByName, "a", 0, true},
        {"another sort key", 1, false, kSortBySize, "a", 0, true},
        {"another directory", 1, false, kSortByName, "c", 0, false},
        {"another directory whose name differs only in case", 1, false, kSortByName, "c", 0, false, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.Opt.ReReadIfSame = c.option;
        app.ActiveSide = kRightSide;
        ReadDirectory(app, Path(c.otherPath));
        Side().SortKey = c.otherSortKey;
        if (c.otherSelected) Side().DirEntries[0].Selected = kTrue;
        // The read just made may have armed the watch, so it is cleared to make a true value
        // afterwards the work of the re-read.
        Side().WatchRearm = kFalse;
        app.ActiveSide = kLeftSide;
        ReadDirectory(app, Path(c.ownPath));
        sideCopies = 0;
        // The busy flag is raised on purpose: it has to be down while the copy runs and up again
        // when the re-read returns.
        app.CommandBusy = kTrue;
        mainControls.OnSideCopy = [&] {
            EXPECT_EQ(app.CommandBusy, kFalse);
            ++sideCopies;
        };
        ReReadCurrentWindow(app);
        EXPECT_EQ(sideCopies, c.copies);
        EXPECT_EQ(Side(kRightSide).WatchRearm, c.rearmed ? kTrue : kFalse);
        EXPECT_EQ(app.CommandBusy, kTrue);
        app.CommandBusy = kFalse;
        // Sides keep their sort key from one case to the next, so the size order of one case would
        // prevent the copy in those after it.
        Side(kRightSide).SortKey = kSortByName;
    }
}

TEST_F(Navigation, InternalCommandsReachTheirProcedures) {
    app.ActiveSide = kRightSide;
    ReadDirectory(app, Path("c"));
    app.ActiveSide = kLeftSide;
    ReadDirectory(app, root);
    // Enter stores the root listing in the ring, which gives the previous and next commands
    // something to step between.
    Enter("a");

    ExecuteCommand(app, 24, 0);  // "*!PreviousBuffer"
    EXPECT_EQ(Side().CurrentPath, root);
    ExecuteCommand(app, 25, 0);  // "*!NextBuffer"
    EXPECT_EQ(Side().CurrentPath, Path("a"));
    ExecuteCommand(app, 57, 0);  // "*!ShowBuffers"
    EXPECT_EQ(outputList.at(2), root);
    app.BufferListShown = kFalse;
    view.OutputShown = false;  // closed, as Esc closes it: commands are refused while it shows
    ExecuteCommand(app, 19, 0);  // "*!ClearBuffers"
    EXPECT_EQ(Messages(), std::vector<std::string>{"All buffers have been cleared !"});

    app.CommandArgument = Path("a\\b");
    app.CommandHasArgument = kTrue;
    ExecuteCommand(app, 55, 0);  // "*!GotoDir"
    EXPECT_EQ(Shown(), Names{"b1.txt"});
    ExecuteCommand(app, 26, 0);  // "*!ChangeSide"
    EXPECT_EQ(app.ActiveSide, kRightSide);
    // No command in the chain leaves the busy flag up; one that did would block those after it.
    EXPECT_EQ(app.CommandBusy, kFalse);
}

// Forty files against a window of 20 rows leave room to drop some entries without the listing
// getting shorter than the window, which would lead to a disk read.
class Rebuild : public NavigationTest {
protected:
    void SetUp() override {
        for (int i = 0; i < 40; ++i) tree.write("root/w/f" + Two(i));
        dir = Path("w");
        app.VisibleRows = 20;
        ReadDirectory(app, dir);
        TakeLog();
    }
    // The leading zero makes name order equal number order, so f03 stands at row 3 and expected
    // positions can be worked out from the names.
    static std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }
    // An item with state 0 is finished and its row goes; the tests use 2 and 5 for items whose
    // rows must stay.
    CopyListEntry Item(const std::string& name, int16_t state, int16_t topLevel = kTrue) {
        CopyListEntry item;
        item.Source = JoinPath(dir, name);
        item.State = state;
        item.TopLevel = topLevel;
        return item;
    }
    std::string dir;
};

TEST_F(Rebuild, DropsTheFinishedEntriesAndKeepsTheRest) {
    Side().DirEntries[10].Selected = kTrue;
    // F05 has no row of exactly that name, so f05 is dropped for it. The item below f03 has no row
    // of its own, and f07 with state 2 stays.
    const std::vector<CopyListEntry> work = {Item("f03", 0), Item("f03\\inner", 0, 0), Item("F05", 0),
                                            Item("f07", 2)};
    ReBuildSource(app, work, false);
    EXPECT_FALSE(ReadFromDisk());
    Names expected;
    for (int i = 0; i < 40; ++i) {
        if (i != 3 && i != 5) expected.push_back("f" + Two(i));
    }
    EXPECT_EQ(Shown(), expected);
    // The flag moves with its entry: two rows above it are gone, so f10 now stands at row 8
    // instead of 10.
    EXPECT_EQ(Side().DirEntries[static_cast<size_t>(IndexOf("f10"))].Selected, kTrue);
    EXPECT_EQ(Side().LastEntry, 37);
    // ReadCount is a number of entries and LastEntry an index, so 40 - 2 gives 38 for one and 37
    // for the other.
    EXPECT_EQ(app.ReadCount, 38);
    EXPECT_EQ(Side().NoWatch, kFalse);
    EXPECT_EQ(Side().WatchRearm, kTrue);
}

// The item with state 5 comes first in the work list, so this also shows that it does not end the
// pass over the items behind it.
TEST_F(Rebuild, FailedEntryStaysAndALaterOneGoes) {
    ReBuildSource(app, std::vector<CopyListEntry>{Item("f01", 5), Item("f02", 0)}, false);
    EXPECT_EQ(IndexOf("f01"), 1);
    EXPECT_EQ(IndexOf("f02"), -1);
}

TEST_F(Rebuild, ClampsTheTopLineAndPullsTheCursorIn) {
    Side().TopLine = 19;
    ReBuildSource(app, std::vector<CopyListEntry>{Item("f00", 0), Item("f01", 0)}, false);
    // Of 40 entries 38 are left and 20 fit the window, so 38 - 20 = 18 is the last top line that
    // still fills it.
    EXPECT_EQ(Side().TopLine, 18);

    Side().TopLine = 0;
    // Row 37 is the last of the 38 rows left. Dropping f38 and f39 leaves 36, so the cursor would
    // stand past the end if it were not moved to row 35.
    Side().CursorRow = 37;
    SetCursorShown(app, app.ActiveSide, false);
    ReBuildSource(app, std::vector<CopyListEntry>{Item("f38", 0), Item("f39", 0)}, false);
    EXPECT_EQ(Side().LastEntry, 35);
    EXPECT_EQ(Side().CursorRow, 35);
    EXPECT_EQ(Side().CursorShown, kTrue);  // the frame is drawn on the last entry
}

TEST_F(Rebuild, ReadsTheDiskWhenThatIsTheSaferWay) {
    struct Case {
        const char* what;
        int16_t reReadAlways;
        bool failed;
        int32_t rows;
    };
    // Each case gives one reason on its own. In the last one the 40 rows of the window are more
    // than the entries that would be left, so the window could not be filled.
    for (const Case& c : {Case{"re-read always", 1, false, 20}, Case{"operation failed", 0, true, 20},
                          Case{"shorter than the window", 0, false, 40}}) {
        SCOPED_TRACE(c.what);
        app.Opt.ReReadAlways = c.reReadAlways;
        app.VisibleRows = c.rows;
        // Disk and work list are made to disagree: f20 is gone but in no item, and f21 is listed
        // as finished but still there. The rows shown afterwards tell which of the two was used.
        std::filesystem::remove(tree.path() / "root" / "w" / "f20");
        ReBuildSource(app, std::vector<CopyListEntry>{Item("f21", 0)}, c.failed);
        EXPECT_TRUE(ReadFromDisk());
        EXPECT_EQ(IndexOf("f20"), -1);  // what the disk says, not the work list
        EXPECT_NE(IndexOf("f21"), -1);
        tree.write("root/w/f20");
    }
}

// Where a row matches the finished name exactly, its twin in the other case stays. Compare the
// first test, where F05 stands for f05 because no exact row exists.
TEST_F(Rebuild, NamesThatDifferOnlyInCaseAreToldApart) {
    // The host keeps both; only the one the operation finished goes, in whichever case the
    // listing puts first.
    for (const char* gone : {"f05", "F05"}) {
        SCOPED_TRACE(gone);
        tree.write("root/w/F05");
        // The rebuild drops a row but not the file, so reading again gives 41 entries for both
        // passes; one dropped leaves 40, hence LastEntry 39.
        ReadDirectory(app, dir);
        TakeLog();
        ReBuildSource(app, std::vector<CopyListEntry>{Item(gone, 0)}, false);
        EXPECT_FALSE(ReadFromDisk());
        EXPECT_EQ(IndexOf(gone), -1);
        EXPECT_NE(IndexOf(std::string(gone) == "f05" ? "F05" : "f05"), -1);
        EXPECT_EQ(Side().LastEntry, 39);
    }
}

// The forty files are still on disk, so an empty side shows that a tree listing is not read again
// even though nothing is left of it.
TEST_F(Rebuild, EverythingFinishedInATreeLeavesAnEmptySide) {
    Side().DirType = kDirTypeTreeList;
    std::vector<CopyListEntry> work;
    for (int i = 0; i < 40; ++i) work.push_back(Item("f" + Two(i), 0));
    ReBuildSource(app, work, false);
    EXPECT_EQ(Side().SideEmpty, kTrue);
    // LastEntry is 0 for an empty side as well as for one with a single entry; SideEmpty is what
    // tells them apart.
    EXPECT_EQ(Side().LastEntry, 0);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace zarvik::test

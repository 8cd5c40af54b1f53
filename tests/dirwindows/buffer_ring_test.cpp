// The ring of stored listings: its size at the limits, storing, looking up, stepping
// back and forth, clearing and listing it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation_fixture.h"
#include "shared/strings.h"

namespace zarvik::test {
namespace {

using BufferRing = NavigationTest;

// A listing of `count` marker entries under `path`, as a reader would leave it.
void FakeListing(App& app, const std::string& path, int32_t count, const std::string& marker = "m") {
    // The listing goes to whichever side is active, so set ActiveSide before calling this.
    SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    s.CurrentPath = path;
    s.DirType = kDirTypeDirectory;
    // One slot more than the listing needs, so that even an empty listing has an entry 0.
    s.DirEntries.assign(static_cast<size_t>(count) + 1, DirEntry{});
    for (int32_t i = 0; i < count; ++i) {
        DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        e.Name = marker + std::to_string(i);
        e.Size = 1;
    }
    // LastEntry is an index, not a count: two entries give 1, and an empty listing gives -1.
    s.LastEntry = count - 1;
    s.SideEmpty = kFalse;
    s.TotalBytes = count;
    s.TopLine = 0;
    s.CursorRow = 0;
}

TEST_F(BufferRing, HoldsCountPlusOneSlotsAndEvictsTheOldestWhenFull) {
    for (int16_t count : {int16_t{1}, int16_t{10}, int16_t{100}}) {
        SCOPED_TRACE(count);
        app.Opt.BufferCount = count;
        InitDirectoryBuffers(app);
        ASSERT_EQ(app.DirBuffers[0].size(), static_cast<size_t>(count) + 1);
        ASSERT_EQ(app.DirBuffers[1].size(), static_cast<size_t>(count) + 1);
        EXPECT_EQ(Side().CurrentBuffer, 0);

        // One store more than the ring has slots: the first listing is overwritten.
        std::vector<std::string> paths;
        // With a count of 1 the ring has two slots: d0 goes to slot 0, d1 to slot 1 and d2 to slot
        // 0 again. The next store would use slot 1, which is the CurrentBuffer expected below.
        for (int i = 0; i < count + 2; ++i) {
            paths.push_back(Program(tree.mkdir("many/d" + std::to_string(i))));
            FakeListing(app, paths.back(), 2, "stored" + std::to_string(i) + "-");
            StoreDirBuffer(app);
        }
        EXPECT_EQ(Side().CurrentBuffer, 1);
        TakeLog();

        Side().CurrentPath = paths[1];
        DirBufferChange(app);
        EXPECT_FALSE(ReadFromDisk());
        // The directories on disk are empty, so these marker names can have come from the ring
        // alone.
        EXPECT_EQ(Shown(), (std::vector<std::string>{"stored1-0", "stored1-1"}));

        Side().CurrentPath = paths[0];
        DirBufferChange(app);
        EXPECT_TRUE(ReadFromDisk());
        EXPECT_TRUE(Shown().empty());  // the real directory is empty
        // The next count makes directories with the same names, so these are removed first.
        std::filesystem::remove_all(tree.path() / "many");
    }
}

TEST_F(BufferRing, RestoreBringsTheWholeStateBack) {
    ReadDirectory(app, Path("a"));
    SideState& s = Side();
    // These values differ from what a fresh read would leave, so finding them again after the
    // lookup proves that they were in the slot.
    s.DirEntries[static_cast<size_t>(IndexOf("a2.txt"))].Selected = kTrue;
    s.TopLine = 1;
    s.CursorRow = 1;
    s.SortKey = kSortBySize;
    s.SortOrder = kFilesFirst;
    s.NameColumn = 31;
    s.LineWidth = 123;
    const double total = s.TotalBytes;
    const std::vector<std::string> before = Shown();
    StoreDirBuffer(app);
    app.VisibleRows = 1;  // scroll range 2: top line 1 stays

    // Another directory replaces the side's state, so nothing checked below can simply have been
    // left standing.
    ReadDirectory(app, Path("c"));
    Side().CurrentPath = UpperCase(Path("a"));  // any letter case finds it
    changes.Clear();
    DirBufferChange(app);

    EXPECT_EQ(Shown(), before);
    // The path comes back in the spelling it was stored with, not in the capitals used for the
    // lookup.
    EXPECT_EQ(s.CurrentPath, Path("a"));
    EXPECT_TRUE(changes.Has("Path 0"));
    EXPECT_EQ(s.DirEntries[static_cast<size_t>(IndexOf("a2.txt"))].Selected, kTrue);
    EXPECT_EQ(s.DirEntries[static_cast<size_t>(IndexOf("a1.txt"))].Selected, 0);
    EXPECT_EQ(s.TopLine, 1);
    EXPECT_EQ(s.CursorRow, 1);
    EXPECT_EQ(s.SortKey, kSortBySize);
    EXPECT_EQ(s.SortOrder, kFilesFirst);
    EXPECT_EQ(s.NameColumn, 31);
    EXPECT_EQ(s.LineWidth, 123);
    EXPECT_EQ(s.TotalBytes, total);
    EXPECT_EQ(s.CurrentBuffer, 0);
    ASSERT_FALSE(ShownFrom().empty());
    // The redraw has to start at the restored top line as well, not just the state behind it.
    EXPECT_EQ(ShownFrom().back(), 1);
    const auto log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "Directory read from Buffer. New Path is " + Path("a") + " on side  0"),
              log.end());
}

TEST_F(BufferRing, ListingsPastSixteenBitPositionsComeBackWhole) {
    // 40000 entries and a top line of 35000 are past 32767, the largest signed 16-bit number, and
    // a line width of 70000 is past the unsigned limit of 65535 too. A slot that kept any of them
    // in 16 bits would return a different value.
    FakeListing(app, root, 40000);
    Side().TopLine = 35000;
    Side().CursorRow = 7;
    Side().LineWidth = 70000;
    StoreDirBuffer(app);
    FakeListing(app, Path("a"), 3);
    Side().CurrentPath = root;
    DirBufferChange(app);
    EXPECT_EQ(Side().LastEntry, 39999);
    EXPECT_EQ(Side().TopLine, 35000);
    EXPECT_EQ(Side().CursorRow, 7);
    EXPECT_EQ(Side().LineWidth, 70000);
    EXPECT_EQ(Side().DirEntries[39999].Name, "m39999");
}

// The second store does not write over the old slot. It empties slot 0, takes slot 1 as the next
// in turn and moves on to 2. Paths are compared ignoring case, so the capitals do not make a
// second listing.
TEST_F(BufferRing, StoringAPathAgainKeepsOneSlotForIt) {
    FakeListing(app, Path("a"), 1, "old");
    StoreDirBuffer(app);
    FakeListing(app, UpperCase(Path("a")), 1, "new");
    StoreDirBuffer(app);
    int withPath = 0;
    for (const DirBuffer& slot : app.DirBuffers[0]) withPath += EqualsNoCase(slot.Path, Path("a")) ? 1 : 0;
    EXPECT_EQ(withPath, 1);
    EXPECT_TRUE(app.DirBuffers[0][0].Path.empty());
    EXPECT_EQ(app.DirBuffers[0][1].Entries[0].Name, "new0");
    EXPECT_EQ(Side().CurrentBuffer, 2);
}

TEST_F(BufferRing, FilterOfTheStoredListingDecidesAMatch) {
    struct Case {
        bool tickedWhenStored;
        std::string storedPattern;
        bool tickedNow;
        std::string patternNow;
        bool fromRing;
    };
    // With the box unticked now, a stored path matches whatever its filter was. With it ticked,
    // the slot must have been stored with the box ticked and exactly the same pattern.
    const std::vector<Case> cases = {
        {true, "*.txt", false, "", true},         // stored with a filter, looked up without
        {true, "*.txt", true, "*.txt", true},     // the same pattern
        {true, "*.txt", true, "*.TXT", false},    // letter case counts
        {false, "*.txt", true, "*.txt", false},   // stored without a filter
        {false, "", false, "*.doc", true},        // the box unticked: any pattern
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedPattern + " -> " + c.patternNow);
        // A fresh ring for each case keeps a slot of an earlier case from answering the lookup.
        InitDirectoryBuffers(app);
        filterTicked = c.tickedWhenStored;
        app.Opt.FilterPattern = c.storedPattern;
        FakeListing(app, Path("c"), 1, "ring");
        StoreDirBuffer(app);
        filterTicked = c.tickedNow;
        app.Opt.FilterPattern = c.patternNow;
        FakeListing(app, Path("a"), 1, "other");
        Side().CurrentPath = Path("c");
        TakeLog();
        DirBufferChange(app);
        EXPECT_EQ(!ReadFromDisk(), c.fromRing);
        EXPECT_EQ(app.Opt.FilterPattern, c.patternNow);  // the slot's filter is not put back
    }
}

TEST_F(BufferRing, LookupWithoutMatchReadsTheDiskAndStepsTheSlotBack) {
    ReadDirectory(app, Path("a"));
    Side().CurrentPath = Path("c");
    TakeLog();
    DirBufferChange(app);
    EXPECT_TRUE(ReadFromDisk());
    EXPECT_EQ(Shown(), std::vector<std::string>{"c1.txt"});
    // The default ring has slots 0 to 10, so one step back from 0 wraps round to 10.
    EXPECT_EQ(Side().CurrentBuffer, 10);
}

TEST_F(BufferRing, StoreLogsEvenWhenNothingIsStored) {
    app.ActiveSide = kRightSide;
    FakeListing(app, Path("a"), 1);
    // The two calls are refused for different reasons, first the setting and then the archive
    // view. Both still write their log line, so a "Buffer stored" line is no proof that a slot was
    // filled.
    app.Opt.DisableDirectoryBuffering = 1;
    StoreDirBuffer(app);
    app.Opt.DisableDirectoryBuffering = 0;
    Side().DirType = kDirTypeArchive;
    StoreDirBuffer(app);
    EXPECT_EQ(TakeLog(), std::vector<std::string>(2, "Buffer stored: Path " + Path("a") + " Side  1"));
    for (const DirBuffer& slot : app.DirBuffers[1]) EXPECT_TRUE(slot.Path.empty());
    // A refused store does not move on to the next slot either.
    EXPECT_EQ(Side().CurrentBuffer, 0);
}

TEST_F(BufferRing, RestoreRefusesWhatItCannotShow) {
    FakeListing(app, Path("a"), 1, "dir");
    StoreDirBuffer(app);  // slot 0
    FakeListing(app, Path("c"), 1, "tree");
    Side().DirType = kDirTypeTreeList;
    StoreDirBuffer(app);  // slot 1, a tree
    // The directory must exist when it is stored and be gone when it is restored, hence the
    // removal after the store.
    const std::string gone = Program(tree.mkdir("gone"));
    FakeListing(app, gone, 1, "gone");
    StoreDirBuffer(app);  // slot 2
    std::filesystem::remove(tree.path() / "gone");
    // This listing stands on the side during the cases. A refusal has to leave its names, path and
    // type alone.
    FakeListing(app, root, 1, "shown");

    struct Case {
        const char* what;
        int16_t slot;
        int16_t mode;
        int16_t disabled;
    };
    for (const Case& c : {Case{"empty slot", 5, kDirTypeDirectory, 0}, Case{"tree into a directory", 1, kDirTypeDirectory, 0},
                          Case{"directory into a tree", 0, kDirTypeTreeList, 0},
                          Case{"vanished path", 2, kDirTypeDirectory, 0},
                          Case{"buffering disabled", 0, kDirTypeDirectory, 1}}) {
        SCOPED_TRACE(c.what);
        // The type is set before the call because a slot is accepted only by a side of the same
        // kind: directory to directory, tree to tree.
        Side().DirType = c.mode;
        app.Opt.DisableDirectoryBuffering = c.disabled;
        EXPECT_FALSE(RestoreDirBuffer(app, c.slot));
        EXPECT_EQ(Shown(), std::vector<std::string>{"shown0"});
        EXPECT_EQ(Side().CurrentPath, root);
        EXPECT_EQ(Side().DirType, c.mode);
    }
}

TEST_F(BufferRing, TreeStepsOnlyToTreesAndTheIndexMovesAnyway) {
    FakeListing(app, Path("a"), 1, "dir");
    StoreDirBuffer(app);  // slot 0
    FakeListing(app, root, 1, "tree");
    Side().DirType = kDirTypeTreeList;
    // The slot stepped to holds a directory, which a tree view does not take. The tree stays on
    // show, but CurrentBuffer has already moved to 0, so a later step starts from there.
    PreviousBuffer(app, kLeftSide);  // stores the tree at 1, steps back to 0
    EXPECT_EQ(Shown(), std::vector<std::string>{"tree0"});
    EXPECT_EQ(Side().DirType, kDirTypeTreeList);
    EXPECT_EQ(Side().CurrentBuffer, 0);
}

TEST_F(BufferRing, LeavingAnArchiveStepsToTheStoredDirectory) {
    ReadDirectory(app, Path("a"));
    StoreDirBuffer(app);  // opening an archive from a\ stores it in slot 0
    FakeListing(app, Path("a"), 2, "member");
    Side().DirType = kDirTypeArchive;
    TakeLog();
    // After the store CurrentBuffer is 1. The archive view is not stored there, so one step back
    // reaches slot 0 and the directory the archive was opened from.
    PreviousBuffer(app, kLeftSide);
    EXPECT_FALSE(ReadFromDisk());
    EXPECT_EQ(Side().DirType, kDirTypeDirectory);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "a1.txt", "a2.txt"}));
    EXPECT_EQ(Side().CurrentBuffer, 0);
    EXPECT_TRUE(app.DirBuffers[0][1].Path.empty());  // the archive view was not stored
}

// The ring is empty, so the slot stepped to has nothing to show. An archive view cannot simply
// stay as the tree does: the side goes back to a directory listing and reads its current path from
// disk.
TEST_F(BufferRing, LeavingAnArchiveWithNothingToRestoreReadsTheDirectory) {
    for (bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "next" : "previous");
        InitDirectoryBuffers(app);
        FakeListing(app, Path("a"), 2, "member");
        Side().DirType = kDirTypeArchive;
        TakeLog();
        if (forward) {
            NextBuffer(app, kLeftSide);
        } else {
            PreviousBuffer(app, kLeftSide);
        }
        EXPECT_TRUE(ReadFromDisk());
        EXPECT_EQ(Side().DirType, kDirTypeDirectory);
        EXPECT_EQ(Shown(), (std::vector<std::string>{"b", "a1.txt", "a2.txt"}));
        // The index has moved all the same: forward from 0 to 1, back from 0 round to 10.
        EXPECT_EQ(Side().CurrentBuffer, forward ? 1 : 10);
    }
}

TEST_F(BufferRing, SteppingIsRefusedWhileBusy) {
    FakeListing(app, Path("a"), 1, "shown");
    app.CommandBusy = kTrue;
    // The right side is named while the left is active, so an unchanged ActiveSide shows that the
    // refusal comes before the switch of sides. The empty slot 0 shows that it also comes before
    // the store.
    PreviousBuffer(app, kRightSide);
    NextBuffer(app, kRightSide);
    EXPECT_EQ(app.ActiveSide, kLeftSide);
    EXPECT_TRUE(app.DirBuffers[0][0].Path.empty());
    app.CommandBusy = kFalse;
    // A running game blocks stepping by itself, with CommandBusy already cleared.
    app.TetrisRunning = kTrue;
    NextBuffer(app, kLeftSide);
    EXPECT_TRUE(app.DirBuffers[0][0].Path.empty());
}

TEST_F(BufferRing, ClearEmptiesBothRingsAndShowListsThem) {
    FakeListing(app, Path("a"), 1);
    StoreDirBuffer(app);
    FakeListing(app, Path("c"), 1);
    Side().DirType = kDirTypeExplorerTree;
    StoreDirBuffer(app);
    Side().DirType = kDirTypeDirectory;
    app.ActiveSide = kRightSide;
    FakeListing(app, root, 1);
    StoreDirBuffer(app);
    app.ActiveSide = kLeftSide;

    ShowBuffers(app);
    // Two heading lines and one line for each of the 11 slots.
    ASSERT_EQ(outputList.size(), 13u);
    EXPECT_EQ(outputList[0], "Buffers available :");
    EXPECT_EQ(outputList[1], " ");
    EXPECT_EQ(outputList[2], Path("a"));
    EXPECT_EQ(outputList[3], Path("c") + " (Tree)");
    EXPECT_EQ(outputList[4], "<empty>");
    EXPECT_EQ(app.BufferListShown, kTrue);

    // The archive is on the side that is not active, and that is enough to refuse the clearing,
    // since it covers both rings.
    Side(kRightSide).DirType = kDirTypeArchive;
    ClearBuffers(app);  // refused while a side shows an archive
    EXPECT_TRUE(Messages().empty());
    Side(kRightSide).DirType = kDirTypeDirectory;
    ClearBuffers(app);
    EXPECT_EQ(Messages(), std::vector<std::string>{"All buffers have been cleared !"});
    // Clearing empties the slots but leaves the positions where they were: two stores on the left,
    // one on the right.
    EXPECT_EQ(Side(kLeftSide).CurrentBuffer, 2);
    EXPECT_EQ(Side(kRightSide).CurrentBuffer, 1);
    for (int side : {kLeftSide, kRightSide}) {
        app.ActiveSide = static_cast<int16_t>(side);
        ShowBuffers(app);
        for (size_t i = 2; i < outputList.size(); ++i) {
            // Lines of the right side are indented, so the leading blanks are dropped before the
            // comparison.
            EXPECT_EQ(outputList[i].substr(outputList[i].find_first_not_of(' ')), "<empty>");
        }
    }
}

TEST_F(BufferRing, RightSideListIsIndentedByHalfTheListWidth) {
    app.ActiveSide = kRightSide;
    // Half the width is rounded to the even neighbour: 41 gives 20.5 and so 20 blanks, 43 gives
    // 21.5 and so 22. Plain integer division would give 21 for 43.
    for (auto [width, blanks] : {std::pair{40, 20}, std::pair{41, 20}, std::pair{43, 22}, std::pair{0, 0}}) {
        const auto lines = BufferListLines(app, width);
        EXPECT_EQ(lines[0], std::string(static_cast<size_t>(blanks), ' ') + "Buffers available :") << width;
    }
    app.ActiveSide = kLeftSide;
    EXPECT_EQ(BufferListLines(app, 40)[2], "<empty>");
}

}  // namespace
}  // namespace zarvik::test

// The accessors of the active listing: names, the first selected entry, walking entries.
#include <gtest/gtest.h>

#include "dirwindows/listing_access.h"
#include "app/app.h"
#include "support/fake_ports.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

DirEntry Row(const std::string& name, const std::string& shortName, bool dir, bool selected,
             double size = 0) {
    DirEntry e;
    e.Name = name;
    e.SetShortName(shortName);
    e.IsDir = dir ? -1 : 0;
    e.Selected = selected ? -1 : 0;
    e.Size = size;
    return e;
}

// Left side: 0 "Folder" (dir, selected), 1 "a.txt", 2 "Long name.txt" (selected), 3 "z".
void TwoSides(App& app) {
    InitListings(app);
    auto& left = app.Sides[kLeftSide];
    left.DirEntries[0] = Row("Folder", "FOLDER", true, true, 0);
    left.DirEntries[1] = Row("a.txt", "A.TXT", false, false, 10);
    left.DirEntries[2] = Row("Long name.txt", "LONGNA~1.TXT", false, true, 5);
    left.DirEntries[3] = Row("z", "Z", false, false, 1);
    left.LastEntry = 3;
    auto& right = app.Sides[kRightSide];
    right.DirEntries[0] = Row("only", "ONLY", false, false);
    right.LastEntry = 0;
}

TEST(ListingAccess, StartValues) {
    test::TestApp app;
    InitListings(app);
    for (const SideState& s : app.Sides) {
        EXPECT_EQ(s.DirEntries.size(), 101u);
        EXPECT_EQ(s.LastEntry, 0);
        EXPECT_EQ(s.SortKey, kSortByName);
        EXPECT_EQ(s.SortOrder, kDirsFirst);
        EXPECT_EQ(s.DisplayWidth, 25);
        EXPECT_EQ(s.NameColumn, 27);
        EXPECT_EQ(s.CharsPerRow, 35);
    }
    // No range selection or drag painting is under way, and no archive is listed, on either side.
    for (size_t s : {0u, 1u}) {
        EXPECT_EQ(app.Input.SelectAnchor[s], -1);
        EXPECT_EQ(app.Input.PaintSelecting[s], -1);
        EXPECT_EQ(app.ArchiveListings[s].ArchiveLast, -1);
    }
    EXPECT_EQ(app.VisibleRows, 0);
    EXPECT_EQ(app.SelectionChanged, kTrue);
}

TEST(ListingAccess, EntryNameFollowsTheOptionAtCallTime) {
    test::TestApp app;
    TwoSides(app);
    EXPECT_EQ(EntryName(app, 2), "Long name.txt");
    app.Opt.UseDOS83Names = 1;
    EXPECT_EQ(EntryName(app, 2), "LONGNA~1.TXT");
    EXPECT_EQ(EntryName(app, -1), "");
    EXPECT_EQ(EntryName(app, 5000), "");
    app.ActiveSide = kRightSide;
    EXPECT_EQ(EntryName(app, 0), "ONLY");
    // A row given a new name keeps the short name it had, also one that was its long name.
    app.ActiveSide = kLeftSide;
    app.Sides[kLeftSide].DirEntries[1] = Row("a.txt", "a.txt", false, false);
    SetEntryName(app, kLeftSide, 1, "a_written.txt");
    SetEntryName(app, kLeftSide, 2, "b_written.txt");
    EXPECT_EQ(EntryName(app, 1), "a.txt");
    EXPECT_EQ(EntryName(app, 2), "LONGNA~1.TXT");
    app.Opt.UseDOS83Names = 0;
    EXPECT_EQ(EntryName(app, 1), "a_written.txt");
}

// Listings are copied whole (the buffer ring keeps them): each copy of a row owns its texts,
// and a text emptied reads empty.
TEST(ListingAccess, ACopiedRowOwnsItsTexts) {
    DirEntry a = Row("Long name.txt", "LONGNA~1.TXT", false, false);
    a.Line() = "Long name.txt   12";
    a.SetTreeMarks(5);
    DirEntry b = a;
    b.Line().Edit()[0] = 'X';
    b.SetShortName("OTHER~1.TXT");
    b.SetTreeMarks(0);
    EXPECT_EQ(*a.Line(), "Long name.txt   12");
    EXPECT_EQ(a.ShortName(), "LONGNA~1.TXT");
    EXPECT_EQ(a.TreeMarks(), 5u);
    EXPECT_EQ(*b.Line(), "Xong name.txt   12");
    a = b;
    b.Line().clear();
    b.ClearShortName();
    EXPECT_EQ(*a.Line(), "Xong name.txt   12");
    EXPECT_EQ(a.ShortName(), "OTHER~1.TXT");
    EXPECT_TRUE(b.Line().empty());
    EXPECT_TRUE(b.ShortName().empty());
    EXPECT_EQ(b.Name, "Long name.txt");
}

TEST(ListingAccess, FirstSelected) {
    test::TestApp app;
    TwoSides(app);
    EXPECT_EQ(FirstSelected(app, 0), 0);
    // The first selected entry is a directory: no search for a selected file further down.
    EXPECT_EQ(FirstSelected(app, 1), -1);
    app.Sides[0].DirEntries[0].Selected = 0;
    EXPECT_EQ(FirstSelected(app, 1), 2);
    app.Sides[0].DirEntries[2].Selected = 0;
    EXPECT_EQ(FirstSelected(app, 0), -1);
    // Entries past the last one do not count, whatever they hold.
    app.Sides[0].DirEntries[4].Selected = -1;
    EXPECT_EQ(FirstSelected(app, 0), -1);
}

TEST(ListingAccess, NextSelectedWalksAndWraps) {
    test::TestApp app;
    TwoSides(app);
    int32_t pos = -1;
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        int32_t next = NextSelected(app, pos, -1, kLeftSide);
        seen.push_back(next);
        if (next >= 0) pos = next;
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 2, -1, -1}));

    // A position at the last entry restarts the walk and tells the caller so.
    pos = 3;
    EXPECT_EQ(NextSelected(app, pos, -1, kLeftSide), 0);
    EXPECT_EQ(pos, -1);
    // Any value other than exactly -1 walks every entry.
    pos = 0;
    EXPECT_EQ(NextSelected(app, pos, 1, kLeftSide), 1);
    pos = 2;
    EXPECT_EQ(NextSelected(app, pos, 0, kLeftSide), 3);
    // The side is a parameter, not the active side.
    pos = -1;
    EXPECT_EQ(NextSelected(app, pos, -1, kRightSide), -1);
    EXPECT_EQ(NextSelected(app, pos, 1, kRightSide), 0);
}

TEST(ListingAccess, PositionsPast16Bits) {
    test::TestApp app;
    InitListings(app);
    auto& side = app.Sides[kLeftSide];
    side.DirEntries.resize(70001);
    side.LastEntry = 70000;
    side.DirEntries[40000].Selected = -1;
    side.DirEntries[65000].Selected = -1;
    EXPECT_EQ(FirstSelected(app, 0), 40000);
    int32_t pos = 40000;
    EXPECT_EQ(NextSelected(app, pos, -1, kLeftSide), 65000);
}

TEST(ListingAccess, SumEntrySizes) {
    test::TestApp app;
    TwoSides(app);
    EXPECT_EQ(SumEntrySizes(app), 16);
    app.Sides[0].SideEmpty = kTrue;
    EXPECT_EQ(SumEntrySizes(app), 0);
}

// A range of entries is selected as far as the listing's storage holds it; a range outside
// the storage, or one that ends before it starts, changes nothing.
TEST(ListingAccess, SetEntriesSelectedStaysInsideTheStorage) {
    struct Case {
        int32_t from, to;
        std::vector<int16_t> expected;  // the flags of the six entries afterwards
    };
    const Case cases[] = {
        {1, 3, {0, -1, -1, -1, 0, 0}},
        {-4, 1, {-1, -1, 0, 0, 0, 0}},
        {4, 900, {0, 0, 0, 0, -1, -1}},
        {3, 2, {0, 0, 0, 0, 0, 0}},
        {6, 9, {0, 0, 0, 0, 0, 0}},
        {-9, -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        test::TestApp app;
        app.Sides[kRightSide].DirEntries.resize(6);
        SetEntriesSelected(app, kRightSide, c.from, c.to, -1);
        std::vector<int16_t> flags;
        for (const DirEntry& e : app.Sides[kRightSide].DirEntries) flags.push_back(e.Selected);
        EXPECT_EQ(flags, c.expected);
        // The other side is not touched.
        EXPECT_TRUE(app.Sides[kLeftSide].DirEntries.empty());
    }
}

// The recount happens only for the mark and always takes it away; an empty side counts
// nothing and keeps the bytes it had. A changed selection is counted at once.
TEST(ListingAccess, RecountSelectionFollowsTheMark) {
    test::TestApp app;
    TwoSides(app);
    test::ChangeLog changes(app);
    SideState& left = app.Sides[kLeftSide];
    app.SelectionChanged = kFalse;
    EXPECT_FALSE(RecountSelection(app, kLeftSide));
    EXPECT_EQ(left.SelectedCount, 0);
    EXPECT_TRUE(changes.Lines.empty());

    app.SelectionChanged = kTrue;
    EXPECT_TRUE(RecountSelection(app, kLeftSide));
    EXPECT_EQ(left.SelectedCount, 2);
    EXPECT_EQ(left.SelectedBytes, 5);
    EXPECT_FALSE(IsSet(app.SelectionChanged));
    EXPECT_EQ(changes.Lines, (std::vector<std::string>{"Counts 0"}));

    // Entries past the last one do not count.
    left.DirEntries[4] = Row("beyond", "BEYOND", false, true, 100);
    left.SideEmpty = kTrue;
    app.SelectionChanged = kTrue;
    EXPECT_TRUE(RecountSelection(app, kLeftSide));
    EXPECT_EQ(left.SelectedCount, 0);
    EXPECT_EQ(left.SelectedBytes, 5);
    left.SideEmpty = kFalse;

    // The active side's selection changed: counted now, and announced.
    SetEntrySelected(app, kLeftSide, 0, kFalse);
    changes.Clear();
    MarkSelectionChanged(app);
    EXPECT_EQ(left.SelectedCount, 1);
    EXPECT_FALSE(IsSet(app.SelectionChanged));
    EXPECT_EQ(changes.Lines, (std::vector<std::string>{"Counts 0", "Selection 0"}));
}

// Entries saved before a listing shrank go back only as far as the storage reaches now.
TEST(ListingAccess, RestoredEntriesFitTheStorage) {
    test::TestApp app;
    TwoSides(app);
    const std::vector<DirEntry> saved(app.Sides[kLeftSide].DirEntries.begin(),
                                      app.Sides[kLeftSide].DirEntries.begin() + 4);
    app.Sides[kLeftSide].DirEntries.assign(2, Row("new", "NEW", false, false));
    RestoreEntries(app, kLeftSide, saved);
    ASSERT_EQ(app.Sides[kLeftSide].DirEntries.size(), 2u);
    EXPECT_EQ(app.Sides[kLeftSide].DirEntries[0].Name, "Folder");
    EXPECT_EQ(app.Sides[kLeftSide].DirEntries[0].Selected, -1);
    EXPECT_EQ(app.Sides[kLeftSide].DirEntries[1].Name, "a.txt");
}

}  // namespace
}  // namespace zarvik

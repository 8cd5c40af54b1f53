// Selecting from a list file, selecting again, and the display filter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dirwindows/listing_filter.h"
#include "platform/environment.h"
#include "selection_fixture.h"

namespace zarvik::test {
namespace {

using Names = std::vector<std::string>;

// The listing mixes letter cases, a UTF-8 name outside ASCII, a directory and a row already
// selected, so one list file can show what is matched and what an earlier selection becomes.
class BatchSelection : public SelectionTest {
protected:
    BatchSelection() {
        platform::SetProgramDirectory(Program(tree.mkdir("prog")));
        SetListing(0, {{"A.TXT"}, {"b.doc"}, {"caf\xC3\xA9.txt"}, {"keep", 0, false, true}, {"dir", 0, true}});
    }
    // The program directory is set outside the App, so it does not go away with the fixture and
    // has to be reset here, or the next test would start with it.
    ~BatchSelection() override { platform::SetProgramDirectory(""); }
    void Run(const std::string& path) {
        app.CommandHasArgument = kTrue;
        app.CommandArgument = path;
        BatchSelect(app, 0);
    }
};

// The byte C9 in the list stands for an upper-case letter whose lower-case form is the two bytes
// C3 A9 in the listing, so a match needs both the conversion and case folding.
TEST_F(BatchSelection, SelectsWholeNamesInAnyCaseFromTheProgramDirectory) {
    // Windows-1252 with CR LF; a trailing blank keeps a line from matching.
    tree.write("prog/list.txt", "a.txt\r\nB.DOC \r\nCAF\xC9.TXT\r\n\r\nDIR\r\n");
    Run("list.txt");
    // "B.DOC " leaves b.doc unselected. "keep" is not in the list and stays selected, so names are
    // added to a selection rather than replacing it.
    EXPECT_EQ(Selected(), (std::set<std::string>{"A.TXT", "caf\xC3\xA9.txt", "keep", "dir"}));
    EXPECT_EQ(ShownFrom().size(), 1u);

    SetListing(0, {{"A.TXT"}, {"b.doc"}});
    tree.write("elsewhere/list2.txt", "b.doc\n");
    // A full path is used as it stands, outside the program directory, and a bare LF ends a line
    // as well as CR LF does.
    Run(Program(tree.path() / "elsewhere" / "list2.txt"));
    EXPECT_EQ(Selected(), (std::set<std::string>{"b.doc"}));
}

TEST_F(BatchSelection, AMissingListIsReportedAndChangesNothing) {
    Run("absent.txt");
    EXPECT_EQ(Selected(), (std::set<std::string>{"keep"}));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("absent.txt : Sourcefile not found !"), std::string::npos);
    EXPECT_TRUE(ShownFrom().empty());
}

class Reselect : public SelectionTest {};

// The search for a name starts at the row of the previous match. In d, c, b, a the name b is found
// at row 2, so d at row 0 is passed over; a name that is missing leaves the start where it was.
TEST_F(Reselect, SelectsTheRememberedNamesOnwardsFromThePreviousMatch) {
    const struct {
        Names listing;
        Names remembered;
        std::set<std::string> selected;
    } cases[] = {
        {{"a", "b", "c", "d"}, {"b", "d"}, {"b", "d", "c"}},
        {{"d", "c", "b", "a"}, {"b", "d"}, {"b", "c"}},  // re-sorted: d now stands before b
        {{"A", "b"}, {"a", "x", "b"}, {"b", "c"}},       // exact case; a missing name is skipped
    };
    for (const auto& c : cases) {
        SideState& s = Side(0);
        SetListing(0, {});
        // Two blank rows stay behind the listing, so LastEntry and not the size of the storage
        // marks its end.
        s.DirEntries.assign(c.listing.size() + 2, DirEntry{});
        for (size_t i = 0; i < c.listing.size(); ++i) s.DirEntries[i].Name = c.listing[i];
        s.LastEntry = static_cast<int32_t>(c.listing.size()) - 1;
        s.SideEmpty = kFalse;
        for (size_t i = 0; i < c.listing.size(); ++i)
            if (c.listing[i] == "c") s.DirEntries[i].Selected = kTrue;  // selected since: stays
        app.ReselectNames = c.remembered;
        app.ReselectCount = static_cast<int32_t>(c.remembered.size());
        ReselectRememberedNames(app);
        std::set<std::string> expected = c.selected;
        // The table names c in the expected set of each case; the listing A, b has no such row, so
        // it is taken out there.
        if (std::find(c.listing.begin(), c.listing.end(), "c") == c.listing.end()) expected.erase("c");
        EXPECT_EQ(Selected(0), expected);
    }
    changes.Clear();
    // The names of the last case are still remembered; the count of 0 alone makes the call do
    // nothing, not even announce rows.
    app.ReselectCount = 0;
    ReselectRememberedNames(app);
    EXPECT_TRUE(ShownFrom().empty());
}

// The sizes are powers of two, so a byte total tells exactly which files were counted.
class DisplayFilter : public SelectionTest {
protected:
    DisplayFilter() {
        SetListing(0, {{"a.exe", 1}, {"b.EXE", 2}, {"c.ext", 4}, {"d.e", 8}, {"e.txt", 16}, {"sub", 0, true}});
        app.ActiveSide = 0;
    }
    // The side to filter is chosen through ActiveSide, which is set back to 0 so that the test
    // body goes on with the left side.
    void Filter(const std::string& line, int side = 0) {
        app.ActiveSide = static_cast<int16_t>(side);
        app.CommandHasArgument = kTrue;
        app.CommandArgument = line;
        FilterDisplay(app, 0);
        app.ActiveSide = 0;
    }
};

TEST_F(DisplayFilter, TheLastMatchingWordDecidesAndUnmatchedEntriesAreHidden) {
    const struct {
        std::string line;
        Names shown;
    } cases[] = {
        {"*.e* !*.exe", {"c.ext", "d.e"}},
        {"!*.exe *.e*", {"a.exe", "b.EXE", "c.ext", "d.e"}},
        {"!*", {}},
        {"*", {"a.exe", "b.EXE", "c.ext", "d.e", "e.txt", "sub"}},
        {"su?", {"sub"}},
        {"x x x x x x x x x x x x x x x x x x x x *", {}},  // the 21st word is cut off
        {"x x x x x x x x x x x x x x x x x x x *", {"a.exe", "b.EXE", "c.ext", "d.e", "e.txt", "sub"}},
    };
    // The cases run on one listing without resetting it. After "!*" has emptied the side, "*" must
    // bring back six rows, which works only if filtering starts from the unfiltered listing.
    for (const auto& c : cases) {
        Filter(c.line);
        EXPECT_EQ(Shown(0), c.shown) << c.line;
        EXPECT_EQ(Side(0).SideEmpty, c.shown.empty() ? kTrue : kFalse) << c.line;
    }
    Filter("*.e*");
    // 1 + 2 + 4 + 8 for the four names matching "*.e*"; e.txt with its 16 bytes is hidden and not
    // counted.
    EXPECT_EQ(Side(0).TotalBytes, 15);
    EXPECT_EQ(Side(0).TopLine, 0);
    EXPECT_EQ(ShownFrom().back(), 0);
    EXPECT_EQ(app.DisplayFilterWords, "*.e*");
}

TEST_F(DisplayFilter, ANewFilterStartsFromTheSelectionOfTheFirstFilter) {
    Side(0).DirEntries[4].Selected = kTrue;  // e.txt
    Filter("*.e*");
    // Selecting the filtered rows must leave no trace: the next filter goes back to the listing
    // kept at the first one, where e.txt alone was selected.
    for (int32_t i = 0; i <= Side(0).LastEntry; ++i) Side(0).DirEntries[static_cast<size_t>(i)].Selected = kTrue;
    Filter("*");
    EXPECT_EQ(Selected(0), (std::set<std::string>{"e.txt"}));
}

TEST_F(DisplayFilter, AnotherListingReadMeanwhileNeverComesBack) {
    Filter("*.txt");
    // The other side shows a listing through the read buffer, as the tree and archive
    // readers do.
    app.ActiveSide = 1;
    // Rows in the read buffer start at index 1 and the number passed is one past the last, so 3
    // stands for two rows.
    StartReadBuffer(app, 3);
    for (int i = 1; i <= 2; ++i) app.ReadBuffer[static_cast<size_t>(i)].Name = "foreign" + std::to_string(i);
    ShowNewDirectory(app, 3);
    app.ActiveSide = 0;
    Filter("*");
    EXPECT_EQ(Shown(0), (Names{"a.exe", "b.EXE", "c.ext", "d.e", "e.txt", "sub"}));

    // A new listing on the filtered side: the next filter starts from it.
    Filter("*.txt");
    StartReadBuffer(app, 2);
    app.ReadBuffer[1].Name = "new.txt";
    ShowNewDirectory(app, 2);
    Filter("*");
    EXPECT_EQ(Shown(0), (Names{"new.txt"}));
}

TEST_F(DisplayFilter, AFilterOnTheOtherSideKeepsThisSideFiltered) {
    SetListing(1, {{"r1.txt"}, {"r2.doc"}});
    Filter("*.exe");
    Filter("*.doc", 1);
    EXPECT_EQ(Shown(0), (Names{"a.exe", "b.EXE"}));
    EXPECT_EQ(Shown(1), (Names{"r2.doc"}));
    // The filter on side 1 came in between, so "*" can no longer reach the unfiltered listing of
    // side 0 and works on the two rows shown.
    Filter("*");
    EXPECT_EQ(Shown(0), (Names{"a.exe", "b.EXE"}));
}

TEST_F(DisplayFilter, TheRequesterAsksWithTheLastLineAndCancelOrAnEmptyLineChangeNothing) {
    Filter("*.exe");
    app.CommandHasArgument = kFalse;
    std::string offered;
    // The answer "*" would widen the listing if it were used, so the unchanged rows show that
    // cancelling discards the text.
    AnswerRequester("*", false, &offered);
    FilterDisplay(app, 0);
    EXPECT_EQ(offered, "*.exe");
    EXPECT_EQ(Shown(0), (Names{"a.exe", "b.EXE"}));

    AnswerRequester("");
    FilterDisplay(app, 0);
    EXPECT_EQ(Shown(0), (Names{"a.exe", "b.EXE"}));
}

}  // namespace
}  // namespace zarvik::test

// The sort order dialog: stepping the values, Ok and Cancel, and sorting again from memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dirwindows/form_sort.h"
#include "dirwindows/listing_filter.h"
#include "selection_fixture.h"

namespace zarvik::test {
namespace {

using Names = std::vector<std::string>;

class SortDialog : public SelectionTest {
protected:
    // The files must be written before the directory is read, or the listing would lack them.
    // Taking the log afterwards drops the lines of this first read, which Resorted could mistake
    // for a new sort.
    SortDialog() {
        // root holds a\, c\ and x.txt; sizes make the size order differ from the name order.
        tree.write("root/big.txt", "1234567");
        tree.write("root/y.txt", "");
        ReadDirectory(app, root);
        TakeLog();
    }
    // Opens the dialog; the user clicks the placement and key buttons, then Ok or Cancel.
    void Answer(int orderClicks, int keyClicks, bool ok) {
        // The captions are copied before the first click, so the tests see what the dialog opened
        // with. The counts are captured by value, and the form is answered while ShowSortDialog
        // runs.
        ws.OnModal("FormSort", [=, this](ui::Form& f) {
            auto& d = static_cast<FormSort&>(f);
            shownOrder = d.CommandSODirOrder.Caption();
            shownKey = d.CommandSOSortOrder.Caption();
            label = d.SOLabel1.Caption();
            for (int i = 0; i < orderClicks; ++i) d.CommandSODirOrder.UserClick();
            for (int i = 0; i < keyClicks; ++i) d.CommandSOSortOrder.UserClick();
            (ok ? d.CommandSOOk : d.CommandSOCancel).UserClick();
        });
        app.Selection->ShowSortDialog();
    }
    // Taking the log uses it up, so each call reports on what happened since the last one.
    bool Resorted() {
        for (const auto& line : TakeLog())
            if (line.starts_with("New Directory displayed")) return true;
        return false;
    }
    std::string shownOrder, shownKey, label;
};

TEST_F(SortDialog, OpensShowingTheCurrentValuesUnchanged) {
    const struct {
        int16_t order, key;
        const char* orderText;
        const char* keyText;
    } cases[] = {
        {0, 0, "Mix Files and Dirs", "Sort by Name"},
        {1, 3, "Display Directories first", "Sort by Extension"},
        {2, 4, "Display Files first", "Do not sort"},
    };
    for (const auto& c : cases) {
        Side().SortOrder = c.order;
        Side().SortKey = c.key;
        Answer(0, 0, true);
        EXPECT_EQ(shownOrder, c.orderText);
        EXPECT_EQ(shownKey, c.keyText);
        EXPECT_EQ(Side().SortOrder, c.order);
        EXPECT_EQ(Side().SortKey, c.key);
        // Ok with both values as they were must not sort again.
        EXPECT_FALSE(Resorted());
    }
    app.ActiveSide = 1;
    Side().CurrentPath = root;
    Answer(0, 0, false);
    EXPECT_EQ(label, "Change Sort-Order for right window");
}

// The key has five values, so five clicks lead back to the first. The second answer leaves
// placement and key both changed, two and three steps on, before Cancel restores them.
TEST_F(SortDialog, AFullRoundOfTheKeyChangesNothingAndCancelPutsBothBack) {
    Answer(0, 5, true);
    EXPECT_EQ(Side().SortKey, kSortByName);
    EXPECT_FALSE(Resorted());

    Answer(2, 3, false);
    EXPECT_EQ(Side().SortOrder, kDirsFirst);
    EXPECT_EQ(Side().SortKey, kSortByName);
    EXPECT_FALSE(Resorted());
}

TEST_F(SortDialog, OkWithANewKeySortsTheEntriesAgainWithTheirSelection) {
    Side().DirEntries[static_cast<size_t>(IndexOf("big.txt"))].Selected = kTrue;
    // Scrolled down on purpose: the new sort has to bring the listing back to its top.
    Side().TopLine = 2;
    Answer(1, 1, true);  // files first, by size
    EXPECT_EQ(Side().SortOrder, kFilesFirst);
    EXPECT_EQ(Side().SortKey, kSortBySize);
    EXPECT_TRUE(Resorted());
    // The new order is made from the entries in memory, without reading the directory again.
    EXPECT_FALSE(ReadFromDisk());
    const Names shown = Shown();
    // Three files and two directories; the assertion also guards the range of three taken below.
    ASSERT_EQ(shown.size(), 5u);
    // Sizes rise from the empty y.txt to the 7 bytes of big.txt, while by name big.txt would lead.
    EXPECT_EQ(Names(shown.begin(), shown.begin() + 3), (Names{"y.txt", "x.txt", "big.txt"}));
    EXPECT_EQ(Selected(), (std::set<std::string>{"big.txt"}));
    EXPECT_EQ(Side().TopLine, 0);
}

TEST_F(SortDialog, AFilteredListingIsSortedAndTheNextFilterStartsFromIt) {
    app.CommandHasArgument = kTrue;
    app.CommandArgument = "*.txt";
    FilterDisplay(app, 0);
    Answer(0, 1, true);
    EXPECT_EQ(Shown(), (Names{"y.txt", "x.txt", "big.txt"}));
    app.CommandArgument = "*";
    FilterDisplay(app, 0);
    EXPECT_EQ(Shown(), (Names{"y.txt", "x.txt", "big.txt"}));
}

}  // namespace
}  // namespace zarvik::test

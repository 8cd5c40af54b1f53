// The pattern language of the selection window, its buttons and preset actions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dirwindows/form_select.h"
#include "dirwindows/select_pattern.h"
#include "selection_fixture.h"

namespace zarvik::test {
namespace {

using Strings = std::vector<std::string>;
using NameSet = std::set<std::string>;

// A closing quote ends its token at once, so the blank behind it closes a further, empty one: "my
// file.txt" in quotes, then *.doc, cuts into three tokens. A trailing blank adds none, an empty
// line still yields one empty token, and an unclosed quote runs to the end of the line.
TEST(SelectLine, CutsQuotedAndBlankSeparatedTokens) {
    const struct {
        std::string line;
        Strings tokens;
    } cases[] = {
        {"", {""}},
        {"*.txt", {"*.txt"}},
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {"a ", {"a"}},
        {"\"my file.txt\" *.doc", {"my file.txt", "", "*.doc"}},
        {"\"x\"y", {"x", "y"}},
        {"\"no end", {"no end"}},
    };
    for (const auto& c : cases) EXPECT_EQ(CutSelectLine(c.line), c.tokens) << c.line;
}

class Patterns : public SelectionTest {
protected:
    // Left: the active listing; right: the partners.
    void SetUpSides(bool allSelected) {
        const bool a = allSelected;
        // dir1 carries the text <DIR> and dir2 a number, which is how the cases tell a directory
        // without a size from one that has been measured.
        SetListing(0, {{"a.txt", 100, false, a},
                       {"b.doc", 2000, false, a},
                       {"readme", 50, false, a},
                       {"dir1", 0, true, a},
                       {"dir2", 5000, true, a, "5000"},
                       {"x1.txt", 10, false, a}});
        // x1.txt stands here twice, unselected with 30 bytes and then selected with 5, so a lookup
        // that went past the first match would change the results. A.TXT differs from a.txt in
        // case and must still be its partner.
        SetListing(1, {{"A.TXT", 50, false, true},
                       {"b.doc", 2000},
                       {"dir1", 0, true},
                       {"dir2", 4000, true, false, "4000"},
                       {"x1.txt", 30},
                       {"x1.txt", 5, false, true}});
        app.ActiveSide = 0;
    }
    // Tokens act one after another on the same selection: "*.txt !x*" first selects a.txt and
    // x1.txt, then drops x1.txt.
    NameSet Apply(const std::string& line) {
        for (const std::string& t : CutSelectLine(line)) SelectByPattern(app, t);
        return Selected(0);
    }
};

// A signed number is compared with the entry's size less its partner's: a.txt gives 100 - 50 =
// +50, dir2 +1000, x1.txt 10 - 30 = -20, and readme, having no partner, never qualifies. Without a
// sign the entry's own size counts, and directories join in only when the comparison is doubled
// and their size is known, as with dir2 for ">>1000".
TEST_F(Patterns, EachFormSelectsWhatItsRuleSays) {
    const struct {
        std::string line;
        bool allSelected;
        NameSet selected;
    } cases[] = {
        {"*.*", false, {"a.txt", "b.doc", "x1.txt"}},
        {"*", false, {"a.txt", "b.doc", "readme", "dir1", "dir2", "x1.txt"}},
        {"*.txt !x*", false, {"a.txt"}},
        {"!*.txt", true, {"b.doc", "readme", "dir1", "dir2"}},
        {"[ab].* x#.txt", false, {"a.txt", "b.doc", "x1.txt"}},
        {"\"b.doc\"", false, {"b.doc"}},
        {">1000", false, {"b.doc"}},
        {">>1000", false, {"b.doc", "dir2"}},
        {"<<100", false, {"readme", "x1.txt"}},
        {"<1E2", false, {"readme", "x1.txt"}},
        {"<abc", false, {}},
        // The first same-named entry of the other window is the partner.
        {">+0", false, {"a.txt", "dir2"}},
        {"<+100", false, {"a.txt", "b.doc", "dir1", "x1.txt"}},
        {"<<+100", false, {"a.txt", "b.doc", "x1.txt"}},
        {"<-10", false, {"x1.txt"}},
        {">>+500", false, {"dir2"}},
        {"==", false, {"b.doc"}},
        {"=", false, {"a.txt"}},
    };
    for (const auto& c : cases) {
        // Patterns add to or take from what is already selected, so each case needs fresh
        // listings.
        SetUpSides(c.allSelected);
        EXPECT_EQ(Apply(c.line), c.selected) << c.line;
        EXPECT_EQ(Selected(1), (NameSet{"A.TXT", "x1.txt"})) << c.line << ": the other window is left alone";
    }
}

TEST_F(Patterns, ALoneComparisonSignDoesNothingAtAll) {
    SetUpSides(false);
    for (const char* t : {">", "<"}) {
        changes.Clear();
        SelectByPattern(app, t);
        EXPECT_TRUE(changes.Lines.empty()) << t;
        EXPECT_TRUE(Selected(0).empty()) << t;
    }
    // A pattern that matches no entry is still announced, unlike the lone sign above.
    SelectByPattern(app, "nothing");
    EXPECT_TRUE(changes.Has("Selection 0"));
}

TEST_F(Patterns, TakingOverFromUnselectedPartnersChangesNothing) {
    SetUpSides(false);
    for (DirEntry& e : Side(1).DirEntries) e.Selected = kFalse;
    // The partner of b.doc is unselected; "=" may add a selection but must not clear this one.
    Side(0).DirEntries[1].Selected = kTrue;
    EXPECT_EQ(Apply("="), (NameSet{"b.doc"}));
}

TEST_F(Patterns, MissingSelectsNamesTheOtherWindowLacksAndKeepsTheRest) {
    SetUpSides(false);
    Side(0).DirEntries[0].Selected = kTrue;  // a.txt is on the other side: it stays selected
    SelectMissing(app);
    EXPECT_EQ(Selected(0), (NameSet{"a.txt", "readme"}));

    // With no name in common, files and directories alike are selected.
    SetListing(1, {{"other"}});
    SetListing(0, {{"a"}, {"b", 0, true}});
    SelectMissing(app);
    EXPECT_EQ(Selected(0), (NameSet{"a", "b"}));
}

class SelectWindow : public Patterns {
protected:
    void SetUp() override {
        SetUpSides(false);
        // The handler reads press when the window opens, so a test sets it before calling
        // ShowSelectDialog.
        ws.OnModal("FormSelect", [this](ui::Form& f) {
            auto& w = static_cast<FormSelect&>(f);
            if (!w.Visible()) return;  // a preset action closed it already
            // press indexes this array, so its order must match the numbers in the tests: 0 All, 2
            // Toggle, 3 Select, 4 Missing, 5 Cancel.
            ui::CommandButton* buttons[] = {&w.CommandAll, &w.CommandNone, &w.CommandToggle, &w.CommandSelect,
                                            &w.CommandMissing, &w.CommandCancel};
            buttons[press]->UserClick();
        });
    }
    int press = 5;
};

// A preset is the button's index plus one: preset 3 toggles just as press 2 does. Rows with a
// preset keep press at 5, which is not clicked because the window is already closed by then.
TEST_F(SelectWindow, PresetsAndButtonsActAndTheChangedSelectionIsAnnounced) {
    const NameSet all = {"a.txt", "b.doc", "readme", "dir1", "dir2", "x1.txt"};
    const struct {
        int16_t preset;
        int press;
        NameSet selected;
    } cases[] = {
        {1, 5, all},
        {0, 0, all},
        {2, 5, {}},
        {3, 5, {"a.txt", "dir1", "readme", "dir2"}},  // b.doc and x1.txt were selected
        {0, 2, {"a.txt", "dir1", "readme", "dir2"}},
        {5, 5, {"readme", "b.doc", "x1.txt"}},
        {0, 4, {"readme", "b.doc", "x1.txt"}},
        {0, 5, {"b.doc", "x1.txt"}},  // Cancel
    };
    for (const auto& c : cases) {
        SetUpSides(false);
        Side(0).DirEntries[1].Selected = kTrue;
        Side(0).DirEntries[5].Selected = kTrue;
        app.PresetAction = c.preset;
        press = c.press;
        // Cleared after the listings are set up, so that what is found below comes from the dialog
        // alone.
        changes.Clear();
        ShowSelectDialog(app);
        EXPECT_EQ(Selected(0), c.selected) << c.preset << "/" << c.press;
        // The preset is used up by one call; otherwise the next opening would repeat it instead of
        // showing the window.
        EXPECT_EQ(app.PresetAction, 0);
        // Cancel alone changes nothing; everything else is counted and announced.
        const bool acted = c.preset != 0 || c.press != 5;
        EXPECT_EQ(changes.Has("Selection 0"), acted) << c.preset << "/" << c.press;
        EXPECT_EQ(changes.Has("Counts 0"), acted) << c.preset << "/" << c.press;
        EXPECT_TRUE(changes.Starting("Selection 1").empty());
    }
}

// The second round must offer *.* again and not the *.txt answered before. Its readme joins the
// two files selected in the first round.
TEST_F(SelectWindow, SelectAsksWithStarDotStarEveryTime) {
    press = 3;
    for (const char* line : {"*.txt", "readme"}) {
        std::string offered;
        AnswerRequester(line, true, &offered);
        ShowSelectDialog(app);
        EXPECT_EQ(offered, "*.*");
    }
    EXPECT_EQ(Selected(0), (NameSet{"a.txt", "x1.txt", "readme"}));

    // The requester's text is set to * before Cancel is clicked, so a dialog that ignored the
    // Cancel would select all six entries.
    AnswerRequester("*", false);
    ShowSelectDialog(app);
    EXPECT_EQ(Selected(0), (NameSet{"a.txt", "x1.txt", "readme"}));
}

// Preset 1 would select everything; b.doc alone shows that the argument wins.
TEST_F(SelectWindow, AnArgumentSelectsByItWhateverThePreset) {
    app.CommandHasArgument = kTrue;
    app.CommandArgument = "*.doc";
    app.PresetAction = 1;
    ShowSelectDialog(app);
    EXPECT_EQ(Selected(0), (NameSet{"b.doc"}));
}

}  // namespace
}  // namespace zarvik::test

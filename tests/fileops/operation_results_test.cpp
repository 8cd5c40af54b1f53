/*
 * Checks how the state a file operation leaves in each entry becomes a line of text, how long
 * lines are broken, when failures are put to the user, and which source rows end up selected
 * again. The fixture stands in for the output list: the view's callbacks read and write two
 * members, so a test can fill the list before a call and inspect it afterwards. Outcomes are built
 * by hand and no operation is run, so each test sets exactly the states and flags it needs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fileops/form_copy.h"
#include "fileops/operation_results.h"
#include "fileops_fixture.h"

namespace zarvik::test {
namespace {

class ResultsTest : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        view->On.ShowOutputList = [this](const std::vector<std::string>& lines) {
            list = lines;
            listShown = true;
        };
        // Hiding keeps the lines. Only ShowOutputList changes `list` from outside a test, so new
        // lines in a hidden list mean it was shown and then hidden again.
        view->On.HideOutputList = [this] { listShown = false; };
        view->On.OutputListLines = [this] { return list; };
        view->On.OutputListVisible = [this] { return listShown; };
    }
    // The outcome of a run that left these entries, with a failure counted for each state.
    static OperationOutcome Outcome(const std::vector<CopyListEntry>& entries) {
        OperationOutcome outcome;
        outcome.Entries = entries;
        for (const CopyListEntry& e : entries) outcome.ErrorCount += e.State != 0 ? 1 : 0;
        outcome.Statistics = kStatistics;
        return outcome;
    }
    static constexpr const char* kStatistics = "10 Bytes,3 Files, 0:01, 10 Bytes/Sec";
    // `row` is the entry's index in the side's DirEntries; the default of -1 ties it to no row.
    static CopyListEntry Entry(std::string source, int16_t state, int16_t topLevel = kTrue, int32_t row = -1) {
        CopyListEntry e;
        e.Source = std::move(source);
        e.Target = "D:\\t";
        e.State = state;
        e.TopLevel = topLevel;
        e.WindowIndex = row;
        return e;
    }

    std::vector<std::string> list;
    bool listShown = false;
};

TEST_F(ResultsTest, EveryStateHasItsText) {
    // The low part of the state picks the text, and 0x80 and 0x100 each add a suffix: 24 | 0x80
    // gives the text of 24 plus ", destination file deleted". 0x80 alone gives just the suffix,
    // and a code without a text, such as 77, leaves the bare source.
    const std::pair<int16_t, std::string> cases[] = {
        {1, "S:\\a : skipped !"},
        {2, "S:\\a : destination file deleted !"},
        {3, "S:\\a : different size: D:\\t"},
        {6, "S:\\a : Sourcefile not found !"},
        {8, "S:\\a : File was Read-Only, skipped"},
        {10, "S:\\a : Different size but compared data is identical to D:\\t"},
        {20, "S:\\a: Could not open source file"},
        {22, "S:\\a: Could not open destination file D:\\t"},
        {24 | 0x80, "S:\\a: Could not write to destination file D:\\t, destination file deleted"},
        {7 | 0x100, "S:\\a : defective, kept on demand !, destination file defective, kept on demand"},
        {0x80, "S:\\a, destination file deleted"},
        {77, "S:\\a"},
        {99, "S:\\a : Bytes found at: D:\\t"},
    };
    for (const auto& [state, line] : cases) EXPECT_EQ(ResultLine(app, Entry("S:\\a", state)), line) << state;
}

TEST_F(ResultsTest, LongLinesBreakAtTheLastCommaOrAtTheWidth) {
    // The continuation mark counts towards the width: at 4, "- ef" holds only two characters of
    // the text. In these cases a line with a comma continues with "-", one without with "- ". At
    // 7, "ab,cd,efgh,ij" is cut after its second comma, as the seventh character is the "e". Width
    // counts characters, not bytes, and 0 means no breaking.
    const struct {
        std::string Line;
        int32_t Width;
        std::vector<std::string> Lines;
    } cases[] = {
        {"short, line", 20, {"short, line"}},
        {"abcdefghij", 4, {"abcd", "- ef", "- gh", "- ij"}},
        {"abcdefghij", 6, {"abcdef", "- ghij"}},
        {"ab,cd,efgh,ij", 7, {"ab,cd,", "-efgh,", "-ij"}},
        {"abcdefgh,ij", 4, {"abcd", "-efg", "-h,", "-ij"}},
        {"äöüäöü", 4, {"äöüä", "- öü"}},
        {"abcdef", 0, {"abcdef"}},
    };
    for (const auto& c : cases) EXPECT_EQ(BreakResultLine(c.Line, c.Width), c.Lines) << c.Line << " " << c.Width;
}

// Without failures the statistics line joins the hidden list; with failures the user is
// asked and OK lists them, reduced to their codes.
TEST_F(ResultsTest, FailuresAreOfferedInTheOutputList) {
    OperationOutcome clean = Outcome({Entry("S:\\a", 0)});
    // A line already there shows that the statistics are appended; the listing of failures further
    // down replaces the list instead.
    list = {"earlier"};
    ShowOperationErrors(app, clean);
    EXPECT_EQ(list, (std::vector<std::string>{"earlier", kStatistics}));
    EXPECT_FALSE(listShown);
    EXPECT_TRUE(ws.MessageBoxes().empty());
    EXPECT_FALSE(clean.Failed);

    OperationOutcome failed = Outcome({Entry("S:\\a", 1), Entry("S:\\b", 0), Entry("S:\\c", 24 | 0x80)});
    ws.AnswerMessageBoxes(ui::mb::Cancel);
    // Set beforehand to show that Cancel does not clear it; it is reset before the OK run, which
    // has to set it.
    failed.Failed = true;
    ShowOperationErrors(app, failed);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_TRUE(ws.MessageBoxes()[0].Prompt.ends_with("\r(2 items !)"));
    EXPECT_TRUE(failed.Failed);
    EXPECT_FALSE(listShown);

    ws.AnswerMessageBoxes(ui::mb::OK);
    // Wide enough that the line with a comma stays whole.
    app.ListWidthChars = 200;
    failed.Failed = false;
    ShowOperationErrors(app, failed);
    EXPECT_TRUE(listShown);
    EXPECT_EQ(list, (std::vector<std::string>{kStatistics, "S:\\a : skipped !",
                                              "S:\\c: Could not write to destination file D:\\t, destination file deleted"}));
    // 24 | 0x80 has lost its flag, yet the line above still has the suffix, so the text is made
    // before the state is reduced.
    EXPECT_EQ(failed.Entries[2].State, 24);
    EXPECT_TRUE(failed.Failed);
}

// A modeless operation reports its own failures when it ends, and one that could not start
// has nothing to report: nothing is listed.
TEST_F(ResultsTest, ARunThatGoesOnOrDidNotStartIsNotReportedHere) {
    for (const bool running : {true, false}) {
        // State 1 gives an error count of 1, which would bring up the question if neither flag
        // were set.
        OperationOutcome outcome = Outcome({Entry("S:\\a", 1)});
        outcome.Running = running;
        outcome.Refused = !running;
        ShowOperationErrors(app, outcome);
        EXPECT_TRUE(ws.MessageBoxes().empty());
        EXPECT_TRUE(list.empty());
    }
}

// A failure below a selected directory makes the directory unfinished, and only that one:
// a selected sibling whose name begins with the same letters stays done.
TEST_F(ResultsTest, TheSelectedDirectoryOfAFailureIsSelectedAgain) {
    tree.write("src/a", "a");
    tree.write("src/dir/x", "x");
    tree.write("src/dir2/y", "y");
    ShowBoth();
    const SideState& side = app.Sides[0];
    // Looks a name up in the current listing, where LastEntry is itself a valid index.
    auto row = [&](const std::string& name) {
        for (int32_t i = 0; i <= side.LastEntry; ++i)
            if (side.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        return -1;
    };
    // Files below a directory carry the row of that selected directory, not one of their own.
    OperationOutcome outcome =
        Outcome({Entry("S:\\a", 0, kTrue, row("a")), Entry("S:\\dir", 0, kTrue, row("dir")),
                 Entry("S:\\dir\\x", 0, kFalse, row("dir")), Entry("S:\\dir2", 0, kTrue, row("dir2")),
                 Entry("S:\\dir2\\y", 24, kFalse, row("dir2"))});
    ws.AnswerMessageBoxes(ui::mb::OK);
    ShowOperationErrors(app, outcome);
    EXPECT_EQ(outcome.Entries[1].State, 0);
    EXPECT_EQ(outcome.Entries[3].State, kStateSkipped);

    // Everything starts selected, so the finished rows must be actively cleared. This loop leaves
    // SelectedCount alone; the count of 1 has to come from ReselectUnprocessed.
    for (DirEntry& entry : app.Sides[0].DirEntries) entry.Selected = kTrue;
    ReselectUnprocessed(app, outcome.Entries);
    for (const char* name : {"a", "dir", "dir2"}) {
        EXPECT_EQ(side.DirEntries[static_cast<size_t>(row(name))].Selected, std::string(name) == "dir2" ? kTrue : 0) << name;
    }
    EXPECT_EQ(side.SelectedCount, 1);  // counted at once
}

}  // namespace
}  // namespace zarvik::test

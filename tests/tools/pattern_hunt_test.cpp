// The pattern hunt and the long-name list in the running program, started headless through
// the wiring: what they write into the output list for a directory tree and for an archive
// view, the requester that asks for the pattern, and when the list stays untouched.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "dirwindows/read_directory.h"
#include "program_fixture.h"
#include "shared/form_multi.h"
#include "shared/strings.h"
#include "shared/wildcard.h"
#include "tools/pattern_hunt.h"

namespace zarvik {
namespace {

// Checks the pattern hunt at two levels. The matcher, the pattern prefix and the line splitting
// are called directly with fixed inputs. The Hunt tests build a small tree on T:, mark rows of the
// left side, run a command by its code and read back the output list. That list outlives a command
// and its own hiding, so a test can tell a run that left it alone from one that emptied or
// refilled it. Rows must be selected before the command runs, since a directory hunt covers only
// the selection.
constexpr int16_t kHuntPattern = 34, kFindLongNames = 80;

TEST(HuntPatternMatch, PlainNamesMatchAnyComponentAndStarsRunOverBackslashes) {
    struct Case {
        const char* pattern;
        const char* path;
        bool match;
    };
    // A star also takes in backslashes, so "readme*" matches a directory README.1ST with a file
    // below it. The pattern must still reach the end of the path, which is why "*.TXT" refuses
    // note.txt.bak.
    const Case cases[] = {
        {"*.txt", "C:\\DATA\\NOTE.TXT", true},
        {"*.txt", "c:\\data\\note.txt", true},
        {"*.TXT", "c:\\data\\note.txt.bak", false},
        {"b*", "C:\\BX\\A.DOC", true},
        {"b*", "C:\\A\\BETA.DOC", true},
        {"b*", "C:\\A\\ABC.DOC", false},
        {"readme*", "C:\\x\\README.1ST\\y.doc", true},
        {"file#.dat", "C:\\d\\FILE7.DAT", true},
        {"file#.dat", "C:\\d\\FILEX.DAT", false},
        {"[A-C]*.doc", "C:\\d\\BOOK.DOC", true},
        {"[A-C]*.doc", "C:\\d\\DRAFT.DOC", false},
        {"[!A]pple", "C:\\d\\XPPLE", true},
        {"[!A]pple", "C:\\d\\APPLE", false},
        {"?.c", "C:\\src\\x.c", true},
        {"?.c", "C:\\src\\xy.c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.path, PrefixedHuntPattern(c.pattern)), c.match) << c.pattern << " " << c.path;
    // A plain name gets a star and a backslash in front, tying it to the start of a component:
    // "b*" finds BX and BETA.DOC but not the B inside ABC.DOC. A pattern that begins with a star
    // stays as it is.
    EXPECT_EQ(PrefixedHuntPattern("b*"), "*\\b*");
    EXPECT_EQ(PrefixedHuntPattern("*.txt"), "*.txt");
}

// A matcher that backtracks over every star would not finish this before the test's timeout.
TEST(HuntPatternMatch, ManyStarsAgainstALongPathStayFast) {
    const std::string path = "C:\\" + std::string(200, 'A');
    std::string pattern;
    for (int i = 0; i < 30; ++i) pattern += "*A";
    // The path has 200 A's and no B, so the 30 "*A" pairs can be placed in a vast number of ways
    // and all of them fail at the last letter.
    EXPECT_FALSE(MatchesWildcard(path, pattern + "*B"));
    EXPECT_TRUE(MatchesWildcard(path, pattern + "*"));
}

TEST(HuntPatternLines, LongPathsContinueBehindThreeBlanks) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    // The three blanks count towards the width: 25 letters at width 10 split into 10, 7, 7 and 1.
    EXPECT_EQ(HuntResultLines(letters, 10),
              (std::vector<std::string>{"ABCDEFGHIJ", "   KLMNOPQ", "   RSTUVWX", "   Y"}));
    EXPECT_EQ(HuntResultLines("C:\\A", 10), (std::vector<std::string>{"C:\\A"}));
    // A text exactly as long as the width gives one line, with no empty continuation after it.
    EXPECT_EQ(HuntResultLines("0123456789", 10), (std::vector<std::string>{"0123456789"}));
    // Narrower than the continuation needs: cut as if 4 wide, and it still ends.
    for (int32_t width : {3, 1, 0, -5}) {
        // At width 4 a continuation line has room for one letter behind its blanks, so seven
        // letters take 4 + 1 + 1 + 1.
        const std::vector<std::string> lines = HuntResultLines("ABCDEFG", width);
        EXPECT_EQ(lines, (std::vector<std::string>{"ABCD", "   E", "   F", "   G"})) << width;
    }
}

class Hunt : public ProgramFixture {
protected:
    void SetUp() override {
        // Must come first: it maps T: and shows the main form, which the directory reads below
        // rely on.
        ProgramFixture::SetUp();
        dir.write("prog/notes.txt", "n");
        dir.write("prog/Long Name.txt", "l");
        dir.write("prog/readme.txt", "r");
        dir.write("prog/docs/Report.TXT", "d");
        dir.write("prog/docs/deep/plan.doc", "p");
        dir.write("prog/picture.bmp", "b");
        dir.mkdir("out");
        // The right side is read first so that the left one ends up active; Select marks rows of
        // side 0 only.
        app.ActiveSide = 1;
        ReadDirectory(app, "T:\\out");
        app.ActiveSide = 0;
        ReadDirectory(app, "T:\\prog");
    }
    // A command runs only while the output list is closed.
    void Run(int16_t code, const std::string& argument = {}) {
        // Hiding keeps the lines. An empty argument takes the plain call, the way that lets the
        // requester come up.
        app.Main->HideOutputList();
        if (argument.empty())
            ExecuteCommand(app, code, 0);
        else
            ExecuteCommandWithArgument(app, code, argument);
    }
    // Lines from before, in the list closed, as a command needs it.
    void Earlier() {
        app.Main->ShowOutputList({"earlier"});
        app.Main->HideOutputList();
    }
    std::vector<std::string> List() const { return app.Main->OutputListLines(); }
    // The active side as an archive view holding these members.
    void ShowArchive(const std::vector<std::string>& members) {
        app.Sides[0].DirType = kDirTypeArchive;
        // One entry more than there are members, while ArchiveLast is the index of the last
        // member: four members give five entries and ArchiveLast 3, none gives -1.
        app.ArchiveEntries[0].assign(members.size() + 1, ArchiveEntry{});
        for (size_t i = 0; i < members.size(); ++i) {
            app.ArchiveEntries[0][i].Name = members[i];
            app.ArchiveEntries[0][i].UpperName = UpperCase(members[i]);
        }
        app.ArchiveListings[0].ArchiveLast = static_cast<int32_t>(members.size()) - 1;
    }
};

TEST_F(Hunt, ListsTheMatchingPathsOfTheSelectionAndBelowItsDirectories) {
    Select("notes.txt");
    Select("docs");
    Select("picture.bmp");
    Run(kHuntPattern, "*.txt");
    // readme.txt would match too but is not selected. The directory's match comes first although
    // notes.txt was selected before it.
    EXPECT_EQ(List(), (std::vector<std::string>{"Pattern found in:", "T:\\prog\\docs\\Report.TXT", "T:\\prog\\notes.txt",
                                                 " ", " 2 matches found."}));
    EXPECT_TRUE(app.Main->OutputListVisible());

    // A plain name is looked for at the start of every component: the selected directory
    // itself and everything below it.
    Run(kHuntPattern, "d*");
    EXPECT_EQ(List(), (std::vector<std::string>{"Pattern found in:", "T:\\prog\\docs", "T:\\prog\\docs\\Report.TXT",
                                                 "T:\\prog\\docs\\deep", "T:\\prog\\docs\\deep\\plan.doc", " ",
                                                 " 4 matches found."}));
}

TEST_F(Hunt, NoMatchInADirectoryLeavesTheListHiddenWithItsHeading) {
    Select("notes.txt");
    Run(kHuntPattern, "*.zip");
    EXPECT_FALSE(app.Main->OutputListVisible());
    // Unlike an archive hunt, a directory hunt without a match adds neither the blank line nor a
    // count.
    EXPECT_EQ(List(), (std::vector<std::string>{"Pattern found in:"}));
}

TEST_F(Hunt, NothingSelectedAsksNothingAndLeavesTheList) {
    Earlier();
    Run(kHuntPattern);
    EXPECT_EQ(ws.ModalShows().size(), 0u);
    EXPECT_EQ(List(), (std::vector<std::string>{"earlier"}));
}

TEST_F(Hunt, TheRequesterAsksForThePatternAndCancelOrNothingTypedEndsIt) {
    Select("readme.txt");
    Earlier();
    std::string caption;
    std::string typed = "read*";
    int button = kButtonOk;
    // The handler holds typed and button by reference, so changing them below alters the next
    // answer without registering it again.
    ws.OnModal("FormMulti", [&](ui::Form& f) {
        auto& multi = static_cast<FormMulti&>(f);
        caption = multi.Caption();
        multi.TextMulti.SetText("");
        multi.TextMulti.UserType(typed);
        multi.CommandMulti[button].UserClick();
    });
    // The text typed is still "read*", which would match, so only the Cancel button can explain
    // the unchanged list.
    button = kButtonCancel;
    Run(kHuntPattern);
    EXPECT_EQ(List(), (std::vector<std::string>{"earlier"}));
    button = kButtonOk;
    typed = "";
    Run(kHuntPattern);
    EXPECT_EQ(List(), (std::vector<std::string>{"earlier"}));

    typed = "read*";
    Run(kHuntPattern);
    EXPECT_EQ(caption, "Hunt Pattern");
    EXPECT_EQ(List(), (std::vector<std::string>{"Pattern found in:", "T:\\prog\\readme.txt", " ", " 1 matches found."}));
}

TEST_F(Hunt, AnArchiveViewSearchesEveryMemberAndShowsAZeroCount) {
    ShowArchive({"dir/Sub/file.txt", "dir/Sub", "top.txt", "dir/other.doc"});
    Run(kHuntPattern, "file.txt");
    // No row is selected and no heading is written. The plain name is found behind a forward
    // slash, and the member keeps its slashes in the list.
    EXPECT_EQ(List(), (std::vector<std::string>{"dir/Sub/file.txt", " ", " 1 matches found."}));
    EXPECT_TRUE(app.Main->OutputListVisible());

    Run(kHuntPattern, "*.txt");
    EXPECT_EQ(List(), (std::vector<std::string>{"dir/Sub/file.txt", "top.txt", " ", " 2 matches found."}));

    Run(kHuntPattern, "*.zip");
    EXPECT_EQ(List(), (std::vector<std::string>{" ", " 0 matches found."}));
    EXPECT_TRUE(app.Main->OutputListVisible());
}

TEST_F(Hunt, LongNamesAreListedWithTheirShortForm) {
    Select("Long Name.txt");
    Select("readme.txt");
    Select("docs");
    // README.TXT and report.txt differ from the long names only in case, so they are not listed.
    const std::map<std::string, std::string> shortForms = {
        {"T:\\prog\\Long Name.txt", "T:\\PROG\\LONGNA~1.TXT"},
        {"T:\\prog\\readme.txt", "T:\\PROG\\README.TXT"},
        {"T:\\prog\\docs\\Report.TXT", "T:\\PROG\\DOCS\\report.txt"},
        {"T:\\prog\\docs\\deep", "T:\\PROG\\DOCS\\DEEP~1"},
    };
    FindLongNames(app, [&](const std::string& path) {
        const auto known = shortForms.find(path);
        // A path not in the map comes back unchanged and so counts as having no separate short
        // form.
        return known == shortForms.end() ? path : known->second;
    });
    EXPECT_EQ(List(), (std::vector<std::string>{"T:\\prog\\docs\\deep  ./.  DEEP~1",
                                                 "T:\\prog\\Long Name.txt  ./.  LONGNA~1.TXT"}));
    EXPECT_TRUE(app.Main->OutputListVisible());

    // The file system's own short names: only the name that is no 8.3 name is listed.
    ReadDirectory(app, "T:\\prog");
    // Select only sets marks and clears none, hence the fresh directory read before each new
    // selection.
    Select("Long Name.txt");
    Select("readme.txt");
    Run(kFindLongNames);
    const std::vector<std::string> lines = List();
    ASSERT_EQ(lines.size(), 1u);
    // The digits after the tilde are left open, because the file system chooses them.
    EXPECT_TRUE(lines[0].starts_with("T:\\prog\\Long Name.txt  ./.  LONGNA~")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(".TXT")) << lines[0];

    // Nothing to list: the list is emptied and stays hidden.
    ReadDirectory(app, "T:\\prog");
    Select("readme.txt");
    Run(kFindLongNames);
    // The line from the run before was still in the hidden list, so an empty list shows that the
    // command cleared it.
    EXPECT_TRUE(List().empty());
    EXPECT_FALSE(app.Main->OutputListVisible());
}

}  // namespace
}  // namespace zarvik

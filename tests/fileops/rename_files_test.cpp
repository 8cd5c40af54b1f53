#include "fileops/rename_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fileops_fixture.h"

namespace zarvik::test {
namespace {

constexpr int16_t kRename = 5;
constexpr int16_t kOverwrite = 21;
constexpr int16_t kRetry = 36;

class RenameTest : public FileOpsTest {
protected:
    // The names in the source directory.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tree.path() / "src"))
            names.insert(e.path().filename().string());
        return names;
    }
    std::string Read(const std::string& relative) const {
        return platform::ReadWholeFile("S:\\" + relative.substr(4)).value_or("<missing>");
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(tree.path() / relative); }
    void Files(std::initializer_list<std::string> names) {
        for (const std::string& n : names) tree.write("src/" + n, n);
    }
    void Argument(const std::string& text) {
        app.CommandArgument = text;
        app.CommandHasArgument = kTrue;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : ws.MessageBoxes()) texts.push_back(m.Prompt);
        return texts;
    }
};

// One "*" on each side renames every selected name that fits the old pattern in any case,
// keeping its middle; names that do not fit and unselected names stay.
TEST_F(RenameTest, APatternRenamesEverySelectedNameThatFits) {
    Files({"a.txt", "B.TXT", "c.Txt", "d.doc", "e.txt.old", "x"});
    ShowBoth();
    Select({"a.txt", "B.TXT", "d.doc", "e.txt.old", "x"});
    Argument("*.TXT*!**.bak");
    InternalRename(app);
    EXPECT_EQ(Names(), (std::set<std::string>{"a.bak", "B.bak", "c.Txt", "d.doc", "e.txt.old", "x"}));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "a.bak") << "the window is read again";
}

// A pattern with more than one "*", or a new name without exactly one, is refused with its
// message and renames nothing.
TEST_F(RenameTest, PatternsWithoutExactlyOneStarOnEachSideAreRefused) {
    for (const char* argument : {"*a*.txt*!*x*.txt", "*.txt*!*x.txt", "*.txt*!**b*.txt", "*.txt*!*sub\\*.txt"}) {
        SCOPED_TRACE(argument);
        Files({"a.txt", "b.txt"});
        std::filesystem::create_directories(tree.path() / "src" / "sub");
        ShowBoth();
        Select({"a.txt", "b.txt"});
        Argument(argument);
        const size_t before = ws.MessageBoxes().size();
        InternalRename(app);
        EXPECT_EQ(Names(), (std::set<std::string>{"a.txt", "b.txt", "sub"}));
        ASSERT_EQ(ws.MessageBoxes().size(), before + 1);
        const int text = std::string(argument).find("sub\\") != std::string::npos ? 9 : 26;
        EXPECT_EQ(ws.MessageBoxes().back().Prompt, app.Language.Text(text));
    }
}

// A typed name loses its trailing blanks; with an argument only the first selected entry is
// renamed, and it is unselected.
TEST_F(RenameTest, SingleNamesAreTrimmedAndAnArgumentRenamesTheFirstOnly) {
    Files({"a.txt", "b.txt"});
    ShowBoth();
    Select({"a.txt", "b.txt"});
    requester.Answers = {{kRequestOk, "new name.txt   "}, {kRequestCancel, ""}};
    InternalRename(app);
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{kRename, kRename}));
    EXPECT_EQ(requester.Asked, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(Names(), (std::set<std::string>{"new name.txt", "b.txt"}));

    ShowBoth();
    Select({"b.txt", "new name.txt"});
    Argument("first.txt");
    InternalRename(app);
    EXPECT_EQ(Names(), (std::set<std::string>{"first.txt", "new name.txt"}));
}

// An existing target is asked about; No keeps both files as they are.
TEST_F(RenameTest, AnExistingTargetIsKeptOnNo) {
    Files({"a.txt", "b.txt"});
    ShowBoth();
    Select({"a.txt"});
    requester.Answers = {{kRequestOk, "b.txt"}, {kRequestNo, ""}};
    InternalRename(app);
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{kRename, kOverwrite}));
    EXPECT_EQ(Read("src/a.txt"), "a.txt");
    EXPECT_EQ(Read("src/b.txt"), "b.txt");
}

// A new name that differs in case only finds the file itself: it is renamed without the
// question about an existing target, typed or by pattern; another file of that name is still
// asked about.
TEST_F(RenameTest, AChangeOfCaseOnlyAsksNothing) {
    struct Case {
        const char* name;
        const char* argument;  // "" types the name
        const char* expected;
    };
    // Case is folded beyond Latin letters, as the lookup of a name folds it.
    for (const Case& c : {Case{"Readme.txt", "", "README.TXT"}, Case{"Readme.txt", "*.txt*!**.TXT", "Readme.TXT"},
                          Case{"Äpfel.txt", "", "ÄPFEL.TXT"}, Case{"файл.txt", "", "ФАЙЛ.TXT"}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.argument);
        std::filesystem::remove_all(tree.path() / "src");
        Files({c.name});
        ShowBoth();
        Select({c.name});
        requester.Types.clear();
        requester.Answers = {{kRequestOk, c.expected}};
        if (*c.argument != '\0') Argument(c.argument);
        InternalRename(app);
        app.CommandHasArgument = kFalse;
        EXPECT_EQ(std::ranges::count(requester.Types, kOverwrite), 0);
        EXPECT_EQ(Names(), (std::set<std::string>{c.expected}));
        EXPECT_EQ(Read("src/" + std::string(c.expected)), c.name);
        EXPECT_TRUE(Messages().empty());
    }
}

// A rename that fails shows the error requester; Yes asks for the same entry again, starting
// from the name typed last, and a corrected name then renames it.
TEST_F(RenameTest, AFailedRenameIsRetriedWithTheNameTypedLast) {
    Files({"a.txt"});
    ShowBoth();
    Select({"a.txt"});
    requester.Answers = {{kRequestOk, "nodir\\x.txt"}, {kRequestYes, ""}, {kRequestOk, "x.txt"}};
    InternalRename(app);
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{kRename, kRetry, kRename}));
    ASSERT_EQ(requester.Asked.size(), 3U);
    EXPECT_EQ(requester.Asked[1], "   File not found");
    EXPECT_EQ(requester.Asked[2], "nodir\\x.txt");
    EXPECT_EQ(Names(), (std::set<std::string>{"x.txt"}));
}

// A typed name with a wildcard in it but none in the old name is no pattern and no name.
TEST_F(RenameTest, AWildcardIsNoPartOfAName) {
    Files({"a.txt"});
    ShowBoth();
    Select({"a.txt"});
    requester.Answers = {{kRequestOk, "*.bak"}, {kRequestNo, ""}};
    InternalRename(app);
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{kRename, kRetry}));
    ASSERT_EQ(requester.Asked.size(), 2U);
    EXPECT_EQ(requester.Asked[1], app.Language.Text(31) + " 52 - Bad file name or number");
    EXPECT_EQ(Names(), (std::set<std::string>{"a.txt"}));
}

// Cancel in the first question ends the command without reading the window again.
TEST_F(RenameTest, CancelLeavesTheWindowAsItIs) {
    Files({"a.txt"});
    ShowBoth();
    Select({"a.txt"});
    tree.write("src/0new", "made meanwhile");
    InternalRename(app);
    EXPECT_TRUE(IsSet(app.CancelAll));
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "a.txt");
}

TEST(RenameRules, TidyNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"01_hello world.mp3", "01_HelloWorld.mp3"},
        {"02_03_the end.ogg", "02_03_TheEnd.ogg"},
        {"MY SONG.MP3", "mySong.mp3"},
        {"Ärger & Co.txt", "aerger&Co.txt"},
        {"über straße", "ueberStrasse"},
        {"a_b c", "A_bC"},
        {"0_x y", "0_xY"},
        {"é_x", "É_x"},
        {"trailing ", "trailing"},
    };
    for (const auto& [name, tidy] : cases) EXPECT_EQ(TidyName(name), tidy) << name;
}

TEST(RenameRules, PlainNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ärger & Co.txt", "Aerger_und_Co.txt"},
        {"Öl  Preis.TXT", "Oel__Preis.TXT"},
        {"a&b", "aundb"},
        {"Straße ü", "Strasse_ue"},
        {"plain.txt", "plain.txt"},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(PlainName(name), plain) << name;
}

// A quoted blank as the find text turns every blank of every selected name into "_".
TEST_F(RenameTest, ReplaceTakesQuotedTexts) {
    Files({"my file name.txt", "x y.txt", "keep me.txt"});
    ShowBoth();
    Select({"my file name.txt", "x y.txt"});
    Argument("\" \"*!*_");
    InternalReplacePattern(app);
    EXPECT_EQ(Names(), (std::set<std::string>{"my_file_name.txt", "x_y.txt", "keep me.txt"}));
}

// A replacement that holds the find text would never end; an argument without the separator
// is no command. Both rename nothing.
TEST_F(RenameTest, ReplaceRefusesRecursionAndAnArgumentWithoutSeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"a*!*aa", "Values would cause recursion ! Please check !"},
        {"*!*x", "Values would cause recursion ! Please check !"},
        {"a", "Error in external command !"},
        // Not in the replacement, but each replacement makes the find text anew, longer.
        {"ab*!*bbaa", "Values would cause recursion ! Please check !"},
    };
    for (const auto& [argument, message] : cases) {
        Files({"aab.txt"});
        ShowBoth();
        Select({"aab.txt"});
        Argument(argument);
        InternalReplacePattern(app);
        EXPECT_EQ(Names(), std::set<std::string>{"aab.txt"});
        ASSERT_FALSE(ws.MessageBoxes().empty());
        EXPECT_EQ(ws.MessageBoxes().back().Prompt, message);
    }
}

// The rules rename without asking and never over another file: "_" goes on the end while the
// name is taken. A change of letter case only is made at once.
TEST_F(RenameTest, RulesRenameWithoutReplacingAnything) {
    Files({"Ärger & Co.txt", "Aerger_und_Co.txt", "01_hello world.mp3", "README"});
    ShowBoth();
    Select({"Ärger & Co.txt", "01_hello world.mp3"});
    Argument("#Rule2#*!*");
    InternalReplacePattern(app);
    EXPECT_EQ(Names(), (std::set<std::string>{"Aerger_und_Co.txt_", "Aerger_und_Co.txt", "01_hello_world.mp3", "README"}));
    EXPECT_EQ(Read("src/Aerger_und_Co.txt"), "Aerger_und_Co.txt");

    ShowBoth();
    Select({"01_hello_world.mp3", "README"});
    Argument("*!*#rule1#");
    InternalReplacePattern(app);
    EXPECT_EQ(Names(), (std::set<std::string>{"Aerger_und_Co.txt_", "Aerger_und_Co.txt", "01_Hello_world.mp3", "readme"}));
    EXPECT_TRUE(requester.Types.empty());
}

// A file two directories below the root comes to the root with both directory names and "'"
// before its own; without an argument nothing moves.
TEST_F(RenameTest, BringToRootFoldsTheDirectoriesIntoTheName) {
    tree.write("src/a/b/f.txt", "f");
    InternalBringToRoot(app, "S:\\a\\b\\f.txt");
    EXPECT_TRUE(Exists("src/a/b/f.txt"));
    Argument("S:\\a\\b\\f.txt");
    InternalBringToRoot(app, app.CommandArgument);
    EXPECT_EQ(Read("src/a'b'f.txt"), "f");
    EXPECT_FALSE(Exists("src/a/b/f.txt"));
}

}  // namespace
}  // namespace zarvik::test

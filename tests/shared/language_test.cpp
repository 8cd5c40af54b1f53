/*
 * Checks the text tables of the program from their built-in contents to the controls that show
 * them. SetDefaultTexts fills three tables in app.Language, and LoadLanguageText lays the lines of
 * a language file over them, using the number before the first colon to pick table and entry.
 * Files therefore add up in the order they are loaded, until one with a bad header puts the
 * built-in texts back and sets OperationFailed. The tests build the file contents as strings in
 * memory and start from the built-in texts, since a load changes only the entries it names.
 */
#include "shared/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "support/scripted_ports.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// The first line that LoadLanguageText demands, with its line end, so that entry lines can be
// appended directly.
const std::string kHeader = "ZARVIK LANGUAGE FILE\r\n";

void DefaultTexts(App& app) {
    SetDefaultTexts(app);
}

// Counts entries that hold at least one character. An entry of a single blank counts, as command
// description 0 does.
size_t NonEmpty(const std::vector<std::string>& table) {
    return static_cast<size_t>(std::count_if(table.begin(), table.end(),
                                             [](const std::string& s) { return !s.empty(); }));
}

TEST(LanguageTable, BuiltInTablesHaveTheirSizesAndCounts) {
    test::TestApp app;
    DefaultTexts(app);
    const LanguageTable& t = app.Language;
    // Index 0 to 660. Entry numbers are used as indexes directly, so unused numbers stay in the
    // table as empty texts.
    EXPECT_EQ(t.LanguageText.size(), 661u);
    // Index 0 to 138: the last filled entry is 136, and two empty ones follow it.
    EXPECT_EQ(t.CommandDescription.size(), 139u);
    EXPECT_EQ(t.PlaceholderHelp.size(), 39u);
    // 650 numbers minus the 74 left-out ones, the reserved 92 and 93, and the empty 492; then
    // 652 to 656, what is said of a packer's work.
    EXPECT_EQ(NonEmpty(t.LanguageText), 578u);
    EXPECT_EQ(NonEmpty(t.CommandDescription), 135u);  // 0..136 without the reserved 121, 122
    // Of the 39 entries, 37 and 38 are empty.
    EXPECT_EQ(NonEmpty(t.PlaceholderHelp), 37u);
    for (int n : {0, 92, 93, 171, 179, 297, 299, 305, 306, 492, 524, 527, 542, 599, 651, 660}) {
        EXPECT_EQ(t.Text(n), "") << n;
    }
    for (int n : {121, 122, 137, 138}) EXPECT_EQ(t.Description(n), "") << n;
    for (int n : {37, 38}) EXPECT_EQ(t.Help(n), "") << n;
    // Outside the tables: the empty text, no crash.
    EXPECT_EQ(t.Text(-1), "");
    // 661 equals the table's size and is thus the first index past its end; 139 is the same border
    // for the descriptions.
    EXPECT_EQ(t.Text(661), "");
    EXPECT_EQ(t.Description(139), "");
    EXPECT_EQ(t.Help(1000), "");
}

TEST(LanguageTable, BuiltInTextsKeepTheirExactWording) {
    test::TestApp app;
    DefaultTexts(app);
    const LanguageTable& t = app.Language;
    EXPECT_EQ(t.Text(1), "will probably not fit on destination drive\rwith ");
    // The length includes the blank at the end, which a change to the text could easily drop. Line
    // breaks inside the texts are single CRs and count as one character.
    EXPECT_EQ(t.Text(1).size(), 48u);
    EXPECT_EQ(t.Text(186), "An Error occured !\rError : \r");
    EXPECT_EQ(t.Text(187), "\rPlease write down the circumstances and\rreport it to the programmer.");
    // The longest text, with an empty line inside and its typing error.
    EXPECT_EQ(t.Text(64),
              "Select pattern to use\r\rSpecials:\r<X / >X: Select files < / > X\r"
              "<-X/<+X/>-X/>+X/==: Select dep. on size of same file in other window\r"
              "(use <</>> to include directories woth known size)\r"
              "=: Select files that are selected in other window");
    // Two pieces joined without a break.
    EXPECT_EQ(t.Text(272),
              "Please state the filters you want to apply,\rfor example to show all files ending with "
              "*.e*but no *.exe enter: *.e* !*.exe");
    EXPECT_EQ(t.Text(32), "Quit Zarvik.\rDo you want to save the configuration ?");
    EXPECT_EQ(t.Text(650), "Use Window-Messages (like Mousewheel support). Change requires save+restart !");
    // One blank, not an empty text, so this entry is part of the 135 counted as filled.
    EXPECT_EQ(t.Description(0), " ");
    EXPECT_EQ(t.Description(135), "Special CRC32 check");
    EXPECT_EQ(t.Description(136), "External Command");
    EXPECT_EQ(t.Help(0), ": Exit without change");
    EXPECT_EQ(t.Help(12), "{tmp}: Adds path of temp directory, no \\ !");
    EXPECT_EQ(t.Help(36), "{h}: Home-drive path (directory in which Zarvik is located)");
}

TEST(LanguageTable, ExternalCommandDescriptionFollowsCommandCount) {
    test::TestApp app;
    // Has to be set before SetDefaultTexts, which takes the size of the description table and the
    // place of the external command from it. With 140 the table gets 143 entries and the external
    // command stands at 140, leaving 136 empty.
    app.Language.CommandCount = 140;
    SetDefaultTexts(app);
    EXPECT_EQ(app.Language.CommandDescription.size(), 143u);
    EXPECT_EQ(app.Language.Description(140), "External Command");
    EXPECT_EQ(app.Language.Description(136), "");
}

// The number is read leniently from the text before the colon, rounded, and only then matched to a
// range: 0 to 660 are texts, 10000 to 10038 placeholder help, 20000 to 20138 command descriptions,
// and 30000 alone the external command. So 9999.6 becomes 10000 and selects help 0, although 9999
// itself selects nothing.
TEST(LanguageKeys, KeyNumbersAndTheEntriesTheySelect) {
    test::TestApp app;
    DefaultTexts(app);
    using Id = LanguageTableId;
    struct Case {
        std::string key;
        bool selects;
        Id table;
        int index;
    };
    const Case cases[] = {
        {"12", true, Id::Text, 12},
        {"", true, Id::Text, 0},            // a line beginning with ":"
        {"abc", true, Id::Text, 0},         // no digits
        {"x12", true, Id::Text, 0},         // a letter before the digits
        {"12x", true, Id::Text, 12},        // reading stops at the letter
        {"1 2", true, Id::Text, 12},        // blanks inside are skipped
        {" \t12\t", true, Id::Text, 12},
        {"1.5", true, Id::Text, 2},         // halves go to the even neighbour
        {"2.5", true, Id::Text, 2},
        {"2.51", true, Id::Text, 3},
        {".5", true, Id::Text, 0},
        {"1e2", true, Id::Text, 100},
        {"1E+2", true, Id::Text, 100},
        {"1e", true, Id::Text, 1},          // an exponent without digits is not read
        {"&H1F", true, Id::Text, 31},
        {"&h1fz", true, Id::Text, 31},
        {"&O17", true, Id::Text, 15},
        {"&Q17", true, Id::Text, 0},
        {"660", true, Id::Text, 660},
        {"10000", true, Id::PlaceholderHelp, 0},
        {"10037", true, Id::PlaceholderHelp, 37},
        {"10038", true, Id::PlaceholderHelp, 38},
        {"20000", true, Id::CommandDescription, 0},
        {"20136", true, Id::CommandDescription, 136},
        {"20138", true, Id::CommandDescription, 138},
        {"30000", true, Id::CommandDescription, 136},
        {"9999.6", true, Id::PlaceholderHelp, 0},  // rounded first, then the range
    };
    for (const auto& c : cases) {
        const auto ref = LanguageEntryForKey(app.Language, c.key);
        // Has to be an ASSERT: it leaves the test when no entry came back, before the lines below
        // dereference ref.
        ASSERT_EQ(ref.has_value(), c.selects) << "key: " << c.key;
        EXPECT_EQ(ref->Table, c.table) << "key: " << c.key;
        EXPECT_EQ(ref->Index, c.index) << "key: " << c.key;
    }
    // Numbers that select no entry.
    for (const std::string key : {"-1", "661", "700", "9999", "10039", "19999", "20139", "29999",
                                  "30001", "40000", "32768", "-32769", "1e308", "1e999", "-1e999",
                                  "&HFFFFFFFFFFFFFFFFFFFF"}) {
        // 661, 10039 and 20139 lie one past the end of each table. The very large numbers must be
        // refused as they are; cut down to a smaller integer type, they could land on a real
        // entry.
        EXPECT_FALSE(LanguageEntryForKey(app.Language, key).has_value()) << "key: " << key;
    }
    // KeyNumber itself keeps the fraction, so rounding belongs to LanguageEntryForKey. An exponent
    // too small for a double gives 0 instead of an error.
    EXPECT_EQ(KeyNumber("-0.25"), -0.25);
    EXPECT_EQ(KeyNumber("1e-999"), 0.0);
}

TEST(LanguageFile, EntryLinesReplaceAndAppend) {
    test::TestApp app;
    DefaultTexts(app);
    // Copied before the load, because the file below changes both entries and the built-in wording
    // is needed to check the append to 6.
    const std::string builtIn5 = app.Language.Text(5);
    const std::string builtIn6 = app.Language.Text(6);
    // A plain line replaces the entry, and a line with + adds to it after a CR. Only the first
    // colon divides number from text, so 7 becomes "a:b:c". Blanks after the colon belong to the
    // text, and a line with nothing after it empties the entry.
    LoadLanguageText(app, kHeader +
                              "12: padded text \r\n"
                              "5:first\r\n"
                              "+5:second\r\n"
                              "+6:more\r\n"
                              "7:a:b:c\r\n"
                              "8:\r\n"
                              "no colon on this line\r\n"
                              ":zero\r\n"
                              "20136:Outer\r\n"
                              "30000:Outside command\r\n"
                              "10037:new help\r\n"
                              "700:ignored\r\n"
                              "-1:ignored\r\n"
                              "40000:ignored\r\n");
    const LanguageTable& t = app.Language;
    EXPECT_EQ(app.OperationFailed, kFalse);
    EXPECT_EQ(t.Text(12), " padded text ");
    EXPECT_EQ(t.Text(5), "first\rsecond");
    EXPECT_EQ(t.Text(6), builtIn6 + "\rmore");
    EXPECT_EQ(t.Text(7), "a:b:c");
    EXPECT_EQ(t.Text(8), "");
    EXPECT_EQ(t.Text(0), "zero");
    EXPECT_EQ(t.Description(136), "Outside command");  // 30000 and 20136 name the same entry
    EXPECT_EQ(t.Help(37), "new help");
    // The ignored numbers, 700 and 40000 among them, must not make the table grow.
    EXPECT_EQ(t.LanguageText.size(), 661u);
    EXPECT_EQ(t.Text(9), "Name contains invalid characters !");
    EXPECT_NE(builtIn5, t.Text(5));
}

// Appends keep adding to the entry as it stands, however many there are, in each table,
// and a plain line in between starts the entry again.
TEST(LanguageFile, ManyAppendsBuildTheEntryInOrder) {
    test::TestApp app;
    DefaultTexts(app);
    // Entry 5 starts from a plain line, while help 3 gets only + lines and so keeps its built-in
    // text in front. The expected strings grow in the same loop as the file.
    std::string file = kHeader + "5:start\r\n";
    std::string text5 = "start", help = app.Language.Help(3), description;
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        file += "+5:" + n + "\r\n+10003:h" + n + "\r\n";
        text5 += "\r" + n;
        help += "\rh" + n;
        // The file first names 20004 here. The plain line replaces the built-in description with
        // "d", and the rounds 2001 to 2999 append to that.
        if (i == 2000) {
            file += "20004:d\r\n";
            description = "d";
        } else if (i > 2000) {
            file += "+20004:" + n + "\r\n";
            description += "\r" + n;
        }
    }
    LoadLanguageText(app, file);
    EXPECT_EQ(app.Language.Text(5), text5);
    EXPECT_EQ(app.Language.Help(3), help);
    EXPECT_EQ(app.Language.Description(4), description);
}

TEST(LanguageFile, HeaderIsCheckedWithoutTrimming) {
    struct Case {
        // A std::string rather than a C string, because the last row begins with a zero byte and
        // needs its length of 14 given; that length ends the row right after "1:".
        std::string bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"zarvik language file\r\n1:x\r\n", true},
        {"Zarvik Language File\r1:x\r", true},
        {"ZARVIK LANGUAGE FILE\n1:x\n", true},
        {"\xEF\xBB\xBFZARVIK LANGUAGE FILE\r\n1:x\r\n", true},  // UTF-8 mark before the header
        {"ZARVIK LANGUAGE FILE \r\n1:x\r\n", false},
        {" ZARVIK LANGUAGE FILE\r\n1:x\r\n", false},
        {"ZARVIK LANGUAGE\r\n1:x\r\n", false},
        {"1:x\r\n", false},
        {"", false},
        {std::string("\0\xFF\xFE\x01:junk\x80\r\n1:x", 14), false},
    };
    for (const auto& c : cases) {
        // A new App for each row, so that neither texts nor OperationFailed carry over from the
        // row before.
        test::TestApp app;
    DefaultTexts(app);
        // Changes from an earlier file, which a rejected file must undo.
        LoadLanguageText(app, kHeader + "2:earlier\r\n20001:earlier\r\n10001:earlier\r\n");
        // Loaded over the earlier changes: an accepted file keeps those it does not name, and a
        // rejected one must undo them in all three tables.
        LoadLanguageText(app, c.bytes);
        const LanguageTable& t = app.Language;
        if (c.accepted) {
            EXPECT_EQ(app.OperationFailed, kFalse) << c.bytes;
            EXPECT_EQ(t.Text(1), "x") << c.bytes;
            EXPECT_EQ(t.Text(2), "earlier") << c.bytes;
        } else {
            EXPECT_EQ(app.OperationFailed, kTrue) << c.bytes;
            // A second App with nothing but the built-in texts serves as the reference for entry
            // 1.
            test::TestApp fresh;
            DefaultTexts(fresh);
            EXPECT_EQ(t.Text(1), fresh.Language.Text(1)) << c.bytes;
            EXPECT_EQ(t.Text(2), " Bytes free !\rClick OK to copy anyway") << c.bytes;
            EXPECT_EQ(t.Description(1), "Select files") << c.bytes;
            EXPECT_EQ(t.Help(1), "{a }: Request User Input") << c.bytes;
        }
    }
}

TEST(LanguageFile, SecondFileMergesOverTheFirst) {
    test::TestApp app;
    DefaultTexts(app);
    LoadLanguageText(app, kHeader + "3:from first\r\n4:from first\r\n20002:first desc\r\n");
    // The + line meets the text of the first file, not the built-in one, and description 2
    // survives because this file does not name it.
    LoadLanguageText(app, kHeader + "4:from second\r\n+3:and second\r\n");
    EXPECT_EQ(app.Language.Text(3), "from first\rand second");
    EXPECT_EQ(app.Language.Text(4), "from second");
    EXPECT_EQ(app.Language.Description(2), "first desc");
}

TEST(LanguageFile, CrOnlyAndAnsiFilesAreRead) {
    test::TestApp app;
    DefaultTexts(app);
    // Written in the Windows ANSI code page with lone CRs: "Größe" and a euro sign.
    LoadLanguageText(app, "ZARVIK LANGUAGE FILE\r3:Gr\xF6\xDF" "e\r4:\x80 5\r\r+4:next\r");
    EXPECT_EQ(app.OperationFailed, kFalse);
    // The bytes F6 and DF of the ANSI file arrive as two UTF-8 bytes each. The literal is split
    // before the "e" because a hexadecimal escape would otherwise take it in as another digit.
    EXPECT_EQ(app.Language.Text(3), "Gr\xC3\xB6\xC3\x9F" "e");
    // Byte 80 is the euro sign in that code page and takes three bytes in UTF-8. The empty line
    // between the two CRs is skipped, so the append still finds entry 4.
    EXPECT_EQ(app.Language.Text(4), "\xE2\x82\xAC 5\rnext");
    // The same texts in UTF-8 stay as they are.
    LoadLanguageText(app, kHeader + "3:Gr\xC3\xB6\xC3\x9F" "e\r\n");
    // Valid UTF-8 must not be converted a second time, or each of these bytes would turn into a
    // character of its own.
    EXPECT_EQ(app.Language.Text(3), "Gr\xC3\xB6\xC3\x9F" "e");
}

TEST(LanguageFile, JunkAndLongLinesNeitherCrashNorTouchOtherEntries) {
    test::TestApp app;
    DefaultTexts(app);
    // A copy, not a reference, so that it still shows the state before the load.
    const LanguageTable before = app.Language;
    std::string junk = kHeader;
    // 131 is odd, so the sequence runs through all 256 byte values before it repeats, and 4096
    // bytes hold each value 16 times. CR, LF and the colon are among them, so the junk also forms
    // lines and entries.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 131 + 7) % 256);
    junk += "\r\n" + std::string(1 << 20, 'x') + "\r\n";          // a 1 MiB line without ":"
    junk += "9:" + std::string(1 << 20, 'y') + "\r\n";            // a 1 MiB entry text
    junk += std::string(5000, '9') + ":too large\r\n";            // a number with 5000 digits
    LoadLanguageText(app, junk);
    // Only the header decides whether a file is accepted; junk after a good one is no failure.
    EXPECT_EQ(app.OperationFailed, kFalse);
    EXPECT_EQ(app.Language.Text(9).size(), size_t{1} << 20);
    EXPECT_EQ(app.Language.LanguageText.size(), 661u);
    // These two tables are compared whole. The texts are not, because a junk line with a colon but
    // no digits before it selects text 0.
    EXPECT_EQ(app.Language.CommandDescription, before.CommandDescription);
    EXPECT_EQ(app.Language.PlaceholderHelp, before.PlaceholderHelp);
}

TEST(LanguageFile, TextsReachTheMainWindowControls) {
    test::TestApp app;
    std::vector<std::tuple<std::string, int, ControlTextProperty, std::string>> seen;
    // Installed before the first SetDefaultTexts, because that call already sends texts to the
    // controls.
    test::Install<test::ScriptedMainView>(app.Main, app).On.SetControlText =
        [&](std::string_view control, int element, ControlTextProperty p, const std::string& text) {
        seen.emplace_back(std::string(control), element, p, text);
    };
    SetDefaultTexts(app);
    // One full refresh sends 36 texts, and every load repeats it whole: 36, 72 and 108 entries
    // after the three calls.
    EXPECT_EQ(seen.size(), 36u);
    LoadLanguageText(app, kHeader + "417:Parent\r\n406:Cap\r\n");
    // An ASSERT, since the search below starts at seen.begin() + 36 and needs that many entries to
    // exist.
    ASSERT_EQ(seen.size(), 72u);
    // Looks only at the entries from 36 on, so a text from the refresh with the built-in texts
    // cannot satisfy a check.
    const auto has = [&](const char* control, int element, ControlTextProperty p, const std::string& text) {
        return std::find(seen.begin() + 36, seen.end(), std::make_tuple(std::string(control), element, p, text)) !=
               seen.end();
    };
    // One entry may serve several controls: 417 is the tooltip of both LabelParent and
    // CommandParentB.
    EXPECT_TRUE(has("LabelParent", 1, ControlTextProperty::ToolTip, "Parent"));
    EXPECT_TRUE(has("CommandParentB", 0, ControlTextProperty::ToolTip, "Parent"));
    EXPECT_TRUE(has("CommandMenuLine", 1, ControlTextProperty::Caption, "Cap"));
    // The file does not name 278, yet its control is refreshed along with the others.
    EXPECT_TRUE(has("CommandMenuLine", 7, ControlTextProperty::ToolTip, app.Language.Text(278)));
    // A rejected file still refreshes the controls, with the built-in texts.
    LoadLanguageText(app, "not a language file");
    EXPECT_EQ(seen.size(), 108u);
    // Skips two refreshes of 36 and takes the 34th text of the third, where 406 has gone from
    // "Cap" back to its built-in wording.
    EXPECT_EQ(std::get<3>(seen[36 + 36 + 33]), app.Language.Text(406));
}

}  // namespace
}  // namespace zarvik

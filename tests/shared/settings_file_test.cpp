/*
 * Checks that the settings writer and reader agree with each other and with a stored golden file,
 * and how the reader treats damaged, short or older files. A typical test writes a sample app to
 * text, changes single lines of it, reads the result into a fresh app and compares the options and
 * the read result. The format has no keys for its values: a line's meaning comes from its
 * position, so the tests find lines through SampleBodyLine, BodyLine or a section marker. After a
 * read, SplitUserPathNames and TakeWindowLines finish what a load does before the same text can be
 * written again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "mainwindow/bank_geometry.h"
#include "settings_sample.h"
#include "shared/settings_file.h"
#include "shared/strings.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

using test::BodyLine;
using test::FreshApp;
using test::Join;
using test::Lines;
using test::SampleApp;
using test::SampleBodyLine;
using test::SampleContext;

// Binary mode keeps CR LF as stored, so that line ends can be compared too.
std::string ReadBinary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Texts of whole files: reports the first line that differs instead of both files.
void ExpectSameText(const std::string& actual, const std::string& expected) {
    const auto a = Lines(actual);
    const auto e = Lines(expected);
    // Only the common part is compared line by line; a file that is merely longer or shorter shows
    // in the size check below.
    for (size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        if (a[i] != e[i]) {
            ADD_FAILURE() << "line " << i + 1 << ": \"" << a[i] << "\" instead of \"" << e[i] << "\"";
            return;
        }
    EXPECT_EQ(a.size(), e.size());
    // With equal lines and equal counts, only the line ends are left to differ.
    EXPECT_TRUE(actual == expected) << "line ends differ";
}

// What a load takes from the plain window lines into the window mirrors, so that writing
// the read values again must give the same text.
void TakeWindowLines(App& app, const SettingsReadResult& r) {
    // The reader hands width and height over as texts in its result, while top and left arrive in
    // the Saved fields; the writer takes all four from the MainWindow fields.
    app.Opt.MainWindowWidth = static_cast<float>(NumberValue(r.WidthText));
    app.Opt.MainWindowHeight = static_cast<float>(NumberValue(r.HeightText));
    app.Opt.MainWindowTop = app.Opt.SavedWindowTop;
    app.Opt.MainWindowLeft = app.Opt.SavedWindowLeft;
}

TEST(SettingsFile, WritesTheGoldenFile) {
    const std::string written = WriteSettings(*SampleApp());
    const std::string golden = std::string(ZARVIK_TEST_DATA_DIR) + "/shared/settings_sample.cfg";
    // With ZARVIK_UPDATE_GOLDEN set, the golden file is replaced first and the comparison then
    // reads what was just written. The stream is a temporary, so it is closed before the file is
    // read again.
    if (std::getenv("ZARVIK_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << written;
    ExpectSameText(written, ReadBinary(golden));
}

TEST(SettingsFile, NumberLinesAndLineEnds) {
    const std::string text = WriteSettings(*SampleApp());
    // Every line ends with CR LF, and no other CR or LF stands in the file.
    size_t crlf = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // If the text ended in a lone CR, index i + 1 would be size(), where a string gives a
            // null character, so the check fails instead of reading past the end.
            ASSERT_EQ(text[i + 1], '\n') << "at byte " << i;
            ++crlf;
        } else {
            ASSERT_FALSE(text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) << "at byte " << i;
        }
    }
    const auto lines = Lines(text);
    // A count that differs from the number of lines would mean that the last line has no line end
    // of its own.
    EXPECT_EQ(crlf, lines.size());
    EXPECT_EQ(lines.front(), "Zarvik Configuration file V4");
    EXPECT_EQ(lines.back(), "End Zarvik Configuration File");
    EXPECT_EQ(lines[1], "Directoryentry colors");
    // A number is written with a blank in the place of a plus sign and one blank after it; a minus
    // sign takes the first place instead.
    EXPECT_EQ(lines[2], " 7 ");
    EXPECT_EQ(IntegerLine(-1), "-1 ");
    EXPECT_EQ(IntegerLine(0), " 0 ");
    // Fractions always with a full stop.
    EXPECT_EQ(lines[SampleBodyLine(lines, 1)], " 12.5 ");
    EXPECT_EQ(lines[SampleBodyLine(lines, 27)], " 930.5 ");
    EXPECT_EQ(lines[17], " 7000.25 ");
    EXPECT_EQ(lines[SampleBodyLine(lines, 77)], " 350 ");
    // Fractions below 1 are written without the zero before the full stop.
    EXPECT_EQ(SingleLine(0.5f), " .5 ");
    EXPECT_EQ(SingleLine(-2.25f), "-2.25 ");
}

TEST(SettingsFile, WrittenAndReadBackGivesTheSameValues) {
    auto a = SampleApp();
    const std::string text = WriteSettings(*a);
    auto b = FreshApp();
    const SettingsReadResult r = ReadSettings(text, *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    EXPECT_EQ(r.Version, 4);
    // The reader leaves a user path as one "path>name" text. It has to be split before DriveList
    // is compared with the path and name kept apart.
    SplitUserPathNames(b->Opt);
    TakeWindowLines(*b, r);
    ExpectSameText(WriteSettings(*b), text);

    // Values that the comparison of texts does not see directly.
    const Options& o = b->Opt;
    EXPECT_EQ(o.DriveListCount, 4);  // two drives, two user paths; the drive root is not written
    EXPECT_EQ(o.DriveList[2], (DriveEntry{"D:\\Work", "Work"}));
    EXPECT_EQ(o.DriveList[3], (DriveEntry{"\\\\server\\share", ""}));
    EXPECT_EQ(o.Buttons[3][1], a->Opt.Buttons[3][1]);
    EXPECT_EQ(o.Buttons[1][0].FontName, "Arial");
    EXPECT_EQ(o.Buttons[1][0].Italic, -1);
    EXPECT_EQ(o.Buttons[1][0].Bold, 0);
    EXPECT_EQ(o.PopupEntries[1], a->Opt.PopupEntries[1]);
    EXPECT_EQ(o.PopupCapacity, 7);
    EXPECT_EQ(o.FilterHistory.Items[1], "*.TXT");
    EXPECT_EQ(o.MainWindowSizes, (std::vector<WindowSizeRow>{WindowSizeRow{15360, 11520, 1200, 930, 9015, 7000},
                                                             a->Opt.MainWindowSizes[1], a->Opt.MainWindowSizes[2]}));
    EXPECT_EQ(o.DriveWindowSizes[0], (WindowSizeRow{15360, 11520, 100, 200, 1800, 6000}));
    EXPECT_EQ(o.DoubleClickTime, 0.35);
    EXPECT_EQ(b->Sides[0].CurrentPath, "C:\\Start\\Left");
    EXPECT_EQ(b->Sides[1].CurrentPath, "C:\\Program Files\\Zarvik");  // "HOME"
    // Every effect of a complete file was reached; the network list only with the option at 1.
    EXPECT_EQ(r.Effects, ((1u << 14) - 1) & ~uint32_t{kEffectNetworkInfo});
}

TEST(SettingsFile, DefaultsRoundTrip) {
    test::TestApp a;
    a.Opt.TempDir = "C:\\Temp";
    const std::string text = WriteSettings(a);
    test::TestApp b;
    // Reading into b shows that blocks without rows are accepted. The comparison of values starts
    // with c, which has a window place stored for the screen.
    const SettingsReadResult r = ReadSettings(text, b, SampleContext());
    // No window rows stored: each block is its marker and its end marker, and still reads.
    ASSERT_TRUE(r.Complete) << r.Error;
    test::TestApp c;
    StoreWindowSize(c.Opt.MainWindowSizes, 15360, 11520, WindowPlace{0, 0, 5000, 5000});
    StoreWindowSize(c.Opt.DriveWindowSizes, 15360, 11520, WindowPlace{0, 0, 500, 11520});
    c.Opt.TempDir = "C:\\Temp";
    test::TestApp d;
    const SettingsReadResult r2 = ReadSettings(WriteSettings(c), d, SampleContext());
    ASSERT_TRUE(r2.Complete) << r2.Error;
    TakeWindowLines(d, r2);
    // Once read, the defaults write and read back unchanged.
    test::TestApp e;
    // The first read may change defaults, such as a font size below 4, so c and d need not give
    // the same text. From d on nothing may change any more, which is why d is compared with e.
    const SettingsReadResult r3 = ReadSettings(WriteSettings(d), e, SampleContext());
    ASSERT_TRUE(r3.Complete) << r3.Error;
    TakeWindowLines(e, r3);
    ExpectSameText(WriteSettings(e), WriteSettings(d));
    // Every button reads back in the font it had: the default bank's empty name stays empty
    // (the bank's own face), and a size below 4 reads as the 8 points the bank draws it in.
    for (size_t button = 0; button <= static_cast<size_t>(c.Opt.ButtonCount); ++button) {
        for (size_t layer = 0; layer < 2; ++layer) {
            const ButtonDef& before = c.Opt.Buttons[button][layer];
            const ButtonDef& after = d.Opt.Buttons[button][layer];
            ASSERT_EQ(after.FontName, before.FontName) << "button " << button << " layer " << layer;
            ASSERT_EQ(after.FontSize, before.FontSize < 4 ? 8 : before.FontSize) << "button " << button;
        }
    }
}

// Named fonts and sizes of the bank come back from the file as they were saved.
TEST(SettingsFile, ButtonFontsRoundTrip) {
    auto a = SampleApp();
    const std::vector<std::pair<std::string, int16_t>> fonts = {
        {"Arial", 8}, {"Times New Roman", 14}, {"", 10}, {"Courier New", 9}};
    for (size_t i = 0; i < fonts.size(); ++i) {
        // Index i + 1 with layer i % 2 spreads the fonts over buttons 1 to 4 and alternates the
        // two layers, so a mix-up of layers or a shift by one button would show.
        a->Opt.Buttons[i + 1][i % 2].FontName = fonts[i].first;
        a->Opt.Buttons[i + 1][i % 2].FontSize = fonts[i].second;
    }
    const std::string text = WriteSettings(*a);
    auto b = FreshApp();
    const SettingsReadResult r = ReadSettings(text, *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const ButtonDef& d = b->Opt.Buttons[i + 1][i % 2];
        EXPECT_EQ(d.FontName, fonts[i].first);
        EXPECT_EQ(d.FontSize, fonts[i].second);
    }
}

// Reading a file over a bank that has lines puts the file's lines in place, empty ones too.
TEST(SettingsFile, EmptyLinesReplaceLinesHeld) {
    const std::string text = WriteSettings(*SampleApp());
    auto b = FreshApp();
    for (size_t k = 1; k < kButtonLines; ++k) b->Opt.Buttons[2][0].Lines[k] = "held";
    b->Opt.Buttons[3][1].Lines[15] = "held";
    const SettingsReadResult r = ReadSettings(text, *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    EXPECT_EQ(b->Opt.Buttons[2][0].Lines, SampleApp()->Opt.Buttons[2][0].Lines);
    EXPECT_EQ(b->Opt.Buttons[3][1].Lines[15], "echo {f} 15");
    EXPECT_EQ(b->Opt.Buttons[3][1].Lines[16], "");
}

// A V1 file holds 11 command lines per button, 10 program paths and 4 archiver options.
TEST(SettingsFile, VersionOneFile) {
    auto a = SampleApp();
    for (auto& pair : a->Opt.Buttons)
        for (ButtonDef& d : pair)
            for (int k = 11; k < kButtonLines; ++k) d.Lines[static_cast<size_t>(k)] = "V4ONLY";
    a->Opt.CommandPaths[10] = "V4ONLY";
    a->Opt.CommandPaths[11] = "V4ONLY";
    a->Opt.ArchiverOptions[4] = "V4ONLY";
    a->Opt.ArchiverOptions[5] = "V4ONLY";
    std::vector<std::string> v1;
    // Dropping the marked lines turns the text into the shorter layout. This works only as long as
    // no ordinary value of the sample reads "V4ONLY".
    for (const std::string& l : Lines(WriteSettings(*a)))
        if (l != "V4ONLY") v1.push_back(l);
    v1[0] = "  Zarvik Configuration file ";  // blanks around the header do not count

    auto b = FreshApp();
    // Values the older layout does not hold must survive the read, so they are given texts that
    // can be recognised.
    b->Opt.CommandPaths[10] = "kept 10";
    b->Opt.CommandPaths[11] = "kept 11";
    b->Opt.ArchiverOptions[4] = "kept 4";
    b->Opt.ArchiverOptions[5] = "kept 5";
    b->Opt.Buttons[3][1].Lines[15] = "kept line";
    const SettingsReadResult r = ReadSettings(Join(v1), *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    EXPECT_EQ(r.Version, 1);
    const Options& o = b->Opt;
    EXPECT_EQ(o.CommandPaths[9], "C:\\Tools\\tool9.exe");
    EXPECT_EQ(o.CommandPaths[10], "kept 10");
    EXPECT_EQ(o.CommandPaths[11], "kept 11");
    EXPECT_EQ(o.ArchiverOptions[3], "-opt3");
    EXPECT_EQ(o.ArchiverOptions[4], "kept 4");
    EXPECT_EQ(o.ArchiverOptions[5], "kept 5");
    // Options 4 and 5 are missing from the middle, not from the end: the next line in the file
    // belongs to option 6, and a reader that did not skip the two would put every later value in
    // the wrong place.
    EXPECT_EQ(o.ArchiverOptions[6], "-opt6");
    EXPECT_EQ(o.Buttons[3][1].Lines[10], "echo {f} 10");
    EXPECT_EQ(o.Buttons[3][1].Lines[15], "kept line");
    EXPECT_EQ(o.Buttons[7][1].Caption, "Button 7 right");
    EXPECT_EQ(o.SpeedLimit, 2048);
}

TEST(SettingsFile, HeaderOfNoVersionTakesNothing) {
    std::vector<std::string> lines = Lines(WriteSettings(*SampleApp()));
    // An unknown version, other letter case and an empty line are all refused. Version 0 with no
    // effects tells the caller that not even the lines after the header were looked at.
    for (const char* header : {"Zarvik Configuration file V5", "zarvik configuration file v4", ""}) {
        lines[0] = header;
        auto b = FreshApp();
        const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
        EXPECT_EQ(r.Version, 0);
        EXPECT_FALSE(r.Complete);
        EXPECT_EQ(r.Effects, 0u);
        EXPECT_EQ(b->Opt, FreshApp()->Opt) << header;
    }
}

// One row per clamp: the body line, what stands there, and what the reader makes of it.
TEST(SettingsFile, ClampsOfTheBody) {
    struct Case {
        // Number of the body line, shown as F12, F42 and so on in the failure messages.
        int line;
        const char* text;
        std::function<double(const App&)> get;
        double expected;
    };
    auto buffers = [](const App& a) { return a.Opt.BufferCount; };
    auto chunk = [](const App& a) { return a.Opt.Chunk; };
    auto divider = [](const App& a) { return a.Opt.DividerPercent; };
    auto dblclick = [](const App& a) { return a.Opt.DoubleClickTime; };
    // Zero often means "use the default", while other values are moved to the nearest limit: for
    // the buffers 0 gives 10, -5 gives 1 and 150 gives 100. The divider differs, since anything
    // beyond 35 either way gives 0 instead of 35. Flags become 1 or -1 depending on the option,
    // and a text that is no number reads as 0.
    const Case cases[] = {
        {12, "0", buffers, 10},
        {12, "-5", buffers, 1},
        {12, "150", buffers, 100},
        {12, "55", buffers, 55},
        {42, "0", chunk, 32768},
        {42, "1000", chunk, 2048},
        {42, "300000", chunk, 262144},
        {38, "36", divider, 0},
        {38, "-35", divider, -35},
        {38, "-36", divider, 0},
        {77, "0", dblclick, 0.5},
        {77, "250", dblclick, 0.25},
        {15, "10", [](const App& a) { return a.Sides[0].DisplayWidth; }, 11},
        {74, "3", [](const App& a) { return a.Sides[1].DisplayWidth; }, 11},
        {21, "0", [](const App& a) { return a.Opt.ButtonRows; }, 1},
        {22, "-4", [](const App& a) { return a.Opt.ButtonColumns; }, 1},
        {22, "10", [](const App& a) { return a.Opt.ButtonCount; }, 20},  // raised to 10 x 2 cells
        {25, "3", [](const App& a) { return a.Opt.BankReserved; }, 4},
        {35, "7", [](const App& a) { return a.Opt.AlwaysOnTop; }, 1},
        {49, "0", [](const App& a) { return a.Opt.LineHeight; }, 15},
        {49, "2", [](const App& a) { return a.Opt.LineHeight; }, 4},
        {50, "0", [](const App& a) { return a.Opt.DirFontSize; }, 10},
        {50, "3", [](const App& a) { return a.Opt.DirFontSize; }, 4},
        {56, "50", [](const App& a) { return a.Opt.PopupWindowHeight; }, 100},
        {57, "-1", [](const App& a) { return a.Opt.PopupWindowWidth; }, 100},
        {78, "0", [](const App& a) { return a.Opt.WINDelay; }, 700},
        {79, "0", [](const App& a) { return a.Opt.DOSDelay; }, 2500},
        {81, "0", [](const App& a) { return a.Opt.TimerInterval; }, 2500},
        {95, "7", [](const App& a) { return a.Opt.DirFontBold; }, -1},
        {96, "x", [](const App& a) { return a.Opt.DirFontItalic; }, 0},
    };
    const std::vector<std::string> base = Lines(WriteSettings(*SampleApp()));
    for (const Case& c : cases) {
        std::vector<std::string> lines = base;
        // Exactly one line is replaced in an otherwise whole file, and the read must still be
        // complete: a clamped value does not stop it.
        lines[SampleBodyLine(lines, c.line)] = c.text;
        auto b = FreshApp();
        const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
        EXPECT_TRUE(r.Complete) << "F" << c.line << ": " << r.Error;
        EXPECT_EQ(c.get(*b), c.expected) << "F" << c.line << " reading \"" << c.text << "\"";
    }
}

TEST(SettingsFile, ClampsOfButtonsAndFileTypes) {
    const std::vector<std::string> base = Lines(WriteSettings(*SampleApp()));
    size_t commands = 0;
    while (base[commands] != "Commands") ++commands;
    // The marker is followed by the count line, and the first button's group starts after that.
    const size_t button0 = commands + 2;  // layer 0, button 0
    struct Case {
        size_t offset;  // line within the group of button 0
        const char* text;
        std::function<void(const ButtonDef&)> check;
    };
    // Offset 5 is the font size: below 4 or above 500 it becomes 8, and 500 itself is still taken.
    // Offset 6 is "name:italic:bold": parts that are absent leave the flag alone, a part that is
    // present but empty sets it to 0, and 1 is stored as -1. "0" or an empty line selects Courier
    // and touches neither flag, while a name left empty before a colon stays empty.
    const Case cases[] = {
        {5, "3", [](const ButtonDef& d) { EXPECT_EQ(d.FontSize, 8); }},
        {5, "501", [](const ButtonDef& d) { EXPECT_EQ(d.FontSize, 8); }},
        {5, "500", [](const ButtonDef& d) { EXPECT_EQ(d.FontSize, 500); }},
        {6, "0", [](const ButtonDef& d) { EXPECT_EQ(d.FontName, "Courier"); EXPECT_EQ(d.Italic, 7); EXPECT_EQ(d.Bold, 7); }},
        {6, "", [](const ButtonDef& d) { EXPECT_EQ(d.FontName, "Courier"); EXPECT_EQ(d.Italic, 7); }},
        {6, "Arial:1:0", [](const ButtonDef& d) { EXPECT_EQ(d.FontName, "Arial"); EXPECT_EQ(d.Italic, -1); EXPECT_EQ(d.Bold, 0); }},
        {6, "Tahoma", [](const ButtonDef& d) { EXPECT_EQ(d.FontName, "Tahoma"); EXPECT_EQ(d.Bold, 7); }},
        {6, "Arial:", [](const ButtonDef& d) { EXPECT_EQ(d.FontName, "Arial"); EXPECT_EQ(d.Italic, 0); }},
        {6, ":0:1", [](const ButtonDef& d) { EXPECT_EQ(d.FontName, ""); EXPECT_EQ(d.Italic, 0); EXPECT_EQ(d.Bold, -1); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = base;
        lines[button0 + c.offset] = c.text;
        auto b = FreshApp();
        b->Opt.Buttons[0][0].Italic = 7;  // "unchanged" shows as 7
        b->Opt.Buttons[0][0].Bold = 7;
        const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
        EXPECT_TRUE(r.Complete) << r.Error;
        SCOPED_TRACE(std::string("button line \"") + c.text + "\"");
        c.check(b->Opt.Buttons[0][0]);
    }

    // A file-type option flag above 1 reads as 1; the spare buttons are cleared.
    std::vector<std::string> lines = base;
    lines[SampleBodyLine(lines, 47) - 15] = "9";  // type 0, option 0
    auto b = FreshApp();
    // The last button of the sample is 7, so 8 is the first spare one. Anything left there from
    // before must not survive a read.
    b->Opt.Buttons[8][1].Caption = "old spare";
    b->Opt.Buttons[8][1].Command = 5;
    ASSERT_TRUE(ReadSettings(Join(lines), *b, SampleContext()).Complete);
    EXPECT_EQ(b->Opt.FileTypes[0].UseOptions[0], 1);
    EXPECT_EQ(b->Opt.FileTypes[0].UseOptions[2], -1);
    EXPECT_EQ(b->Opt.Buttons[8][1].Caption, "");
    EXPECT_EQ(b->Opt.Buttons[8][1].Command, 0);
    // Buttons 0 to 7 and the spare ones together: the table is sized from the count just read.
    EXPECT_EQ(b->Opt.Buttons.size(), 7u + 31u);
}

// The bank's count and grid as a file gives them. A grid the bank cannot hold is refused
// whole: the grid and the count stay as they were, not the rows of the file with the old
// columns. Whatever the reading leaves, once the bank's set-up has rounded the count to
// whole rows, is written so that the next start reads all of it.
TEST(SettingsFile, BankCountAndGridReadBackWhole) {
    struct Case {
        int16_t count;        // the count line, followed by as many buttons
        const char* rows;     // F21
        const char* columns;  // F22
        bool refused;         // the grid is "not a bank grid the bank can hold"
        int rowsRead, columnsRead, countRead;
    };
    // The limit on the grid is 20000 cells: 100 x 200 fits, 101 x 200 = 20200 does not. A count
    // below the cells is raised, as -1 is to 2 x 3 = 6, but one above them is kept, as 20000 is
    // with a grid of 14.
    const Case cases[] = {
        {7, "7000", "3", true, 5, 6, 7},
        {7, "32767", "32767", true, 5, 6, 7},
        {7, "101", "200", true, 5, 6, 7},
        {7, "100", "200", false, 100, 200, 20000},
        {-1, "2", "3", false, 2, 3, 6},  // an empty bank, filled to the grid
        {20000, "2", "7", false, 2, 7, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " buttons, grid " + c.rows + " x " + c.columns);
        auto a = SampleApp();
        a->Opt.ButtonCount = c.count;
        // For a count of -1 the cast gives the largest size_t, and the sum wraps round to
        // kSpareButtons, which is the size wanted for an empty bank.
        a->Opt.Buttons.resize(static_cast<size_t>(c.count) + kSpareButtons + 1);
        std::vector<std::string> lines = Lines(WriteSettings(*a));
        // The number of button groups before the body varies with the count, so the line is looked
        // up with this case's count and not with SampleBodyLine.
        const size_t rowsLine = BodyLine(lines, 21, 3, c.count, 2, 2);
        lines[rowsLine] = c.rows;
        lines[rowsLine + 1] = c.columns;

        auto b = FreshApp();
        // With a count of -1 the file brings no button 0, and the old caption has to be cleared
        // all the same.
        b->Opt.Buttons[0][0].Caption = "old";
        const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
        EXPECT_EQ(r.Complete, !c.refused) << r.Error;
        if (c.refused) {
            EXPECT_TRUE(r.Error.ends_with("is not a bank grid the bank can hold")) << r.Error;
        }
        EXPECT_EQ(b->Opt.ButtonRows, c.rowsRead);
        EXPECT_EQ(b->Opt.ButtonColumns, c.columnsRead);
        EXPECT_EQ(b->Opt.ButtonCount, c.countRead);
        EXPECT_EQ(b->Opt.Buttons[0][0].Caption, c.count < 0 ? "" : "Button 0 left");

        // As the bank's set-up and the save leave it: whole rows, the window places stored.
        SizeBankToWholeRows(b->Opt);
        StoreWindowSize(b->Opt.MainWindowSizes, 15360, 11520, WindowPlace{0, 0, 5000, 5000});
        StoreWindowSize(b->Opt.DriveWindowSizes, 15360, 11520, WindowPlace{0, 0, 500, 11520});
        auto again = FreshApp();
        const SettingsReadResult back = ReadSettings(WriteSettings(*b), *again, SampleContext());
        EXPECT_TRUE(back.Complete) << back.Error;
        EXPECT_EQ(again->Opt.ButtonRows, b->Opt.ButtonRows);
        EXPECT_EQ(again->Opt.ButtonColumns, b->Opt.ButtonColumns);
        EXPECT_EQ(again->Opt.ButtonCount, b->Opt.ButtonCount);
    }
}

// The count line takes -1 (no buttons) up to the last button the spare ones leave room for.
TEST(SettingsFile, ButtonCountLine) {
    const std::vector<std::string> base = Lines(WriteSettings(*SampleApp()));
    size_t commands = 0;
    while (base[commands] != "Commands") ++commands;
    struct Case {
        const char* text;
        const char* error;  // how the error ends; null when the count is taken
    };
    // The spare buttons add 31 entries to the count: 32736 + 31 = 32767, the largest int16_t, so
    // 32737 is one too many.
    const Case cases[] = {
        {"-2", "is not a button count the bank can hold"},
        {"32737", "is not a button count the bank can hold"},
        {"32736", nullptr},  // the file then ends before its buttons do
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = base;
        // The count stands directly below the marker. Only this line changes, so the file still
        // holds the buttons of the sample and no more.
        lines[commands + 1] = c.text;
        auto b = FreshApp();
        const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
        EXPECT_FALSE(r.Complete) << c.text;
        if (c.error != nullptr) {
            EXPECT_TRUE(r.Error.ends_with(c.error)) << c.text << ": " << r.Error;
        } else {
            // Running out of lines proves that the count itself was accepted, since the reader
            // went on to look for the buttons.
            EXPECT_NE(r.Error.find("ends early"), std::string::npos) << c.text << ": " << r.Error;
        }
    }
}

TEST(SettingsFile, NumberLineParser) {
    struct Case {
        const char* line;
        std::optional<int16_t> value;
    };
    // Reading stops at the first character that does not belong to a number and text without
    // digits gives 0; only a value that does not fit gives nullopt. Blanks between digits are
    // skipped, so "4 2" is 42. Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    // Rounding comes before the range check, so 32767.4 fits and 32767.5 does not. &H and &o mark
    // hexadecimal and octal, and D serves as an exponent like E.
    const Case cases[] = {
        {"12abc", 12},   {"abc", 0},      {" 1 ", 1},          {"-1 ", -1},    {"40000", std::nullopt},
        {"-32768", -32768}, {"32767.4", 32767}, {"32767.5", std::nullopt}, {"2.5", 2}, {"3.5", 4},
        {"-2.5", -2},    {"\t4 2\t", 42}, {"&HFF", 255},       {"&o17", 15},   {"1E3", 1000},
        {"1D2", 100},    {"", 0},         {"1,5", 1},          {"+7", 7},      {".5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadInt16Line(c.line), c.value) << "\"" << c.line << "\"";
    EXPECT_EQ(ReadInt32Line("70000"), 70000);
    EXPECT_EQ(ReadInt32Line("-2147483648"), INT32_MIN);
    EXPECT_EQ(ReadInt32Line("3000000000"), std::nullopt);
    EXPECT_EQ(ReadInt32Line("1e300"), std::nullopt);
}

// An out-of-range number ends the reading; what came before stays, the rest keeps its value.
TEST(SettingsFile, ReadingErrorKeepsWhatCameBefore) {
    std::vector<std::string> lines = Lines(WriteSettings(*SampleApp()));
    lines[SampleBodyLine(lines, 47)] = "40000";  // ByteDisplay is 16-bit
    auto b = FreshApp();
    const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
    EXPECT_FALSE(r.Complete);
    EXPECT_NE(r.Error.find("40000"), std::string::npos) << r.Error;
    EXPECT_EQ(b->Opt.ReReadDriveNames, 27);  // F46, just before
    EXPECT_EQ(b->Opt.ByteDisplay, 2);         // default kept
    EXPECT_EQ(b->Opt.DirFontName, "Courier");
    // The effects follow the lines: one that lies before the bad line is reported, the timer's
    // lies after it and is not.
    EXPECT_TRUE(r.Reached(kEffectLayoutUnlocked));
    EXPECT_FALSE(r.Reached(kEffectTimer));
}

TEST(SettingsFile, UserPathsPastTheLimitAreDroppedAndTheRestReadsOn) {
    auto a = SampleApp();
    a->Opt.DriveListCount = 0;
    // The odd rows have names and the even ones do not, so both forms of the line pass the limit.
    for (int i = 0; i < 12; ++i) a->Opt.DriveList[static_cast<size_t>(a->Opt.DriveListCount++)] = {"D:\\P" + std::to_string(i), i % 2 ? "name" + std::to_string(i) : ""};
    const std::string text = WriteSettings(*a);

    auto b = std::make_unique<test::TestApp>();
    // 85 drives leave five free rows below the limit, which take P0 to P4; P5 to P11 are dropped,
    // but their lines must still be consumed for the rest to be read in step.
    for (int i = 0; i < 85; ++i) b->Opt.DriveList[static_cast<size_t>(i)] = {std::string(1, static_cast<char>('A' + i % 26)) + ":\\", ""};
    b->Opt.DriveListCount = 85;
    const SettingsReadResult r = ReadSettings(text, *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    SplitUserPathNames(b->Opt);
    EXPECT_EQ(b->Opt.DriveListCount, kDriveListMax);
    EXPECT_EQ(b->Opt.DriveList[85], (DriveEntry{"D:\\P0", ""}));
    EXPECT_EQ(b->Opt.DriveList[86], (DriveEntry{"D:\\P1", "name1"}));
    EXPECT_EQ(b->Opt.DriveList[89], (DriveEntry{"D:\\P4", ""}));
    EXPECT_EQ(b->Opt.DriveList[90], DriveEntry{});  // scratch rows untouched
    // The values from here on lie behind the user paths in the file, so they are right only if the
    // dropped lines were consumed.
    EXPECT_EQ(b->Opt.ButtonCount, 7);
    EXPECT_EQ(b->Opt.Buttons[7][1].Caption, "Button 7 right");
    EXPECT_EQ(b->Opt.SpeedLimit, 2048);
}

TEST(SettingsFile, UserPathLinesInParenthesesLoseThem) {
    test::TestApp a;
    // The parentheses are judged on the joined line, not on the path. "(D:\y>n)" opens and closes
    // with them and loses both, although each part holds just one; "(D:\z)>n" ends in a letter and
    // keeps them.
    a.Opt.DriveList[0] = {"(D:\\x)", ""};
    a.Opt.DriveList[1] = {"(D:\\y", "n)"};
    a.Opt.DriveList[2] = {"(D:\\z)", "n"};
    a.Opt.DriveListCount = 3;
    const auto lines = Lines(WriteSettings(a));
    size_t i = 0;
    while (lines[i] != "Userdefined paths") ++i;
    EXPECT_EQ(lines[i + 1], "D:\\x");
    EXPECT_EQ(lines[i + 2], "D:\\y>n");
    EXPECT_EQ(lines[i + 3], "(D:\\z)>n");
    EXPECT_EQ(lines[i + 4], "End userdefined paths");
}

TEST(SettingsFile, FileEndingEarly) {
    const std::vector<std::string> all = Lines(WriteSettings(*SampleApp()));
    // Right after F107: every body value taken, row 0 rebuilt, the blocks missing.
    std::vector<std::string> lines(all.begin(), all.begin() + static_cast<long>(SampleBodyLine(all, 107)) + 1);
    auto b = FreshApp();
    SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
    EXPECT_FALSE(r.Complete);
    EXPECT_NE(r.Error.find("ends early"), std::string::npos) << r.Error;
    EXPECT_EQ(b->Opt.SpeedLimit, 2048);
    // Row 0 is not in the blocks but is made from the plain window lines, rounded to whole
    // numbers: 930.5 becomes 930 and 7000.25 becomes 7000.
    EXPECT_EQ(b->Opt.MainWindowSizes.size(), 1u);
    EXPECT_EQ(b->Opt.MainWindowSizes[0], (WindowSizeRow{15360, 11520, 1200, 930, 9015, 7000}));

    // In the middle of the bank: the head and types stay, the body keeps its defaults.
    size_t commands = 0;
    while (all[commands] != "Commands") ++commands;
    // The cut falls a hundred lines after the marker, behind the first button's group but before
    // the end of the bank.
    lines.assign(all.begin(), all.begin() + static_cast<long>(commands) + 100);
    b = FreshApp();
    r = ReadSettings(Join(lines), *b, SampleContext());
    EXPECT_FALSE(r.Complete);
    EXPECT_EQ(b->Opt.FileTypeCount, 3);
    EXPECT_EQ(b->Opt.Buttons[0][0].Caption, "Button 0 left");
    EXPECT_EQ(b->Opt.BufferCount, 10);
    // No effect is reported, because the reading never got to the body.
    EXPECT_EQ(r.Effects, 0u);

    // Empty file.
    b = FreshApp();
    r = ReadSettings("", *b, SampleContext());
    EXPECT_FALSE(r.Complete);
    EXPECT_EQ(r.Version, 0);
}

TEST(SettingsFile, NoFileTypesAndNoPopupEntries) {
    auto a = SampleApp();
    a->Opt.FileTypeCount = 0;
    a->Opt.PopupCount = 0;
    auto b = FreshApp();
    // A file without popup entries must leave the table alone, so one entry is put there to be
    // found again.
    b->Opt.PopupEntries = {PopupEntry{"kept", 9, 0, 0}};
    const SettingsReadResult r = ReadSettings(WriteSettings(*a), *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    EXPECT_EQ(b->Opt.FileTypeCount, 0);
    // The reader puts a line into the next free slot before it recognises the end marker, so the
    // marker's text remains there. Code that walks the table has to go by FileTypeCount and not by
    // the patterns.
    EXPECT_EQ(b->Opt.FileTypes[0].Pattern, "End Filetypes");  // stays beyond the count
    EXPECT_EQ(b->Opt.PopupCount, 0);
    EXPECT_EQ(b->Opt.PopupEntries.size(), 1u);
    EXPECT_EQ(b->Opt.PopupEntries[0].Caption, "kept");
    EXPECT_FALSE(r.Reached(kEffectPopupMenu));
}

TEST(SettingsFile, ManyFileTypesGrowTheTable) {
    auto a = SampleApp();
    a->Opt.FileTypeCount = 25;
    // One slot more than the types themselves; the end marker needs such a slot when the file is
    // read.
    a->Opt.FileTypes.resize(26);
    for (int t = 0; t < 25; ++t) a->Opt.FileTypes[static_cast<size_t>(t)].Pattern = ".E" + std::to_string(t);
    auto b = FreshApp();
    const SettingsReadResult r = ReadSettings(WriteSettings(*a), *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    EXPECT_EQ(b->Opt.FileTypeCount, 25);
    EXPECT_EQ(b->Opt.FileTypeCapacity, 30);
    EXPECT_EQ(b->Opt.FileTypes[24].Pattern, ".E24");
}

TEST(SettingsFile, StartDirectoriesAndTempDir) {
    std::vector<std::string> lines = Lines(WriteSettings(*SampleApp()));
    // Puts three values into the same set of lines and reads them, so each call replaces what the
    // call before it had put there.
    auto read = [&](const char* left, const char* right, const char* temp) {
        lines[18] = left;
        lines[19] = right;
        lines[SampleBodyLine(lines, 30)] = temp;
        auto b = FreshApp();
        // A start directory that is not taken shows as this path.
        b->Sides[0].CurrentPath = "C:\\Before";
        b->Sides[1].CurrentPath = "C:\\Before";
        EXPECT_TRUE(ReadSettings(Join(lines), *b, SampleContext()).Complete);
        return b;
    };
    // "current" stands for the directory the program was started in. A directory that cannot be
    // reached keeps its text in StartupDir, so it is not lost when saved, but the side stays where
    // it was; an unreachable temp directory is replaced by the one from the context.
    auto b = read("current", "X:\\Unreachable", "X:\\NoTemp");
    EXPECT_EQ(b->Sides[0].CurrentPath, "C:\\Started\\Here");
    EXPECT_EQ(b->Sides[1].CurrentPath, "C:\\Before");
    EXPECT_EQ(b->Opt.StartupDir[1], "X:\\Unreachable");
    EXPECT_EQ(b->Opt.TempDir, "C:\\EnvTemp");
    // An empty line leaves the side alone, and "Home" is recognised in any letter case.
    b = read("", "Home", "C:\\T");
    EXPECT_EQ(b->Sides[0].CurrentPath, "C:\\Before");
    EXPECT_EQ(b->Sides[1].CurrentPath, "C:\\Program Files\\Zarvik");
    EXPECT_EQ(b->Opt.TempDir, "C:\\T");
}

TEST(SettingsFile, WindowBlocks) {
    std::vector<std::string> all = Lines(WriteSettings(*SampleApp()));
    // The main window block starts on the line after the last body value.
    const size_t g1 = SampleBodyLine(all, 107) + 1;
    ASSERT_EQ(all[g1], "Screen to Window Sizes");
    // A separator other than "-" still separates; a missing opening marker skips the block
    // and consumes its line.
    std::vector<std::string> lines = all;
    // The marker is followed by the six numbers of the first row, so the separator is the seventh
    // line after it.
    lines[g1 + 7] = "anything";
    auto b = FreshApp();
    ASSERT_TRUE(ReadSettings(Join(lines), *b, SampleContext()).Complete);
    EXPECT_EQ(b->Opt.MainWindowSizes.size(), 3u);
    EXPECT_EQ(b->Opt.MainWindowSizes[2].Width, 12000);

    lines = all;
    // The block has 15 lines: the marker, two rows of six numbers, the separator between them and
    // the end marker.
    lines.erase(lines.begin() + static_cast<long>(g1), lines.begin() + static_cast<long>(g1) + 15);  // no main block
    b = FreshApp();
    const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
    // Only row 0 is left, which comes from the plain window lines.
    EXPECT_EQ(b->Opt.MainWindowSizes.size(), 1u);
    // "Screen to Window Sizes FD" was consumed in the main block's place; the drive block is
    // looked for on the next line and not found there.
    EXPECT_EQ(b->Opt.DriveWindowSizes.size(), 1u);
    EXPECT_TRUE(r.Complete) << r.Error;

    // Only row 0 (this screen): both blocks are their markers alone, and read back whole.
    auto one = SampleApp();
    one->Opt.MainWindowSizes.resize(1);
    one->Opt.DriveWindowSizes.resize(1);
    one->Opt.SpeedLimit = 4096;  // a value after the blocks
    b = FreshApp();
    const SettingsReadResult empty = ReadSettings(WriteSettings(*one), *b, SampleContext());
    EXPECT_TRUE(empty.Complete) << empty.Error;
    EXPECT_EQ(b->Opt.MainWindowSizes.size(), 1u);
    EXPECT_EQ(b->Opt.DriveWindowSizes.size(), 1u);
    EXPECT_EQ(b->Opt.SpeedLimit, 4096);

    // Row 0 belongs to the screen in use, so StoreWindowSize neither searches nor fills it; the
    // rows for other screen sizes start at 1.
    std::vector<WindowSizeRow> rows(1);
    StoreWindowSize(rows, 100, 200, WindowPlace{1.5f, 2.5f, 3.5f, 4.4f});
    StoreWindowSize(rows, 300, 400, WindowPlace{9, 9, 9, 9});
    // The same screen size as in the first call: its row is overwritten in place, which is why
    // there are three rows and not four.
    StoreWindowSize(rows, 100, 200, WindowPlace{5, 6, 7, 8});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (WindowSizeRow{100, 200, 5, 6, 7, 8}));
    StoreWindowSize(rows, 500, 600, WindowPlace{1.5f, 2.5f, 3.5f, 4.6f});
    EXPECT_EQ(rows[3], (WindowSizeRow{500, 600, 2, 2, 4, 5}));  // half to even
    EXPECT_EQ(rows[0], WindowSizeRow{});
}

TEST(SettingsFile, JunkNeverCrashes) {
    const std::string text = WriteSettings(*SampleApp());
    const std::vector<std::string> base = Lines(text);
    // A fixed seed gives the same edits on every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    // Besides plain rubbish the list has section markers in the wrong place, numbers beyond 16 and
    // 32 bits and bytes that are not valid UTF-8.
    const std::string junk[] = {"", "junk", "99999999999", "-", "End Filetypes", "End userdefined paths",
                                "Screen to Window Sizes", "&H7FFFFFFF", "1e308", "\xff\xfe\x80", "32767"};
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines = base;
        // One to four edits per round; a deletion or insertion shifts all following lines, so
        // values are read under another line's meaning.
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % lines.size();
            const std::string& j = junk[rng() % std::size(junk)];
            switch (rng() % 3) {
                case 0: lines[at] = j; break;
                case 1: lines.insert(lines.begin() + static_cast<long>(at), j); break;
                default: lines.erase(lines.begin() + static_cast<long>(at)); break;
            }
        }
        auto b = FreshApp();
        const SettingsReadResult r = ReadSettings(Join(lines), *b, SampleContext());
        // Whatever happened, the tables stay consistent with their counts.
        EXPECT_LE(b->Opt.DriveListCount, kDriveListMax);
        // Strictly greater, because there has to be a slot beyond the last type, where the end
        // marker is put.
        EXPECT_GT(b->Opt.FileTypes.size(), static_cast<size_t>(b->Opt.FileTypeCount));
        EXPECT_GE(b->Opt.Buttons.size(), static_cast<size_t>(b->Opt.ButtonCount) + 1);
        EXPECT_LT(b->Opt.FilterHistory.Count, kHistoryItems);
        // A read that stops must give a reason. After these checks the result is written once
        // more, since the writer relies on the same counts.
        EXPECT_TRUE(r.Complete || !r.Error.empty());
        (void)WriteSettings(*b);
    }
}

TEST(SettingsFile, WindowsAnsiFileWithCarriageReturnsOnly) {
    auto a = SampleApp();
    a->Opt.DriveList[2] = {"D:\\Caf\xc3\xa9", "R\xc3\xa9sum\xc3\xa9"};
    std::string text = WriteSettings(*a);
    // As a Windows program writes it: Windows-1252 bytes.
    std::string ansi;
    for (size_t i = 0; i < text.size(); ++i) {
        // 0xC3 0xA9 is the letter é in UTF-8 and 0xE9 the same letter in Windows-1252; the second
        // byte is skipped after the pair has been replaced.
        if (static_cast<unsigned char>(text[i]) == 0xC3 && static_cast<unsigned char>(text[i + 1]) == 0xA9) {
            ansi += '\xE9';
            ++i;
        } else {
            ansi += text[i];
        }
    }
    auto b = FreshApp();
    ASSERT_TRUE(ReadSettings(ansi, *b, SampleContext()).Complete);
    SplitUserPathNames(b->Opt);
    // The reader turns the single byte back into UTF-8, so the row equals the one the text was
    // written from.
    EXPECT_EQ(b->Opt.DriveList[2], a->Opt.DriveList[2]);

    // Without the LF bytes only CR is left to end a line, and the last values must still be found
    // in their places.
    std::string crOnly;
    for (char c : text)
        if (c != '\n') crOnly += c;
    b = FreshApp();
    EXPECT_TRUE(ReadSettings(crOnly, *b, SampleContext()).Complete);
    EXPECT_EQ(b->Opt.SpeedLimit, 2048);
}

TEST(SettingsFile, TextsNeverBreakTheLineStructure) {
    auto a = SampleApp();
    // CR and LF are each replaced by one blank on writing, so the caption comes back with two.
    // Written as they are, they would add a line and move every value after it.
    a->Opt.Buttons[0][0].Caption = "two\r\nlines";
    a->Opt.LanguageFile = "a\nb";
    auto b = FreshApp();
    ASSERT_TRUE(ReadSettings(WriteSettings(*a), *b, SampleContext()).Complete);
    EXPECT_EQ(b->Opt.Buttons[0][0].Caption, "two  lines");
    EXPECT_EQ(b->Opt.LanguageFile, "a b");
    EXPECT_EQ(b->Opt.SpeedLimit, 2048);
}

TEST(SettingsFile, PopupMenuLabels) {
    Options o;
    o.PopupEntries = {PopupEntry{"Copy", 3, 0, 0}, PopupEntry{"Pack", 12, -1, -1}, PopupEntry{"Go", 7, 0, -1},
                      PopupEntry{"not counted", 1, 0, 0}};
    o.PopupCount = 3;
    // The label shows the button number, a ".5" when the third field is set and a "+" in front
    // when the fourth is: 12 with both gives "+12.5", 7 with only the last "+7". The fourth entry
    // lies beyond the count and gets no label.
    EXPECT_EQ(PopupMenuLabels(o), (std::vector<PopupLabel>{{"Copy", "3"}, {"Pack", "+12.5"}, {"Go", "+7"}}));
    o.PopupCount = 0;  // label 0 stays and shows entry 0
    EXPECT_EQ(PopupMenuLabels(o), (std::vector<PopupLabel>{{"Copy", "3"}}));
}

}  // namespace
}  // namespace zarvik

// The tools in the running program, started headless through the wiring: the game in the
// rows of the active window and what it holds back while it runs, the number converter,
// the icons saved as bitmaps on the other side, and the About window of the menu.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mainwindow/listing_view.h"
#include "app/app.h"
#include "commands/dispatcher.h"
#include "configedit/config_editor_provider.h"
#include "configedit/form_menue.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/form_main.h"
#include "mainwindow/keyboard.h"
#include "program_fixture.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/icon_files.h"
#include "support/temp_dir.h"
#include "tools/extract_icons.h"
#include "tools/form_about.h"
#include "tools/form_dezhex.h"
#include "tools/tools_provider.h"
#include "ui/headless.h"
#include "support/scoped_env.h"

namespace zarvik {
namespace {

constexpr int kEsc = 27, kDown = 40, kLeft = 37;

class Tools : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        dir.write("prog/alpha.txt", "a");
        dir.mkdir("prog/sub");
        dir.mkdir("out");
        app.ActiveSide = 1;
        ReadDirectory(app, "T:\\out");
        app.ActiveSide = 0;
        ReadDirectory(app, "T:\\prog");
        RedrawBothSides(app);
    }
    ToolsProvider& Provider() { return static_cast<ToolsProvider&>(*app.Tools); }
    void Press(int key) {
        int code = key, shift = 0;
        MainFormKeyDown(app, code, shift);
    }
    const std::string& Row(int side, int row) { return form.LRLine[side * 100 + row].Caption(); }
    // Pieces of these types, then squares.
    void Pieces(std::deque<int16_t> types) {
        Provider().SetPieceSource([types]() mutable {
            if (types.empty()) return int16_t{0};
            const int16_t t = types.front();
            types.pop_front();
            return t;
        });
    }
    // The bottom row full but for its first two columns, and the falling square moved over
    // them: its landing fills the row.
    void SquareOverAGapAtTheBottom() {
        std::string& bottom = app.Tetris.Field[static_cast<size_t>(app.VisibleRows - 1)];
        for (int c = 2; c < app.Tetris.Wall - 1; ++c) bottom[static_cast<size_t>(c)] = 'O';
        for (int i = 0; i < 20; ++i) Press(kLeft);
    }
    std::set<std::string> OutFiles() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "out"))
            names.insert(e.path().filename().string());
        return names;
    }
};

TEST_F(Tools, TheGamePlaysInTheActiveRowsAndHoldsEverythingElseBack) {
    Pieces({1});
    const bool statusTimer = form.ZarvTimer.Enabled();
    const int rows = app.VisibleRows;
    ASSERT_GT(rows, 4);
    std::vector<std::string> listing;
    for (int r = 0; r < rows; ++r) listing.push_back(Row(0, r));
    ASSERT_NE(listing[1].find("alpha.txt"), std::string::npos);
    ExecuteCommand(app, 87, 0);
    ASSERT_EQ(app.TetrisRunning, kTrue);
    EXPECT_EQ(app.CommandBusy, kTrue);
    EXPECT_EQ(form.Caption(), "Tetris running ...  ");
    EXPECT_TRUE(form.TetrisTimer.Enabled());
    EXPECT_EQ(form.TetrisTimer.Interval(), 1000);
    EXPECT_FALSE(form.ZarvTimer.Enabled());
    for (int s = 0; s < 2; ++s) {
        EXPECT_FALSE(form.VerticalScroll[s].Enabled());
        EXPECT_FALSE(form.HorizontalScroll[s].Enabled());
    }
    const int wall = app.Sides[0].CharsPerRow;
    EXPECT_EQ(Row(0, 0), TetrisEmptyRow(std::min(wall, 99)));
    EXPECT_EQ(Row(0, rows), std::string(126, 'O'));

    // Keys and the clock move the piece; no command runs, "*!Tetris" included.
    Press(kDown);
    form.TetrisTimer.FireTimer();
    EXPECT_NE(Row(0, 2).find("OOOO"), std::string::npos);
    ExecuteCommand(app, 87, 0);
    ExecuteCommand(app, 31, 0);  // "*!DirBottom"
    EXPECT_EQ(app.TetrisRunning, kTrue);
    EXPECT_EQ(app.Sides[0].CursorRow, 0);

    // Esc ends it: the rows show the listing again and everything works as before.
    Press(kEsc);
    EXPECT_EQ(app.TetrisRunning, kFalse);
    EXPECT_EQ(app.CommandBusy, kFalse);
    EXPECT_EQ(form.Caption(), app.VersionCaption);
    EXPECT_FALSE(form.TetrisTimer.Enabled());
    EXPECT_EQ(form.ZarvTimer.Enabled(), statusTimer);
    EXPECT_TRUE(form.VerticalScroll[0].Enabled());
    for (int r = 0; r < rows; ++r) EXPECT_EQ(Row(0, r), listing[static_cast<size_t>(r)]) << r;
    EXPECT_TRUE(ws.MessageBoxes().empty());
    ExecuteCommand(app, 31, 0);
    EXPECT_EQ(app.Sides[0].CursorRow, app.Sides[0].LastEntry);
}

TEST_F(Tools, ClearedLinesShowInTheCaptionAndAFullFieldEndsTheGame) {
    Pieces({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    ExecuteCommand(app, 87, 0);
    // Bars dropped by the clock stack up in the middle until the next one has no room.
    int ticks = 0;
    while (IsSet(app.TetrisRunning) && ticks < 2000) {
        form.TetrisTimer.FireTimer();
        ++ticks;
    }
    EXPECT_EQ(app.TetrisRunning, kFalse);
    EXPECT_EQ(app.CommandBusy, kFalse);
    EXPECT_EQ(form.Caption(), app.VersionCaption);
    EXPECT_TRUE(ws.MessageBoxes().empty());

    // A row made full by hand goes with the next landing.
    Pieces({0});
    ExecuteCommand(app, 87, 0);
    SquareOverAGapAtTheBottom();
    while (app.Tetris.TetrisLines == 0 && IsSet(app.TetrisRunning)) Press(kDown);
    EXPECT_EQ(form.Caption(), "Tetris - Lines:  1");
    Press(kEsc);
}

// Esc while full rows are being cleared gives the window back at once; the rest of that
// landing is left undone and nothing of the game comes back.
TEST_F(Tools, EscDuringTheClearingEndsTheGameCleanly) {
    Pieces({0, 0});
    ExecuteCommand(app, 87, 0);
    SquareOverAGapAtTheBottom();
    int escapes = 0;
    ws.OnDoEvents([&] {
        if (IsSet(app.TetrisRunning) && escapes++ == 0) Press(kEsc);
    });
    for (int i = 0; i < 200 && IsSet(app.TetrisRunning); ++i) Press(kDown);
    ws.OnDoEvents(nullptr);
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(app.TetrisRunning, kFalse);
    EXPECT_EQ(app.CommandBusy, kFalse);
    EXPECT_FALSE(form.TetrisTimer.Enabled());
    EXPECT_EQ(form.Caption(), app.VersionCaption);
    for (int r = 0; r < app.VisibleRows; ++r) EXPECT_EQ(Row(0, r).find('X'), std::string::npos) << r;
    ExecuteCommand(app, 31, 0);
    EXPECT_EQ(app.Sides[0].CursorRow, app.Sides[0].LastEntry);
}

TEST_F(Tools, AProportionalRowFontBringsAWarningButTheGameRuns) {
    app.ProportionalFont = kTrue;
    ExecuteCommand(app, 87, 0);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "You WILL have problems playing Tetris with proportional fonts !");
    EXPECT_EQ(app.TetrisRunning, kTrue);
    Press(kEsc);
}

TEST(NumberConverter, ConvertsBothWaysWithin64Bits) {
    const struct {
        const char* decimal;
        const char* hex;
    } toHex[] = {
        {"255", "FF"}, {"0", "0"}, {"", "0"}, {"abc", "0"}, {"4294967296", "100000000"},
        {"18446744073709551615", "FFFFFFFFFFFFFFFF"}, {"18446744073709551616", ""}, {"-255", "-FF"},
        {"12.9", "C"}, {"-0.5", "0"}, {" 1 000", "3E8"}, {"1E3", "3E8"}, {"42abc", "2A"},
    };
    for (const auto& c : toHex) EXPECT_EQ(DecimalToHex(c.decimal), c.hex) << c.decimal;
    const struct {
        const char* hex;
        const char* decimal;
    } toDecimal[] = {
        {"FF", "255"}, {"ff", "255"}, {"", "0"}, {"xyz", "0"}, {"100000000", "4294967296"},
        {"FFFFFFFFFFFFFFFF", "18446744073709551615"}, {"10000000000000000", ""}, {"-FF", "-255"}, {"1Fz", "31"},
    };
    for (const auto& c : toDecimal) EXPECT_EQ(HexToDecimal(c.hex), c.decimal) << c.hex;
}

TEST_F(Tools, TheConverterFollowsEachKeyAndIsShownOnce) {
    ExecuteCommand(app, 59, 0);
    FormDezHex& f = Provider().DezHex();
    ASSERT_TRUE(f.Visible());
    EXPECT_EQ(f.Caption(), "Dez/Hex");
    EXPECT_TRUE(ws.IsTopMost(f));
    EXPECT_EQ(f.TextDez.ToolTipText(), "Decimal value");
    int key = 'x';
    f.TextDez.SetText("4294967296");
    f.TextDez.KeyUp(key, 0);
    EXPECT_EQ(f.TextHex.Text(), "100000000");
    f.TextHex.SetText("FF");
    f.TextHex.KeyUp(key, 0);
    EXPECT_EQ(f.TextDez.Text(), "255");

    // A second command leaves the window where the user put it.
    f.Move(100, 200);
    ExecuteCommand(app, 59, 0);
    EXPECT_EQ(f.Left(), 100);
    EXPECT_EQ(f.Top(), 200);
    // The menu's opening hides it; the fields stay for the next showing.
    app.Tools->HideConverterWindow();
    EXPECT_FALSE(f.Visible());
    ExecuteCommand(app, 59, 0);
    EXPECT_EQ(f.TextDez.Text(), "255");
    f.CommandDHExit.UserClick();
    EXPECT_FALSE(f.Visible());
}

TEST_F(Tools, TheAboutWindowOpensFromTheMenuWithTheVersion) {
    app.VersionCaption = "Zarvik 2.72a";
    std::string label, button;
    ws.OnModal("FormAbout", [&](ui::Form& f) {
        auto& about = static_cast<FormAbout&>(f);
        label = about.LabelAbout.Caption();
        button = about.CommandOK.Caption();
        about.CommandOK.UserClick();
    });
    ws.OnModal("FormMenue", [](ui::Form& f) {
        auto& menu = static_cast<FormMenue&>(f);
        menu.MenuAbout.UserClick();
        EXPECT_TRUE(menu.Visible());
        menu.MenuExit.UserClick();
    });
    app.ConfigEditor->ShowConfigMenu();
    EXPECT_EQ(ws.ModalShows(), (std::vector<std::string>{"FormMenue", "FormAbout"}));
    EXPECT_EQ(label, "Zarvik 2.72a");
    EXPECT_EQ(button, "Thank you");
    EXPECT_EQ(Provider().About().Caption(), "About Zarvik");
    EXPECT_EQ(Provider().About().CommandOK.ToolTipText(), "Nice picture, isn't it ?");
}

TEST(AboutPicture, StaysInsideItsSize) {
    ui::HeadlessWindowSystem ws;
    ui::Form f(ws, "F");
    DrawAboutPicture(f.Draw, 15, 15);
    ASSERT_FALSE(f.Draw.Ops().empty());
    for (const ui::DrawOp& op : f.Draw.Ops()) {
        for (double x : {op.x1, op.x2}) EXPECT_TRUE(x >= 0 && x <= kAboutPictureWidth * 15) << x;
        for (double y : {op.y1, op.y2}) EXPECT_TRUE(y >= 0 && y <= kAboutPictureHeight * 15) << y;
    }
}

TEST_F(Tools, IconsOfALibraryGoToTheOtherSideNumberedPastExistingFiles) {
    const std::string red = test::SolidIconImage(32, 32, 0xFFFF0000);
    dir.write("prog/PROG.EXE", test::ProgramImageWithIcons({{{32, 32, 32, red}}, {{32, 32, 32, red}}, {{32, 32, 32, red}}}));
    ReadDirectory(app, "T:\\prog");
    Select("PROG.EXE");
    ExecuteCommand(app, 94, 0);
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"PROG.EXE_0.bmp", "PROG.EXE_1.bmp", "PROG.EXE_2.bmp"}));
    EXPECT_FALSE(form.Picture1.Visible());
    // The source is no longer selected and the other side lists the new files.
    for (const DirEntry& e : app.Sides[0].DirEntries) EXPECT_EQ(e.Selected, kFalse) << e.Name;
    EXPECT_EQ(app.Sides[1].LastEntry, 2);

    Select("PROG.EXE");
    ExecuteCommand(app, 94, 0);
    EXPECT_EQ(OutFiles().size(), 6u);
    EXPECT_TRUE(OutFiles().contains("PROG.EXE_5.bmp"));

    // The bitmap is the whole box: the icon at its top left on the box's colour.
    const std::string bmp = test::ReadHostFile(dir.path() / "out" / "PROG.EXE_0.bmp");
    ASSERT_EQ(bmp.size(), 54u + 36u * 36u * 3u);
    auto pixel = [&](int x, int y) {
        const size_t at = 54 + static_cast<size_t>(35 - y) * 108 + static_cast<size_t>(x) * 3;
        return std::string(bmp, at, 3);
    };
    EXPECT_EQ(pixel(0, 0), std::string("\x00\x00\xFF", 3));
    EXPECT_EQ(pixel(31, 31), std::string("\x00\x00\xFF", 3));
    EXPECT_NE(pixel(35, 35), pixel(0, 0));
    if (test::Run("identify -version")) {
        EXPECT_TRUE(test::Run("test \"$(identify -format %wx%h '" + (dir.path() / "out" / "PROG.EXE_0.bmp").string() +
                              "')\" = 36x36"));
    }
}

TEST_F(Tools, AnIconFileGivesOneBitmapAndOtherFilesNone) {
    const auto ico = test::MakeIcoFile(dir.path() / "prog" / "pic.ico", {{16, "blue"}, {32, "red"}, {48, "lime"}});
    if (!ico) GTEST_SKIP() << "icotool or ImageMagick not installed";
    ReadDirectory(app, "T:\\prog");
    Select("pic.ico");
    ExecuteCommand(app, 94, 0);
    EXPECT_EQ(OutFiles(), (std::set<std::string>{"pic.ico_0.bmp"}));

    Select("alpha.txt");
    ExecuteCommand(app, 94, 0);
    EXPECT_EQ(OutFiles().size(), 1u);
    for (const DirEntry& e : app.Sides[0].DirEntries) EXPECT_EQ(e.Selected, kFalse) << e.Name;

    // A directory first in the selection: nothing happens, the selection stays.
    Select("sub");
    Select("pic.ico");
    ExecuteCommand(app, 94, 0);
    EXPECT_EQ(OutFiles().size(), 1u);
    int selected = 0;
    for (const DirEntry& e : app.Sides[0].DirEntries) selected += e.Selected != 0;
    EXPECT_EQ(selected, 2);
}

// A backup catalogue opened through its file type fills the output list and shows it; a file
// that is none leaves the list as it was.
TEST_F(Tools, ABackupCatalogueIsListedInTheOutputList) {
    std::string catalogue = "PC" + std::string(10, '\0') + "Monday";
    catalogue.resize(184, '\0');
    std::string file("\xDB\x00NOTES.TXT", 11);
    file.resize(30, '\0');
    dir.write("prog/monday.cat", catalogue + file);
    dir.write("prog/other.cat", "CP" + catalogue.substr(2) + file);
    app.Tools->ShowCPBackupDirectory("monday.cat");
    EXPECT_TRUE(app.Main->OutputListVisible());
    EXPECT_EQ(app.Main->OutputListLines(), (std::vector<std::string>{"Backup Name: Monday", " ", "NOTES.TXT"}));
    app.Main->HideOutputList();
    app.Tools->ShowCPBackupDirectory("T:\\prog\\other.cat");
    app.Tools->ShowCPBackupDirectory("");
    EXPECT_FALSE(app.Main->OutputListVisible());
    EXPECT_EQ(app.Main->OutputListLines(), (std::vector<std::string>{"Backup Name: Monday", " ", "NOTES.TXT"}));
}

}  // namespace
}  // namespace zarvik

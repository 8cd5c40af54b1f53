#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "dirwindows/drive_info.h"
#include "dirwindows/drive_table.h"
#include "mainwindow/draw_fixture.h"
#include "mainwindow/listing_view.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/strings.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

using test::DrawFixture;
using test::RowSpec;

// A file type per extension: ".TXT" has its own colours, ".LOG" keeps the file background.
class RowColors : public DrawFixture {
protected:
    RowColors() {
        Options& o = app.Opt;
        o.FileTypes[0] = FileTypeDef{".TXT", ".TXT: text", {}, Rgb(1, 2, 3), Rgb(200, 0, 0), {}};
        o.FileTypes[1] = FileTypeDef{".LOG", ".LOG: logs", {}, -1, Rgb(0, 0, 200), {}};
        o.FileTypeCount = 2;
        test::Install<test::ScriptedButtonBank>(app.Bank, app).On.FileTypeMatches = [this](int type, std::string_view name, std::string_view, int16_t) {
            ++lookups;
            const std::string upper = UpperCase(name);
            const std::string& key = app.Opt.FileTypes[static_cast<size_t>(type)].Pattern;
            return upper.size() >= key.size() && upper.compare(upper.size() - key.size(), key.size(), key) == 0;
        };
        Fill(0, {{"docs", true},
                 {"old", true, true},
                 {"a.txt", false, false, 10},
                 {"b.txt", false, true, 20},
                 {"c.log", false, false, 30},
                 {"d.bin", false, true, 40},
                 {"e.bin", false, false, 50, "---AC"}});
    }
    int lookups = 0;
};

TEST_F(RowColors, DirectoriesSelectionAndFileTypesGiveTheColoursOfTheTable) {
    app.VisibleRows = 7;
    app.Opt.UseFiletypeColor = 1;
    DrawRows(app, app.ActiveSide, 0);
    struct Expect {
        int row;
        ui::Color fore, back;
    };
    const Expect expected[] = {
        {0, Slot(kColorDirText), Slot(kColorDirBack)},
        {1, Slot(kColorSelectedDirText), Slot(kColorSelectedDirBack)},
        {2, ui::RGB(200, 0, 0), ui::RGB(1, 2, 3)},
        {3, ui::RGB(200, 0, 0), Slot(kColorSelectedFileBack)},  // the type's text stays
        {4, ui::RGB(0, 0, 200), Slot(kColorFileBack)},          // a type without background
        {5, Slot(kColorSelectedFileText), Slot(kColorSelectedFileBack)},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(Row(0, e.row).ForeColor(), e.fore);
        EXPECT_EQ(Row(0, e.row).BackColor(), e.back);
    }
    EXPECT_EQ(Row(0, 2).Caption().substr(0, 5), "a.txt");

    // Without the option a selected file takes the selected text colour.
    app.Opt.UseFiletypeColor = 0;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 3).ForeColor(), Slot(kColorSelectedFileText));
    // Each file's type was looked up once and then kept with the entry.
    EXPECT_EQ(app.Sides[0].DirEntries[5].FileType, kFileTypeNoMatch);
    EXPECT_EQ(app.Sides[0].DirEntries[2].FileType, 0);
    const int after = lookups;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(lookups, after);
}

TEST_F(RowColors, CompressedFilesAreTintedOnlyOnTheNtFamily) {
    app.VisibleRows = 7;
    app.Opt.Colors[kColorFileBack] = static_cast<int32_t>(ui::RGB(220, 220, 220));
    app.IsNT = kFalse;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 6).BackColor(), ui::RGB(220, 220, 220));
    app.IsNT = kTrue;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 6).BackColor(), ui::RGB(211, 211, 240));
}

TEST_F(RowColors, RowsPastTheEndAreBlankAndToolTipsFollowTheOption) {
    app.VisibleRows = 5;
    app.Opt.NoTooltipsInDirWindow = 0;
    Row(0, 4).SetCaption("stale");
    DrawRows(app, app.ActiveSide, 4);  // entries 4..6, then two rows past the end
    EXPECT_EQ(Row(0, 0).ToolTipText(), "c.log    30");
    for (int r : {3, 4}) {
        EXPECT_EQ(Row(0, r).Caption(), "");
        EXPECT_EQ(Row(0, r).ToolTipText(), "");
        EXPECT_EQ(Row(0, r).BackColor(), Slot(kColorFileBack));
    }
    app.Opt.NoTooltipsInDirWindow = 1;
    DrawRows(app, app.ActiveSide, 4);
    EXPECT_EQ(Row(0, 0).ToolTipText(), "");
}

TEST_F(RowColors, TheRowShowsItsPartOfTheLineFromTheHorizontalOffset) {
    app.HScrollPos[0] = 2;
    app.Sides[0].CharsPerRow = 4;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 0).Caption(), "cs  ");
    // The right side's labels are untouched while the left side is drawn.
    EXPECT_EQ(Row(1, 0).Caption(), "");
}

// Rows are cut and scrolled by columns: a wide character takes two, so a row of wide
// characters reaches no further than a row of narrow ones.
TEST_F(RowColors, WideCharactersTakeTwoColumnsOfTheRow) {
    Fill(0, {{"\u6F22\u5B57.txt", false, false, 10}, {"ab.txt", false, false, 10}});
    app.VisibleRows = 2;
    app.Sides[0].CharsPerRow = 5;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 0).Caption(), "\u6F22\u5B57.");
    EXPECT_EQ(Row(0, 1).Caption(), "ab.tx");
    app.HScrollPos[0] = 2;
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 0).Caption(), "\u5B57.tx");
    EXPECT_EQ(Row(0, 1).Caption(), ".txt ");
}

// A name may hold a line break or a tab on this system. The row label would break its line
// there or jump to a tab stop, so the rest of the name and the size were gone; each control
// character shows as its visible picture in the one column the row gives it.
TEST_F(RowColors, ControlCharactersOfANameShowAsPicturesInTheirColumn) {
    Fill(0, {{"new\nline.txt", false, false, 10},
             {"newXline.txt", false, false, 10},
             {"tab\tname\x7F.txt", false, false, 20},
             {"tabXnameX.txt", false, false, 20}});
    app.VisibleRows = 4;
    app.Sides[0].CharsPerRow = 40;
    auto marked = [](std::string line, std::initializer_list<const char*> pictures) {
        for (const char* picture : pictures) line.replace(line.find('X'), 1, picture);
        return line;
    };
    DrawRows(app, app.ActiveSide, 0);
    EXPECT_EQ(Row(0, 0).Caption(), marked(Row(0, 1).Caption(), {"\u240A"}));
    EXPECT_EQ(Row(0, 2).Caption(), marked(Row(0, 3).Caption(), {"\u2409", "\u2421"}));
    // The name itself is kept for every other use.
    EXPECT_EQ(app.Sides[0].DirEntries[0].Name, "new\nline.txt");
}

TEST_F(RowColors, TheRecountMarkRebuildsTheStatusLineOnce) {
    app.SelectionChanged = kTrue;
    app.Sides[0].TotalBytes = 150;
    RedrawSide(app, 0);
    const SideState& s = app.Sides[0];
    EXPECT_EQ(s.SelectedCount, 3);
    EXPECT_EQ(s.SelectedBytes, 60);
    EXPECT_EQ(app.StatusText[0].substr(0, 39), "Selected:  3 /  7  Bytes:  60 /  150  -");
    EXPECT_EQ(form.TextStatusbar.Text(), app.StatusText[0]);
    EXPECT_FALSE(IsSet(app.SelectionChanged));
    // Without the mark the counts stay as they were.
    app.Sides[0].DirEntries[0].Selected = -1;
    RedrawSide(app, 0);
    EXPECT_EQ(app.Sides[0].SelectedCount, 3);
}

TEST_F(DrawFixture, AnEmptySideShowsBlankRowsAndZeroCounts) {
    Fill(1, {});
    app.ActiveSide = 1;
    app.Sides[1].SelectedBytes = 77;  // an empty side keeps what the reader left
    app.SelectionChanged = kTrue;
    RedrawSide(app, 0);
    for (int r = 0; r < app.VisibleRows; ++r) EXPECT_EQ(Row(1, r).BackColor(), Slot(kColorFileBack));
    EXPECT_EQ(app.StatusText[1].substr(0, 34), "Selected:  0 /  0  Bytes:  77 /  0");
}

TEST_F(DrawFixture, StatusLineNamesTheDriveTheArchiveOrTheBuffer) {
    SideState& s = app.Sides[0];
    Fill(0, {{"x", false, false, 5}}, "C:\\data");
    s.FileSystemName = "ext4";
    s.DriveTotalBytes = 3221225472.0;
    s.FreeBytes = 1610612736.0;
    s.DriveType = 3;
    s.CurrentBuffer = 4;
    app.Opt.ByteDisplay = 2;
    EXPECT_EQ(BuildStatusText(app, 0),
              "Selected:  0 /  1  Bytes:  0 /  0  - Drive C: " + GetDriveName("C:\\") +
                  " - ext4 ( 3,072M)  free:  1,536M <type3> Buffer: 4");

    s.CurrentPath = "\\\\server\\share\\dir";
    EXPECT_NE(BuildStatusText(app, 0).find("  - Drive \\\\server " + GetDriveName(s.CurrentPath) + " - ext4"),
              std::string::npos);

    s.DirType = kDirTypeArchive;
    ArchiveListing& v = app.ArchiveListings[0];
    v.ArchiveType = "ISO";
    v.SectorSize = 2352;
    v.ArchiveFile = "C:\\cd.iso";
    v.ArchiveLast = 9;
    v.ArchiveSizeTotal = 123456;
    v.ArchivePath = "DOCS";
    EXPECT_EQ(BuildStatusText(app, 0).substr(33), " C:\\cd.iso( 10/ 123,456)[ISO:2352]: DOCS");

    s.DirType = kDirTypeNetworkList;
    EXPECT_EQ(BuildStatusText(app, 0).substr(33), " Buffer: 4");
}

TEST_F(DrawFixture, StatusBytesFollowTheUnitOption) {
    const struct {
        int16_t unit;
        double bytes;
        std::string text;
    } cases[] = {{0, 1536, " 1,536"}, {1, 1536, " 1K"}, {2, 1610612736.0, " 1,536M"}, {2, 1048575, " 0M"}};
    for (const auto& c : cases) {
        app.Opt.ByteDisplay = c.unit;
        EXPECT_EQ(FormatStatusBytes(app, c.bytes), c.text);
    }
}

// The drive figures through a companion that counts its questions.
struct CountingCompanion : companion::Companion {
    mutable int asked = 0;
    int16_t CDriveIsFat32(std::string_view) const override {
        ++asked;
        return companion::kFsFat32;
    }
    std::string CGetFileSystemName(std::string_view) const override { return std::string("FAT32\0junk", 10); }
    int16_t MyGetDiskFreeSpace(std::string_view, double& caller, double& total, double& free) const override {
        caller = 1;
        total = 2000;
        free = 500;
        return 1;
    }
};

TEST_F(DrawFixture, DriveFiguresAreReadAtMostEveryThreeSecondsPerRoot) {
    auto counting = std::make_shared<CountingCompanion>();
    app.Companion = counting;
    app.UseDllDiskFree = kTrue;
    Fill(0, {{"x"}}, "C:\\data");
    UpdateDriveInfo(app, 0);
    EXPECT_EQ(app.Sides[0].FileSystemName, "FAT32");
    EXPECT_EQ(app.Sides[0].FreeBytes, 500);
    EXPECT_EQ(app.Sides[0].DriveTotalBytes, 2000);
    now += 2;
    app.Sides[0].CurrentPath = "C:\\other";
    UpdateDriveInfo(app, 0);
    EXPECT_EQ(counting->asked, 1);  // same root within 3 seconds
    app.Sides[0].CurrentPath = "H:\\";
    UpdateDriveInfo(app, 0);
    EXPECT_EQ(counting->asked, 2);  // another root at once
    now += 3;
    UpdateDriveInfo(app, 0);
    EXPECT_EQ(counting->asked, 3);
    EXPECT_EQ(GetRootOfPath("\\\\srv\\share\\a\\b"), "\\\\srv\\share\\");
}

// The figures are those of the file system that holds the side's folder: a drive mapped to
// "/" holds "/proc" on a file system of its own, and a folder typed without its drive (as
// "/tmp" is typed into the path box) lies on the current folder's drive.
TEST_F(DrawFixture, DriveFiguresAreThoseOfTheFileSystemThatHoldsTheFolder) {
    const test::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    platform::SetDriveMap("R=/");
    ASSERT_TRUE(platform::SetCurrentDirectory("R:\\"));
    const auto total = [](const std::string& host) {
        struct statvfs v {};
        EXPECT_EQ(::statvfs(host.c_str(), &v), 0) << host;
        return static_cast<double>(v.f_blocks) * static_cast<double>(v.f_frsize);
    };
    ASSERT_NE(total("/"), total("/proc"));  // else the case below would show nothing
    std::string typed = dir.str();
    std::replace(typed.begin(), typed.end(), '/', '\\');
    const struct {
        std::string Path, Host;
    } cases[] = {{"R:\\", "/"}, {"R:\\proc", "/proc"}, {typed, dir.str()}, {"R:\\", "/"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        Fill(0, {{"x"}}, c.Path);
        UpdateDriveInfo(app, 0);
        EXPECT_EQ(app.Sides[0].DriveTotalBytes, total(c.Host));
        EXPECT_EQ(app.Sides[0].DriveType, static_cast<int16_t>(platform::GetDriveType("R:\\")));
        EXPECT_NE(BuildStatusText(app, 0).find(" - Drive R: "), std::string::npos) << BuildStatusText(app, 0);
    }
    platform::SetDriveMap("");
    std::filesystem::current_path(before);
}

TEST_F(DrawFixture, ProportionalRowsAlignTheSizesAndFitTheRow) {
    app.ProportionalFont = kTrue;
    app.Opt.AutoSenseNameLength = 1;
    form.LRLine[0].SetFont({"Arial", 8.25});
    form.LRLine[0].SetWidth(400);
    SideState& s = app.Sides[0];
    s.LineWidth = 200;
    const std::string a = FitProportionalLine(app, 0, "a", "10", "tail", 0, 3);
    const std::string b = FitProportionalLine(app, 0, "bbbbbb", "10", "tail", 0, 3);
    auto width = [&](const std::string& t) { return ws.TextWidthPx(form.LRLine[0].GetFont(), t); };
    // The middle parts end at about the same place.
    EXPECT_NEAR(width(a.substr(0, a.find("10") + 2)), width(b.substr(0, b.find("10") + 2)), 4);
    EXPECT_EQ(a.substr(a.size() - 6), "  tail");
    // A narrow row cuts the text to fit; an offset drops characters in front.
    form.LRLine[0].SetWidth(30);
    const std::string cut = FitProportionalLine(app, 0, "bbbbbb", "10", "tail", 2, 3);
    EXPECT_LT(width(cut), 30);
    EXPECT_EQ(cut.substr(0, 4), "bbbb");
    form.LRLine[0].SetWidth(1);
    EXPECT_EQ(FitProportionalLine(app, 0, "bbbbbb", "10", "tail", 0, 3), "");
}

TEST_F(DrawFixture, RowLabelsAreStackedUnderTheFirstOfEachSide) {
    EXPECT_TRUE(form.LRLine.Exists(99));
    EXPECT_TRUE(form.LRLine.Exists(199));
    const ui::Label& first = form.LRLine[0];
    EXPECT_DOUBLE_EQ(form.LRLine[100].Height(), first.Height());
    EXPECT_DOUBLE_EQ(form.LRLine[37].Top(), first.Top() + 37 * first.Height());
    EXPECT_DOUBLE_EQ(form.LRLine[137].Left(), form.LRLine[100].Left());
    EXPECT_DOUBLE_EQ(form.LRLine[137].Top(), form.LRLine[100].Top() + 37 * first.Height());
    EXPECT_FALSE(form.LRLine[37].Visible());
}

}  // namespace
}  // namespace zarvik

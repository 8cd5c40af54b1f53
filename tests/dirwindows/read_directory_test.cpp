// Reading a directory into a side: sorting, placement, hidden entries, the sort limit,
// the display line, failures and a large directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/fileinfo.h"
#include "shared/strings.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"
#include "ui/text_util.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::string ProgramPath(const fs::path& host) {
    auto p = platform::FromHostPath(host.string());
    EXPECT_TRUE(p.has_value()) << host;
    return p.value_or("");
}

std::vector<std::string> Shown(const App& app, int side = kLeftSide) {
    const SideState& s = app.Sides[side];
    std::vector<std::string> names;
    if (s.SideEmpty) return names;
    for (int32_t i = 0; i <= s.LastEntry; ++i) names.push_back(s.DirEntries[i].Name);
    return names;
}

void NewApp(App& app) {
    InitListings(app);
}

void SetWriteTime(const fs::path& p, int64_t secondsSince1970) {
    const platform::FileTime ft =
        static_cast<platform::FileTime>(secondsSince1970 + 11644473600LL) * 10000000ULL;
    ASSERT_TRUE(platform::SetFileTimes(ProgramPath(p), std::nullopt, std::nullopt, ft)) << p;
}

struct ReadCase {
    const char* what;
    std::function<void(const TempDir&)> make;
    int16_t sortKey;
    int16_t sortOrder;
    std::vector<std::string> expected;
};

void MixedSet(const TempDir& t) {
    for (const char* f : {"b.txt", "a.txt", "c.doc", "Z.TXT", "noext"}) t.write(f, "x");
    t.mkdir("sub.d");
    t.mkdir("alpha");
}

TEST(ReadDirectory, SortKeysAndPlacements) {
    const std::vector<ReadCase> cases = {
        {"extension groups, directories first", MixedSet, kSortByExtension, kDirsFirst,
         {"alpha", "sub.d", "noext", "c.doc", "a.txt", "b.txt", "Z.TXT"}},
        {"extension groups, files first", MixedSet, kSortByExtension, kFilesFirst,
         {"noext", "c.doc", "a.txt", "b.txt", "Z.TXT", "alpha", "sub.d"}},
        {"name, mixed", MixedSet, kSortByName, kDirsMixed,
         {"a.txt", "alpha", "b.txt", "c.doc", "noext", "sub.d", "Z.TXT"}},
        {"name, files first", MixedSet, kSortByName, kFilesFirst,
         {"a.txt", "b.txt", "c.doc", "noext", "Z.TXT", "alpha", "sub.d"}},
        {"names that differ only in case", [](const TempDir& t) {
             for (const char* f : {"abc", "ABC", "Abc", "abd"}) t.write(f);
         }, kSortByName, kDirsFirst, {"ABC", "Abc", "abc", "abd"}},
        {"size with ties by name", [](const TempDir& t) {
             t.write("b", "0123456789");
             t.write("a", "0123456789");
             t.write("c", "01234");
             t.write("d");
             t.mkdir("dir");
         }, kSortBySize, kDirsMixed, {"d", "dir", "c", "a", "b"}},
        {"date with ties by name", [](const TempDir& t) {
             SetWriteTime(t.write("x_old"), 1000000000);
             SetWriteTime(t.write("a_old"), 1000000000);
             SetWriteTime(t.write("new"), 1500000000);
             SetWriteTime(t.write("oldest"), 900000000);
         }, kSortByDate, kDirsFirst, {"oldest", "a_old", "x_old", "new"}},
        {"only . and .. is empty", [](const TempDir&) {}, kSortByName, kDirsFirst, {}},
    };
    for (const ReadCase& c : cases) {
        TempDir t;
        c.make(t);
        test::TestApp app;
    NewApp(app);
        app.Sides[0].SortKey = c.sortKey;
        app.Sides[0].SortOrder = c.sortOrder;
        ReadDirectory(app, ProgramPath(t.path()));
        EXPECT_EQ(Shown(app), c.expected) << c.what;
        EXPECT_EQ(app.Sides[0].SideEmpty, c.expected.empty() ? kTrue : kFalse) << c.what;
        EXPECT_EQ(app.Sides[0].LastEntry, std::max<int32_t>(0, static_cast<int32_t>(c.expected.size()) - 1))
            << c.what;
    }
}

TEST(ReadDirectory, WhatANewListingLooksLike) {
    TempDir t;
    t.write("one.txt", "12345");
    t.write("two.txt", "123");
    t.mkdir("dir");
    test::TestApp app;
    NewApp(app);
    app.VisibleRows = 10;
    std::vector<std::string> calls;
    test::Install<test::FakeHistories>(app.Histories, app, calls);
    test::ChangeLog changes(app);
    // A leftover state that the read must reset.
    auto& side = app.Sides[0];
    side.TopLine = 7;
    side.CursorRow = 3;
    side.DirType = kDirTypeArchive;
    side.NoWatch = kTrue;
    app.DisplayFilterActive = kTrue;
    side.SelectedCount = 4;

    const std::string path = ProgramPath(t.path());
    ReadDirectory(app, path);

    EXPECT_EQ(Shown(app), (std::vector<std::string>{"dir", "one.txt", "two.txt"}));
    EXPECT_EQ(side.CurrentPath, path);
    EXPECT_EQ(side.TopLine, 0);
    EXPECT_EQ(side.CursorRow, 0);
    EXPECT_EQ(side.DirType, kDirTypeDirectory);
    EXPECT_EQ(app.DisplayFilterActive, kFalse);
    EXPECT_EQ(side.SelectedCount, 0);  // counted for the new listing
    EXPECT_EQ(app.SelectionChanged, kFalse);
    EXPECT_EQ(side.NoWatch, kFalse);
    EXPECT_EQ(side.WatchRearm, kTrue);
    EXPECT_EQ(side.TotalBytes, 8);
    EXPECT_EQ(app.ReadCount, 3);
    EXPECT_GE(side.DirEntries.size(), 3u + 10u);
    EXPECT_EQ(calls, (std::vector<std::string>{"AddToHistory 0 " + path}));
    // The side is shown from its first entry, with its new counts and its path.
    EXPECT_EQ(changes.Lines, (std::vector<std::string>{"Counts 0", "Rows 0 @0", "Path 0"}));
    const DirEntry& d = side.DirEntries[0];
    EXPECT_EQ(d.IsDir, -1);
    EXPECT_EQ(EntrySizeText(d), "<DIR>");
    const DirEntry& f = side.DirEntries[1];
    EXPECT_EQ(f.IsDir, 0);
    EXPECT_EQ(EntrySizeText(f), "5");
    // What can be made from the rest of the record is not held: a large listing keeps one
    // record per file.
    EXPECT_TRUE(f.SizeText().empty());
    EXPECT_EQ(f.ShortName(), "one.txt");  // an 8.3 name is its own short name
    EXPECT_EQ(f.NameLength, 7);
    EXPECT_EQ(f.FileType, kFileTypeUnknown);
    EXPECT_EQ(f.Selected, 0);
    EXPECT_GT(f.Date, 40000);  // a date of this century
    // Rows past the last entry are blank.
    EXPECT_TRUE(side.DirEntries[3].Name.empty());

    // The other side is read by making it active; the first keeps its listing.
    app.ActiveSide = kRightSide;
    TempDir other;
    other.write("x");
    ReadDirectory(app, ProgramPath(other.path()));
    EXPECT_EQ(Shown(app, kRightSide), (std::vector<std::string>{"x"}));
    EXPECT_EQ(Shown(app, kLeftSide), (std::vector<std::string>{"dir", "one.txt", "two.txt"}));
}

TEST(ReadDirectory, PlaceholderPathAndDebugLog) {
    TempDir t;
    t.write("sub/file.txt");
    TempDir logDir;
    const std::string sub = ProgramPath(t.path() / "sub");
    platform::SetEnv("ZARVIK_LISTING_TEST", sub);
    test::TestApp app;
    NewApp(app);
    app.Opt.TestMode = 1;
    app.Opt.TempDir = ProgramPath(logDir.path());
    ReadDirectory(app, "*ENV_ZARVIK_LISTING_TEST:\\");
    EXPECT_EQ(app.Sides[0].CurrentPath, sub);
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"file.txt"}));
    const std::string text =
        platform::ReadWholeFile(ProgramPath(logDir.path() / "Zarvik_Debug.log")).value_or("(no log)");
    EXPECT_EQ(text, "Reading Directory " + sub + "  Side:  0\r\n" + "New Directory displayed (Path is " + sub +
                        ")  Side:  0\r\n");
}

// A link row is the link, as `ls -l` shows it: its own size, which the totals and the size
// sort take too, whatever it names (a large file, nothing at all, a read-only file); a link
// to a directory stays a directory row, entered through it.
TEST(ReadDirectory, LinkRowsShowTheLinksOwnSize) {
    TempDir t;
    fs::resize_file(t.write("big.dat"), 1 << 20);
    t.write("mid.txt", "0123456789");
    t.mkdir("dir");
    fs::permissions(t.write("locked"), fs::perms::owner_write, fs::perm_options::remove);
    fs::create_symlink("big.dat", t.path() / "big.lnk");             // 7 bytes
    fs::create_symlink("nowhere/at/all.txt", t.path() / "gone");     // 18 bytes
    fs::create_symlink("locked", t.path() / "lock.lnk");              // 6 bytes
    fs::create_directory_symlink("dir", t.path() / "dir.lnk");
    test::TestApp app;
    NewApp(app);
    app.Sides[0].SortKey = kSortBySize;
    app.Sides[0].SortOrder = kDirsFirst;
    ReadDirectory(app, ProgramPath(t.path()));
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"dir", "dir.lnk", "locked", "lock.lnk", "big.lnk", "mid.txt",
                                                    "gone", "big.dat"}));
    const SideState& side = app.Sides[0];
    EXPECT_EQ(side.TotalBytes, 6 + 7 + 10 + 18 + (1 << 20));
    const std::pair<int, const char*> rows[] = {{1, "<DIR>"}, {3, "6"}, {4, "7"}, {6, "18"}};
    for (const auto& [row, size] : rows) {
        const DirEntry& e = side.DirEntries[static_cast<size_t>(row)];
        EXPECT_EQ(EntrySizeText(e), size) << e.Name;
        EXPECT_EQ(e.AttribText().find('R'), std::string::npos) << e.Name;  // a link is never read-only
    }
}

TEST(ReadDirectory, HiddenAndSystemEntries) {
    TempDir t;
    t.write("plain");
    t.write(".hidden");
    t.write(".a_hidden_name_much_longer_than_the_column");
    t.mkdir(".hdir");
    const fs::path sys = t.write("sys");
    const bool systemBit = platform::SetFileAttributes(ProgramPath(sys), platform::kAttrSystem) &&
                           (platform::GetFileAttributes(ProgramPath(sys)).value_or(0) & platform::kAttrSystem);
    if (!systemBit) fs::remove(sys);

    test::TestApp app;
    NewApp(app);
    ReadDirectory(app, ProgramPath(t.path()));
    std::vector<std::string> all = {".hdir", ".a_hidden_name_much_longer_than_the_column", ".hidden", "plain"};
    if (systemBit) all.push_back("sys");
    EXPECT_EQ(Shown(app), all);
    EXPECT_EQ(app.Sides[0].DirEntries[2].AttribText(), "-H-A ");  // a file without DOS bits is "archive"

    app.Opt.HideSystemFiles = 1;
    ReadDirectory(app, ProgramPath(t.path()));
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"plain"}));
    // The longest name was not listed, but it still counted for the name column.
    EXPECT_EQ(app.LongestName, 42);
    if (!systemBit) GTEST_SKIP() << "no extended attributes here: the system bit was not tried";
}

TEST(ReadDirectory, SortLimitBoundary) {
    TempDir t;
    for (const char* f : {"m", "c", "x", "a", "q", "e", "z", "b"}) t.write(f);
    std::vector<platform::FindData> raw;
    ASSERT_TRUE(platform::FindFiles(ProgramPath(t.path()), "*.*", raw));
    std::vector<std::string> readOrder;
    for (auto& fd : raw) readOrder.push_back(fd.Name);
    std::vector<std::string> sorted = readOrder;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_NE(readOrder, sorted) << "the file system lists these in name order; the case shows nothing";

    test::TestApp app;
    NewApp(app);
    app.Opt.SortLimit = 8;  // a listing of exactly the limit stays as read
    ReadDirectory(app, ProgramPath(t.path()));
    EXPECT_EQ(Shown(app), readOrder);
    app.Opt.SortLimit = 9;  // one entry fewer than the limit is sorted
    ReadDirectory(app, ProgramPath(t.path()));
    EXPECT_EQ(Shown(app), sorted);
    app.Opt.SortLimit = 0;  // no limit
    app.Sides[0].SortKey = kSortNone;
    ReadDirectory(app, ProgramPath(t.path()));
    EXPECT_EQ(Shown(app), readOrder);
}

TEST(ReadDirectory, FilterBoxKeepsDirectoriesAndMatchingFiles) {
    TempDir t;
    t.write("a.txt");
    t.write("b.doc");
    t.mkdir("d.doc");
    test::TestApp app;
    NewApp(app);
    app.Opt.FilterPattern = "*.txt";
    std::vector<std::string> asked;
    app.Switches.Filter = true;
    test::Install<test::FakeFileOperations>(app.FileOps, app).Filter = [&](std::string_view path,
                                                                           std::string_view filter) {
        asked.emplace_back(path);
        EXPECT_EQ(filter, "*.txt");
        return path.ends_with(".txt");
    };
    ReadDirectory(app, ProgramPath(t.path()));
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"d.doc", "a.txt"}));
    EXPECT_EQ(asked.size(), 2u);  // directories are not asked about
    for (const auto& p : asked) EXPECT_TRUE(p.starts_with(ProgramPath(t.path()))) << p;
}

// Reads a directory that cannot be listed over a side that showed a selected entry.
void ExpectEmptyListingUnder(const std::string& path) {
    test::TestApp app;
    NewApp(app);
    app.Sides[0].DirEntries[0].Name = "old";
    app.Sides[0].DirEntries[0].Selected = -1;
    app.Sides[0].LastEntry = 0;
    ReadDirectory(app, path);
    EXPECT_EQ(app.Sides[0].SideEmpty, kTrue) << path;
    EXPECT_EQ(app.Sides[0].LastEntry, 0) << path;
    EXPECT_EQ(app.Sides[0].CurrentPath, path) << path;
    EXPECT_EQ(FirstSelected(app, 0), -1) << path;
    EXPECT_EQ(EntryName(app, 0), "") << path;
    EXPECT_EQ(app.Sides[0].TotalBytes, 0) << path;
}

TEST(ReadDirectory, MissingDirectoryGivesAnEmptyListing) {
    TempDir t;
    ExpectEmptyListingUnder(ProgramPath(t.path() / "missing"));
    t.write("plain-file");
    ExpectEmptyListingUnder(ProgramPath(t.path() / "plain-file"));
    ExpectEmptyListingUnder("\\\\nowhere\\share\\dir");  // a network path that is not reachable
}

TEST(ReadDirectory, UnreadableDirectoryGivesAnEmptyListing) {
    TempDir t;
    t.write("locked/inside");
    const fs::path locked = t.path() / "locked";
    fs::permissions(locked, fs::perms::none);
    std::vector<platform::FindData> probe;
    const bool stillReadable = platform::FindFiles(ProgramPath(locked), "*.*", probe);
    if (!stillReadable) ExpectEmptyListingUnder(ProgramPath(locked));
    fs::permissions(locked, fs::perms::owner_all);
    if (stillReadable) GTEST_SKIP() << "directory modes do not restrict this user";
}

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

TEST(ReadDirectory, NamesThatAreNotUtf8AreShownAndReachable) {
    TempDir t;
    std::ofstream(t.path() / "bad\xff\xfe.txt") << "data";
    test::TestApp app;
    NewApp(app);
    ReadDirectory(app, ProgramPath(t.path()));
    ASSERT_EQ(app.Sides[0].LastEntry, 0);
    ASSERT_EQ(app.Sides[0].SideEmpty, kFalse);
    const DirEntry& e = app.Sides[0].DirEntries[0];
    EXPECT_TRUE(ValidUtf8(e.Name)) << e.Name;
    EXPECT_TRUE(ValidUtf8(EntryLine(e)));
    EXPECT_EQ(EntrySizeText(e), "4");
    EXPECT_TRUE(platform::PathExists(app.Sides[0].CurrentPath + "\\" + e.Name));
}

TEST(DisplayLine, NormalAndWidenedLayouts) {
    TempDir t;
    t.write("name.txt", std::string(1234567, 'x'));
    const std::string longName(40, 'L');
    t.write(longName);
    const std::string path = ProgramPath(t.path());

    test::TestApp app;
    NewApp(app);
    app.Opt.EnableKSeparators = 1;
    app.Sides[0].SortKey = kSortBySize;
    ReadDirectory(app, path);
    ASSERT_EQ(Shown(app), (std::vector<std::string>{longName, "name.txt"}));
    {
        const DirEntry& e = app.Sides[0].DirEntries[1];
        const std::string line = EntryLine(e);
        const std::string size = FormatNumberText("1234567");
        EXPECT_EQ(line.size(), 85u);  // widest row (35) + 50
        EXPECT_EQ(line.substr(0, 8), "name.txt");
        EXPECT_EQ(line.substr(31 - size.size(), size.size()), size);  // ends in column 31
        EXPECT_EQ(line.substr(32, 5), std::string(e.AttribText()));
        const std::string date = DateTimeText(e.Date);
        EXPECT_EQ(date.size(), 19u);
        EXPECT_EQ(line.substr(38, 19), date);
        // A long name is cut to the column.
        EXPECT_EQ(EntryLine(app.Sides[0].DirEntries[0]).substr(0, 26), std::string(25, 'L') + " ");
        EXPECT_EQ(app.Sides[0].NameColumn, 25);

        // Lines are composed when drawn, but with the columns and options of the read:
        // what changes afterwards shows only after the next read.
        const std::string before = line;
        app.Opt.EnableKSeparators = 0;
        app.Opt.UseDOS83Names = 1;
        app.Sides[0].DisplayWidth = 12;
        app.Sides[0].CharsPerRow = 80;
        EXPECT_EQ(EntryLine(e), before);
        app.Opt.UseDOS83Names = 0;
        app.Sides[0].DisplayWidth = 25;
        app.Sides[0].CharsPerRow = 35;
    }

    app.Opt.AutoSenseNameLength = 1;
    ReadDirectory(app, path);
    EXPECT_EQ(app.Sides[0].NameColumn, 40);
    {
        const DirEntry& e = app.Sides[0].DirEntries[1];
        const std::string line = EntryLine(e);
        EXPECT_EQ(line.size(), 74u);  // longest name (40) + 34
        EXPECT_EQ(line.substr(0, 9), "name.txt ");
        EXPECT_EQ(line.substr(43, 7), "1234567");  // no separators, ends in column 50
        EXPECT_EQ(line.substr(52, 4), std::string(e.AttribText().substr(0, 4)));
        // The date starts in column 58 and is cut where the line ends.
        EXPECT_EQ(line.substr(57), DateTimeText(e.Date).substr(0, 17));
        EXPECT_EQ(EntryLine(app.Sides[0].DirEntries[0]).substr(0, 40), longName);
    }
}

TEST(DisplayLine, SizeWiderThanItsRoomLosesNoDigit) {
    test::TestApp app;
    NewApp(app);
    app.Opt.EnableKSeparators = 1;
    DirEntry e;
    e.Name = "big.iso";
    e.SizeText() = "123456789012";
    e.Attrib = {'-', '-', '-', 'A', ' '};
    std::string line;
    BuildDisplayLine(app, e, 2, line);
    const std::string size = FormatNumberText("123456789012");
    ASSERT_GT(size.size(), 8u);  // more than the 2 + 6 columns it may take
    EXPECT_EQ(line.substr(0, size.size()), size);
    EXPECT_EQ(line.substr(size.size(), 6), " ---A ");
}

// The size column stands in the same column whatever characters the name holds: wide
// characters take two columns, combining marks none.
TEST(DisplayLine, WideAndCombiningCharactersKeepTheColumnsInLine) {
    test::TestApp app;
    NewApp(app);
    const std::vector<std::string> names = {
        "plain.txt",
        "\xE6\x96\x87\xE5\xAD\x97.txt",   // two CJK ideographs
        "cafe\xCC\x81.txt",                   // e and a combining acute accent
        "\xF0\x9F\x98\x80.txt",             // an emoji
    };
    std::vector<int> sizeColumn;
    for (const std::string& name : names) {
        DirEntry e;
        e.Name = name;
        e.SizeText() = "4321";
        std::string line;
        BuildDisplayLine(app, e, 20, line);
        const size_t at = line.find("4321");
        ASSERT_NE(at, std::string::npos) << name;
        sizeColumn.push_back(ui::DisplayColumns(std::string_view(line).substr(0, at)));
    }
    for (size_t i = 1; i < names.size(); ++i) EXPECT_EQ(sizeColumn[i], sizeColumn[0]) << names[i];
    EXPECT_EQ(CharCount("\xE6\x96\x87x\xCC\x81"), 3);
}

TEST(DisplayLine, DateText) {
    EXPECT_EQ(DateTimeText(0), "1899-12-30");
    EXPECT_EQ(DateTimeText(45000.5), "2023-03-15 12:00:00");
    EXPECT_EQ(DateTimeText(45000 + 1.0 / 86400), "2023-03-15 00:00:01");
}

// Fills read-buffer entries 1..n as a reader other than the directory reader does.
void FillReadBuffer(App& app, const std::vector<std::pair<std::string, bool>>& rows) {
    StartReadBuffer(app);
    int32_t i = 1;
    for (const auto& [name, dir] : rows) {
        DirEntry& e = app.ReadBuffer[i++];
        e = DirEntry{};
        e.Name = name;
        e.IsDir = dir ? -1 : 0;
        e.Size = static_cast<double>(name.size());
    }
}

TEST(ShowNewDirectory, PartialRangeKeepsTheRestInPlace) {
    const std::vector<std::pair<std::string, bool>> rows = {
        {"e", false}, {"dd", false}, {"c", true}, {"b", false}, {"a", false}};
    struct Case {
        int16_t order;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{kDirsMixed, {"e", "b", "c", "dd", "a"}},
                          Case{kDirsFirst, {"e", "c", "b", "dd", "a"}},
                          Case{kFilesFirst, {"e", "b", "dd", "c", "a"}}}) {
        test::TestApp app;
    NewApp(app);
        app.Sides[0].SortOrder = c.order;
        FillReadBuffer(app, rows);
        ShowNewDirectory(app, 6, 2, 4);
        EXPECT_EQ(Shown(app), c.expected) << c.order;
    }
}

TEST(ShowNewDirectory, DiskImageKeepsItsOrderByName) {
    const std::vector<std::pair<std::string, bool>> rows = {{"zz", false}, {"a", false}, {"mmm", false}};
    test::TestApp app;
    NewApp(app);
    app.Sides[0].DirType = kDirTypeArchive;
    app.ArchiveListings[0].KeepsListedOrder = true;
    FillReadBuffer(app, rows);
    ShowNewDirectory(app, 4);
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"zz", "a", "mmm"}));
    app.Sides[0].SortKey = kSortBySize;
    FillReadBuffer(app, rows);
    ShowNewDirectory(app, 4);
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"a", "zz", "mmm"}));
    app.Sides[0].SortKey = kSortByName;
    app.ArchiveListings[0].KeepsListedOrder = false;
    FillReadBuffer(app, rows);
    ShowNewDirectory(app, 4);
    EXPECT_EQ(Shown(app), (std::vector<std::string>{"a", "mmm", "zz"}));
}

TEST(ReadDirectory, HundredThousandEntries) {
    TempDir t;
    constexpr int kCount = 100000;
    // Hard links to a few files: a name costs one system call, and the listing cannot tell.
    const fs::path seeds[] = {t.write("seed/1"), t.write("seed/2"), t.write("seed/3"), t.write("seed/4")};
    for (int i = 0; i < kCount; ++i) {
        fs::create_hard_link(seeds[i % 4], t.path() / ("f" + std::to_string((i * 7919) % kCount) + (i % 3 ? ".txt" : ".dat")));
    }
    test::TestApp app;
    NewApp(app);
    app.VisibleRows = 30;
    ReadDirectory(app, ProgramPath(t.path()));
    const SideState& s = app.Sides[0];
    ASSERT_EQ(s.LastEntry, kCount);  // and the directory "seed", placed first
    EXPECT_EQ(s.DirEntries[0].Name, "seed");
    EXPECT_TRUE(std::is_sorted(s.DirEntries.begin() + 1, s.DirEntries.begin() + kCount + 1,
                               [](const DirEntry& a, const DirEntry& b) {
                                   const std::string ua = UpperCase(a.Name), ub = UpperCase(b.Name);
                                   return ua != ub ? ua < ub : a.Name < b.Name;
                               }));
    std::vector<std::string> names;
    for (int i = 1; i <= kCount; ++i) names.push_back(s.DirEntries[i].Name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());  // nothing lost or doubled
    // The records were made in the room the count of names gave, never moved into a larger
    // one: the listing holds no room for records the directory does not have.
    EXPECT_LE(s.DirEntries.capacity(), static_cast<size_t>(kCount + 1) + 30 + 16);
}

// What a side shows of each entry: the name and the whole display line.
std::vector<std::string> ShownLines(const App& app, int side) {
    const SideState& s = app.Sides[side];
    std::vector<std::string> lines;
    if (s.SideEmpty) return lines;
    for (int32_t i = 0; i <= s.LastEntry; ++i) lines.push_back(EntryLine(s.DirEntries[i]));
    return lines;
}

// The second side in the same directory, with the same name column, lists it from the read
// of the first: it shows what a read of its own shows by its own sort settings, and the
// name written meanwhile proves nothing was read again. Anything else reads as usual and
// leaves the held read alone. Each side then goes on with its own listing.
TEST(ReadDirectory, ASharedReadListsTheSameDirectoryForASecondSide) {
    // The first side sorts by name, directories first.
    struct Case {
        const char* what;
        bool otherDirectory;
        int16_t nameWidth;  // of the second side; the first has 25
        int16_t sortKey, sortOrder;  // of the second side
        bool fromTheFirstRead;
        bool keptAfter;  // the first read is still held after the second side's
    };
    const Case cases[] = {
        {"the same directory and column", false, 25, kSortBySize, kFilesFirst, true, false},
        {"the same order too", false, 25, kSortByName, kDirsFirst, true, false},
        {"another order by extension", false, 25, kSortByExtension, kDirsMixed, true, false},
        // The first side's order is no longer the directory's own.
        {"the directory's own order", false, 25, kSortNone, kDirsFirst, false, false},
        {"another name column", false, 30, kSortBySize, kFilesFirst, false, true},
        {"another directory", true, 25, kSortBySize, kFilesFirst, false, true},
    };
    for (const Case& c : cases) {
        TempDir t;
        MixedSet(t);
        t.write("a name longer than the name column.txt", "0123456789");
        t.write("big", std::string(5000, 'x'));
        TempDir elsewhere;
        elsewhere.write("only-here");
        const std::string first = ProgramPath(t.path());
        const std::string second = c.otherDirectory ? ProgramPath(elsewhere.path()) : first;
        auto setUp = [&](App& app) {
            NewApp(app);
            app.VisibleRows = 5;
            app.Opt.AutoSenseNameLength = 1;
            app.Sides[kLeftSide].SortKey = c.sortKey;
            app.Sides[kLeftSide].SortOrder = c.sortOrder;
            app.Sides[kLeftSide].DisplayWidth = c.nameWidth;
        };
        test::TestApp own;
        setUp(own);
        ReadDirectory(own, second);

        test::TestApp app;
        setUp(app);
        DirectoryRead shared;
        app.ActiveSide = kRightSide;
        ReadDirectory(app, first, &shared);
        EXPECT_EQ(shared.Path, first) << c.what;
        t.write("written meanwhile");
        app.ActiveSide = kLeftSide;
        ReadDirectory(app, second, &shared);

        EXPECT_EQ(shared.Path.empty(), !c.keptAfter) << c.what;
        const std::vector<std::string> left = Shown(app, kLeftSide);
        EXPECT_EQ(std::count(left.begin(), left.end(), "written meanwhile"),
                  c.fromTheFirstRead || c.otherDirectory ? 0 : 1)
            << c.what;
        if (!c.fromTheFirstRead && !c.otherDirectory) {
            // What a read of its own shows, now with the file written meanwhile.
            test::TestApp again;
            setUp(again);
            ReadDirectory(again, second);
            EXPECT_EQ(left, Shown(again, kLeftSide)) << c.what;
        }
        if (c.fromTheFirstRead) {
            EXPECT_EQ(left, Shown(own, kLeftSide)) << c.what;
            EXPECT_EQ(ShownLines(app, kLeftSide), ShownLines(own, kLeftSide)) << c.what;
            EXPECT_EQ(app.Sides[kLeftSide].NameColumn, own.Sides[kLeftSide].NameColumn) << c.what;
            EXPECT_EQ(app.Sides[kLeftSide].TotalBytes, own.Sides[kLeftSide].TotalBytes) << c.what;
            EXPECT_EQ(app.Sides[kLeftSide].CurrentPath, first) << c.what;
        }
        EXPECT_EQ(Shown(app, kRightSide),
                  (std::vector<std::string>{"alpha", "sub.d", "a name longer than the name column.txt", "a.txt",
                                            "b.txt", "big", "c.doc", "noext", "Z.TXT"}))
            << c.what;

        // Reading one side again leaves the other as it was.
        app.ActiveSide = kLeftSide;
        ReadDirectory(app, first);
        const std::vector<std::string> reread = Shown(app, kLeftSide);
        EXPECT_EQ(std::count(reread.begin(), reread.end(), "written meanwhile"), 1) << c.what;
        const std::vector<std::string> right = Shown(app, kRightSide);
        EXPECT_EQ(std::count(right.begin(), right.end(), "written meanwhile"), 0) << c.what;
    }
}

// A read that takes a while lets the window system draw now and then, without reading the
// clock at every entry, and lists the same entries as a read with no windows at all.
TEST(ReadDirectory, KeepsTheWindowsDrawnWhileItReads) {
    TempDir t;
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) t.write("f" + std::to_string(i) + (i % 2 ? ".txt" : ""));
    t.mkdir("sub");
    // Every look at the clock finds 20 ms gone.
    struct SteppingClock final : Clock {
        double TimeOfDay() const override { return now; }
        double Seconds() const override {
            ++reads;
            return now += 0.02;
        }
        mutable double now = 36000;
        mutable int reads = 0;
    };
    ui::HeadlessWindowSystem windows;
    test::TestApp app;
    NewApp(app);
    const std::string path = ProgramPath(t.path());
    ReadDirectory(app, path);
    const std::vector<std::string> unattended = Shown(app);
    ASSERT_EQ(unattended.size(), kCount + 1u);

    auto& clock = test::Install<SteppingClock>(app.Clock);
    app.Windows = &windows;
    std::vector<int32_t> shownAt;  // the entries shown on the side whenever it is drawn
    windows.OnKeepDrawn([&] { shownAt.push_back(app.Sides[0].LastEntry); });
    ReadDirectory(app, path);
    EXPECT_EQ(Shown(app), unattended);
    EXPECT_GE(windows.KeepDrawnCount(), 3);
    EXPECT_LT(clock.reads, kCount / 10);  // not once an entry: the read is not slowed down
    // The side shows its listing only once the read is over.
    EXPECT_EQ(shownAt, std::vector<int32_t>(shownAt.size(), kCount));
}

}  // namespace
}  // namespace zarvik

// One folder of an archive shown as a directory: which entries a folder shows, the row
// layout, and the stack of nested archives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_bytes.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "platform/filesystem.h"
#include "shared/strings.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/text_util.h"

namespace zarvik {
namespace {

struct Shown {
    std::string name;
    bool folder;
    bool operator==(const Shown&) const = default;
};

// Names ending in "|" stand for entries their reader flagged as folders.
std::vector<Shown> Filter(const std::vector<std::string>& names, const std::string& folder) {
    std::vector<ArchiveEntry> entries;
    for (const std::string& n : names) {
        ArchiveEntry e;
        e.IsDir = n.ends_with('|') ? kTrue : kFalse;
        e.Name = n.substr(0, n.size() - (e.IsDir != 0 ? 1 : 0));
        e.UpperName = UpperCase(e.Name);
        entries.push_back(e);
    }
    GetNameFromArchivePath(entries, static_cast<int32_t>(entries.size()) - 1, folder);
    std::vector<Shown> out;
    for (const ArchiveEntry& e : entries)
        if (e.ShownLength > 0)
            out.push_back({e.Name.substr(folder.size(), static_cast<size_t>(e.ShownLength)), e.ShownAsFolder});
    return out;
}

// Members directly in the folder are rows; a deeper member makes one folder row per name,
// whether or not the archive holds the folder itself. Names that differ only in case are rows
// of their own, each showing its own members; a folder no member names as written is found
// without case.
TEST(FolderFilter, EntriesOfAFolderAndTheFoldersBelowIt) {
    const std::vector<std::string> names = {"a/b.txt", "a/c/d.txt", "A/C/e.txt", "top.txt",
                                            "docs/", "docs/x", "a/c/", "/abs"};
    struct Case {
        std::string folder;
        std::vector<Shown> rows;
    };
    const Case cases[] = {
        {"", {{"a", true}, {"A", true}, {"top.txt", false}, {"docs", true}, {"/abs", false}}},
        {"a/", {{"b.txt", false}, {"c", true}}},
        {"A/", {{"C", true}}},
        {"a/c/", {{"d.txt", false}}},
        {"A/C/", {{"e.txt", false}}},
        {"a/C/", {{"d.txt", false}, {"e.txt", false}}},
        {"DOCS/", {{"x", false}}},
        {"none/", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Filter(names, c.folder), c.rows) << c.folder;
    EXPECT_EQ(Filter({"zip|", "zip/a", "b/x", "b|"}, ""), (std::vector<Shown>{{"zip", false}, {"b", true}}));
    // An empty folder stored as written is shown empty, not with its namesake's members.
    EXPECT_EQ(Filter({"docs/", "DOCS/x"}, "docs/"), std::vector<Shown>{});
    EXPECT_EQ(Filter({"docs/", "DOCS/x"}, "DOCS/"), (std::vector<Shown>{{"x", false}}));
}

class ArchiveView : public ::testing::Test {
protected:
    ArchiveView() {
        platform::SetDriveMap("T=" + dir.str());
        dir.mkdir("tmp");
        app.Opt.TempDir = "T:\\tmp";
        app.Sides[0].CurrentPath = "T:\\";
        app.Sides[0].DisplayWidth = 25;
    }
    ~ArchiveView() override { platform::SetDriveMap(""); }

    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const SideState& s = app.Sides[0];
        if (IsSet(s.SideEmpty)) return rows;
        for (int32_t i = 0; i <= s.LastEntry; ++i) {
            const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
            rows.push_back(e.Name + (IsSet(e.IsDir) ? "/" : ""));
        }
        return rows;
    }
    void Open(const std::string& file, const std::string& folder = "") {
        std::string name = file;
        ReadArchive(app, name);
        app.ArchiveListings[0].ArchiveFile = name;
        app.ArchiveListings[0].ArchivePath = folder;
        DisplayArchiveInWindow(app, folder);
    }

    test::TempDir dir;
    test::TestApp app;
};

// With a name column of 25: the size text in 27..31, "/" in 33, the packed size in 41..44,
// the info from 46; a folder row " <DIR>" in 26..31 and nothing after; a long name cut.
TEST_F(ArchiveView, RowLayoutAtWidth25) {
    app.Sides[0].CharsPerRow = 35;
    AddArchiveRow(app, 1, "file.txt", 0, 1234, 567, "info text that is longer than twenty");
    AddArchiveRow(app, 2, "folder", -1, 0, 0, "");
    AddArchiveRow(app, 3, std::string(30, 'n'), 0, 1, 2, "");
    AddArchiveRow(app, 4, "huge", 0, 123456789, 0, "");
    const std::string& file = *app.ReadBuffer[1].Line();
    EXPECT_EQ(file.size(), 75u);
    EXPECT_EQ(file.substr(0, 25), "file.txt" + std::string(17, ' '));
    EXPECT_EQ(file.substr(25, 6), "  1234");
    EXPECT_EQ(file.substr(31, 2), " /");
    EXPECT_EQ(file.substr(33, 11), "        567");
    EXPECT_EQ(file.substr(44, 21), " info text that is lo");
    EXPECT_EQ(*app.ReadBuffer[1].SizeText(), " 1234");
    const std::string& folder = *app.ReadBuffer[2].Line();
    EXPECT_EQ(folder.substr(25), " <DIR>" + std::string(44, ' '));
    EXPECT_EQ(*app.ReadBuffer[2].SizeText(), "<DIR>");
    EXPECT_EQ(app.ReadBuffer[3].Line()->substr(0, 26), std::string(25, 'n') + " ");
    EXPECT_EQ(app.ReadBuffer[3].Name, std::string(30, 'n'));
    // A size text wider than its six columns covers the end of the name column.
    EXPECT_EQ(app.ReadBuffer[4].Line()->substr(0, 31), "huge" + std::string(17, ' ') + " 123456789");
    app.Opt.EnableKSeparators = 1;
    AddArchiveRow(app, 5, "k", 0, 1234, 1, "");
    EXPECT_EQ(app.ReadBuffer[5].Line()->substr(25, 6), " 1,234");
    // A wide character takes two columns, so the size stays in its columns after such a name;
    // one that would straddle the column's end is left out.
    const std::string wide = "\u6F22\u5B57";  // two characters, four columns
    AddArchiveRow(app, 6, wide + ".txt", 0, 7, 1, "");
    EXPECT_EQ(ui::DisplayColumns(app.ReadBuffer[6].Line()->substr(0, app.ReadBuffer[6].Line()->find("7 /"))), 30);
    AddArchiveRow(app, 7, std::string(24, 'w') + wide, 0, 7, 1, "");
    EXPECT_EQ(app.ReadBuffer[7].Line()->substr(0, 31), std::string(24, 'w') + "      7");
}

// A TAR shown folder by folder: "docs" and "DOCS/" show the same rows without the prefix;
// folders from deeper members are directory rows.
TEST_F(ArchiveView, TarFoldersAreShownAsDirectories) {
    dir.write("t.tar", test::TarMember("docs/readme.txt", 10) + test::TarMember("docs/img/a.png", 3) +
                           test::TarMember("top.txt", 1) + test::TarEnd());
    Open("t.tar");
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"docs/", "top.txt"}));
    for (const char* folder : {"docs", "DOCS/"}) {
        DisplayArchiveInWindow(app, folder);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"img/", "readme.txt"})) << folder;
    }
}

// An image listing is shown whole whatever folder is asked, its "/" names as directories.
TEST_F(ArchiveView, ImageListingIsShownWhole) {
    ArchiveListing& v = app.ArchiveListings[0];
    v.ArchiveType = "ISO";
    v.ArchiveLast = 0;
    int32_t count = 0;
    AddArchiveEntry(app, count, "SUB/", 0, 0, " 4096", 4, 0);
    AddArchiveEntry(app, count, "FILE.TXT", 100, 5, " 8192", 8, 0);
    v.ArchiveLast = count - 1;
    DisplayArchiveInWindow(app, "ELSEWHERE");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"SUB/", "FILE.TXT"}));
    EXPECT_EQ(app.ArchiveEntries[0][1].ImageOffsetLow, 8192);
    EXPECT_EQ(app.ArchiveEntries[0][1].Info, "");
}

// An inner TAR opened from the outer one's "docs" folder: pop reads the outer archive again,
// shows "docs" and deletes the extracted copy unless extracted files are kept; clear deletes
// every level's copy under the same rule.
TEST_F(ArchiveView, NestingStackPushPopAndClear) {
    const std::string inner = test::TarMember("deep.txt", 4) + test::TarEnd();
    dir.write("outer.tar", test::TarMember("docs/inner.tar", inner.size()) + test::TarMember("docs/b", 1) +
                               test::TarEnd());
    for (int16_t keep : {0, 1}) {
        SCOPED_TRACE(keep);
        app.Opt.KeepExtracted = keep;
        const auto copy = dir.write("tmp/docs/inner.tar", inner);
        Open("outer.tar", "docs");
        ArchiveNestingStack(app, 0, kNestClear, "", "", "");
        ArchiveNestingStack(app, 0, kNestPush, "", "", "");
        ArchiveNestingStack(app, 0, kNestFill, "T:\\tmp\\docs\\inner.tar", "T:\\outer.tar", "docs");
        Open("T:\\tmp\\docs\\inner.tar");
        EXPECT_EQ(Rows(), (std::vector<std::string>{"deep.txt"}));
        ASSERT_EQ(app.NestedArchives[0].size(), 1u);

        ArchiveNestingStack(app, 0, kNestPop, "", "", "");
        EXPECT_TRUE(app.NestedArchives[0].empty());
        EXPECT_EQ(app.ArchiveListings[0].ArchiveFile, "T:\\outer.tar");
        EXPECT_EQ(app.ArchiveListings[0].ArchivePath, "docs");
        EXPECT_EQ(Rows(), (std::vector<std::string>{"b", "inner.tar"}));
        EXPECT_EQ(std::filesystem::exists(dir.path() / "tmp/docs"), keep == 1);

        const auto second = dir.write("tmp/x/y/second.tar", inner);
        ArchiveNestingStack(app, 0, kNestPush, "", "", "");
        ArchiveNestingStack(app, 0, kNestFill, "T:\\tmp\\x\\y\\second.tar", "T:\\outer.tar", "");
        ArchiveNestingStack(app, 0, kNestClear, "", "", "");
        EXPECT_TRUE(app.NestedArchives[0].empty());
        EXPECT_EQ(std::filesystem::exists(second), keep == 1);
        EXPECT_EQ(std::filesystem::exists(dir.path() / "tmp/x"), keep == 1);
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "tmp"));
        std::filesystem::remove_all(dir.path() / "tmp/x");
        std::filesystem::remove_all(dir.path() / "tmp/docs");
    }
}

// An inner archive of an image was extracted without its folders: its copy is rebased.
TEST_F(ArchiveView, ImageLevelsAreRebasedToTheTemporaryDirectory) {
    app.ArchiveListings[0].ArchiveType = "ISO";
    ArchiveNestingStack(app, 0, kNestPush, "", "", "");
    ArchiveNestingStack(app, 0, kNestFill, "T:\\tmp\\SUB\\DIR\\INNER.ZIP", "T:\\disc.iso", "SUB/DIR");
    EXPECT_EQ(app.NestedArchives[0].back().ExtractedPath, "T:\\tmp\\INNER.ZIP");
}

// Only what lies below the base is deleted.
TEST_F(ArchiveView, DeleteDirectoryChainStaysBelowTheBase) {
    const auto outside = dir.write("keep/file", "k");
    const auto inside = dir.write("tmp/a/file", "x");
    for (const char* path : {"T:\\keep\\file", "T:\\tmp\\..\\keep\\file", "T:\\tmp", "T:\\tmpx\\file"})
        DeleteDirectoryChain(path, "T:\\tmp");
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(inside));
    DeleteDirectoryChain("T:\\tmp\\a\\file", "T:\\tmp");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "tmp/a"));
}

}  // namespace
}  // namespace zarvik

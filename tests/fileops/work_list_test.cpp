// Selections made into work lists: order and targets, clusters, the filter, full-path
// windows, growth, symbolic links, and the next-file step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <sys/stat.h>

#include "fileops/work_list.h"
#include "fileops_fixture.h"
#include "platform/filesystem.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

using WorkList = FileOpsTest;

TEST_F(WorkList, ADirectoryIsFollowedByEverythingBelowItBeforeTheNextRow) {
    tree.write("src/a/f1", "12345");
    tree.write("src/a/sub/g1", "123");
    tree.write("src/z.txt", "1");
    tree.write("src/unselected.txt", "1");
    ShowBoth();
    Select({"a", "z.txt"});
    CollectSelectionForOperation(app);

    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 5u);
    EXPECT_EQ(jobs[0], std::make_pair(std::string("S:\\a"), std::string("D:\\a")));
    // The level's own entries come in the platform's order, then the subdirectory's.
    const std::set<std::pair<std::string, std::string>> level = {jobs[1], jobs[2]};
    EXPECT_EQ(level, (std::set<std::pair<std::string, std::string>>{{"S:\\a\\f1", "D:\\a\\f1"},
                                                                    {"S:\\a\\sub", "D:\\a\\sub"}}));
    EXPECT_EQ(jobs[3], std::make_pair(std::string("S:\\a\\sub\\g1"), std::string("D:\\a\\sub\\g1")));
    EXPECT_EQ(jobs[4], std::make_pair(std::string("S:\\z.txt"), std::string("D:\\z.txt")));

    const CopyListEntry& dir = app.CopyList[0];
    EXPECT_EQ(dir.Size, kDirectorySize);
    EXPECT_EQ(dir.TopLevel, kTrue);
    EXPECT_EQ(app.CopyList[3].Size, 3);
    EXPECT_EQ(app.CopyList[3].TopLevel, kFalse);
    EXPECT_EQ(app.CopyList[3].WindowIndex, dir.WindowIndex);  // found below the directory's row
    EXPECT_EQ(app.CopyList[4].TopLevel, kTrue);
}

TEST_F(WorkList, NothingSelectedGivesAnEmptyList) {
    tree.write("src/f", "x");
    ShowBoth();
    CollectSelectionForOperation(app);
    EXPECT_EQ(app.CopyListLast, -1);
}

TEST_F(WorkList, ClustersOnEachSidesDrive) {
    tree.write("src/zero");
    tree.write("src/one", std::string(4096, 'x'));
    tree.write("src/more", std::string(4097, 'x'));
    tree.mkdir("src/emptydir");
    ShowBoth();
    app.Sides[0].ClusterSize = 4096;
    app.Sides[1].ClusterSize = 512;
    struct Case {
        const char* row;
        double left, right;
    };
    for (const Case& c : {Case{"zero", 0, 0}, Case{"one", 1, 8}, Case{"more", 2, 9}, Case{"emptydir", 1, 1}}) {
        SCOPED_TRACE(c.row);
        for (DirEntry& e : app.Sides[0].DirEntries) e.Selected = kFalse;
        Select({c.row});
        CollectSelectionForOperation(app);
        EXPECT_EQ(app.CopyListLast, 0);
        EXPECT_EQ(app.ClustersNeeded[0], c.left);
        EXPECT_EQ(app.ClustersNeeded[1], c.right);
    }
}

TEST_F(WorkList, TheFilterLeavesOutFilesButKeepsDirectories) {
    tree.write("src/a/x.txt", "12");
    tree.write("src/a/y.bin", "1234");
    tree.mkdir("src/a/d.bin");
    tree.write("src/b.bin", "1");
    ShowBoth();
    Select({"a", "b.bin"});
    app.Opt.FilterPattern = "*.txt";
    filterOn = true;
    CollectSelectionForOperation(app);
    std::set<std::string> sources;
    for (const auto& [source, target] : Jobs()) sources.insert(source);
    EXPECT_EQ(sources, (std::set<std::string>{"S:\\a", "S:\\a\\x.txt", "S:\\a\\d.bin"}));
    EXPECT_EQ(CountDirectory(app, "S:\\a", 0), 2);
}

TEST_F(WorkList, AFullPathWindowKeepsThePathsBelowTheSelectedDirectorysParent) {
    tree.write("src/a/f.txt", "x");
    tree.write("src/a/sub/g", "x");
    ShowBoth();
    SideState& s = app.Sides[0];
    s.DirType = kDirTypeExplorerTree;
    const auto row = [&](size_t i, const char* path, int16_t isDir) {
        s.DirEntries[i] = DirEntry{};
        s.DirEntries[i].Name = path;
        s.DirEntries[i].SetShortName(path);
        s.DirEntries[i].IsDir = isDir;
        s.DirEntries[i].Selected = kTrue;
    };
    row(0, "S:\\a\\f.txt", kFalse);
    row(1, "S:\\a\\sub", kTrue);
    s.LastEntry = 1;
    CollectSelectionForOperation(app);
    EXPECT_EQ(Jobs(), (std::vector<std::pair<std::string, std::string>>{{"S:\\a\\f.txt", "D:\\f.txt"},
                                                                         {"S:\\a\\sub", "D:\\sub"},
                                                                         {"S:\\a\\sub\\g", "D:\\sub\\g"}}));
}

// Places are made as the entries come, past the start's hundred: every index up to the
// capacity is readable, and no more than three places lie behind the 121 entries.
TEST_F(WorkList, GrowsAsItFillsAndKeepsWhatItHolds) {
    for (int i = 0; i < 120; ++i) tree.write("src/many/f" + std::to_string(i), "x");
    ShowBoth();
    Select({"many"});
    CollectSelectionForOperation(app);
    EXPECT_EQ(app.CopyListLast, 120);
    EXPECT_EQ(app.CopyListCapacity, 123);
    EXPECT_EQ(app.CopyList.size(), 124u);
    std::set<std::string> sources;
    for (const auto& [source, target] : Jobs()) sources.insert(source);
    EXPECT_EQ(sources.size(), 121u);
    EXPECT_TRUE(sources.contains("S:\\many\\f0") && sources.contains("S:\\many\\f119"));
}

// Links are jobs of their own: a loop ends, and nothing outside the selection is collected.
TEST_F(WorkList, SymbolicLinksAreNeverDescendedInto) {
    tree.write("src/a/f", "x");
    tree.write("outside/secret", "x");
    fs::create_directory_symlink(tree.path() / "src" / "a", tree.path() / "src" / "a" / "loop");
    fs::create_directory_symlink(tree.path() / "outside", tree.path() / "src" / "a" / "out");
    fs::create_directory_symlink(tree.path() / "outside", tree.path() / "src" / "link");
    ShowBoth();
    Select({"a", "link"});
    CollectSelectionForOperation(app);
    std::set<std::string> sources;
    for (int32_t i = 0; i <= app.CopyListLast; ++i) {
        const CopyListEntry& e = app.CopyList[static_cast<size_t>(i)];
        sources.insert(e.Source);
        if (e.Source != "S:\\a") {
            EXPECT_NE(e.Size, kDirectorySize) << e.Source;
        }
    }
    EXPECT_EQ(sources, (std::set<std::string>{"S:\\a", "S:\\a\\f", "S:\\a\\loop", "S:\\a\\out", "S:\\link"}));
}

// What the walk found of each entry below a selected directory goes into the list, so that
// a deletion need not ask the disk again; of the selected rows themselves nothing is known.
TEST_F(WorkList, EachFileFoundBelowASelectedDirectoryKeepsWhatTheWalkSaw) {
    tree.write("src/a/plain", "x");
    tree.write("src/a/locked", "x");
    tree.write("src/a/sub/deeper", "x");
    tree.write("src/top", "x");
    ASSERT_TRUE(platform::SetFileAttributes("S:\\a\\locked", platform::kAttrReadOnly));
    fs::create_symlink(tree.path() / "src" / "a" / "locked", tree.path() / "src" / "a" / "link");
    ASSERT_EQ(::mkfifo((tree.path() / "src" / "a" / "pipe").c_str(), 0600), 0);
    ShowBoth();
    Select({"a", "top"});
    CollectSelectionForOperation(app);
    std::map<std::string, int16_t> found;
    for (int32_t i = 0; i <= app.CopyListLast; ++i) found[app.CopyList[static_cast<size_t>(i)].Source] =
        app.CopyList[static_cast<size_t>(i)].Found;
    EXPECT_EQ(found, (std::map<std::string, int16_t>{{"S:\\a", 0},
                                                     {"S:\\a\\plain", kFoundWritable},
                                                     {"S:\\a\\locked", kFoundReadOnly},
                                                     {"S:\\a\\link", kFoundLink},
                                                     {"S:\\a\\pipe", kFoundSpecial},
                                                     {"S:\\a\\sub", 0},
                                                     {"S:\\a\\sub\\deeper", kFoundWritable},
                                                     {"S:\\top", 0}}));
}

TEST_F(WorkList, NextFileSkipsDirectories) {
    StartCopyList(app);
    for (double size : {kDirectorySize, 5.0, kDirectorySize, kDirectorySize}) app.CopyList[static_cast<size_t>(app.CopyListLast++)].Size = size;
    --app.CopyListLast;
    struct Case {
        int32_t cursor, result;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, -1}, Case{4, -1}}) {
        SCOPED_TRACE(c.cursor);
        app.CopyListCursor = c.cursor;
        EXPECT_EQ(NextFileInCopyList(app), c.result);
        if (c.result >= 0) {
            EXPECT_EQ(app.CopyListCursor, c.result);
        }
    }
}

}  // namespace
}  // namespace zarvik::test

// Selections made into work lists: order and targets, clusters, the filter, full-path
// windows, growth, symbolic links, and the next-file step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include <sys/stat.h>

#include "fileops/listed_path.h"
#include "fileops/work_list.h"
#include "fileops_fixture.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"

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

// Paths taken in a walk's order (down, across, back up, to another top) read back whole,
// and each folder is kept once for the paths that lie in it while they come one after another.
TEST(ListedPaths, EachPathReadsBackWholeAndAFolderIsKeptOnce) {
    const char* const paths[] = {
        "S:\\a",        "S:\\a\\f1",       "S:\\a\\sub",         "S:\\a\\sub\\g1", "S:\\a\\sub\\g2",
        "S:\\a\\subway", "S:\\a\\sub2\\x", "S:\\a\\f2",          "S:\\z.txt",      "C:\\",
        "C:\\b",        "\\\\server\\share\\f", "noseparator", "",                "D:\\a\\sub\\g1",
    };
    ListedPaths taken;
    std::vector<ListedPath> listed;
    for (const char* path : paths) listed.push_back(taken.Take(path));
    for (size_t i = 0; i < listed.size(); ++i) {
        const std::string whole = paths[i];
        SCOPED_TRACE(whole);
        EXPECT_EQ(listed[i].Path(), whole);
        EXPECT_EQ(listed[i].size(), whole.size());
        EXPECT_TRUE(listed[i] == whole);
        EXPECT_FALSE(listed[i] == whole + "x");
        EXPECT_EQ(listed[i].rfind('\\'), whole.rfind('\\'));
        EXPECT_TRUE(listed[i].starts_with(whole.substr(0, 3)));
        EXPECT_TRUE(listed[i].ends_with(whole.substr(whole.size() - std::min<size_t>(whole.size(), 4))));
        EXPECT_EQ(listed[i] == ListedPath(whole), true);
    }
    EXPECT_EQ(listed[3].Folder(), listed[4].Folder()) << "g1 and g2 share their folder";
    EXPECT_EQ(listed[1].Folder(), listed[2].Folder());
    EXPECT_EQ(listed[3].Folder()->Parent, listed[1].Folder()) << "sub lies in a";
    EXPECT_NE(listed[14].Folder(), listed[3].Folder()) << "another drive, another folder";
    EXPECT_EQ(listed[3].Folder()->Part(), "sub\\");
    // Deeper than the folders that keep their whole paths: made from the nearest such one.
    std::string deep = "S:\\top";
    ListedPath deepest;
    for (size_t i = 0; i < 3 * ListedFolder::kWholeEvery; ++i) {
        deep += "\\p" + std::to_string(i);
        deepest = taken.Take(deep);
    }
    EXPECT_EQ(deepest.Path(), deep);
    EXPECT_TRUE(deepest == deep);
    EXPECT_FALSE(deepest == "S:\\tOp" + deep.substr(6));
    EXPECT_EQ(deepest.rfind('\\'), deep.rfind('\\'));
    EXPECT_EQ(deepest.size(), deep.size());
    // Each folder's part reads alike whether it keeps its whole path or not, and a path names
    // the folder either way.
    const ListedFolder* folder = deepest.Folder().get();
    for (size_t i = 3 * ListedFolder::kWholeEvery - 1; i-- > 0; folder = folder->Parent.get()) {
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(folder->Part(), "p" + std::to_string(i) + "\\") << folder->Depth;
        const std::string named = ListedPath(folder->Parent, folder->Part()).Path();
        EXPECT_TRUE(ListedPath(named.substr(0, named.size() - 1)).Names(*folder)) << folder->Depth;
    }
    EXPECT_EQ(folder->Part(), "top\\");
    // A text that grows (a result) becomes a whole path of its own.
    ListedPath grown = listed[3];
    grown += ", 12";
    EXPECT_EQ(grown.Path(), "S:\\a\\sub\\g1, 12");
    EXPECT_EQ(listed[3].Path(), "S:\\a\\sub\\g1");
}

// A walk through the list reads each path whole, made from the last one read, in any order
// (down, across, back up, elsewhere, a path kept whole); and a path's hash, and whether it
// names a folder, do not depend on how the list keeps it.
TEST(ListedPaths, WholePathsInAnyOrderAndHashesAsKept) {
    std::vector<std::string> paths = {
        "S:\\a",         "S:\\a\\f1",      "S:\\a\\sub",      "S:\\a\\sub\\g1", "S:\\a\\sub\\deeper\\h",
        "S:\\a\\subway", "S:\\a\\sub2\\x", "S:\\a\\f2",       "C:\\b",          "noseparator",
    };
    for (size_t i = 0; i < 200; ++i) paths.push_back(paths.back() == "noseparator" ? "S:\\d" : paths.back() + "\\d");
    ListedPaths taken;
    std::vector<ListedPath> listed;
    for (const std::string& path : paths) listed.push_back(taken.Take(path));
    listed.emplace_back(ListedPath("S:\\a\\sub\\g1"));  // kept whole
    paths.emplace_back("S:\\a\\sub\\g1");
    std::vector<size_t> order(listed.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) std::reverse(order.begin(), order.end());
        if (pass == 2) {
            uint64_t seed = 7;
            for (size_t i = order.size() - 1; i > 0; --i) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                std::swap(order[i], order[(seed >> 33) % (i + 1)]);
            }
        }
        WholePaths whole;
        for (const size_t i : order) {
            SCOPED_TRACE(paths[i]);
            ASSERT_EQ(whole.Of(listed[i]), paths[i]);
            const size_t slash = paths[i].rfind('\\');
            EXPECT_EQ(whole.FolderOf(listed[i]), slash == std::string::npos ? "" : paths[i].substr(0, slash));
        }
    }
    for (size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i].Hash(), ListedPath(paths[i]).Hash()) << paths[i];
        EXPECT_EQ(listed[i].Hash(), ListedPathHash(paths[i])) << paths[i];
    }
    EXPECT_NE(listed[3].Hash(), listed[5].Hash());
    EXPECT_EQ(listed[3], listed.back()) << "the same path kept by folder and whole";
    // g1's folder, S:\a\sub\, is the folder that S:\a\sub names, kept either way, and no other.
    const ListedFolder& sub = *listed[3].Folder();
    EXPECT_TRUE(listed[2].Names(sub));
    EXPECT_TRUE(ListedPath("S:\\a\\sub").Names(sub));
    EXPECT_FALSE(listed[5].Names(sub)) << "S:\\a\\subway";
    EXPECT_FALSE(ListedPath("S:\\a\\suB").Names(sub));
    EXPECT_FALSE(listed[0].Names(sub));
    EXPECT_EQ(sub.Hash, ListedPathHash("S:\\a\\sub\\"));
}

// A work list of a chain 3,000 folders deep keeps what a flat folder of as many entries keeps:
// its folders' parts and its entries' names, never a whole path for each, on either side.
TEST_F(WorkList, AChainKeepsEachFolderOnceNotAWholePathPerEntry) {
    constexpr size_t kListedChain = 3000;
    MakeFolderChain(tree.path() / "src/chain", "n", kListedChain, "f");
    ShowBoth();
    Select({"chain"});
    CollectSelectionForOperation(app);
    ASSERT_EQ(app.CopyListLast + 1, static_cast<int32_t>(2 * kListedChain + 1));
    size_t kept = 0;
    std::unordered_set<const ListedFolder*> folders;
    for (int32_t i = 0; i <= app.CopyListLast; ++i) {
        const CopyListEntry& e = app.CopyList[static_cast<size_t>(i)];
        for (const ListedPath* path : {&e.Source, &e.Target}) {
            kept += path->Text().size();
            for (const ListedFolder* f = path->Folder().get(); f != nullptr && folders.insert(f).second; f = f->Parent.get())
                kept += f->Text().size();
        }
    }
    // Each of the 6,001 entries a short name on each side, each of the 3,000 folders a part
    // ("n\\") on each side, and a whole path every ListedFolder::kWholeEvery folders (some
    // 4,000 bytes a side); the whole paths of the entries would come to some 18 million.
    EXPECT_LT(kept, 200'000u) << folders.size() << " folders";
    const std::string deepest = app.CopyList[static_cast<size_t>(app.CopyListLast)].Source;
    EXPECT_EQ(deepest.size(), std::string("S:\\chain").size() + 2 * kListedChain + 2);
    EXPECT_TRUE(deepest.ends_with("\\n\\f") || deepest.ends_with("\\n\\n"));
    RemoveFolderChain(tree.path() / "src/chain", "n");
}

}  // namespace
}  // namespace zarvik::test

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/tree_walk.h"
#include "platform_fixture.h"
#include "support/temp_dir.h"

namespace zarvik::platform {
namespace {

namespace fs = std::filesystem;
using test::MappedTempDir;

class DeleteTreeTest : public MappedTempDir {};

TEST_F(DeleteTreeTest, RemovesEverythingInsideAndNothingOutside) {
    const fs::path outside = dir.write("outside/keep.txt", "keep");
    dir.write("outside/dir/inner.txt", "inner");
    fs::permissions(outside, fs::perms(0444));
    dir.write("tree/a.txt", "a");
    dir.write("tree/sub/deep/b.txt", "b");
    dir.write("tree/locked/c.txt", "c");
    fs::permissions(dir.path() / "tree" / "locked" / "c.txt", fs::perms(0444));
    fs::permissions(dir.path() / "tree" / "locked", fs::perms(0555));
    dir.write("tree/closed/d.txt", "d");
    fs::permissions(dir.path() / "tree" / "closed", fs::perms(0));
    fs::create_symlink(outside, dir.path() / "tree" / "filelink");
    fs::create_directory_symlink(dir.path() / "outside" / "dir", dir.path() / "tree" / "sub" / "dirlink");
    fs::create_symlink(dir.path() / "gone", dir.path() / "tree" / "dangling");
    ASSERT_EQ(::mkfifo((dir.path() / "tree" / "pipe").c_str(), 0644), 0);

    EXPECT_TRUE(DeleteTree(T("TREE")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "tree")));
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms(0444));
    EXPECT_EQ(ReadWholeFile(T("outside\\keep.txt")).value_or(""), "keep");
    EXPECT_EQ(ReadWholeFile(T("outside\\dir\\inner.txt")).value_or(""), "inner");
}

// A tree as deep as the file system holds goes whole, as rm -r deletes it: a chain of 3,000
// folders with a file in each, and a read-only file that is asked about.
TEST_F(DeleteTreeTest, AChainOfThreeThousandFoldersGoesWhole) {
    test::MakeFolderChain(dir.path() / "tree", "n", 3000, "f");
    { std::ofstream(dir.path() / "tree/n/ro") << "ro"; }
    fs::permissions(dir.path() / "tree/n/ro", fs::perms(0444));
    std::vector<std::string> asked;
    TreeDeletion asks;
    asks.MayDeleteReadOnly = [&](const std::string& path) {
        asked.push_back(path);
        return true;
    };
    EXPECT_TRUE(DeleteTree(T("tree"), asks));
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], T("tree\\n\\ro"));
}

TEST_F(DeleteTreeTest, ALinkGivenAsTheTreeGoesAsALink) {
    dir.write("target/inner.txt", "inner");
    fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");
    EXPECT_TRUE(DeleteTree(T("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "link")));
    EXPECT_EQ(ReadWholeFile(T("target\\inner.txt")).value_or(""), "inner");
}

TEST_F(DeleteTreeTest, RootsAndMissingTrees) {
    dir.write("kept.txt", "k");
    EXPECT_FALSE(DeleteTree(T("")));
    EXPECT_FALSE(DeleteTree(T("sub\\..")));
    EXPECT_TRUE(fs::exists(dir.path() / "kept.txt"));
    EXPECT_FALSE(DeleteTree("Q:\\x"));
    EXPECT_TRUE(DeleteTree(T("absent")));  // nothing stays
    dir.write("plain.txt", "p");
    EXPECT_TRUE(DeleteTree(T("plain.txt")));
    EXPECT_FALSE(fs::exists(dir.path() / "plain.txt"));
}

// Entries of a run reached through one way: each lies where its path says, the directory
// kept open serves only entries of that directory reached from the same base, and one
// reached from a base behind a link never serves a base that would have to pass the link.
TEST_F(DeleteTreeTest, AWayServesOnlyTheDirectoryItReachedFromItsOwnBase) {
    dir.write("top/a/f1", "1");
    dir.write("top/a/f2", "2");
    dir.write("top/b/f3", "3");
    dir.write("real/x", "x");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "top" / "l");
    struct Case {
        const char* Base;
        const char* Path;
        bool Opens;
        const char* Gone;  // what deleting the entry removes; nullptr: it is left as it is
    };
    EntryBelow::Way way;
    for (const Case& c : {Case{"top", "top\\a\\f1", true, "top/a/f1"},
                          Case{"top", "top\\a\\f2", true, "top/a/f2"},
                          Case{"top", "top\\b\\f3", true, "top/b/f3"},
                          Case{"top", "top\\b\\..", false, nullptr},
                          // The user's own top may be a link ...
                          Case{"top\\l", "top\\l\\x", true, nullptr},
                          // ... but below another top a link is never passed, kept open or not.
                          Case{"top", "top\\l\\x", false, nullptr}}) {
        SCOPED_TRACE(c.Path);
        EntryBelow entry;
        ASSERT_EQ(entry.Open(T(c.Base), T(c.Path), &way), c.Opens);
        if (c.Gone == nullptr) continue;
        EXPECT_TRUE(entry.Delete());
        EXPECT_FALSE(fs::exists(dir.path() / c.Gone));
    }
    EXPECT_TRUE(fs::exists(dir.path() / "real" / "x"));
}

class WalkedDirectoryTest : public MappedTempDir {};

// A folder whose host name holds a character the program cannot show is walked under its
// shown name, and that name reaches it again; a top that cannot be opened is none.
TEST_F(WalkedDirectoryTest, AShownNameReachesTheHostsFolder) {
    dir.write("top/a:b/inside/x", "x");
    const std::string colon = HostNameToProgram("a:b");
    struct Names : TreeVisitor {
        std::vector<std::string> Folders;
        WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>&) override {
            Folders.emplace_back(folder.Path);
            return WalkStep::Below;
        }
    } names;
    TreeWalk walk(names);
    ASSERT_TRUE(walk.Run({.Path = T("TOP")}));
    EXPECT_EQ(names.Folders, (std::vector<std::string>{T("TOP"), T("TOP\\") + colon, T("TOP\\") + colon + "\\inside"}));
    FolderWay way;
    ASSERT_TRUE(way.Start(T("top")));
    const int fd = way.Reach(T("top\\") + colon + "\\inside");
    ASSERT_GE(fd, 0);
    struct stat st;
    EXPECT_EQ(::fstatat(fd, "x", &st, 0), 0);
    // The way's host path follows it up and down, each part as the host names it: the shown
    // name is longer than the host's.
    EXPECT_EQ(way.Host(), dir.str() + "/top/a:b/inside");
    ASSERT_GE(way.Reach(T("top\\") + colon), 0);
    EXPECT_EQ(way.Host(), dir.str() + "/top/a:b");
    ASSERT_GE(way.Reach(T("top")), 0);
    EXPECT_EQ(way.Host(), dir.str() + "/top");
    ASSERT_GE(way.Reach(T("top\\") + colon + "\\inside"), 0);
    EXPECT_EQ(way.Host(), dir.str() + "/top/a:b/inside");

    WalkedDirectory unreachable;
    EXPECT_FALSE(unreachable.OpenTop("Q:\\x"));
    EXPECT_FALSE(unreachable.OpenTop(T("top\\a")));
}

}  // namespace
}  // namespace zarvik::platform

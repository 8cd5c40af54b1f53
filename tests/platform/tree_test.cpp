#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/filesystem.h"
#include "platform_fixture.h"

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

}  // namespace
}  // namespace zarvik::platform

// Paths longer than the host takes in one call, reached through the directories held on
// the way (a walk holds one about every 20 levels of 200-byte names), also after what those directories were reached by names another one.
#include <gtest/gtest.h>

#include <string>

#include "platform/filesystem.h"
#include "platform_fixture.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;

class LongPathTest : public MappedTempDir {
protected:
    // The program path `levels` directories of 200-byte names below T:\chain.
    static std::string Chain(int levels) {
        std::string path = T("chain");
        for (int i = 0; i < levels; ++i) path += "\\" + std::string(200, static_cast<char>('a' + i % 26));
        return path;
    }
};

TEST_F(LongPathTest, MakesReadsAndRemovesBeyondTheHostLimit) {
    ASSERT_TRUE(CreateDirectory(T("chain")));
    for (int level = 1; level <= 30; ++level) ASSERT_TRUE(CreateDirectory(Chain(level))) << level;
    const std::string file = Chain(30) + "\\file";
    ASSERT_GT(file.size(), 6000u);
    ASSERT_TRUE(WriteWholeFile(file, "bottom"));
    EXPECT_EQ(ReadWholeFile(file), "bottom");
    EXPECT_TRUE(IsDirectory(Chain(30)));
    const auto info = GetFileInfo(file);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Size, 6u);
    ASSERT_TRUE(DeleteFile(file));
    EXPECT_FALSE(PathExists(file));
    EXPECT_TRUE(DeleteTree(T("chain")));
    EXPECT_FALSE(PathExists(T("chain")));
}

TEST_F(LongPathTest, ADirectoryMovedOrRemovedOnTheWayIsNotTakenForItsSuccessor) {
    ASSERT_TRUE(CreateDirectory(T("chain")));
    for (int level = 1; level <= 45; ++level) ASSERT_TRUE(CreateDirectory(Chain(level))) << level;
    ASSERT_TRUE(WriteWholeFile(Chain(45) + "\\file", "first"));
    ASSERT_EQ(ReadWholeFile(Chain(45) + "\\file"), "first");

    // The directory at level 25 moves away and a new one takes its path.
    const std::string moved = Chain(24) + "\\moved";
    ASSERT_TRUE(MoveFile(Chain(25), moved));
    for (int level = 25; level <= 45; ++level) ASSERT_TRUE(CreateDirectory(Chain(level))) << level;
    ASSERT_TRUE(WriteWholeFile(Chain(45) + "\\file", "second"));
    EXPECT_EQ(ReadWholeFile(Chain(45) + "\\file"), "second");
    EXPECT_EQ(ReadWholeFile(moved + Chain(45).substr(Chain(25).size()) + "\\file"), "first");

    // The directory at level 22 is removed with all below it and made again.
    ASSERT_TRUE(DeleteTree(Chain(22)));
    EXPECT_FALSE(PathExists(Chain(45) + "\\file"));
    for (int level = 22; level <= 45; ++level) ASSERT_TRUE(CreateDirectory(Chain(level))) << level;
    ASSERT_TRUE(WriteWholeFile(Chain(45) + "\\file", "third"));
    EXPECT_EQ(ReadWholeFile(Chain(45) + "\\file"), "third");
    EXPECT_TRUE(DeleteTree(T("chain")));
}

}  // namespace
}  // namespace zarvik::platform

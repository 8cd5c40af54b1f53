/*
 * Checks a watch on one directory: creating a ChangeNotification starts it, and Signalled()
 * reports changes made since then and clears the report in the same call. The fixture first builds
 * a folder with a file and a subfolder, so tests can tell direct changes from deeper ones. The
 * last test stands apart and reads two system performance values through RegistryRead.
 */
#include "platform/change_notify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform_fixture.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;

class ChangeNotifyTest : public MappedTempDir {
protected:
    void SetUp() override {
        MappedTempDir::SetUp();
        dir.write("w/file.txt", "x");
        dir.write("w/sub/deep.txt", "d");
    }
    std::string Host(const std::string& rel) const { return dir.str() + "/" + rel; }
};

TEST_F(ChangeNotifyTest, EachKindOfChangeInTheDirectorySignalsOnce) {
    struct Case {
        const char* What;
        std::function<void()> Change;
    };
    // The order matters: the rename needs w/new.txt from the first case, and the delete needs the
    // renamed file.
    const std::vector<Case> cases = {
        {"new name", [&] { dir.write("w/new.txt", "n"); }},
        {"size", [&] { dir.write("w/file.txt", "longer"); }},
        {"attributes", [&] { EXPECT_TRUE(SetFileAttributes(T("w\\file.txt"), kAttrReadOnly)); }},
        {"rename", [&] { std::filesystem::rename(Host("w/new.txt"), Host("w/renamed.txt")); }},
        {"delete", [&] { std::filesystem::remove(Host("w/renamed.txt")); }},
        {"directory", [&] { std::filesystem::create_directory(Host("w/made")); }},
    };
    ChangeNotification watch(T("w"));
    ASSERT_TRUE(watch.Valid());
    EXPECT_FALSE(watch.Signalled());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Change();
        EXPECT_TRUE(watch.Signalled());
        // One change can raise several system events, such as create and write for a new file, yet
        // the second call must find nothing left.
        EXPECT_FALSE(watch.Signalled());
    }
}

TEST_F(ChangeNotifyTest, ChangesBelowSubdirectoriesAndBeforeTheStartAreNotReported) {
    dir.write("w/early.txt", "e");
    ChangeNotification watch(T("w"));
    // The file already exists, so rewriting it changes no entry of w itself.
    dir.write("w/sub/deep.txt", "changed deeper down");
    EXPECT_FALSE(watch.Signalled());
}

TEST_F(ChangeNotifyTest, UnreachableOrClosedWatchIsNeverSignalled) {
    ChangeNotification missing(T("nothing here"));
    EXPECT_FALSE(missing.Valid());
    ChangeNotification offMap("Q:\\w");
    EXPECT_FALSE(offMap.Valid());
    ChangeNotification closed(T("w"));
    closed.Close();
    dir.write("w/new.txt", "n");
    EXPECT_FALSE(missing.Signalled());
    EXPECT_FALSE(offMap.Signalled());
    EXPECT_FALSE(closed.Signalled());
}

TEST_F(ChangeNotifyTest, MovedWatchKeepsWatching) {
    ChangeNotification first(T("w"));
    ChangeNotification moved = std::move(first);
    EXPECT_FALSE(first.Valid());
    dir.write("w/new.txt", "n");
    EXPECT_TRUE(moved.Signalled());
}

TEST(SystemPerformanceValues, LoadAndSwapInUseComeAsTheOldSystemsPublishedThem) {
    const auto load = RegistryRead(kHKeyDynData, "PerfStats\\StatData", "kernel\\cpuusage");
    ASSERT_TRUE(load.has_value());
    ASSERT_EQ(load->size(), 1u);
    // Without the cast a byte such as 200 would read as -56 where char is signed, and pass the
    // check.
    EXPECT_LE(static_cast<unsigned char>((*load)[0]), 100);
    const auto swap = RegistryRead(kHKeyDynData, "perfstats\\statdata", "VMM\\CPGSWAPFILE");
    ASSERT_TRUE(swap.has_value());
    ASSERT_EQ(swap->size(), 4u);
    // Byte 3 is the highest of a little-endian 32-bit value, so its 0x80 bit is the sign.
    EXPECT_EQ(static_cast<unsigned char>((*swap)[3]) & 0x80, 0);  // never negative
    EXPECT_FALSE(RegistryRead(kHKeyDynData, "PerfStats\\StatData", "other").has_value());
}

}  // namespace
}  // namespace zarvik::platform

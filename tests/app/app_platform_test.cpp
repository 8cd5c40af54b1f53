// Each App has the platform layer's state of its own: two programs in one process (the
// tests of one binary) do not see each other's drive map.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/filesystem.h"
#include "platform/platform_state.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

using test::TempDir;

TEST(AppPlatformTest, EachAppKeepsItsOwnDriveMap) {
    TempDir one, two;
    const std::vector<platform::DriveMapping> before = platform::DriveMap();
    auto first = std::make_unique<test::TestApp>();
    platform::SetDriveMap("T=" + one.str());
    {
        test::TestApp second;  // starts with the map of the first
        EXPECT_EQ(platform::ToHostPath("T:\\"), one.str());
        {
            // The first at work again, on its own thread as it were.
            const platform::CurrentState again(first->Platform);
            platform::SetDriveMap("T=" + two.str());
            EXPECT_EQ(platform::ToHostPath("T:\\"), two.str());
        }
        EXPECT_EQ(platform::ToHostPath("T:\\"), one.str());
        first.reset();  // gone before the App made after it
        EXPECT_EQ(platform::ToHostPath("T:\\"), one.str());
    }
    // Nothing of either map is left behind for the next test of this process.
    const std::vector<platform::DriveMapping> after = platform::DriveMap();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Letter, before[i].Letter);
        EXPECT_EQ(after[i].HostRoot, before[i].HostRoot);
    }
    EXPECT_FALSE(platform::ToHostPath("T:\\"));
}

TEST(AppPlatformTest, TheThreadedReaderReadsADirectoryOnlyTheAppsMapReaches) {
    // Enough names that the directory's reader looks them up on helper threads too; they
    // work inside the directory the reader opened, through the App's map.
    constexpr int kFiles = 2600;
    TempDir dir;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%04d.dat", i);
        dir.write(name, std::string(static_cast<size_t>(i % 7), 'x'));
    }
    test::TestApp app;
    platform::SetDriveMap("T=" + dir.str());  // the only way to the directory
    std::vector<platform::FindData> list;
    ASSERT_TRUE(platform::FindFiles("T:\\", "*", list));
    ASSERT_EQ(list.size(), static_cast<size_t>(kFiles));
    for (const platform::FindData& fd : list) {
        EXPECT_EQ(fd.Size, static_cast<uint64_t>(std::stoi(fd.Name.substr(1)) % 7)) << fd.Name;
    }
}

}  // namespace
}  // namespace zarvik

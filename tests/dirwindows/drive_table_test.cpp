// The drive rows: one a mapped drive, in letter order, and the user rows dropped.
#include <gtest/gtest.h>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

TEST(DriveRows, OneRowADriveAndTheUserRowsGo) {
    test::TempDir dir;
    dir.mkdir("a");
    dir.mkdir("b");
    platform::SetDriveMap("C=/;T=" + dir.str() + "/a;B=" + dir.str() + "/b");
    App app;
    app.Opt.DriveList[0] = {"C:\\", "[old]"};
    app.Opt.DriveList[1] = {"D:\\Work", "Work"};
    app.Opt.DriveList[2] = {"E:\\Games", "Games"};
    app.Opt.DriveListCount = 3;

    ReadDrives(app);
    ASSERT_EQ(app.Opt.DriveListCount, 3);
    EXPECT_EQ(app.Opt.DriveList[0].Root, "B:\\");
    EXPECT_EQ(app.Opt.DriveList[0].Name, "");  // no label is read for A: and B:
    EXPECT_EQ(app.Opt.DriveList[1].Root, "C:\\");
    EXPECT_EQ(app.Opt.DriveList[1].Name, GetDriveName("C:\\"));
    EXPECT_EQ(app.Opt.DriveList[2].Root, "T:\\");
    EXPECT_TRUE(app.Opt.DriveList[2].Name.starts_with("[") && app.Opt.DriveList[2].Name.ends_with("]"));

    // Read again, the table holds the same rows, not twice as many.
    ReadDrives(app);
    EXPECT_EQ(app.Opt.DriveListCount, 3);
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik

// The tape image reader over tapes written here byte by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "archives/image_bytes.h"
#include "archives/read_archive.h"
#include "archives/readers/member_listing.h"
#include "archives/readers/t64.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

using test::Names;

std::vector<ListedMember> ListT64Bytes(const std::string& bytes) { return test::ListBytes(ListT64, bytes); }

// The used slots in order: the size from the load addresses with the two address bytes,
// the end address 0xC3C6 after 0x0801 (48,071 bytes) measured from the file's length
// instead, a blank name as "-Empty-", the padding kept, "/" as "~".
TEST(T64Reader, ListsTheUsedSlotsOfTheDirectory) {
    const std::string tape = test::T64Image({{1, 2049, 2149, 1000, "GAME"},
                                             {0, 2049, 2100, 1200, "FREE"},
                                             {1, 2049, 50118, 2000, "A/B"},
                                             {1, 4096, 4196, 3000, ""}},
                                            4, 10000);
    const auto m = ListT64Bytes(tape);
    ASSERT_EQ(Names(m), (std::vector<std::string>{"GAME            ", "A~B             ", "-Empty-"}));
    EXPECT_EQ(m[0].Size, 102);
    EXPECT_EQ(m[0].Packed, 1000);
    EXPECT_EQ(m[0].ImageOffset, 2049);
    EXPECT_EQ(m[0].EntryPos, 64 + 16);
    EXPECT_EQ(m[0].Info, " 80");
    EXPECT_EQ(m[1].Size, 10000 - 2000 + 2);
    EXPECT_EQ(m[1].EntryPos, 64 + 2 * 32 + 16);
    EXPECT_EQ(m[2].ImageOffset, 4096);
}

// The count is the header's; entries past the end of the file are not read, a count of 0
// lists nothing, a NUL ends a name.
TEST(T64Reader, TheCountIsBoundedByTheFile) {
    const std::string tape = test::T64Image({{1, 2049, 2059, 200, "ONE"}}, 65535, 0);
    EXPECT_EQ(Names(ListT64Bytes(tape)), (std::vector<std::string>{"ONE             "}));
    EXPECT_TRUE(ListT64Bytes(test::T64Image({{1, 2049, 2059, 200, "ONE"}}, 0, 0)).empty());
    EXPECT_TRUE(ListT64Bytes(std::string(30, 'x')).empty());
    EXPECT_EQ(Names(ListT64Bytes(test::T64Image({{1, 2049, 2059, 200, std::string("AB\0CD", 5)}}, 1, 0))),
              (std::vector<std::string>{"AB"}));
}

// Opened as a file, the tape's members keep their load address in the image offset.
TEST(T64Reader, ReadIntoTheSide) {
    test::TempDir dir;
    platform::SetDriveMap("T=" + dir.str());
    dir.write("tape.t64", test::T64Image({{1, 2049, 2149, 1000, "GAME"}}, 1, 1200));
    test::TestApp app;
    app.Sides[0].CurrentPath = "T:\\";
    std::string file = "tape.t64";
    ReadArchive(app, file);
    platform::SetDriveMap("");
    EXPECT_EQ(file, "T:\\tape.t64");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "T64");
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 0);
    EXPECT_EQ(app.ArchiveEntries[0][0].ImageOffsetLow, 2049);
    EXPECT_EQ(app.ArchiveEntries[0][0].EntryPos, 80);
    EXPECT_EQ(app.ArchiveEntries[0][0].Info, " 80");
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
}

}  // namespace
}  // namespace zarvik

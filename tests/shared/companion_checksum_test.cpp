/*
 * Writes files of several sizes to a temporary directory and compares their CRC-32 and MD5 with
 * known digests. The files are named through drive T:, which is mapped onto that directory for the
 * whole test and also serves the unreadable and short paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "support/temp_dir.h"

namespace zarvik::companion {
namespace {

// Digests computed independently (Python's zlib and hashlib).
TEST(CompanionChecksumTest, KnownDigests) {
    test::TempDir dir;
    platform::SetDriveMap("C=/;T=" + dir.str());
    // 3,145,733 bytes: three times the length of the "one block" content and 5 more.
    std::string several(3 * 1048576 + 5, '\0');
    // The pattern repeats every 251 bytes, which does not divide 1048576, so a block read twice or
    // out of order changes the digest.
    for (size_t i = 0; i < several.size(); ++i) several[i] = static_cast<char>((i * 7) % 251);
    struct Case {
        const char* name;
        std::string content;
        uint32_t crc;
        const char* md5;
    };
    const Case cases[] = {
        {"empty", "", 0x00000000u, "d41d8cd98f00b204e9800998ecf8427e"},
        {"fox.txt", "The quick brown fox jumps over the lazy dog", 0x414FA339u, "9e107d9d372bb6826bd81d3542a419d6"},
        {"one block", std::string(1048576, 'a'), 0xD7CD5672u, "7202826a7791073fe2787f0c94603278"},
        {"several blocks", several, 0x98EE56D2u, "1b0de8d13c56ff757e754b579131c143"},
    };
    for (const auto& c : cases) {
        dir.write(c.name, c.content);
        const std::string path = std::string("T:\\") + c.name;
        EXPECT_EQ(CalcCRC32(path), c.crc) << c.name;
        EXPECT_EQ(MD5(path), c.md5) << c.name;
    }
    // Unreadable: missing, a directory, a path on no drive.
    dir.mkdir("sub");
    for (const char* bad : {"T:\\missing", "T:\\sub", "Q:\\x"}) {
        EXPECT_FALSE(CalcCRC32(bad)) << bad;
        EXPECT_FALSE(MD5(bad)) << bad;
    }
    // Callers pass short paths.
    EXPECT_EQ(MD5("T:\\SEVERA~1"), "1b0de8d13c56ff757e754b579131c143");
    // The drive map outlives the test, so T: must not go on naming a directory that is about to be
    // removed.
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik::companion

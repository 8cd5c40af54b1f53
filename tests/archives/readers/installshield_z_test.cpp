// The InstallShield Z reader over small hand-made and damaged archives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/readers/installshield_z.h"
#include "archives/readers/member_listing.h"

namespace zarvik {
namespace {

using test::Names;

std::vector<ListedMember> ListZBytes(const std::string& bytes) { return test::ListBytes(ListInstallShieldZ, bytes); }

// Two folders: members of folder 0 (empty name) keep their own name, the others get theirs.
TEST(InstallShieldZReader, MembersTakeTheNamesOfTheirFolders) {
    const std::string z = test::InstallShieldZ({"", "Program\\Data"}, {{"setup.exe", 0, 1000, 400},
                                                                       {"a.dat", 1, 20, 10},
                                                                       {"b.dat", 1, 5000000, 2}});
    const auto m = ListZBytes(z);
    ASSERT_EQ(Names(m), (std::vector<std::string>{"setup.exe", "Program/Data/a.dat", "Program/Data/b.dat"}));
    EXPECT_EQ(m[2].Size, 5000000);
    EXPECT_EQ(m[2].Packed, 2);
    EXPECT_EQ(z.substr(static_cast<size_t>(m[1].EntryPos), 5), "a.dat");
}

// Offsets and counts from the file are not trusted: a table beyond the end, a folder index
// beyond the folders and a file that ends inside an entry.
TEST(InstallShieldZReader, HostileOffsetsStopAtTheFileEnd) {
    std::string far = test::InstallShieldZ({"x"}, {{"f", 0, 1, 1}});
    test::PutLittle(far, 41, 0xFFFFFFF0u, 4);
    test::PutLittle(far, 45, 0xFFFFFFF0u, 4);
    EXPECT_TRUE(ListZBytes(far).empty());
    const std::string z = test::InstallShieldZ({"x"}, {{"f", 7, 1, 1}, {"cut", 0, 1, 1}});
    EXPECT_EQ(Names(ListZBytes(z)), (std::vector<std::string>{"f", "x/cut"}));
    EXPECT_EQ(Names(ListZBytes(z.substr(0, z.size() - 4))), (std::vector<std::string>{"f"}));
    EXPECT_TRUE(ListZBytes(z.substr(0, 44)).empty());
}

}  // namespace
}  // namespace zarvik

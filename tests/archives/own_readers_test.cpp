// The TAR, cabinet and InstallShield Z readers over files made by real tools and over small
// hand-made and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/own_readers.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

std::vector<ListedMember> List(void (*reader)(ByteSource&, const MemberSink&), const std::string& bytes) {
    std::vector<ListedMember> out;
    MemorySource src(bytes);
    reader(src, [&](ListedMember&& m) {
        out.push_back(std::move(m));
        return true;
    });
    return out;
}

std::vector<ListedMember> ListTarBytes(const std::string& bytes) { return List(ListTar, bytes); }
std::vector<ListedMember> ListZBytes(const std::string& bytes) { return List(ListInstallShieldZ, bytes); }
std::vector<ListedMember> ListCabBytes(const std::string& bytes) {
    return List([](ByteSource& f, const MemberSink& s) { ListCab(f, s); }, bytes);
}

std::vector<std::string> Names(const std::vector<ListedMember>& members) {
    std::vector<std::string> names;
    for (const ListedMember& m : members) names.push_back(m.Name);
    return names;
}

std::string ReadHost(const std::filesystem::path& p) {
    return platform::ReadWholeHostFile(p.string()).value_or(std::string());
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Members of 0, 512 and 513 bytes are followed by the next header after 0, 1 and 2 data
// blocks; each member's info is its header offset and its packed field its data offset.
TEST(TarReader, DataBlocksRoundUpAndEachMemberKnowsWhereItsDataIs) {
    const std::string bytes = test::TarMember("empty", 0) + test::TarMember("one", 512) +
                              test::TarMember("two", 513) + test::TarMember("last", 100) + test::TarEnd();
    const auto m = ListTarBytes(bytes);
    ASSERT_EQ(Names(m), (std::vector<std::string>{"empty", "one", "two", "last"}));
    const double headers[] = {0, 512, 1536, 3072};
    const double sizes[] = {0, 512, 513, 100};
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].Size, sizes[i]);
        EXPECT_EQ(m[i].Packed, headers[i] + 512);
        EXPECT_EQ(m[i].EntryPos, headers[i]);
    }
    EXPECT_EQ(m[3].Info, " 3072");
}

// Size fields as the reader takes them: octal, a byte below "0" counts as 0, 8 and 9 at face value.
TEST(TarReader, SizeFieldIsReadAsOctalDigits) {
    struct Case {
        std::string field;
        double size;
    };
    for (const Case& c : {Case{"00000001750", 1000}, Case{"       1750", 1000}, Case{"00000000019", 9 + 8},
                          Case{"", 0}}) {
        SCOPED_TRACE(c.field);
        const auto m = ListTarBytes(test::TarHeader("f", c.field) + test::TarEnd());
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].Size, c.size);
    }
}

// The second member after one of 100 bytes shows " 1024"; a blank name is skipped, an empty
// one ends the listing, a file that ends inside a header lists that header last.
TEST(TarReader, BlankNamesAreSkippedAndTheListingEndsAtAnEmptyNameOrTheFileEnd) {
    const std::string two = test::TarMember("first", 100) + test::TarMember("second", 0);
    EXPECT_EQ(ListTarBytes(two + test::TarEnd())[1].Info, " 1024");
    EXPECT_EQ(Names(ListTarBytes(test::TarMember("   ", 0) + two)), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Names(ListTarBytes(two + test::TarEnd() + test::TarMember("after", 0))),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Names(ListTarBytes(two.substr(0, two.size() - 300))), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(Names(ListTarBytes(test::TarMember("cut", 5000).substr(0, 700))), (std::vector<std::string>{"cut"}));
}

// A size that points far past the end stops the walk there; a huge long-name header does
// not make the reader allocate its size.
TEST(TarReader, HostileSizesStopAtTheFileEnd) {
    const auto m = ListTarBytes(test::TarHeader("big", "77777777777") + test::TarMember("hidden", 0));
    EXPECT_EQ(Names(m), (std::vector<std::string>{"big"}));
    const auto l = ListTarBytes(test::TarHeader("././@LongLink", "77777777777", 'L') + "name" +
                                std::string(508, '\0') + test::TarMember("short", 0));
    EXPECT_TRUE(l.empty());
}

// Archives written by GNU tar in its formats: folders, a name of 150 characters (GNU
// long-name header, ustar prefix) and the members' own sizes.
TEST(TarReader, ListsWhatGnuTarWrites) {
    test::TempDir dir;
    const std::string deep = std::string(60, 'a') + "/" + std::string(89, 'b');
    dir.write("src/docs/readme.txt", std::string(1000, 'r'));
    dir.write("src/" + deep, "long");
    dir.write("src/empty", "");
    struct Case {
        const char* format;
        bool longName;
    };
    for (const Case& c : {Case{"gnu", true}, Case{"ustar", true}, Case{"pax", true}, Case{"v7", false}}) {
        SCOPED_TRACE(c.format);
        const std::string tar = (dir.path() / (std::string(c.format) + ".tar")).string();
        const std::string files = c.longName ? "docs/readme.txt empty " + deep : "docs/readme.txt empty";
        ASSERT_TRUE(Shell("cd '" + dir.str() + "/src' && tar --format=" + c.format + " -cf '" + tar + "' " + files));
        const auto m = ListTarBytes(ReadHost(tar));
        std::vector<std::string> want = {"docs/readme.txt", "empty"};
        if (c.longName) want.push_back(deep);
        EXPECT_EQ(Names(m), want);
        EXPECT_EQ(m[0].Size, 1000);
        if (c.longName) {
            EXPECT_EQ(m[2].Size, 4);
        }
    }
}

// gcab writes a cabinet with a member in a subfolder: "\" becomes "/", the packed size is the
// size, the info says the checksum is not known.
TEST(CabReader, ListsWhatGcabWrites) {
    test::TempDir dir;
    dir.write("src/top.txt", "12345");
    dir.write("src/sub/inner.bin", std::string(70000, 'x'));
    const std::string cab = dir.str() + "/made.cab";
    if (!Shell("cd '" + dir.str() + "/src' && gcab -c '" + cab + "' top.txt sub/inner.bin >/dev/null 2>&1"))
        GTEST_SKIP() << "gcab is not installed";
    const auto m = ListCabBytes(ReadHost(cab));
    ASSERT_EQ(Names(m), (std::vector<std::string>{"top.txt", "sub/inner.bin"}));
    EXPECT_EQ(m[1].Size, 70000);
    EXPECT_EQ(m[1].Packed, 70000);
    EXPECT_EQ(m[0].Info, "CRC: N.A.");
}

std::string CabHead(uint16_t first, uint16_t count) {
    std::string h(36, '\0');
    h.replace(0, 4, "MSCF");
    test::PutLittle(h, 16, first, 2);
    test::PutLittle(h, 28, count, 2);
    return h;
}

std::string CabFile(uint32_t size, const std::string& name) {
    std::string e(16, '\0');
    test::PutLittle(e, 0, size, 4);
    return e + name + '\0';
}

// Signature, a count of 0, a count larger than the file holds and a name without its end.
TEST(CabReader, HandMadeAndDamagedCabinets) {
    MemorySource notCab("MSCX and more");
    EXPECT_FALSE(ListCab(notCab, [](ListedMember&&) { return true; }));
    EXPECT_TRUE(ListCabBytes(CabHead(36, 0) + CabFile(1, "never")).empty());
    const std::string two = CabHead(36, 60000) + CabFile(7, "dir\\a.txt") + CabFile(9, "b");
    EXPECT_EQ(Names(ListCabBytes(two)), (std::vector<std::string>{"dir/a.txt", "b"}));
    EXPECT_EQ(Names(ListCabBytes(two.substr(0, two.size() - 1))), (std::vector<std::string>{"dir/a.txt"}));
    EXPECT_TRUE(ListCabBytes(CabHead(40000, 3)).empty());
}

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

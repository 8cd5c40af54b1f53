// The cabinet reader over a file gcab writes and over small hand-made and damaged cabinets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archives/archive_bytes.h"
#include "archives/readers/cab.h"
#include "archives/readers/member_listing.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

using test::Names;
using test::ReadHostFile;
using test::Shell;

std::vector<ListedMember> ListCabBytes(const std::string& bytes) { return test::ListBytes(ListCab, bytes); }

// gcab writes a cabinet with a member in a subfolder: "\" becomes "/", the packed size is the
// size, the info says the checksum is not known.
TEST(CabReader, ListsWhatGcabWrites) {
    test::TempDir dir;
    dir.write("src/top.txt", "12345");
    dir.write("src/sub/inner.bin", std::string(70000, 'x'));
    const std::string cab = dir.str() + "/made.cab";
    if (!Shell("cd '" + dir.str() + "/src' && gcab -c '" + cab + "' top.txt sub/inner.bin >/dev/null 2>&1"))
        GTEST_SKIP() << "gcab is not installed";
    const auto m = ListCabBytes(ReadHostFile(cab));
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

std::string CabFile(uint32_t size, const std::string& name, uint16_t attributes = 0) {
    std::string e(16, '\0');
    test::PutLittle(e, 0, size, 4);
    test::PutLittle(e, 14, attributes, 2);
    return e + name + '\0';
}

// Exactly the first four bytes tell a cabinet; a shorter file is none.
TEST(CabReader, SignatureIsTheFirstFourBytes) {
    const std::pair<std::string, bool> cases[] = {
        {"MSCF", true}, {CabHead(36, 0), true}, {"MSC", false}, {"", false}, {"MSCX and more", false}, {"xMSCF", false}};
    for (const auto& [bytes, cabinet] : cases) {
        MemorySource src(bytes);
        EXPECT_EQ(IsCabinet(src), cabinet) << bytes;
    }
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

// Names in the Japanese code page keep a "\\" that is the second byte of a character (0x95
// 0x5C is U+8868) and are shown in UTF-8; names in UTF-8 (flagged or not) and Windows-1252
// ones read as before.
TEST(CabReader, NamesInTheirCodePages) {
    struct Case {
        std::string stored;
        uint16_t attributes;
        std::string shown;
    };
    const Case cases[] = {
        {"\x95\x5C\\\x93\xFA\x96\x7B.txt", 0, "\xE8\xA1\xA8/\xE6\x97\xA5\xE6\x9C\xAC.txt"},
        {"dir\\caf\xC3\xA9.txt", 0x80, "dir/caf\xC3\xA9.txt"},
        {"dir\\caf\xC3\xA9.txt", 0, "dir/caf\xC3\xA9.txt"},
        {"dir\\caf\xE9.txt", 0, "dir/caf\xC3\xA9.txt"},
        {"\xC4pfel\\B\xE4r.txt", 0, "\xC3\x84pfel/B\xC3\xA4r.txt"},
    };
    for (const Case& c : cases) {
        const auto m = ListCabBytes(CabHead(36, 1) + CabFile(5, c.stored, c.attributes));
        ASSERT_EQ(m.size(), 1u) << c.shown;
        EXPECT_EQ(m[0].Name, c.shown);
    }
}

// A cabinet of one folder with one data block of `packed` bytes that claims to unpack to
// `unpacked`, `cut` bytes taken off its end.
std::string OneBlockCabinet(uint16_t packed, uint16_t unpacked, size_t cut = 0) {
    std::string c(44, '\0');
    c.replace(0, 4, "MSCF");
    c[26] = 1;   // one folder
    c[36] = 44;  // its data begins after it
    c[40] = 1;   // one block
    c += std::string{'\0', '\0', '\0', '\0', static_cast<char>(packed & 0xFF), static_cast<char>(packed >> 8),
                     static_cast<char>(unpacked & 0xFF), static_cast<char>(unpacked >> 8)};
    c += std::string(packed, 'x');
    return c.substr(0, c.size() - cut);
}

// Cabinets whose data the archive library would read past its buffers are told apart from
// sound ones before it sees them: a block larger than 32 KiB unpacked, a block beyond the end.
TEST(CabReader, DataBlocksThatTheLibraryCannotReadSafely) {
    const std::pair<std::string, bool> bytes[] = {
        {OneBlockCabinet(10, 32768), true},
        {OneBlockCabinet(10, 32769), false},
        {OneBlockCabinet(10, 10, 1), false},
        {OneBlockCabinet(0, 0), true},
    };
    for (const auto& [cabinet, sound] : bytes) {
        MemorySource source(cabinet);
        EXPECT_EQ(CabDataBlocksSound(source), sound) << cabinet.size();
    }
    const std::pair<std::string, bool> files[] = {
        {"test_read_format_cab_filename_cp932.cab", true},
        {"damaged/test_read_format_cab_lzx_oob.cab", false},
        {"damaged/test_read_format_cab_skip_malformed.cab", false},
    };
    for (const auto& [file, sound] : files) {
        const std::string cabinet = ReadHostFile(std::string(ZARVIK_TEST_DATA_DIR "/archives/") + file);
        ASSERT_FALSE(cabinet.empty()) << file;
        MemorySource source(cabinet);
        EXPECT_EQ(CabDataBlocksSound(source), sound) << file;
    }
}

}  // namespace
}  // namespace zarvik

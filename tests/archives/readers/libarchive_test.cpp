// Archives listed member by member through the archive library: archives of Debian's
// archivers made at test time, damaged and locked ZIPs, and ZIPs written byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <zlib.h>

#include "archives/readers/archive_listing_fixture.h"

namespace zarvik {
namespace {

using test::ArchiveListingTest;
using test::ArchiverCase;
using test::Listing;

// Archives made by Debian's archivers list their members, folders as the library gives them.
TEST_F(ArchiveListingTest, ArchivesOfTheArchivers) {
    const ArchiverCase cases[] = {
        {"zip", "zip -qr ../t.zip d", "t.zip", "ZIP", {{"d/", 0}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}, {"d/a.txt", 6}}},
        {"jlha", "jlha aq ../t.lzh d", "t.lzh", "LHA", {{"d/", 0}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}, {"d/a.txt", 6}}},
        {"arj", "arj a -r -y ../t.arj d", "t.arj", "ARJ", {{"d/sub/b.bin", 5000}, {"d/a.txt", 6}}},
    };
    ExpectArchiversListed(cases);
}

// A truncated ZIP lists the members before the cut and says what failed; a locked ZIP lists
// its members.
TEST_F(ArchiveListingTest, DamagedAndLockedZips) {
    if (!Make("zip -qr ../t.zip d && zip -qr -P secret ../locked.zip d")) GTEST_SKIP() << "zip is not installed";
    {
        // Without its central directory the members are read from the front, until the cut.
        const std::string whole = [&] {
            std::FILE* f = std::fopen((dir.str() + "/t.zip").c_str(), "rb");
            std::string s(100000, '\0');
            s.resize(std::fread(s.data(), 1, s.size(), f));
            std::fclose(f);
            return s;
        }();
        const size_t second = whole.find("PK\x03\x04", 4);
        const size_t third = whole.find("PK\x03\x04", second + 4);
        ASSERT_NE(third, std::string::npos);
        dir.write("cut.zip", whole.substr(0, third + 40));
    }
    std::string name = "cut.zip";
    ReadArchive(app, name);
    EXPECT_EQ(Listed().size(), 2u);
    ASSERT_FALSE(status.empty());
    EXPECT_TRUE(status.back().starts_with("ZIP: ")) << status.back();

    name = "locked.zip";
    ReadArchive(app, name);
    EXPECT_EQ(Listed().size(), 4u);
}

// A ZIP written byte by byte, for what the archivers here do not write: the ZIP64 end
// records, a member over 4 GB (its size in the ZIP64 extra field, after another extra field),
// an ANSI name, comments, and an end record that announces fewer members than there are.
struct HandMadeMember {
    std::string Name;
    uint64_t Size;
    std::string Comment;
    std::string Extra;
    uint64_t Packed = 0;
    // "Version made by" (its high byte the system), the flags, the external attributes.
    uint16_t MadeBy = 20;
    uint16_t Flags = 0;
    uint32_t External = 0;
};
std::string Le(uint64_t value, int bytes) {
    std::string out;
    // Past the eighth byte only zeros follow (Le(0, 16) fills a run of fields).
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    return out;
}
std::string HandMadeZip(const std::vector<HandMadeMember>& members, bool zip64, uint16_t announced) {
    std::string file, directory;
    for (const HandMadeMember& m : members) {
        const bool big = m.Size >= 0xFFFFFFFFu;
        const bool bigPacked = m.Packed >= 0xFFFFFFFFu;
        // The ZIP64 field holds the original size, then the packed size, each only when its
        // own field is full.
        const std::string sizes = (big ? Le(m.Size, 8) : std::string()) + (bigPacked ? Le(m.Packed, 8) : std::string());
        const std::string extra = Le(0x5455, 2) + Le(5, 2) + std::string(5, '\1') +
                                  (sizes.empty() ? std::string() : Le(0x0001, 2) + Le(sizes.size(), 2) + sizes) +
                                  m.Extra;
        directory += "PK\x01\x02" + Le(m.MadeBy, 2) + Le(20, 2) + Le(m.Flags, 2) + Le(0, 10) +
                     Le(bigPacked ? 0xFFFFFFFFu : m.Packed, 4) + Le(big ? 0xFFFFFFFFu : m.Size, 4) +
                     Le(m.Name.size(), 2) + Le(extra.size(), 2) + Le(m.Comment.size(), 2) + Le(0, 4) + Le(m.External, 4) +
                     Le(file.size(), 4) + m.Name + extra + m.Comment;
        file += "PK\x03\x04" + Le(20, 2) + Le(0, 20) + Le(m.Name.size(), 2) + Le(0, 2) + m.Name;
    }
    const size_t directoryAt = file.size();
    file += directory;
    if (zip64) {
        const size_t recordAt = file.size();
        file += "PK\x06\x06" + Le(44, 8) + Le(45, 2) + Le(45, 2) + Le(0, 8) + Le(announced, 8) + Le(announced, 8) +
                Le(directory.size(), 8) + Le(directoryAt, 8);
        file += "PK\x06\x07" + Le(0, 4) + Le(recordAt, 8) + Le(1, 4);
        return file + "PK\x05\x06" + Le(0, 4) + Le(0xFFFF, 2) + Le(0xFFFF, 2) + Le(0xFFFFFFFFu, 4) +
               Le(0xFFFFFFFFu, 4) + Le(0, 2);
    }
    const std::string comment = "an archive comment";
    return file + "PK\x05\x06" + Le(0, 4) + Le(announced, 2) + Le(announced, 2) + Le(directory.size(), 4) +
           Le(directoryAt, 4) + Le(comment.size(), 2) + comment;
}

// The UTF-8 name field that Windows archivers add to a name in their OEM code page, with the
// check value of the name it was written for.
std::string UnicodeName(const std::string& utf8, const std::string& writtenFor) {
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(writtenFor.data()), static_cast<uInt>(writtenFor.size()));
    return Le(0x7075, 2) + Le(5 + utf8.size(), 2) + '\1' + Le(crc, 4) + utf8;
}

TEST_F(ArchiveListingTest, ZipCentralDirectories) {
    const std::vector<HandMadeMember> members = {
        {"big.bin", 5000000000, "a member comment", ""},
        {"docs/", 0, "", ""},
        {"caf\xE9.txt", 3, "", ""},
        {"oem\x82.txt", 4, "", UnicodeName("oem\xC3\xA9.txt", "oem\x82.txt")},
        {"renamed.txt", 5, "", UnicodeName("before.txt", "before.txt")}};
    // Made on DOS (the records' system byte 0), a name's high bytes are code page 437.
    const Listing expected = {{"big.bin", 5000000000.0}, {"docs/", 0}, {"caf\xCE\x98.txt", 3},
                              {"oem\xC3\xA9.txt", 4}, {"renamed.txt", 5}};
    struct Case {
        const char* what;
        bool zip64;
        uint16_t announced;
    };
    for (const Case& c : {Case{"ZIP64 end records", true, 5}, Case{"a classic end record with a comment", false, 5},
                          Case{"a count cut short, as writers that count to 65535 leave it", false, 2}}) {
        SCOPED_TRACE(c.what);
        status.clear();
        dir.write("h.zip", HandMadeZip(members, c.zip64, c.announced));
        std::string name = "h.zip";
        ReadArchive(app, name);
        EXPECT_EQ(Listed(), expected);
        ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 4);
        EXPECT_EQ(app.ArchiveEntries[0][1].IsDir, 1);
        EXPECT_EQ(app.ArchiveEntries[0][2].IsDir, 0);
        EXPECT_TRUE(
            std::none_of(status.begin(), status.end(), [](const std::string& s) { return s.starts_with("ZIP: "); }));
    }
    // A directory record that is not one: the members before it, and why the listing stopped.
    std::string damaged = HandMadeZip(members, true, 5);
    const size_t first = damaged.find("PK\x01\x02");
    damaged[damaged.find("PK\x01\x02", damaged.find("PK\x01\x02", first + 4) + 4) + 3] = 3;
    dir.write("h.zip", damaged);
    std::string name = "h.zip";
    ReadArchive(app, name);
    EXPECT_EQ(Listed(), Listing(expected.begin(), expected.begin() + 2));
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back(), "ZIP: damaged central directory");
}

// Names that climb out or are absolute are listed and flagged, as the own readers flag them.
TEST_F(ArchiveListingTest, UnsafeZipMemberNamesAreFlagged) {
    dir.write("u.zip", HandMadeZip({{"../up", 1, "", ""}, {"/etc/x", 1, "", ""}, {"a/..b/ok", 1, "", ""}}, false, 3));
    std::string name = "u.zip";
    ReadArchive(app, name);
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 2);
    const bool unsafe[] = {true, true, false};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(app.ArchiveEntries[0][i].UnsafeName, unsafe[i]) << i;
}

// Each member shows the packed size its directory record holds, from the ZIP64 field where
// the 32-bit one is full (alone or after a full original size).
TEST_F(ArchiveListingTest, ZipMembersShowTheirPackedSize) {
    const std::vector<HandMadeMember> members = {{"small.txt", 1000, "", "", 300},
                                                 {"both-big.bin", 5000000000, "", "", 4900000000},
                                                 {"packed-big.bin", 4000000000, "", "", 4300000000},
                                                 {"stored.txt", 7, "", "", 7}};
    const double packed[] = {300, 4900000000.0, 4300000000.0, 7};
    for (bool zip64 : {true, false}) {
        SCOPED_TRACE(zip64);
        dir.write("p.zip", HandMadeZip(members, zip64, 4));
        std::string name = "p.zip";
        ReadArchive(app, name);
        ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 3);
        for (size_t i = 0; i < 4; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][i];
            EXPECT_EQ(Int64ToDouble(e.PackedLow, e.PackedHigh), packed[i]) << e.Name;
            EXPECT_EQ(Int64ToDouble(e.SizeLow, e.SizeHigh), static_cast<double>(members[i].Size)) << e.Name;
        }
    }
    // As zip packs them: the repetitive member is smaller packed, and `unzip -v` agrees.
    if (!Make("zip -qr ../z.zip d")) GTEST_SKIP() << "zip is not installed";
    std::string name = "z.zip";
    ReadArchive(app, name);
    const std::string listing = platform::RunAndCapture({"unzip", "-v", dir.str() + "/z.zip"}).value_or("");
    for (int i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
        const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
        if (e.Name != "d/sub/b.bin") continue;
        const auto packedSize = static_cast<int64_t>(Int64ToDouble(e.PackedLow, e.PackedHigh));
        EXPECT_GT(packedSize, 0);
        EXPECT_LT(packedSize, 5000);
        EXPECT_NE(listing.find(" " + std::to_string(packedSize) + " "), std::string::npos) << listing;
    }
}

// How a ZIP name reads: by its UTF-8 flag, else by the system it was made on (code page 437
// from DOS and Windows, as the format says); "\\" between folders is a folder; a symbolic
// link has no size of its own.
TEST_F(ArchiveListingTest, ZipNamesAndLinks) {
    constexpr uint16_t kDos = 20, kNtfs = 11 << 8 | 20, kUnix = 3 << 8 | 30;
    const std::vector<HandMadeMember> members = {
        {.Name = "\x84rger.txt", .Size = 1, .Comment = "", .Extra = "", .MadeBy = kDos},
        {.Name = "\x84rger.txt", .Size = 2, .Comment = "", .Extra = "", .MadeBy = kNtfs},
        {.Name = "caf\xC3\xA9.txt", .Size = 3, .Comment = "", .Extra = "", .MadeBy = kDos, .Flags = 0x0800},
        {.Name = "caf\xE9.txt", .Size = 4, .Comment = "", .Extra = "", .MadeBy = kUnix},
        {.Name = "dir\\sub\\file.txt", .Size = 5, .Comment = "", .Extra = "", .MadeBy = kDos},
        {.Name = "..\\escape.txt", .Size = 6, .Comment = "", .Extra = "", .MadeBy = kDos},
        {.Name = "link", .Size = 11, .Comment = "", .Extra = "", .MadeBy = kUnix, .External = 0120777u << 16},
        {.Name = "plain", .Size = 12, .Comment = "", .Extra = "", .MadeBy = kUnix, .External = 0100644u << 16},
    };
    dir.write("n.zip", HandMadeZip(members, false, static_cast<uint16_t>(members.size())));
    std::string name = "n.zip";
    ReadArchive(app, name);
    EXPECT_EQ(Listed(), (Listing{{"\xC3\xA4rger.txt", 1},
                                 {"\xC3\xA4rger.txt", 2},
                                 {"caf\xC3\xA9.txt", 3},
                                 {"caf\xC3\xA9.txt", 4},
                                 {"dir/sub/file.txt", 5},
                                 {"../escape.txt", 6},
                                 {"link", 0},
                                 {"plain", 12}}));
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 7);
    EXPECT_TRUE(app.ArchiveEntries[0][5].UnsafeName);
}

// Names a Japanese system stored in code page 932: one whose two-byte character ends in the
// byte of "\" ("表" is 0x95 0x5C) marks the archive as Japanese, and its names are read so,
// a "\" between folders still a folder's end. Without such a name the ZIP rule's code page
// 437 stays: the same bytes read as two accented letters and a brace elsewhere.
TEST_F(ArchiveListingTest, ZipNamesAreNotSplitInsideATwoByteCharacter) {
    constexpr uint16_t kNtfs = 11 << 8 | 20;
    const std::vector<HandMadeMember> japanese = {
        {.Name = "\x93\xFA\x96\x7B\\a.txt", .Size = 1, .Comment = "", .Extra = "", .MadeBy = kNtfs},
        {.Name = "\x95\x5C.txt", .Size = 2, .Comment = "", .Extra = "", .MadeBy = kNtfs},
    };
    const std::vector<HandMadeMember> western = {
        {.Name = "\x93\xFA\x96\x7B.txt", .Size = 3, .Comment = "", .Extra = "", .MadeBy = kNtfs},
    };
    dir.write("j.zip", HandMadeZip(japanese, false, 2));
    dir.write("w.zip", HandMadeZip(western, false, 1));
    std::string name = "j.zip";
    ReadArchive(app, name);
    EXPECT_EQ(Listed(), (Listing{{"\u65e5\u672c/a.txt", 1}, {"\u8868.txt", 2}}));
    name = "w.zip";
    ReadArchive(app, name);
    EXPECT_EQ(Listed(), (Listing{{"\u00f4\u00b7\u00fb{.txt", 3}}));
}

// A ZIP behind a program (a self-extracting archive) or other bytes is found by the directory
// at its end, whether or not the writer corrected the offsets its records hold; a file that
// only holds a ZIP somewhere inside is no ZIP.
TEST_F(ArchiveListingTest, ZipsBehindOtherBytes) {
    app.Opt.ArchiveAutoCheck = 1;
    const std::string zip = HandMadeZip({{"a.txt", 1, "", ""}, {"b/c.txt", 2, "", ""}}, false, 2);
    const std::string zip64 = HandMadeZip({{"a.txt", 1, "", ""}, {"b/c.txt", 2, "", ""}}, true, 2);
    const std::string program = "MZ" + std::string(5000, '\x90');
    const Listing expected = {{"a.txt", 1}, {"b/c.txt", 2}};
    struct Case {
        const char* what;
        std::string bytes;
        bool listed;
    };
    const Case cases[] = {
        {"a program in front", program + zip, true},
        {"padding in front of ZIP64 records", std::string(777, '\0') + zip64, true},
        {"a program with a ZIP inside", program + zip + std::string(1024, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("setup.exe", c.bytes);
        std::string name = "setup.exe";
        ReadArchive(app, name);
        EXPECT_EQ(app.ArchiveListings[0].ArchiveType, c.listed ? "ZIP" : "EXE");
        // An archive that lists nothing may still be entered, as one empty entry.
        Listing listed = app.ArchiveListings[0].ArchiveLast >= 0 ? Listed() : Listing();
        std::erase_if(listed, [](const auto& member) { return member.first.empty(); });
        EXPECT_EQ(listed, c.listed ? expected : Listing());
    }
    // `zip -A` corrects the offsets of a self-extracting archive; unzip agrees with the listing.
    if (!Make("zip -qr ../t.zip d")) GTEST_SKIP() << "zip is not installed";
    const std::string made = platform::ReadWholeHostFile(dir.str() + "/t.zip").value_or("");
    dir.write("sfx.exe", program + made);
    if (!test::Shell("zip -qA '" + dir.str() + "/sfx.exe'")) GTEST_SKIP() << "zip -A failed";
    std::string name = "sfx.exe";
    ReadArchive(app, name);
    EXPECT_EQ(Listed(), (Listing{{"d/", 0}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}, {"d/a.txt", 6}}));
}

// A RAR 5 archive written byte by byte (no archiver here writes one): each header is its
// CRC-32, its size and its fields, numbers in the format's 7-bit variable-length form.
std::string Vint(uint64_t value) {
    std::string out;
    do {
        const auto low = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
        out += static_cast<char>(value != 0 ? low | 0x80 : low);
    } while (value != 0);
    return out;
}
std::string Rar5Header(const std::string& fields) {
    const std::string sized = Vint(fields.size()) + fields;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(sized.data()), static_cast<uInt>(sized.size()));
    return Le(crc, 4) + sized;
}
struct Rar5Member {
    std::string Name;
    std::string Data;
    bool Dir = false;
};
std::string HandMadeRar5(const std::vector<Rar5Member>& members) {
    std::string file = std::string("Rar!\x1A\x07\x01\x00", 8) + Rar5Header(Vint(1) + Vint(0) + Vint(0));
    for (const Rar5Member& m : members) {
        // A data area (header flag 2) even when empty; stored (compression 0), made on Unix (host 1).
        const std::string head = Vint(2) + Vint(2) + Vint(m.Data.size()) + Vint(m.Dir ? 1 : 0) +
                                 Vint(m.Data.size()) + Vint(m.Dir ? 040755 : 0100644);
        file += Rar5Header(head + Vint(0) + Vint(1) + Vint(m.Name.size()) + m.Name) + m.Data;
    }
    return file + Rar5Header(Vint(5) + Vint(0) + Vint(0));
}

// A RAR 4 archive written byte by byte, its names in the format's Unicode form: the ANSI
// name, a NUL, the high byte and then the UTF-16 characters, each group of four led by a byte
// of 2-bit codes (2: both bytes of a character follow).
std::string Rar4Header(int type, uint16_t flags, const std::string& body) {
    const std::string head = Le(static_cast<uint64_t>(type), 1) + Le(flags, 2) + Le(7 + body.size(), 2) + body;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), static_cast<uInt>(head.size()));
    return Le(crc & 0xFFFF, 2) + head;
}
std::string HandMadeRar4(const std::vector<std::pair<std::u16string, std::string>>& members) {
    std::string file = std::string("Rar!\x1A\x07\x00", 7) + Rar4Header(0x73, 0, Le(0, 6));
    for (const auto& [name, data] : members) {
        std::string field = "?" + std::string(1, '\0') + '\0';
        for (size_t i = 0; i < name.size(); i += 4) {
            const size_t group = std::min<size_t>(4, name.size() - i);
            field += static_cast<char>(0xFF << (2 * (4 - group)) & 0xAA);
            for (size_t j = 0; j < group; ++j) field += Le(name[i + j], 2);
        }
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
        // Long block (0x8000) with a Unicode name (0x200); stored (0x30), made on Unix (3).
        const std::string body = Le(data.size(), 4) + Le(data.size(), 4) + Le(3, 1) + Le(crc, 4) + Le(0, 4) +
                                 Le(20, 1) + Le(0x30, 1) + Le(field.size(), 2) + Le(0100644, 4) + field;
        file += Rar4Header(0x74, 0x8200, body) + data;
    }
    return file + Rar4Header(0x7B, 0x4000, "");
}

// RAR archives of both generations, alone or behind a program that unpacks them, list
// through the library, their Unicode names whole
// although the program runs in the C locale (in which the library cannot turn UTF-16 names
// into the locale's encoding).
TEST_F(ArchiveListingTest, RarArchivesOfBothGenerations) {
    app.Opt.ArchiveAutoCheck = 1;
    struct Case {
        const char* what;
        std::string bytes;
        Listing expected;
    };
    const Case cases[] = {
        {"RAR 5", HandMadeRar5({{"docs", "", true}, {"docs/caf\xC3\xA9.txt", "12345"}, {"\xE6\x97\xA5.bin", "x"}}),
         {{"docs/", 0}, {"docs/caf\xC3\xA9.txt", 5}, {"\xE6\x97\xA5.bin", 1}}},
        {"RAR 4", HandMadeRar4({{u"caf\u00E9.txt", "12345"}, {u"\u65E5.bin", "x"}}),
         {{"caf\xC3\xA9.txt", 5}, {"\xE6\x97\xA5.bin", 1}}},
        {"RAR 5 behind a program", "MZ" + std::string(300014, '\x90') + HandMadeRar5({{"a.txt", "abc"}}), {{"a.txt", 3}}},
        {"RAR 4 behind a program", "MZ" + std::string(70014, '\x90') + HandMadeRar4({{u"a.txt", "abc"}}), {{"a.txt", 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        status.clear();
        // Named as a program: the type is what the check finds. (Self-extracting programs
        // start their archive on a 16-byte boundary, where the library looks for it.)
        dir.write("r.exe", c.bytes);
        std::string name = "r.exe";
        ReadArchive(app, name);
        EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "RAR");
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_TRUE(
            std::none_of(status.begin(), status.end(), [](const std::string& s) { return s.starts_with("RAR: "); }))
            << status.back();
    }
}

}  // namespace
}  // namespace zarvik

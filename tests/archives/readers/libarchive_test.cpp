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
        directory += "PK\x01\x02" + Le(20, 2) + Le(20, 2) + Le(0, 12) + Le(bigPacked ? 0xFFFFFFFFu : m.Packed, 4) +
                     Le(big ? 0xFFFFFFFFu : m.Size, 4) +
                     Le(m.Name.size(), 2) + Le(extra.size(), 2) + Le(m.Comment.size(), 2) + Le(0, 8) +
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
    const Listing expected = {{"big.bin", 5000000000.0}, {"docs/", 0}, {"caf\xC3\xA9.txt", 3},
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

}  // namespace
}  // namespace zarvik

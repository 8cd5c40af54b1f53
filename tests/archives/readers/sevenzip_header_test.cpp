// The program's own reader of a 7z's header gives the names the archive library gives, for the
// archives 7-Zip makes and for the library's own test archives; whatever it does not take (a
// locked or damaged header) is left to the library's bounded read, which still answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "archives/readers/archive_listing_fixture.h"
#include "archives/readers/lister_programs.h"
#include "archives/readers/registry.h"
#include "archives/readers/sevenzip.h"
#include "platform/filesystem.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;
using SevenZipHeaderTest = test::ArchiveListingTest;

std::string LittleEndian(uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

// A header's number: the first byte's leading ones count the bytes that follow, least
// significant first; its other bits are the highest.
std::string Number(uint64_t v) {
    const int follow = v < 0x80 ? 0 : v < 0x4000 ? 1 : v < 0x200000 ? 2 : 8;
    const uint64_t first = follow == 8 ? 0xFF : ((0xFF00 >> follow) & 0xFF) | v >> (8 * follow);
    return std::string(1, static_cast<char>(first)) + LittleEndian(v, follow);
}

uint32_t Crc(std::string_view b) {
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.data()),
                                       static_cast<uInt>(b.size())));
}

// A 7z of `count` members without data ("n0" ...), its header stored as it is.
std::string FoldersOnly(uint64_t count) {
    std::string names;
    for (uint64_t i = 0; i < count; ++i)
        for (const char c : "n" + std::to_string(i) + std::string(1, '\0')) names += std::string{c, '\0'};
    const std::string empty((count + 7) / 8, '\xFF');
    const std::string header = "\x01\x05" + Number(count) + "\x0E" + Number(empty.size()) + empty + "\x11" +
                               Number(names.size() + 1) + '\0' + names + '\0' + '\0';
    const std::string start = LittleEndian(0, 8) + LittleEndian(header.size(), 8) + LittleEndian(Crc(header), 4);
    return std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + LittleEndian(Crc(start), 4) + start + header;
}

// The names of `file` (under the test's drive) as both readers give them: the header reader's
// must be there and equal the library's.
void ExpectSameNames(const std::string& file) {
    SCOPED_TRACE(file);
    const std::optional<StoredNamesRead> own = SevenZipHeaderNames("T:\\" + file);
    const StoredNamesRead library = SevenZipNamesHere("T:\\" + file);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(library.Failure, "");
    EXPECT_EQ(own->Names, library.Names);
}

TEST_F(SevenZipHeaderTest, NamesOfWhatTheArchiversMakeAreTheLibrarys) {
    if (!platform::FindProgram("7z") || !platform::FindProgram("bsdtar")) GTEST_SKIP() << "7z or bsdtar is not installed";
    // The names a listing cannot show as they are (a newline, blanks at either end, a "\\" and a
    // "?"), a folder and a file of no data, a link, a read-only file and names beyond the first
    // plane of Unicode.
    for (const char* name : {"d/a\nb.txt", "d/a_b.txt", "d/ lead", "d/trail ", "d/ünï.txt", "d/emoji 😀.txt", "d/back\\slash",
                             "d/q?mark", "d/zero"})
        dir.write(std::string("src/") + name, std::string(name).ends_with("zero") ? "" : name);
    dir.mkdir("src/d/empty dir");
    fs::create_symlink("a.txt", dir.path() / "src/d/link");
    ASSERT_EQ(::chmod((dir.path() / "src/d/a.txt").c_str(), 0444), 0);
    const std::vector<std::string> wanted = {"d/a\nb.txt", "d/empty dir/", "d/emoji 😀.txt", "d/back\\slash", "d/zero",
                                             "d/sub/b.bin"};
    // How 7-Zip packs its header (LZMA or not at all) and the files' data; bsdtar packs its
    // header as it packs the data (LZMA2 among them).
    const std::vector<std::string> makers = {
        "7z a -bd", "7z a -bd -mhc=off", "7z a -bd -ms=off", "7z a -bd -m0=copy", "7z a -bd -m0=bzip2 -mhc=off",
        "7z a -bd -m0=lzma -ms=off", "7z a -bd -snl", "bsdtar --format 7zip --options 7zip:compression=lzma2 -cf",
        "bsdtar --format 7zip --options 7zip:compression=lzma1 -cf", "bsdtar --format 7zip --options 7zip:compression=store -cf"};
    for (size_t i = 0; i < makers.size(); ++i) {
        const std::string file = "made" + std::to_string(i) + ".7z";
        ASSERT_TRUE(Make(makers[i] + " ../" + file + " d")) << makers[i];
        SCOPED_TRACE(makers[i]);
        ExpectSameNames(file);
        const std::optional<StoredNamesRead> own = SevenZipHeaderNames("T:\\" + file);
        ASSERT_TRUE(own.has_value());
        for (const std::string& name : wanted)
            EXPECT_NE(std::find(own->Names.begin(), own->Names.end(), name), own->Names.end()) << name;
    }
    // A header locked by a password is the library's to refuse.
    ASSERT_TRUE(Make("7z a -bd -psecret -mhe=on ../locked.7z d"));
    EXPECT_FALSE(SevenZipHeaderNames("T:\\locked.7z").has_value());
}

// The library's test archives: every one the reader takes names as the library names it, and
// those it leaves (a locked header, damaged ones, an archive of no members) the library reads.
// The archive whose header holds archive properties the system's library (3.6.2) refuses,
// where 7-Zip lists it: its one name is read.
TEST_F(SevenZipHeaderTest, TheLibrarysTestArchivesAreNamedAsItNamesThem) {
    const fs::path data = ZARVIK_TEST_DATA_DIR "/archives/sevenzip";
    const std::set<std::string> left = {"encryption_header", "empty_archive", "malformed", "malformed2",
                                        "malformed3", "malformed4", "issue2765"};
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string file = entry.path().filename().string();
        const std::string kind = file.substr(std::string("test_read_format_7zip_").size(),
                                             file.size() - std::string("test_read_format_7zip_.7z").size());
        fs::copy_file(entry.path(), dir.path() / file);
        if (left.contains(kind)) {
            EXPECT_FALSE(SevenZipHeaderNames("T:\\" + file).has_value()) << file;
            continue;
        }
        ++taken;
        if (kind == "archive_properties") {
            const std::optional<StoredNamesRead> own = SevenZipHeaderNames("T:\\" + file);
            ASSERT_TRUE(own.has_value());
            EXPECT_EQ(own->Names, std::vector<std::string>{"empty"});
            continue;
        }
        ExpectSameNames(file);
    }
    EXPECT_EQ(taken, 17);
}

// A header of more members than the reader takes (131,072) is the library's to read, which it
// does; one of a few is read by both alike.
TEST_F(SevenZipHeaderTest, HeadersOfVeryManyMembersAreLeftToTheLibrary) {
    dir.write("few.7z", FoldersOnly(3));
    ExpectSameNames("few.7z");
    EXPECT_EQ(SevenZipHeaderNames("T:\\few.7z")->Names, (std::vector<std::string>{"n0/", "n1/", "n2/"}));
    dir.write("many.7z", FoldersOnly(131073));
    EXPECT_FALSE(SevenZipHeaderNames("T:\\many.7z").has_value());
    const StoredNamesRead library = SevenZipNamesHere("T:\\many.7z");
    EXPECT_EQ(library.Failure, "");
    ASSERT_EQ(library.Names.size(), 131073u);
    EXPECT_EQ(library.Names.back(), "n131072/");
}

// A header changed by a byte, cut short or whose start does not hold is not read: the library's
// read in its own process answers for it, and says why it gives no names.
TEST_F(SevenZipHeaderTest, DamagedHeadersAreLeftToTheLibrary) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    ASSERT_TRUE(Make("7z a -bd ../whole.7z d"));
    const std::string whole = test::ReadHostFile(dir.path() / "whole.7z");
    ASSERT_TRUE(SevenZipHeaderNames("T:\\whole.7z").has_value());
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string changedHeader = whole, changedStart = whole;
    changedHeader[whole.size() - 3] ^= 0x20;
    changedStart[14] ^= 0x01;
    for (const Case& c : {Case{"a byte of the header", changedHeader}, Case{"cut short", whole.substr(0, whole.size() - 1)},
                          Case{"the start's checksum", changedStart}}) {
        SCOPED_TRACE(c.what);
        dir.write("damaged.7z", c.bytes);
        EXPECT_FALSE(SevenZipHeaderNames("T:\\damaged.7z").has_value());
        const StoredNamesRead read = k7zFormat.Lister->StoredNames("T:\\damaged.7z");
        EXPECT_TRUE(read.Names.empty());
        EXPECT_TRUE(read.Failure.starts_with("the archive library: ")) << read.Failure;
    }
}

}  // namespace
}  // namespace zarvik

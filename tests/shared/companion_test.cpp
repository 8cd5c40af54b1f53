/*
 * Exercises the companion library: text and number helpers, system and drive queries, archive
 * recognition, the network list and registry reads. The drive tests share a fixture that maps T:
 * onto a temporary directory and Y: onto a path meant not to exist, so a query can be seen both to
 * work and to fail. Figures that depend on the host are checked by range or by relation to each
 * other, not by exact value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/mounts.h"
#include "app/app.h"
#include "shared/companion/companion.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::companion {
namespace {

TEST(CompanionTextTest, NumberAndTextRoutines) {
    // The position is that of the last match, counted from 1, and 0 means no match. Searching
    // "aaa" for "aa" gives 2 because matches may overlap, and an empty search text gives 0.
    struct InStr {
        const char* text;
        const char* search;
        int32_t pos;
    };
    const InStr inStr[] = {
        {"C:\\dir\\file.txt", "\\", 7}, {"file.tar.gz", ".", 9}, {"abcabc", "bc", 5},
        {"abc", "x", 0},                {"", "x", 0},            {"abc", "", 0},
        {"abc", "abcd", 0},             {"aaa", "aa", 2},
    };
    for (const auto& c : inStr) EXPECT_EQ(CRInStr(c.text, c.search), c.pos) << c.text << " / " << c.search;

    EXPECT_EQ(CMaxOf(3, 7.5), 7.5);
    EXPECT_EQ(CMaxOf(-1, -2), -1);
    EXPECT_EQ(CRemoveSpaces(" 1 234  x "), "1234x");
    // Commas go between groups of three digits before the decimal point, while a leading space or
    // minus sign stays where it was.
    EXPECT_EQ(CGMK(" 1234567"), " 1,234,567");
    EXPECT_EQ(CGMK("999"), "999");
    EXPECT_EQ(CGMK("-1000.5"), "-1,000.5");

    int32_t r = -1, g = -1, b = -1;
    // Red is in the lowest byte, so 0x00336699 splits into red 0x99, green 0x66 and blue 0x33.
    DeRGB(0x00336699, r, g, b);
    EXPECT_EQ(r, 0x99);
    EXPECT_EQ(g, 0x66);
    EXPECT_EQ(b, 0x33);
    Companion lib;
    // A plain colour comes back unchanged. With the top bit set, the rest is a system colour
    // index: 0x8000000D is index 13, which yields red 0x0A, green 0x24 and blue 0x6A.
    EXPECT_EQ(lib.TranslateColor(0x00123456), 0x00123456u);
    EXPECT_EQ(lib.TranslateColor(0x8000000D), 0x006A240Au);  // the highlight colour
    EXPECT_EQ(lib.TranslateColor(0x80000005), 0x00FFFFFFu);  // window background
}

TEST(CompanionSystemTest, VersionOsAndArchivers) {
    Companion lib;
    EXPECT_GE(lib.DLLVersion(), 80);
    EXPECT_EQ(lib.CheckNT(), 1);
    // No code from 1 to 10: none of the Windows tags goes into the caption.
    EXPECT_TRUE(lib.OSVersion() < 1 || lib.OSVersion() > 10);

    // The state is rewritten in place, one letter per position: the third and fourth stay A and
    // the other four become B.
    std::string state = "AAAAAA";
    lib.InitArchiverDLLs(state, "C:\\tmp");
    EXPECT_EQ(state, "BBAABB");
    // A state that is too short is brought up to six letters, so callers can index all six
    // afterwards.
    std::string shortState = "AA";
    lib.InitArchiverDLLs(shortState, "");
    EXPECT_EQ(shortState.size(), 6u);
    lib.FreeArchiverDLLs();

    const auto mem = lib.GetAvailableMemory(lib.OSVersion());
    EXPECT_GT(mem.TotalPhysical, 0u);
    EXPECT_LE(mem.FreePhysical, mem.TotalPhysical);
}

// A companion that reports an old version, as the start-up check must refuse it.
class OldCompanion : public Companion {
public:
    // One below the 80 that the tests ask of the standard companion.
    int16_t DLLVersion() const override { return 79; }
};

TEST(CompanionSystemTest, TheAppTakesAnotherCompanion) {
    test::TestApp app;
    EXPECT_GE(app.Companion->DLLVersion(), 80);
    // Swapping the pointer is enough: the call below is virtual and reaches the new object, and
    // the app's archiver state keeps its six initial letters.
    app.Companion = std::make_shared<OldCompanion>();
    EXPECT_EQ(app.Companion->DLLVersion(), 79);
    EXPECT_EQ(app.ArchiverDllState, "AAAAAA");
}

TEST(CompanionSystemTest, ProgressTextsGoToTheOutput) {
    Companion lib;
    lib.ReportProgress("dropped");  // no output yet: nothing happens
    std::vector<std::string> seen;
    // The text is copied into seen because a string_view does not own its characters.
    lib.SetOutputHWND([&](std::string_view t) { seen.emplace_back(t); });
    lib.ReportProgress("one");
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
}

class CompanionDriveTest : public ::testing::Test {
protected:
    // Runs after dir has been constructed, so its path exists when T: is mapped.
    void SetUp() override { platform::SetDriveMap("C=/;T=" + dir.str() + ";Y=/nonexistent-zarvik"); }
    // These settings are global to the process. GoogleTest calls TearDown even after a failed
    // ASSERT, so later tests do not inherit them.
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetNetworkMountDir("");
    }
    test::TempDir dir;
    Companion lib;
};

TEST_F(CompanionDriveTest, DriveFigures) {
    EXPECT_NE(lib.CDriveIsFat32("C:\\"), kFsUnknown);
    EXPECT_EQ(lib.CDriveIsFat32("Y:\\"), kFsUnknown);
    EXPECT_FALSE(lib.CGetFileSystemName("C:\\").empty());
    EXPECT_EQ(lib.CGetFileSystemName("Y:\\"), "");

    double callerFree = -1, total = -1, free = -1;
    ASSERT_EQ(lib.MyGetDiskFreeSpace("T:\\", callerFree, total, free), 1);
    EXPECT_GT(total, 0);
    EXPECT_LE(free, total);
    // The caller's share may be smaller than the free space, for instance where blocks are
    // reserved, but not larger.
    EXPECT_LE(callerFree, free);
    // A failed query returns 0 and also clears the total, so the figure from T: does not linger.
    EXPECT_EQ(lib.MyGetDiskFreeSpace("Y:\\", callerFree, total, free), 0);
    EXPECT_EQ(total, 0);

    EXPECT_EQ(lib.ClearDriveCache("T:\\"), 1);
    EXPECT_LT(lib.ClearDriveCache("Y:\\"), 0);
}

TEST_F(CompanionDriveTest, CompressedSizeInQuarters) {
    dir.write("data.bin", std::string(100000, 'x'));
    int32_t a = -1, b = -1, c = -1;
    const int32_t r = lib.MyGetCompressedSize("T:\\DATA.BIN", a, b, c);
    // Each part holds 16 bits, with a the highest and the return value the lowest. A size of
    // 102400 would be a = 0, b = 0, c = 1 and r = 36864, since 65536 + 36864 = 102400. The casts
    // keep the products in 64 bits.
    const uint64_t size = ((static_cast<uint64_t>(a) * 65536 + static_cast<uint64_t>(b)) * 65536 +
                           static_cast<uint64_t>(c)) * 65536 + static_cast<uint64_t>(r);
    EXPECT_EQ(size, *platform::AllocatedSize("T:\\data.bin"));
    EXPECT_EQ(size % 512, 0u);
    EXPECT_GE(size, 100000u);  // not sparse: every byte has its block
    // Failure is marked by 65535 in both the return value and c; the two have to be read together.
    EXPECT_EQ(lib.MyGetCompressedSize("T:\\missing", a, b, c), 65535);
    EXPECT_EQ(c, 65535);
}

TEST_F(CompanionDriveTest, ArchiveRecognition) {
    // Most heads give their length explicitly because a string built from a bare literal ends at
    // its first NUL. The near misses matter too: 60 EA followed by two zero bytes is not ARJ, and
    // a lone "P" is too short for ZIP.
    struct Case {
        std::string head;
        int16_t code;
    };
    const Case cases[] = {
        {std::string("PK\x03\x04\x14\x00", 6), kArchiveZip},
        {std::string("PK\x05\x06\0\0\0\0", 8), kArchiveZip},
        {std::string("MSCF\0\0\0\0\x10\x00", 10), kArchiveCab},
        {std::string("Rar!\x1A\x07\x00", 7), kArchiveRar},
        {std::string("Rar!\x1A\x07\x01\x00", 8), kArchiveRar},
        {std::string("\x60\xEA\x2A\x00", 4), kArchiveArj},
        {std::string("\x60\xEA\x00\x00", 4), kArchiveNone},
        {std::string("\x1F\x00-lh5-", 7), kArchiveLha},
        {std::string("\x1F\x00-lz4-", 7), kArchiveLha},
        {std::string("\0\0\0\0\0\0\0**ACE**", 14), kArchiveAce},
        {"C64 tape image file\0", kArchiveT64},
        {std::string("\x13\x5D\x65\x8C\x3A\x01", 6), kArchiveZ},
        {std::string("\x1F\x9D\x90", 3), kArchiveNone},
        {"UHA\x06", kArchiveUha},
        {std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8), kArchive7z},
        {"plain text file", kArchiveNone},
        {"", kArchiveNone},
        {"P", kArchiveNone},
    };
    for (const auto& c : cases) EXPECT_EQ(ArchiveCodeOfHeader(c.head), c.code) << c.head;
    dir.write("x.zip", std::string("PK\x03\x04rest", 8));
    dir.write("empty", "");
    // The path differs in case from the file written, so the lookup must ignore case before the
    // header is read.
    EXPECT_EQ(lib.testArchive("T:\\X.ZIP"), kArchiveZip);
    EXPECT_EQ(lib.testArchive("T:\\empty"), kArchiveNone);
    EXPECT_EQ(lib.testArchive("T:\\missing"), kArchiveNone);
}

TEST_F(CompanionDriveTest, RealArchivesFromTools) {
    dir.write("in/a.txt", "hello");
    const std::string in = (dir.path() / "in").string();
    const std::string zip = (dir.path() / "a.zip").string();
    // The shell needs the host path, while the library is given the T: path. A non-zero status,
    // such as when zip is not installed, skips the test.
    if (std::system(("cd '" + in + "' && zip -q '" + zip + "' a.txt >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "zip not installed";
    }
    EXPECT_EQ(lib.testArchive("T:\\a.zip"), kArchiveZip);
    const std::string sz = (dir.path() / "a.7z").string();
    // A missing 7z or lha drops only its own check, so the test can pass without having tried that
    // format.
    if (std::system(("cd '" + in + "' && 7z a '" + sz + "' a.txt >/dev/null 2>&1").c_str()) == 0) {
        EXPECT_EQ(lib.testArchive("T:\\a.7z"), kArchive7z);
    }
    const std::string lzh = (dir.path() / "a.lzh").string();
    if (std::system(("cd '" + in + "' && lha aq '" + lzh + "' a.txt >/dev/null 2>&1").c_str()) == 0) {
        EXPECT_EQ(lib.testArchive("T:\\a.lzh"), kArchiveLha);
    }
}

TEST(CompanionNetworkTest, ListTextFromMountsAndMountDirectory) {
    const auto mounts = platform::ParseMountTable(
        "/dev/sda1 / ext4 rw 0 0\n"
        "//nas/music /mnt/music cifs rw 0 0\n"
        "//NAS/photos/2024 /mnt/photos smb3 rw 0 0\n"
        "fileserver:/export/home /home nfs4 rw 0 0\n"
        "me@build-box:/srv/src /mnt/src fuse.sshfs rw 0 0\n"
        "[fe80::1]:/data /mnt/v6 nfs rw 0 0\n"
        "//nas/music /mnt/music2 cifs rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n");
    // Shares are grouped under their host, in order of first appearance. //NAS joins nas because
    // case is ignored, the second mount of music adds nothing, and tmpfs is not a network file
    // system. The user name before @ and the brackets around the IPv6 address are dropped. From
    // the extra pairs, backup goes under the existing nas, and printer-box with an empty share
    // gives a host line only.
    const std::string text = NetworkListText(mounts, {{"nas", "backup"}, {"printer-box", ""}});
    EXPECT_EQ(text,
              "\\\\nas\r\n"
              "\\\\nas\\music\r\n"
              "\\\\nas\\photos\\2024\r\n"
              "\\\\nas\\backup\r\n"
              "\\\\fileserver\r\n"
              "\\\\fileserver\\export\\home\r\n"
              "\\\\build-box\r\n"
              "\\\\build-box\\srv\\src\r\n"
              "\\\\fe80::1\r\n"
              "\\\\fe80::1\\data\r\n"
              "\\\\printer-box\r\n");
    EXPECT_EQ(NetworkListText({}, {}), "");
}

TEST_F(CompanionDriveTest, WritesTheNetworkListFile) {
    dir.mkdir("net/server1/share1");
    dir.mkdir("net/server1/share2");
    // A plain file beside the share directories, which must not be listed as a share.
    dir.write("net/server1/file.txt", "not a share");
    dir.mkdir("net/server2");
    platform::SetNetworkMountDir(dir.str() + "/net");
    std::vector<std::string> progress;
    lib.SetOutputHWND([&](std::string_view t) { progress.emplace_back(t); });
    ASSERT_EQ(lib.DoDisplayNetworkDrives(0, 0, "T:\\Zarvik_NetworkNH"), 1);
    const std::string text = platform::ReadWholeFile("T:\\Zarvik_NetworkNH").value_or("");
    // The mount-directory part comes after whatever network mounts the host has.
    EXPECT_NE(text.find("\\\\server1\r\n\\\\server1\\share1\r\n\\\\server1\\share2\r\n\\\\server2\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("file.txt"), std::string::npos);
    // Progress names each server once and leaves out its shares.
    EXPECT_EQ(progress, (std::vector<std::string>{"\\\\server1", "\\\\server2"}));
    // The directory nodir does not exist, so the list cannot be written and the result is 0.
    EXPECT_EQ(lib.DoDisplayNetworkDrives(0, 0, "T:\\nodir\\list"), 0);
}

TEST(CompanionRegistryTest, ReadsTheEmulatedRegistry) {
    test::TempDir dir;
    const auto file = dir.write("reg.txt", "[HKEY_CURRENT_USER\\Software\\Zarvik]\n\"Colour\"=\"blue\"\n");
    platform::SetRegistryFile(file.string());
    Companion lib;
    // 0x80000001 is the Windows handle value of HKEY_CURRENT_USER, the root named in the file.
    // With value_or, a missing value fails the comparison instead of reading an empty optional.
    EXPECT_EQ(lib.RegistryRead(0x80000001, "Software\\Zarvik", "Colour").value_or(""), "blue");
    EXPECT_FALSE(lib.RegistryRead(0x80000001, "Software\\Zarvik", "Size"));
    // The registry file setting is global, so it is cleared before the temporary directory goes.
    platform::SetRegistryFile("");
}

}  // namespace
}  // namespace zarvik::companion

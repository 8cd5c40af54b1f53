// Reading an archive into the active side: the type from the name and the signature, the
// 64-bit halves, the table's growth with its progress, and empty archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_bytes.h"
#include "archives/read_archive.h"
#include "archives/readers/registry.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"
#include "ui/types.h"

namespace zarvik {
namespace {

class ReadArchiveTest : public ::testing::Test {
protected:
    ReadArchiveTest() {
        platform::SetDriveMap("T=" + dir.str());
        SetDefaultTexts(app);
        app.Sides[0].CurrentPath = "T:\\";
        test::Install<test::ScriptedMainView>(app.Main, app).On.SetStatusText = [this](std::string_view t) {
            status.emplace_back(t);
        };
    }
    ~ReadArchiveTest() override { platform::SetDriveMap(""); }
    const ArchiveEntry& Entry(int i) const { return app.ArchiveEntries[0][static_cast<size_t>(i)]; }

    test::TempDir dir;
    test::TestApp app;
    std::vector<std::string> status;
};

// The reader chosen by the name's last three characters and, with the automatic check on, by
// the file's signature.
TEST_F(ReadArchiveTest, TypeComesFromTheNameAndTheSignature) {
    dir.write("data.7z", std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) + std::string(60, '\0'));
    dir.write("text.tar", "no signature at all");
    dir.write("setup.z", "\x13\x5D\x65\x8C" + std::string(60, '\0'));
    dir.write("fake.cab", "MSCF" + std::string(60, '\0'));
    struct Case {
        const char* name;
        int16_t autoCheck;
        const char* type;
        const char* format;  // the format that opens it; "" none
    };
    const Case cases[] = {
        {"GAME.PAK", 0, "WAD", "WAD"},  {"DISC.NRG", 0, "ISO", "ISO"}, {"IMAGE.BIN", 0, "ISO", "ISO"},
        {"SETUP.J", 0, "JAR", "JAR"},   {"data.7z", 0, ".7Z", ""},     {"data.7z", 1, "7Z", "7Z"},
        {"text.tar", 1, "TAR", "TAR"},  {"setup.z", 0, "P.Z", ""},     {"setup.z", 1, "Z", "Z"},
        {"fake.cab", 1, "CAB", "CAB"},  {"MAP.BM", 0, "WAD", "WAD"},   {"missing.lzh", 1, "LZH", "LHA"},
        {"pack.tar.gz", 1, "TAR.GZ", "TAR.GZ"}, {"PACK.TGZ", 0, "TGZ", "TAR.GZ"},
        {"a.b.Tar.Bz2", 0, "TAR.BZ2", "TAR.GZ"}, {"x.tar.xz", 0, "TAR.XZ", "TAR.GZ"},
        {"x.tar.zst", 0, "TAR.ZST", "TAR.GZ"},  {"tar.gz", 0, ".GZ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.autoCheck));
        app.Opt.ArchiveAutoCheck = c.autoCheck;
        EXPECT_EQ(ArchiveTypeOfFile(app, c.name), c.type);
        const ArchiveFormat* format = FindArchiveFormat(c.type);
        EXPECT_EQ(format == nullptr ? std::string_view() : format->Name, c.format);
    }
}

TEST(ArchiveTypeNames, CompanionCodes) {
    const std::pair<int16_t, const char*> cases[] = {{1, "ZIP"},  {2, "CAB"},   {9, "Z"},   {10, "I5C"}, {910, "I5C"},
                                                     {999, "I5C"}, {14, "VFS1"}, {16, "7Z"}, {17, ""},    {0, ""}};
    for (const auto& [code, name] : cases) EXPECT_EQ(ArchiveTypeName(code), name) << code;
}

// 64-bit sizes are kept as two halves, the low half's bits unsigned.
TEST(SplitInt64Test, HalvesOfLargeSizes) {
    struct Case {
        double q;
        int32_t low, high;
    };
    for (const Case& c : {Case{5000000000.0, 705032704, 1}, Case{3000000000.0, -1294967296, 0}, Case{0, 0, 0},
                          Case{4294967296.0, 0, 1}}) {
        int32_t low = 7, high = 7;
        SplitInt64(c.q, low, high);
        EXPECT_EQ(low, c.low) << c.q;
        EXPECT_EQ(high, c.high) << c.q;
        EXPECT_EQ(Int64ToDouble(low, high), c.q);
    }
}

// Progress shows after the first entry and after entry 10001, nothing in between; two blanks
// stand between the colon and the number; a prefix goes in front.
TEST_F(ReadArchiveTest, ProgressAtEachGrowthOfTheTable) {
    app.ArchiveListings[0].ArchiveLast = 0;
    int32_t count = 0;
    for (int i = 0; i < 10001; ++i) AddArchiveEntry(app, count, "m", 0, 1, "", 1, 0);
    EXPECT_EQ(status, (std::vector<std::string>{"Files read :  1", "Files read :  10001"}));
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, 20000);
    EXPECT_EQ(app.ArchiveListings[0].ArchiveSizeTotal, 10001);
    status.clear();
    app.ArchiveStatusPrefix = "Outer";
    ShowReadProgress(app, 5);
    EXPECT_EQ(status, (std::vector<std::string>{"Outer  -  Files read :  5"}));
}

// A TAR read through the table: the name becomes the full path, the members their entries,
// and a 5 GB member keeps its size.
TEST_F(ReadArchiveTest, ReadsATarIntoTheActiveSide) {
    std::string big = test::TarHeader("big.iso", test::OctalField(5000000000ull));
    dir.write("t.tar", test::TarMember("a/one.txt", 3) + big);
    std::string name = "t.tar";
    ReadArchive(app, name);
    const SideState& s = app.Sides[0];
    const ArchiveListing& v = app.ArchiveListings[0];
    EXPECT_EQ(name, "T:\\t.tar");
    EXPECT_EQ(v.ArchiveType, "TAR");
    EXPECT_EQ(s.DirType, kDirTypeArchive);
    ASSERT_EQ(v.ArchiveLast, 1);
    EXPECT_EQ(Entry(0).Name, "a/one.txt");
    EXPECT_EQ(Entry(0).UpperName, "A/ONE.TXT");
    EXPECT_EQ(Entry(1).SizeHigh, 1);
    EXPECT_EQ(Entry(1).SizeLow, 705032704);
    EXPECT_EQ(Entry(1).PackedLow, 1536);
    EXPECT_EQ(Entry(1).Info, " 1024");
    EXPECT_EQ(Entry(1).EntryPos, 1024);
    EXPECT_EQ(v.ArchiveSizeTotal, 5000000003.0);
}

// Headers and data of many sizes run across the file's read blocks: every member is found.
TEST_F(ReadArchiveTest, LongTarAcrossReadBlocks) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += test::TarMember("m" + std::to_string(i), static_cast<size_t>(i * 97));
    dir.write("long.tar", bytes + test::TarEnd());
    std::string name = "long.tar";
    ReadArchive(app, name);
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 299);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Entry(i).Name, "m" + std::to_string(i));
        ASSERT_EQ(Entry(i).SizeLow, i * 97);
    }
}

// An archive read into a side that showed a longer one takes over its places: nothing the
// earlier entries held, nor what showing them set, is left in the new ones.
TEST_F(ReadArchiveTest, ALaterListingLeavesNothingOfTheEarlierOne) {
    std::string bytes;
    for (int i = 0; i < 3; ++i) bytes += test::TarMember("d" + std::to_string(i) + "/old", 700);
    dir.write("first.tar", bytes + test::TarEnd());
    dir.write("second.tar", test::TarMember("new.txt", 3) + test::TarEnd());
    std::string name = "first.tar";
    ReadArchive(app, name);
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 2);
    for (ArchiveEntry& e : app.ArchiveEntries[0]) {
        e.ShownLength = 7;
        e.ShownAsFolder = true;
        e.ImageOffsetLow = 9;
        e.UnsafeName = true;
    }
    name = "second.tar";
    ReadArchive(app, name);
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 0);
    EXPECT_EQ(Entry(0).Name, "new.txt");
    EXPECT_EQ(Entry(0).SizeLow, 3);
    EXPECT_EQ(Entry(0).EntryPos, 0);
    EXPECT_EQ(Entry(0).ShownLength, 0);
    EXPECT_FALSE(Entry(0).ShownAsFolder);
    EXPECT_EQ(Entry(0).ImageOffsetLow, 0);
    EXPECT_FALSE(Entry(0).UnsafeName);
}

// Names that climb out or are absolute are listed and flagged; a control character makes no
// name unsafe, as the host holds it.
TEST_F(ReadArchiveTest, UnsafeNamesAreFlagged) {
    const std::pair<std::string, bool> cases[] = {
        {"../up", true},    {"/etc/x", true},       {"a\x01" "b", false}, {"a/..b/ok", false}, {"a\\..\\b", true},
        {"dir/..", true},   {"a/.../b", false},     {"x..", false},       {"..", true},        {"a\x7f", false},
        {"c:x", true},      {"a/b..c/..d", false},
    };
    std::string bytes;
    for (const auto& [name, unsafe] : cases) bytes += test::TarMember(name, 0);
    dir.write("u.tar", bytes + test::TarEnd());
    std::string name = "u.tar";
    ReadArchive(app, name);
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, static_cast<int>(std::size(cases)) - 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Entry(static_cast<int>(i)).UnsafeName, cases[i].second) << cases[i].first;
}

// An empty archive enters the archive view with one empty entry when invalid archives are
// entered; otherwise the side is only marked empty. No entry of the previous listing stays
// on show.
TEST_F(ReadArchiveTest, EmptyArchivesAndEnterInvalidArchives) {
    dir.write("full.tar", test::TarMember("old", 1) + test::TarEnd());
    dir.write("empty.tar", test::TarEnd());
    dir.write("nothing.tar", "");
    for (const char* file : {"empty.tar", "nothing.tar"}) {
        for (int16_t enter : {1, 0}) {
            SCOPED_TRACE(std::string(file) + " " + std::to_string(enter));
            app.Opt.EnterInvalidArchives = enter;
            std::string full = "full.tar";
            ReadArchive(app, full);
            app.Sides[0].DirType = kDirTypeDirectory;
            app.Sides[0].SideEmpty = kFalse;
            std::string name = file;
            ReadArchive(app, name);
            const SideState& s = app.Sides[0];
            const ArchiveListing& v = app.ArchiveListings[0];
            EXPECT_EQ(s.SideEmpty, kTrue);
            if (enter == 1) {
                EXPECT_EQ(s.DirType, kDirTypeArchive);
                EXPECT_EQ(v.ArchiveLast, 0);
                EXPECT_EQ(Entry(0).Name, "");
                EXPECT_EQ(Entry(0).SizeLow, 0);
            } else {
                EXPECT_EQ(v.ArchiveLast, -1);
            }
        }
    }
}

// A file that is none of the type its name gives (bytes of no archive, a cabinet without its
// signature, a ZIP cut inside its first header, a disk shorter than its directory), of a type
// no reader lists, or that cannot be read at all, is never entered: "Hard Error" names the file
// and says why (where no reader was tried, what was looked at instead of a type), and the side
// stays in its folder whatever the setting for invalid archives says.
TEST_F(ReadArchiveTest, FilesThatAreNoneOfTheirTypeSayWhy) {
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::OK);
    app.Windows = &windows;
    std::string noise;
    for (uint32_t x = 12345; noise.size() < 3000;) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 16);
    }
    dir.write("full.tar", test::TarMember("old", 1) + test::TarEnd());
    const std::string zipStart = std::string("PK\x03\x04", 4) + std::string(10, '\0');
    struct Case {
        const char* file;
        std::string bytes;  // none: the file is not there
        const char* why;
        int16_t autoCheck = 1;
    };
    const Case cases[] = {
        {"broken.zip", noise, "It is no ZIP archive"},
        {"broken.arj", noise, "It is no ARJ archive"},
        {"broken.tar", noise, "It is no TAR archive: the checksum of its first header does not hold."},
        {"short.tar", "ab", "It is no TAR archive: it is shorter than one header."},
        {"broken.tar.gz", noise, "It cannot be read as TAR.GZ: "},
        {"cut.zip", zipStart, "It cannot be read as ZIP: "},
        {"broken.cab", "MSCX" + noise, "It is no cabinet"},
        {"broken.d64", noise, "It is no D64 image"},
        {"broken.iso", noise, "Its directory lies outside the file"},
        {"missing.tar", "", "The file cannot be read."},
        // A name that names a type known by its first bytes is told its bytes are not of it.
        {"noise.7z", noise, "It is no 7Z archive: its name ends in \".7z\", but its first bytes are not those of a 7Z "
                            "archive."},
        {"off.7z", noise,
         "No reader was tried: a 7Z archive is known by its first bytes, which were not looked at (\"Archivet. auto "
         "check\" is off).",
         0},
        // The ending is quoted as it stands after the dot, whatever its length.
        {"noise.gz", noise,
         "No reader was tried: the end of its name (\"GZ\") names no type this program reads, and its first bytes "
         "show none."},
        {"plain.doc", "text",
         "No reader was tried: the end of its name (\"DOC\") names no type this program reads, and its first bytes "
         "were not looked at (\"Archivet. auto check\" is off).",
         0},
        {"README", "text",
         "No reader was tried: its name has no ending that names a type this program reads, and its first bytes "
         "show none."},
    };
    for (const Case& c : cases) {
        if (!c.bytes.empty()) dir.write(c.file, c.bytes);
        for (int16_t enter : {1, 0}) {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(enter));
            app.Opt.EnterInvalidArchives = enter;
            app.Opt.ArchiveAutoCheck = c.autoCheck;
            std::string full = "full.tar";
            ReadArchive(app, full);
            app.Sides[0].DirType = kDirTypeDirectory;
            app.Sides[0].SideEmpty = kFalse;
            const size_t said = windows.MessageBoxes().size();
            std::string name = c.file;
            ReadArchive(app, name);
            EXPECT_EQ(app.Sides[0].SideEmpty, kFalse);
            EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
            EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, -1);
            ASSERT_EQ(windows.MessageBoxes().size(), said + 1);
            const std::string& prompt = windows.MessageBoxes().back().Prompt;
            const std::string head = "Hard Error\rT:\\" + std::string(c.file) + "\r";
            EXPECT_TRUE(prompt.starts_with(head + c.why)) << prompt;
        }
    }
    app.Windows = nullptr;
}

// A cancelled read leaves the side in directory mode.
TEST_F(ReadArchiveTest, CancelledReadStaysADirectory) {
    dir.write("c.tar", test::TarMember("a", 0) + test::TarMember("b", 0) + test::TarEnd());
    app.UserAbort = kTrue;
    std::string name = "c.tar";
    ReadArchive(app, name);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, 0);
}

// TARs packed by each compressor list their members as the TAR would, without the "./"
// that `tar -cf x .` puts in front, and name their type by their suffix.
TEST_F(ReadArchiveTest, CompressedTarsListTheirMembers) {
    dir.write("src/top.txt", "top");
    dir.write("src/sub/inner.txt", "inner text");
    struct Case {
        const char* file;
        const char* option;
        const char* program;
    };
    for (const Case& c : {Case{"p.tar.gz", "-z", "gzip"}, Case{"p.tgz", "-z", "gzip"}, Case{"p.tar.bz2", "-j", "bzip2"},
                          Case{"p.tar.xz", "-J", "xz"}, Case{"p.tar.zst", "--zstd", "zstd"}}) {
        SCOPED_TRACE(c.file);
        if (std::system(("command -v " + std::string(c.program) + " >/dev/null").c_str()) != 0) {
            std::cout << "no " << c.program << " on this system: " << c.file << " not tried\n";
            continue;
        }
        ASSERT_EQ(std::system(("cd '" + dir.str() + "/src' && tar " + c.option + " -cf '../" + c.file + "' top.txt ./sub")
                                  .c_str()),
                  0);
        std::string name = c.file;
        ReadArchive(app, name);
        const ArchiveListing& v = app.ArchiveListings[0];
        EXPECT_EQ(v.ArchiveType, UpperCase(std::string_view(c.file).substr(2)));
        EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
        ASSERT_EQ(v.ArchiveLast, 2);
        std::vector<std::string> names;
        for (int i = 0; i <= v.ArchiveLast; ++i) names.push_back(Entry(i).Name);
        EXPECT_EQ(names, (std::vector<std::string>{"top.txt", "sub/", "sub/inner.txt"}));
        EXPECT_EQ(Entry(2).SizeLow, 10);
        EXPECT_EQ(v.ArchiveSizeTotal, 13);
    }
}

}  // namespace
}  // namespace zarvik

// Archives listed through the archive library and through lister programs: the list files
// of the lister profiles as Debian's programs write them, the JAR and ARJ listings, and
// real archives made by the archivers at test time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "app/app.h"
#include "archives/library_readers.h"
#include "archives/read_archive.h"
#include "commands/batch_files.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/companion/archive_listing.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

struct Member {
    std::string Name;
    double Packed, Size;
    std::string Info;
    bool operator==(const Member&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Member& m) {
    return os << "{" << m.Name << ", " << m.Packed << ", " << m.Size << ", '" << m.Info << "'}";
}
std::vector<Member> Members(const std::vector<ListedMember>& listed) {
    std::vector<Member> out;
    for (const ListedMember& m : listed) out.push_back({m.Name, m.Packed, m.Size, m.Info});
    return out;
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// "7z l" of Debian's p7zip-full: folders marked "D" in the attribute column, a solid member
// with no compressed size, a name with blanks.
constexpr std::string_view k7zList =
    "\n7-Zip [64] 26.02 : Copyright (c) 1999-2026 Igor Pavlov : 2026-06-25\n"
    "\nListing archive: t.7z\n\n--\nPath = t.7z\nType = 7z\nPhysical Size = 5203\n\n"
    "   Date      Time    Attr         Size   Compressed  Name\n"
    "------------------- ----- ------------ ------------  ------------------------\n"
    "2026-12-14 21:34:03 D....            0            0  d\n"
    "2026-12-14 21:34:03 ....A            6         5010  d/a.txt\n"
    "2026-12-14 21:34:04 ....A         5000               d/sub/my file.bin\n"
    "------------------- ----- ------------ ------------  ------------------------\n"
    "2026-12-14 21:34:04               5006         5010  2 files, 1 folders\n";

TEST(ListerProfiles, ListFilesAsTheProgramsWriteThem) {
    struct Case {
        const char* what;
        int profile;
        std::string text;
        std::vector<Member> expected;
    };
    const Case cases[] = {
        {"7z: folders get a slash, the whole compressed size is read", 6, std::string(k7zList),
         {{"d/", 0, 0, ""}, {"d/a.txt", 5010, 6, ""}, {"d/sub/my file.bin", 0, 5000, ""}}},
        {"7z: an empty archive", 6,
         "   Date      Time    Attr         Size   Compressed  Name\n"
         "------------------- ----- ------------ ------------  ------------------------\n"
         "------------------- ----- ------------ ------------  ------------------------\n"
         "                                     0            0  0 files\n",
         {}},
        // What Debian's unadf writes for the image of tests/data/make_adf.py.
        {"ADF: the comment after the comma goes, the last line counts too", 4,
         "Device : Floppy DD. Cylinders = 80, Heads = 2, Sectors = 11. Volumes = 1\n"
         "Volume : Floppy 880 KBytes, \"Work\" between sectors [0-1759]. OFS . Filled at 0.8%.\n\n"
         "         2010/04/23   0:00:00  c/\n"
         "    512  2010/04/23  10:20:00  c/dir\n"
         "    800  2010/04/23  10:20:00  s/startup-sequence, boots the disk\n"
         "      5  2010/04/23  10:20:00  read me.txt\n",
         {{"c/", 0, 0, ""}, {"c/dir", 512, 512, ""}, {"s/startup-sequence", 800, 800, ""}, {"read me.txt", 5, 5, ""}}},
        // UHARC and i5comp have no Debian build: lines laid out in the profiles' columns.
        {"UHA: two lines a member, between the dashed lines", 5,
         "UHARC 0.6b\n" + std::string(79, '-') + "\n" + "docs\\readme.txt\n" + "      1200              4000\n\n" +
             "a.bin\n" + "         7                 9\n" + std::string(79, '-') + "\n" + "2 files\n",
         {{"docs/readme.txt", 1200, 4000, ""}, {"a.bin", 7, 9, ""}}},
        {"I5C: the file-group number and the columns shifted by two from a low seventh character", 1,
         "  8-01-2000 12:00     1000 A____      500  12 data\\x.dll\n"
         "short\n",
         {{"data/x.dll", 500, 1000, " 12"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Members(ParseListerFile(c.text, c.profile)), c.expected);
    }
    EXPECT_TRUE(ParseListerFile(k7zList, 2).empty());
}

TEST(JarListing, AttributesMarkFolders) {
    const std::string text =
        "File=docs\\guide.txt\r\n  Size=1500\r\n  Attributes=32\r\n"
        "File=docs\\old\r\n  Size=0\r\n  Attributes=16\r\n"
        "File=odd\r\n  Size=1\r\n  Attributes=3D20\r\n";
    EXPECT_EQ(Members(ParseJarListing(text)), (std::vector<Member>{{"docs/guide.txt", 0, 1500, " "},
                                                                   {"docs/old/", 0, 0, " "},
                                                                   {"odd", 0, 1, " "}}));
}

// "arj v" of Debian's arj 3.10, with a member comment between the name and its sizes.
TEST(ArjListing, VerboseListingOfDebiansArj) {
    const std::string text =
        "ARJ32 v 3.10, Copyright (c) 1998-2004, ARJ Software Russia.\n\nProcessing archive: t.arj\n"
        "Sequence/Pathname/Comment/Chapters\n"
        "Rev/Host OS    Original Compressed Ratio DateTime modified Attributes/GUA BPMGS\n"
        "------------ ---------- ---------- ----- ----------------- -------------- -----\n"
        "001) d/sub/b.bin\n"
        " 11 UNIX           5000       4000 0.800 26-12-14 21:34:04 -rw-r--r-- ---  +0  \n"
        "                                   DTA   26-12-14 21:34:04\n"
        "002) my docs/\n"
        "a comment line\n"
        " 11 UNIX              0          0 0.000 26-12-14 21:34:03 drwxr-xr-x ---  +0  \n"
        "------------ ---------- ---------- -----\n"
        "     2 files       5000       4000 0.800 \n";
    const auto members = companion::ParseArjListing(text);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].Name, "d/sub/b.bin");
    EXPECT_EQ(members[0].Size, 5000);
    EXPECT_EQ(members[0].Packed, 4000);
    EXPECT_FALSE(members[0].IsDir);
    EXPECT_EQ(members[1].Name, "my docs/");
    EXPECT_TRUE(members[1].IsDir);
}

class ArchiveListingTest : public ::testing::Test {
protected:
    ArchiveListingTest() {
        platform::SetDriveMap("T=" + dir.str());
        SetDefaultTexts(app);
        app.Sides[0].CurrentPath = "T:\\";
        app.Opt.TempDir = "T:\\tmp";
        app.Opt.DOSDelay = 10;
        dir.mkdir("tmp");
        dir.mkdir("src/d/sub");
        dir.write("src/d/a.txt", "hello\n");
        dir.write("src/d/sub/b.bin", std::string(5000, 'b'));
        test::Install<test::ScriptedMainView>(app.Main, app).On.SetStatusText = [this](std::string_view t) {
            status.emplace_back(t);
        };
        app.ExternalCommands = std::make_unique<ExternalCommandsProvider>(app);
    }
    ~ArchiveListingTest() override { platform::SetDriveMap(""); }

    // Makes an archive in the directory with a command run in its src folder.
    bool Make(const std::string& command) { return Shell("cd '" + dir.str() + "/src' && " + command + " >/dev/null 2>&1"); }

    std::vector<std::pair<std::string, double>> Listed() const {
        std::vector<std::pair<std::string, double>> out;
        for (int i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
            out.emplace_back(e.Name, Int64ToDouble(e.SizeLow, e.SizeHigh));
        }
        return out;
    }

    test::TempDir dir;
    App app;
    std::vector<std::string> status;
};

using Listing = std::vector<std::pair<std::string, double>>;

// Archives made by Debian's archivers list their members, folders as the library gives them.
TEST_F(ArchiveListingTest, ArchivesOfTheArchivers) {
    struct Case {
        const char* program;
        const char* command;
        const char* file;
        const char* type;
        Listing expected;
    };
    const Case cases[] = {
        {"zip", "zip -qr ../t.zip d", "t.zip", "ZIP", {{"d/", 0}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}, {"d/a.txt", 6}}},
        {"jlha", "jlha aq ../t.lzh d", "t.lzh", "LHA", {{"d/", 0}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}, {"d/a.txt", 6}}},
        {"arj", "arj a -r -y ../t.arj d", "t.arj", "ARJ", {{"d/sub/b.bin", 5000}, {"d/a.txt", 6}}},
        {"7z", "7z a -bd ../t.7z d/a.txt d/sub", "t.7z", "7Z", {{"d/a.txt", 6}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}}},
        {"unadf", "python3 " ZARVIK_TEST_DATA_DIR "/make_adf.py ../t.adf", "t.adf", "ADF",
         {{"c/", 0}, {"c/dir", 512}, {"s/", 0}, {"s/startup-sequence", 800}, {"read me.txt", 5}}},
    };
    app.Opt.ArchiveAutoCheck = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!platform::FindProgram(c.program) || !Make(c.command)) {
            std::cout << c.program << " is not installed: " << c.file << " not tested\n";
            continue;
        }
        std::string name = c.file;
        ReadArchive(app, name);
        EXPECT_EQ(app.ArchiveListings[0].ArchiveType, c.type);
        EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
        auto listed = Listed();
        std::sort(listed.begin(), listed.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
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
        const std::string extra = Le(0x5455, 2) + Le(5, 2) + std::string(5, '\1') +
                                  (big ? Le(0x0001, 2) + Le(8, 2) + Le(m.Size, 8) : std::string()) + m.Extra;
        directory += "PK\x01\x02" + Le(20, 2) + Le(20, 2) + Le(0, 16) + Le(big ? 0xFFFFFFFFu : m.Size, 4) +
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

// A 7z whose names are locked too cannot be listed without the password: the lister's
// question ends at once and its last words are shown.
TEST_F(ArchiveListingTest, LockedSevenZipSaysWhy) {
    if (!platform::FindProgram("7z") || !Make("7z a -bd -psecret -mhe=on ../locked.7z d"))
        GTEST_SKIP() << "7z is not installed";
    app.Opt.ArchiveAutoCheck = 1;
    app.Opt.EnterInvalidArchives = 0;
    std::string name = "locked.7z";
    ReadArchive(app, name);
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, -1);
    ASSERT_FALSE(status.empty());
    EXPECT_TRUE(status.back().starts_with("7Z: Enter password")) << status.back();
}

// A lister or JAR archiver that is not installed is named in the message, and nothing is listed.
TEST_F(ArchiveListingTest, MissingProgramsAreNamed) {
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::OK);
    app.Windows = &windows;
    app.Opt.EnterInvalidArchives = 0;
    dir.write("a.uha", "UHA" + std::string(100, '\0'));
    dir.write("b.j", std::string(100, '\0'));
    for (const char* file : {"a.uha", "b.j"}) {
        std::string name = file;
        ReadArchive(app, name);
        EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, -1);
    }
    app.Windows = nullptr;
    ASSERT_EQ(windows.MessageBoxes().size(), 2u);
    EXPECT_EQ(windows.MessageBoxes()[0].Prompt, "uharc: Error opening output file ...");
    EXPECT_EQ(windows.MessageBoxes()[1].Prompt, app.Language.Text(6));
}

}  // namespace
}  // namespace zarvik

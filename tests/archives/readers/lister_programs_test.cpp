// Archives listed by lister programs: the list files of the lister profiles as Debian's
// programs write them, the JAR and ARJ listings, and archives made by the archivers at test
// time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "archives/readers/archive_listing_fixture.h"
#include "archives/readers/jar.h"
#include "archives/readers/lister_programs.h"
#include "shared/companion/archive_listing.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using test::ArchiveListingTest;
using test::ArchiverCase;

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

// Archives made by the archivers that have a lister profile list their members.
TEST_F(ArchiveListingTest, ArchivesOfTheListerPrograms) {
    const ArchiverCase cases[] = {
        {"7z", "7z a -bd ../t.7z d/a.txt d/sub", "t.7z", "7Z", {{"d/a.txt", 6}, {"d/sub/", 0}, {"d/sub/b.bin", 5000}}},
        {"unadf", "python3 " ZARVIK_TEST_DATA_DIR "/make_adf.py ../t.adf", "t.adf", "ADF",
         {{"c/", 0}, {"c/dir", 512}, {"s/", 0}, {"s/startup-sequence", 800}, {"read me.txt", 5}}},
    };
    ExpectArchiversListed(cases);
}

// A 7z whose names are locked too cannot be listed without the password: the lister's
// question ends at once. Neither it nor a 7z cut short is entered: "Hard Error" gives the
// lister's exit status, which no window showed, its last words and what it wrote of the
// failure, the archive named by the program's path.
TEST_F(ArchiveListingTest, SevenZipsThatCannotBeListedSayWhy) {
    if (!platform::FindProgram("7z") || !Make("7z a -bd -psecret -mhe=on ../locked.7z d") ||
        !Make("7z a -bd ../whole.7z d"))
        GTEST_SKIP() << "7z is not installed";
    ui::HeadlessWindowSystem windows;
    // The batches' waiting window goes before the window system it was made with, however
    // the test ends.
    struct WindowGoesFirst {
        App& Owner;
        ~WindowGoesFirst() {
            Owner.Windows = nullptr;
            Owner.ExternalCommands.reset();
        }
    } windowGoesFirst{app};
    windows.AnswerMessageBoxes(ui::mb::OK);
    app.Windows = &windows;
    const std::string whole = test::ReadHostFile(dir.path() / "whole.7z");
    dir.write("cut.7z", whole.substr(0, 40));
    struct Case {
        const char* file;
        const char* said;  // words of 7z the message gives
    };
    for (const Case& c : {Case{"locked.7z", "Enter password"}, Case{"cut.7z", "archive"}}) {
        SCOPED_TRACE(c.file);
        for (int16_t enter : {1, 0}) {
            app.Opt.EnterInvalidArchives = enter;
            app.Sides[0].DirType = kDirTypeDirectory;
            const size_t before = windows.MessageBoxes().size();
            std::string name = c.file;
            ReadArchive(app, name);
            // Never entered, whether or not invalid archives are.
            EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, -1);
            EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
            ASSERT_EQ(windows.MessageBoxes().size(), before + 1);
            const std::string& prompt = windows.MessageBoxes().back().Prompt;
            const std::string head = "Hard Error\rT:\\" + std::string(c.file) + "\r7z could not list it (exit status ";
            EXPECT_TRUE(prompt.starts_with(head)) << prompt;
            EXPECT_FALSE(prompt.starts_with(head + "0)")) << prompt;
            EXPECT_NE(prompt.find("):\r"), std::string::npos) << prompt;
            EXPECT_NE(prompt.find(c.said), std::string::npos) << prompt;
            // What 7z says of the file names it by the program's path, never the host's.
            EXPECT_EQ(prompt.find((dir.path() / c.file).string()), std::string::npos) << prompt;
        }
    }
}

// A lister or JAR archiver that is not installed is named in the message, and nothing is listed:
// the file the lister could not read is named too, and not entered.
TEST_F(ArchiveListingTest, MissingProgramsAreNamed) {
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::OK);
    app.Windows = &windows;
    dir.write("a.uha", "UHA" + std::string(100, '\0'));
    dir.write("b.j", std::string(100, '\0'));
    for (const char* file : {"a.uha", "b.j"}) {
        std::string name = file;
        ReadArchive(app, name);
        EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, -1);
        EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
    }
    app.Windows = nullptr;
    ASSERT_EQ(windows.MessageBoxes().size(), 3u);
    EXPECT_EQ(windows.MessageBoxes()[0].Prompt, "Hard Error\rT:\\a.uha\ruharc: Error opening output file ...");
    EXPECT_EQ(windows.MessageBoxes()[1].Prompt, app.Language.Text(6));
    EXPECT_EQ(windows.MessageBoxes()[2].Prompt, "Hard Error\rT:\\b.j\rjar32 wrote no listing of it.");
}

}  // namespace
}  // namespace zarvik

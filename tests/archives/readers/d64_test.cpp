// The 1541 disk image reader and the extraction of its programs, over disks written here
// byte by byte: a directory of two sectors, scratched programs, names with padding, and
// chains that run in circles or out of the image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/image_bytes.h"
#include "archives/extract_members.h"
#include "archives/read_archive.h"
#include "archives/readers/d64.h"
#include "archives/readers/member_listing.h"
#include "fileops/file_operations_provider.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/hang_guard.h"
#include "support/null_ports.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"
#include "ui/types.h"

namespace zarvik {
namespace {

using test::Names;

std::vector<ListedMember> ListD64Bytes(const std::string& bytes) { return test::ListBytes(ListD64, bytes); }

std::string Data(size_t size) {
    std::string d;
    for (size_t i = 0; i < size; ++i) d += static_cast<char>('a' + i % 26);
    return d;
}

// The track starts of each zone, a 40-track disk going on with 17 sectors a track, and a
// sector number past the zone's that counts as 0.
TEST(D64Reader, SectorOffsets) {
    struct Case {
        int track, sector;
        int64_t offset;
    };
    for (const Case& c : {Case{18, 0, 91392}, Case{18, 1, 91648}, Case{25, 0, 125440}, Case{31, 0, 153088},
                          Case{35, 16, 174592}, Case{36, 0, 174848}, Case{1, 30, 0}, Case{1, 0, 0}, Case{0, 5, 1280},
                          Case{17, 20, 16 * 5376 + 20 * 256}, Case{24, 18, 24 * 4864 + 3840 + 18 * 256}}) {
        SCOPED_TRACE(std::to_string(c.track) + "/" + std::to_string(c.sector));
        EXPECT_EQ(D64SectorOffset(c.track, c.sector), c.offset);
    }
}

// A disk as a 1541 leaves it: the directory from 18/1 over two sectors, eight entries in
// the first; a program of three blocks whose last sector byte is 101 has 254 + 254 + 100
// bytes; a scratched program is listed with "_"; the 0xA0 padding goes wherever it stands
// and "/" becomes "~"; the last sector ends at its first empty entry.
test::D64Image TwoSectorDirectory() {
    test::D64Image d;
    d.Link(18, 0, 18, 1);
    d.Link(18, 1, 18, 4);
    d.Link(18, 4, 0, 0xFF);
    d.File({{17, 0}, {17, 1}, {17, 2}}, Data(608));
    d.Entry(18, 1, 0, 0x82, 17, 0, "HELLO");
    d.Entry(18, 1, 1, 0x82, 17, 5, "A/B");
    d.Entry(18, 1, 2, 0x00, 17, 5, "GONE");
    d.Entry(18, 1, 3, 0x81, 17, 5, std::string("MID\xA0" "DLE"));
    for (int i = 4; i < 8; ++i) d.Entry(18, 1, i, 0x82, 17, 5, "P" + std::to_string(i));
    d.File({{17, 5}}, "x");
    d.Entry(18, 4, 0, 0x82, 17, 5, "LAST");
    d.Entry(18, 4, 2, 0x82, 17, 5, "NEVER");
    return d;
}

TEST(D64Reader, ListsTheDirectoryChainAndMeasuresEachChain) {
    const auto m = ListD64Bytes(TwoSectorDirectory().bytes);
    ASSERT_EQ(Names(m), (std::vector<std::string>{"HELLO", "A~B", "_GONE", "MIDDLE", "P4", "P5", "P6", "P7", "LAST"}));
    EXPECT_EQ(m[0].Size, 608);
    EXPECT_EQ(m[0].Packed, D64SectorOffset(17, 0));
    EXPECT_EQ(m[0].EntryPos, 91648 + 5);
    EXPECT_EQ(m[0].Info, " 91653");
    EXPECT_EQ(m[1].Size, 1);
    EXPECT_EQ(m[8].EntryPos, D64SectorOffset(18, 4) + 5);
}

// Names that would make a path are mapped before they become one (a control character makes
// none and stays, as in any name the host holds); a blank name is "_", and
// scratched it is "_" too (the mark, with nothing after it); the empty slots of a sector
// that is not the last are scratched entries like any other.
TEST(D64Reader, NamesThatWouldMakePaths) {
    test::D64Image d;
    d.Link(18, 0, 18, 1);
    d.Link(18, 1, 18, 4);
    d.Link(18, 4, 0, 0xFF);
    d.File({{17, 5}}, "x");
    d.Entry(18, 1, 0, 0x82, 17, 5, "");
    d.Entry(18, 1, 1, 0x00, 17, 5, "");
    d.Entry(18, 1, 2, 0x82, 17, 5, "..");
    d.Entry(18, 1, 3, 0x00, 17, 5, "..");
    d.Entry(18, 1, 4, 0x82, 17, 5, "A:B\\C");
    d.Entry(18, 1, 5, 0x82, 17, 5, std::string("T\x0D" "X", 3));
    EXPECT_EQ(Names(ListD64Bytes(d.bytes)),
              (std::vector<std::string>{"_", "_", "__", "_..", "A_B_C", "T\rX", "_", "_"}));
}

// The first BAM bytes 0 (or a track past 45) send the reader to 18/1; a link track above
// 40 stops it; a directory chain in a circle stops after 200 programs; a file chain in a
// circle is measured until it passes 180,000 bytes.
TEST(D64Reader, DamagedChainsEnd) {
    test::HangGuard guard;
    test::D64Image d = TwoSectorDirectory();
    d.Link(18, 0, 0, 0);
    EXPECT_EQ(ListD64Bytes(d.bytes).size(), 9u);
    d.Link(18, 0, 200, 3);
    EXPECT_EQ(ListD64Bytes(d.bytes).size(), 9u);

    d.Link(18, 1, 41, 0);
    EXPECT_TRUE(ListD64Bytes(d.bytes).empty());

    d.Link(18, 1, 18, 1);
    d.Link(17, 5, 17, 5);
    const auto circle = ListD64Bytes(d.bytes);
    EXPECT_EQ(circle.size(), 200u);
    EXPECT_EQ(circle[1].Size, 254 * 709);

    // Cut inside the directory track: what was read is listed.
    EXPECT_EQ(ListD64Bytes(TwoSectorDirectory().bytes.substr(0, D64SectorOffset(18, 4) + 10)).size(), 8u);
    EXPECT_TRUE(ListD64Bytes(std::string(1000, '\0')).empty());
}

// A 40-track disk's programs on tracks 36 to 40 are measured and listed like the others.
TEST(D64Reader, FortyTrackDisk) {
    test::D64Image d(40);
    d.Link(18, 0, 18, 1);
    d.Link(18, 1, 0, 0xFF);
    d.File({{38, 3}, {40, 16}}, Data(300));
    d.Entry(18, 1, 0, 0x82, 38, 3, "HIGH");
    const auto m = ListD64Bytes(d.bytes);
    ASSERT_EQ(Names(m), (std::vector<std::string>{"HIGH"}));
    EXPECT_EQ(m[0].Size, 300);
}

class D64Extraction : public ::testing::Test {
protected:
    D64Extraction() {
        platform::SetDriveMap("T=" + dir.str());
        dir.mkdir("out");
        test::D64Image d = TwoSectorDirectory();
        d.File({{20, 0}}, "");
        d.Link(20, 0, 20, 0);  // a chain in a circle
        d.Entry(18, 4, 1, 0x82, 20, 0, "LOOP");
        dir.write("disk.d64", d.bytes);
        std::string file = "disk.d64";
        app.Sides[0].CurrentPath = "T:\\";
        ReadArchive(app, file);
        app.ArchiveListings[0].ArchiveFile = file;
        app.Sides[0].CurrentPath = "T:\\out";
    }
    ~D64Extraction() override { platform::SetDriveMap(""); }

    // The rows of the listing, the named ones selected.
    void Select(const std::vector<std::string>& names) {
        SideState& s = app.Sides[0];
        s.DirEntries.clear();
        for (int i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
            DirEntry row;
            row.Name = app.ArchiveEntries[0][static_cast<size_t>(i)].Name;
            row.Selected = std::find(names.begin(), names.end(), row.Name) != names.end() ? kTrue : kFalse;
            s.DirEntries.push_back(row);
        }
        s.LastEntry = static_cast<int32_t>(s.DirEntries.size()) - 1;
    }
    std::string Out(const std::string& name) const { return test::ReadHostFile(dir.path() / "out" / name); }

    test::TempDir dir;
    test::TestApp app;
};

// Selected programs are copied out along their chains, a scratched one under its "_" name;
// a chain in a circle stops once the copy passes 200,000 bytes; rows not selected stay in.
TEST_F(D64Extraction, SelectedProgramsAreCopiedOutAlongTheirChains) {
    test::HangGuard guard;
    Select({"HELLO", "_GONE", "LOOP"});
    ExtractFromD64(app);
    EXPECT_EQ(Out("HELLO"), Data(608));
    EXPECT_EQ(Out("_GONE"), "x");
    EXPECT_EQ(Out("LOOP").size(), 254u * 788);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "LAST"));
}

// An existing file of the name is deleted first; when it stays (file operations that delete
// nothing) the program is skipped, named, and the file left as it was.
TEST_F(D64Extraction, AnExistingFileIsReplacedOnlyWhenItCouldBeDeleted) {
    dir.write("out/HELLO", "mine");
    Select({"HELLO"});
    std::unique_ptr<FileOperationsPort> real = std::move(app.FileOps);
    test::Install<test::NullFileOperations>(app.FileOps, app);
    EXPECT_EQ(ExtractFromD64(app), std::vector<std::string>{"HELLO"});
    EXPECT_EQ(Out("HELLO"), "mine");
    app.FileOps = std::move(real);
    EXPECT_TRUE(ExtractFromD64(app).empty());
    EXPECT_EQ(Out("HELLO"), Data(608));
}

// A program whose name two entries of the folder have, but for their case (links both), is
// written under its own name in place of its own link: the other link and what both point at
// stay as they were. One whose place a folder takes is named, and the extraction's report
// names it to the user.
TEST_F(D64Extraction, ProgramsAreWrittenUnderTheirOwnNamesOrNamed) {
    namespace fs = std::filesystem;
    dir.write("elsewhere/one", "one");
    dir.write("elsewhere/two", "two");
    fs::create_symlink(dir.path() / "elsewhere/one", dir.path() / "out/HELLO");
    fs::create_symlink(dir.path() / "elsewhere/two", dir.path() / "out/hello");
    dir.mkdir("out/P4");
    Select({"HELLO", "P4"});
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::Yes);
    app.Windows = &windows;
    SetDefaultTexts(app);
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\out", true));
    app.Windows = nullptr;
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / "out/HELLO")));
    EXPECT_EQ(Out("HELLO"), Data(608));
    EXPECT_EQ(fs::read_symlink(dir.path() / "out/hello"), dir.path() / "elsewhere/two");
    EXPECT_EQ(test::ReadHostFile(dir.path() / "elsewhere/one"), "one");
    EXPECT_EQ(test::ReadHostFile(dir.path() / "elsewhere/two"), "two");
    EXPECT_TRUE(fs::is_directory(dir.path() / "out/P4"));
    // The folder in the way could not be deleted, which the deletion says itself; then the
    // report.
    ASSERT_EQ(windows.MessageBoxes().size(), 2u);
    const std::string& report = windows.MessageBoxes()[1].Prompt;
    EXPECT_TRUE(report.starts_with("There were errors when extracting files !")) << report;
    EXPECT_NE(report.find("\r  " + app.ArchiveListings[0].ArchiveFile + "\\P4\r"), std::string::npos) << report;
}

}  // namespace
}  // namespace zarvik

// The table of formats: a file of each format is known and read as that format, and the
// descriptor answers what the extraction, rename and copy commands ask of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "archives/archive_bytes.h"
#include "archives/game_container_bytes.h"
#include "archives/image_bytes.h"
#include "archives/readers/archive_listing_fixture.h"
#include "archives/readers/registry.h"

namespace zarvik {
namespace {

using test::ArchiveListingTest;

std::string DataFile(const std::string& name) {
    return test::ReadHostFile(std::filesystem::path(ZARVIK_TEST_DATA_DIR) / "archives" / name);
}

std::string XboxWithOneFile() {
    const std::string root = test::XboxTable({{-1, -1, 40, 5, 0x80, "a.bin"}});
    return test::XboxImage(33, 2048, {{33, root}, {40, std::string(2048, 'x')}});
}

// A small file of each format, the type its listing gets and what the commands rely on.
struct FormatCase {
    const char* file;
    std::string bytes;
    const char* listingType;
    ExtractionRoad road;
    bool keepsFolders;
    CopyOntoListing copyOnto;
    RenameRule rename;
};

class FormatTable : public ArchiveListingTest {};

TEST_F(FormatTable, EachFormatIsKnownReadAndAnswersForItsListing) {
    const FormatCase cases[] = {
        {"a.zip", DataFile("test_read_format_zip.zip"), "ZIP", ExtractionRoad::Library, false,
         CopyOntoListing::AddToArchive, RenameRule::Refused},
        {"a.rar", DataFile("test_read_format_rar5_stored.rar"), "RAR", ExtractionRoad::Library, false,
         CopyOntoListing::AddToArchive, RenameRule::ChecksumCovers},
        {"a.lzh", DataFile("test_read_format_lha_filename_cp932.lzh"), "LHA", ExtractionRoad::Library, false,
         CopyOntoListing::AddToArchive, RenameRule::InPlace},
        {"a.cab", DataFile("test_read_format_cab_filename_cp932.cab"), "CAB", ExtractionRoad::Library, false,
         CopyOntoListing::Nothing, RenameRule::InPlace},
        {"a.tar", DataFile("test_compat_tar_directory_1.tar"), "TAR", ExtractionRoad::Library, true,
         CopyOntoListing::Nothing, RenameRule::InPlace},
        {"GAME.WAD", test::WadFile("IWAD", {{"MAP01", "data"}}), "WAD", ExtractionRoad::Container, true,
         CopyOntoListing::ExtractMembers, RenameRule::Refused},
        {"GAME.PAK", test::PackFile({{"maps/e1m1.bsp", "data"}}), "WAD", ExtractionRoad::Container, true,
         CopyOntoListing::ExtractMembers, RenameRule::Refused},
        {"a.t64", test::T64Image({{1, 2049, 2059, 96, "ONE"}}, 1, 106), "T64", ExtractionRoad::Container, false,
         CopyOntoListing::Nothing, RenameRule::InPlace},
        {"game.iso", XboxWithOneFile(), "XBX", ExtractionRoad::Container, true, CopyOntoListing::Nothing,
         RenameRule::InPlace},
        {"setup.z", test::InstallShieldZ({""}, {{"setup.exe", 0, 10, 4}}), "Z", ExtractionRoad::Program, false,
         CopyOntoListing::Nothing, RenameRule::InPlace},
    };
    app.Opt.ArchiveAutoCheck = 1;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_FALSE(c.bytes.empty());
        dir.write(c.file, c.bytes);
        std::string name = c.file;
        ReadArchive(app, name);
        const ArchiveListing& v = app.ArchiveListings[0];
        EXPECT_EQ(v.ArchiveType, c.listingType);
        EXPECT_GE(v.ArchiveLast, 0);
        const ArchiveFormat& f = FormatOf(v.ArchiveType);
        EXPECT_EQ(f.Name, c.listingType);
        EXPECT_EQ(f.Road, c.road);
        EXPECT_EQ(f.KeepsFolders, c.keepsFolders);
        EXPECT_EQ(f.CopyOnto, c.copyOnto);
        EXPECT_EQ(f.Rename, c.rename);
        EXPECT_FALSE(v.KeepsListedOrder);
    }
}

// A C64 disk keeps the order of its directory: the listing takes that from its format when it
// is read, and a listing read after it sorts again.
TEST_F(FormatTable, OnlyTheDiskListingKeepsItsOrder) {
    dir.write("a.d64", test::OneProgramDisk("B", "b"));
    dir.write("a.tar", DataFile("test_compat_tar_directory_1.tar"));
    std::string name = "a.d64";
    ReadArchive(app, name);
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "D64");
    EXPECT_TRUE(app.ArchiveListings[0].KeepsListedOrder);
    EXPECT_EQ(FormatOf("D64").Road, ExtractionRoad::DiskImage);
    name = "a.tar";
    ReadArchive(app, name);
    EXPECT_FALSE(app.ArchiveListings[0].KeepsListedOrder);
}

// What the table holds together: one format opens a type; a listing's type finds its own
// format; what calls the container road (clearing, copying a member out on Copy) has it;
// each library has its own letter, and a library road without a letter has a call.
TEST(FormatRegistry, TheTableHoldsTogether) {
    std::set<std::string_view> opened;
    std::set<int> letters;
    for (const ArchiveFormat* f : ArchiveFormats()) {
        SCOPED_TRACE(std::string(f->Name));
        EXPECT_EQ(&FormatOf(f->Name), f);
        for (std::string_view type : f->Types) {
            if (type.empty()) continue;
            EXPECT_TRUE(opened.insert(type).second) << type << " opened twice";
            EXPECT_EQ(FindArchiveFormat(type), f);
        }
        const bool byRanges = f->ClearsMembers || f->CopyOnto == CopyOntoListing::ExtractMembers || f->TapeLoadAddress;
        EXPECT_TRUE(!byRanges || f->Road == ExtractionRoad::Container);
        EXPECT_TRUE(f->Library.Letter < 0 || letters.insert(f->Library.Letter).second);
        EXPECT_TRUE(f->Road != ExtractionRoad::Library || f->Library.Letter >= 0 || f->Library.Code != 0);
        EXPECT_TRUE(!f->RewritableMembers || f->IsDiscImage() || f->Road == ExtractionRoad::Container);
    }
    // A type no format knows has no capability.
    const ArchiveFormat& none = FormatOf("Generic");
    EXPECT_EQ(FindArchiveFormat("Generic"), nullptr);
    EXPECT_FALSE(none.KeepsFolders || none.IsDiscImage() || none.ClearsMembers);
    EXPECT_TRUE(FormatOf("ISO").IsDiscImage() && FormatOf("FCD").IsDiscImage());
}

}  // namespace
}  // namespace zarvik

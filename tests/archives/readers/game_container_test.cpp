// The game data containers, one container made byte by byte per layout.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/game_container_bytes.h"
#include "archives/read_archive.h"
#include "archives/readers/game_container.h"
#include "archives/readers/member_listing.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using test::Names;
using test::StoredMember;

std::vector<ListedMember> ListContainer(const std::string& bytes, std::string_view type, int* differ = nullptr) {
    return test::ListBytes(
        [&](ByteSource& file, const MemberSink& sink) {
            ListGameContainer(file, type, sink, [differ] {
                if (differ != nullptr) ++*differ;
            });
        },
        bytes);
}

const std::vector<StoredMember> kFolders = {{"ONE.TXT", "the first member"}, {"SUB\\TWO.DAT", "2nd"}};
const std::vector<StoredMember> kShort = {{"ONE", "the first member"}, {"DIR\\TWO", "2nd"}};

struct LayoutCase {
    const char* Layout;
    std::string Bytes;
    std::string_view Type;
    std::vector<std::string> Listed;  // the names as listed
    std::vector<std::string> Stored;  // the names where `EntryPos` points
    std::vector<std::string> Data;
};

std::vector<LayoutCase> Cases() {
    const std::vector<std::string> data = {"the first member", "2nd"};
    const std::vector<std::string> folders = {"ONE.TXT", "SUB/TWO.DAT"};
    const std::vector<std::string> asStored = {"ONE.TXT", "SUB\\TWO.DAT"};
    const std::vector<std::string> storedFolders = {"ONE.TXT", "SUB\\TWO.DAT"};
    const std::vector<std::string> shortNames = {"ONE", "DIR\\TWO"};
    return {
        {"IWAD", test::WadFile("IWAD", kShort), "WAD", shortNames, shortNames, data},
        {"PWAD", test::WadFile("PWAD", kShort), "PAK", shortNames, shortNames, data},
        {"WAD2", test::Wad2File(kFolders), "WAD", asStored, storedFolders, data},
        {"PACK", test::PackFile(kFolders), "PAK", asStored, storedFolders, data},
        {"BIG4", test::Big4File(kFolders), "BIG", folders, storedFolders, data},
        {"VXBG", test::VxbgFile(kFolders), "BIG", asStored, storedFolders, data},
        {"DWFB", test::DwfbFile(kFolders), "BIG", folders, storedFolders, data},
        {"71 6E 00 00", test::CountedNamesFile(kFolders), "BIG", asStored, storedFolders, data},
        {"GRP", test::GrpFile(kFolders), "GRP", asStored, storedFolders, data},
        {"DTA", test::DtaFile(kFolders), "DTA", folders, storedFolders, data},
        {"POD2", test::Pod2File(kFolders), "POD", folders, storedFolders, data},
        {"rass", test::RassFile(kFolders), "PAK", folders, storedFolders, data},
        {".BM", test::BmFile({{"ROOM.BM", "the first member"}, {"PALETTE", "2nd"}}), ".BM",
         {"BM/ROOM.BM", "PALETTE/PALETTE"}, {"ROOM.BM", "PALETTE"}, data},
        {"SLF", test::SlfFile(kFolders), "SLF", folders, storedFolders, data},
        {"MTF", test::MtfFile(kFolders), "MTF", folders, storedFolders, data},
        {"names table", test::NamesTableFile({{".\\ONE.TXT", "the first member"}, {"SUB\\TWO.DAT", "2nd"}}), "SYB",
         folders, storedFolders, data},
        {"fixed tables", test::FixedTableFile({{"ONE.TXT", "the first member"}, {"", ""}, {"TWO.DAT", "2nd"}}), "SYB",
         {"ONE.TXT", "TWO.DAT"}, {"ONE.TXT", "TWO.DAT"}, data},
        {"PBO", test::PboFile(kFolders), "PBO", folders, storedFolders, data},
        {"RES", test::ResFile(kFolders), "RES", asStored, storedFolders, data},
        {"other types", test::DefaultLayoutFile(kFolders), "SSA", asStored, storedFolders, data},
    };
}

// Every layout lists its members in directory order, each with the offset of its data and
// its size, and with the position of its stored name; names with "\" show folders only in
// the layouts that say so.
TEST(GameContainer, EveryLayoutListsItsMembers) {
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.Layout);
        const auto m = ListContainer(c.Bytes, c.Type);
        ASSERT_EQ(Names(m), c.Listed);
        for (size_t i = 0; i < m.size(); ++i) {
            SCOPED_TRACE(m[i].Name);
            EXPECT_EQ(c.Bytes.substr(static_cast<size_t>(m[i].Packed), static_cast<size_t>(m[i].Size)), c.Data[i]);
            EXPECT_EQ(c.Bytes.substr(static_cast<size_t>(m[i].EntryPos), c.Stored[i].size()), c.Stored[i]);
            EXPECT_EQ(m[i].IsDir, 0);
        }
    }
}

// A file cut anywhere lists only members whose directory entry it still holds, and every
// listed name position lies inside it.
TEST(GameContainer, ACutFileListsWhatItHolds) {
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.Layout);
        const size_t full = ListContainer(c.Bytes, c.Type).size();
        for (size_t n = 0; n < c.Bytes.size(); n += std::max<size_t>(1, c.Bytes.size() / 600)) {
            const auto m = ListContainer(c.Bytes.substr(0, n), c.Type);
            EXPECT_LE(m.size(), full) << n;
            for (const ListedMember& e : m) EXPECT_LE(e.EntryPos, static_cast<int64_t>(n));
        }
    }
}

TEST(GameContainer, InformationTexts) {
    const auto counted = ListContainer(test::CountedNamesFile(kFolders), "BIG");
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_EQ(counted[0].Info, " 7");
    EXPECT_EQ(counted[1].Info, " 4");
    const auto big = ListContainer(test::Big4File(kFolders), "BIG");
    EXPECT_EQ(big[0].Info, "N.A.");
    const auto pod = ListContainer(test::Pod2File(kFolders), "POD");
    EXPECT_EQ(pod[1].Info, " " + std::to_string(static_cast<int64_t>(pod[1].Packed)));
    const auto bm = ListContainer(test::BmFile({{"ROOM.BM", "abc"}}, 1234567), ".BM");
    EXPECT_EQ(bm[0].Info, "Size:  1,234,567");
    EXPECT_EQ(bm[0].Size, 3);
    EXPECT_EQ(ListContainer(test::BmFile({{"ROOM.BM", "abc"}}), ".BM")[0].Info, "");
    EXPECT_EQ(ListContainer(test::NamesTableFile(kFolders), "SYB")[0].Info, "0");
}

TEST(GameContainer, NegativeValueGetsItsSign) {
    std::vector<StoredMember> three = kFolders;
    three.push_back({"C", "c"});
    three.push_back({"D", "d"});
    const auto m = ListContainer(test::CountedNamesFile(three), "BIG");
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[3].Info, "-2");
}

// Both "VFS" layouts: folders are entered, each end marker leaves one name part, and the
// data positions of "VFS2" are 4 larger than the offsets listed.
TEST(GameContainer, VfsFoldersFollowTheMarkers) {
    constexpr uint32_t kEnd = 0xFFFFFFFF;
    const std::vector<test::VfsEntry> entries = {
        {"SUB", true, "", {0}},
        {"DEEP", true, "", {0}},
        {"A.TXT", false, "alpha", {kEnd, 0}},
        {"B.TXT", false, "beta", {kEnd, kEnd, kEnd, 0}},
        {"TOP.TXT", false, "top", {kEnd, 0}},
    };
    for (uint32_t skip : {0u, 4u}) {
        SCOPED_TRACE(skip);
        const std::string bytes = test::VfsFile(entries, skip);
        const auto m = ListContainer(bytes, skip == 0 ? "VFS1" : "VFS2");
        ASSERT_EQ(Names(m), (std::vector<std::string>{"SUB/", "SUB/DEEP/", "SUB/DEEP/A.TXT", "SUB/DEEP/B.TXT",
                                                      "TOP.TXT"}));
        EXPECT_EQ(m[0].IsDir, -1);
        EXPECT_EQ(m[2].IsDir, 0);
        EXPECT_EQ(bytes.substr(static_cast<size_t>(m[3].Packed), static_cast<size_t>(m[3].Size)), "beta");
        EXPECT_EQ(bytes.substr(static_cast<size_t>(m[4].Packed), static_cast<size_t>(m[4].Size)), "top");
        EXPECT_EQ(bytes.substr(static_cast<size_t>(m[2].EntryPos), 5), "A.TXT");
    }
}

TEST(GameContainer, EdgesOfTheLayouts) {
    // Version 3 is no "DWFB" file: it falls through to the probes and lists nothing of it.
    EXPECT_TRUE(ListContainer(test::DwfbFile(kFolders, 3), "BIG").empty());
    // "DTA" and any fourth byte.
    EXPECT_EQ(ListContainer(test::DtaFile(kFolders, '\x01'), "BIG").size(), 2u);
    // "BIG4" stops at the count or at the directory's end, whichever comes first.
    EXPECT_EQ(ListContainer(test::Big4File(kFolders, 1), "BIG").size(), 1u);
    EXPECT_EQ(ListContainer(test::Big4File(kFolders, 2, 17), "BIG").size(), 1u);
    // An "SLF" directory that would not fit lists nothing.
    std::string slf = test::SlfFile(kFolders);
    test::Bytes cut{slf};
    cut.Set32(512, static_cast<uint32_t>(slf.size() / 280 + 1));
    EXPECT_TRUE(ListContainer(cut.b, "SLF").empty());
    // "RES" takes the count modulo 65536.
    test::Bytes res{test::ResFile(kFolders)};
    res.Set32(0, 0x20000);
    EXPECT_TRUE(ListContainer(res.b, "RES").empty());
    // A name of 301 characters without its zero byte ends the other types' directory.
    test::Bytes longName;
    // Its size and offset are bytes of the name; the next entry begins inside it too.
    longName.PadTo(536).Raw(std::string(301, 'n')).PadTo(536 + 268 * 3);
    const auto m = ListContainer(longName.b, "SSA");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Name.size(), 301u);
    // No signature and no layout for the type: the probes find nothing in a short file.
    EXPECT_TRUE(ListContainer("", "WAD").empty());
    EXPECT_TRUE(ListContainer("IWAD", "WAD").empty());
}

// A "DTA" record whose two sizes differ is reported once; a record of size 0 is no member.
TEST(GameContainer, DtaRecordsWithDifferingOrNoSize) {
    test::Bytes f;
    f.Raw("DTAx").PadTo(20);
    test::DtaRecord(f, "A\\ONE", "1111", 9);
    test::DtaRecord(f, "EMPTY", "", 3);
    test::DtaRecord(f, "TWO", "22", 2);
    int differ = 0;
    const auto m = ListContainer(f.b, "DTA", &differ);
    EXPECT_EQ(Names(m), (std::vector<std::string>{"A/ONE", "TWO"}));
    EXPECT_EQ(differ, 2);
}

// Read into a side: the type stays "WAD" whatever the layout, the "DTA" difference is a
// message, and a file without members leaves entry 0 empty.
TEST(GameContainer, ReadIntoTheSide) {
    test::TempDir dir;
    platform::SetDriveMap("T=" + dir.str());
    test::Bytes dta;
    dta.Raw("DTA!").PadTo(20);
    test::DtaRecord(dta, "SUB\\A.TXT", "abc", 4);
    dir.write("data.dta", dta.b);
    dir.write("empty.pak", "");
    test::TestApp app;
    SetDefaultTexts(app);
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::OK);
    app.Windows = &windows;
    app.Sides[0].CurrentPath = "T:\\";
    std::string file = "data.dta";
    ReadArchive(app, file);
    EXPECT_EQ(file, "T:\\data.dta");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "WAD");
    ASSERT_EQ(app.ArchiveListings[0].ArchiveLast, 0);
    EXPECT_EQ(app.ArchiveEntries[0][0].Name, "SUB/A.TXT");
    EXPECT_EQ(app.ArchiveEntries[0][0].EntryPos, 52);
    EXPECT_EQ(app.ArchiveEntries[0][0].PackedLow, 61);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    ASSERT_EQ(windows.MessageBoxes().size(), 1u);
    EXPECT_EQ(windows.MessageBoxes()[0].Prompt, "Diff !!");

    app.Opt.EnterInvalidArchives = 1;
    file = "empty.pak";
    ReadArchive(app, file);
    platform::SetDriveMap("");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "WAD");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, 0);
    EXPECT_EQ(app.ArchiveEntries[0][0].Name, "");
    app.Windows = nullptr;
}

}  // namespace
}  // namespace zarvik

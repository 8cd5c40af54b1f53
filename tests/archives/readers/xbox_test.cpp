// The Xbox image reader over images written here byte by byte: tables whose entries form
// binary trees, folders two deep, and tables that loop, lie outside the file or are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/image_bytes.h"
#include "archives/read_archive.h"
#include "archives/readers/member_listing.h"
#include "archives/readers/xbox.h"
#include "platform/filesystem.h"
#include "shared/strings.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using test::Names;
using test::XboxEntry;

constexpr uint8_t kFolderAttribute = 0x10;
constexpr uint8_t kFile = 0x20;

struct Walked {
    std::vector<ListedMember> members;
    bool whole = false;
};

Walked Walk(const std::string& image) {
    Walked w;
    MemorySource src(image);
    const auto root = ProbeXboxImage(src);
    if (!root) return w;
    w.whole = ListXboxTables(src, *root, [&](ListedMember&& m) {
        w.members.push_back(std::move(m));
        return true;
    });
    return w;
}

// The root table holds B with A to its left and C to its right, stored B, A, C: the leaf A
// stands between two entries and does not end the table. B's table holds a file and a
// folder Y, whose table holds Z. Members follow in name order, each folder's members
// right after it.
std::string TwoLevels() {
    const std::string root = test::XboxTable({{1, 2, 40, 2048, kFolderAttribute, "B"},
                                              {-1, -1, 50, 10, kFile, "A"},
                                              {-1, -1, 51, 20, kFile, "C"}});
    const std::string b = test::XboxTable({{-1, 1, 52, 30, kFile, "X"}, {-1, -1, 41, 2048, kFolderAttribute, "Y"}});
    const std::string y = test::XboxTable({{-1, -1, 53, 40, kFile, "Z"}});
    return test::XboxImage(33, 2048, {{33, root}, {40, b}, {41, y}, {53, std::string(2048, 'z')}});
}

TEST(XboxReader, ListsTheTreeDepthFirst) {
    const Walked w = Walk(TwoLevels());
    EXPECT_TRUE(w.whole);
    ASSERT_EQ(Names(w.members), (std::vector<std::string>{"A", "B/", "B/X", "B/Y/", "B/Y/Z", "C"}));
    const ListedMember& b = w.members[1];
    EXPECT_EQ(b.IsDir, -1);
    EXPECT_EQ(b.Packed, 40 * 2048);
    EXPECT_EQ(b.Size, 2048);
    EXPECT_EQ(b.Info, NumberText(33 * 2048 + 14 + 1));  // B's name, the table's first entry
    EXPECT_EQ(b.EntryPos, kNoNamePosition);
    EXPECT_EQ(w.members[0].IsDir, 0);
    EXPECT_EQ(w.members[0].Info, NumberText(33 * 2048 + 16 + 14 + 1));
    EXPECT_EQ(w.members[4].Packed, 53 * 2048);
    EXPECT_EQ(w.members[4].Size, 40);
}

// A first entry without links is the whole table; a folder of size 0 or at sector 0 is
// listed and not entered; a table of padding alone is an empty folder; names that would
// make paths are mapped.
TEST(XboxReader, EntriesAsTheReaderTakesThem) {
    const std::string root = test::XboxTable({{-1, -1, 40, 2048, kFolderAttribute, "ONLY"}, {-1, -1, 50, 1, kFile, "NEVER"}});
    EXPECT_EQ(Names(Walk(test::XboxImage(33, 2048, {{33, root}, {40, std::string(2048, '\xFF')}})).members),
              (std::vector<std::string>{"ONLY/"}));
    const std::string folders = test::XboxTable({{-1, 1, 0, 2048, kFolderAttribute, "ATZERO"},
                                                 {-1, 2, 40, 0, kFolderAttribute, "EMPTY"},
                                                 {-1, -1, 50, 1, kFile, "..\\a:b"}});
    const Walked w = Walk(test::XboxImage(33, 2048, {{33, folders}, {40, test::XboxTable({{-1, -1, 1, 1, kFile, "IN"}})}}));
    EXPECT_TRUE(w.whole);
    EXPECT_EQ(Names(w.members), (std::vector<std::string>{"ATZERO/", "EMPTY/", ".._a_b"}));
}

// A table that refers back to one being read, an entry linking to itself, a table outside
// the file or cut short, and a name running past its table: the walk ends, says it is not
// whole, and keeps what it listed. A root of no bytes lists nothing and is read whole.
TEST(XboxReader, DamagedTablesEnd) {
    test::HangGuard guard;
    const std::string loop = test::XboxTable({{-1, 1, 33, 2048, kFolderAttribute, "AGAIN"}, {-1, -1, 50, 1, kFile, "LAST"}});
    Walked w = Walk(test::XboxImage(33, 2048, {{33, loop}}));
    EXPECT_FALSE(w.whole);
    EXPECT_EQ(Names(w.members), (std::vector<std::string>{"AGAIN/"}));

    const std::string self = test::XboxTable({{1, -1, 50, 1, kFile, "P"}, {-1, 1, 50, 1, kFile, "Q"}});
    w = Walk(test::XboxImage(33, 2048, {{33, self}}));  // Q's right link is Q
    EXPECT_FALSE(w.whole);
    EXPECT_EQ(Names(w.members), (std::vector<std::string>{"Q"}));

    w = Walk(test::XboxImage(4000, 2048, {}));
    EXPECT_FALSE(w.whole);
    EXPECT_TRUE(w.members.empty());

    const std::string two = test::XboxTable({{-1, 1, 50, 1, kFile, "FIRST"}, {-1, -1, 50, 1, kFile, "SECOND"}});
    std::string cut = test::XboxImage(33, 2048, {{33, two}});
    cut.resize(33 * 2048 + 25);
    w = Walk(cut);
    EXPECT_FALSE(w.whole);
    EXPECT_EQ(Names(w.members), (std::vector<std::string>{"FIRST"}));

    // A root table of no bytes is an empty folder.
    w = Walk(test::XboxImage(33, 0, {{33, two}}));
    EXPECT_TRUE(w.whole);
    EXPECT_TRUE(w.members.empty());

    std::string longName = test::XboxTable({{-1, -1, 50, 1, kFile, "ABC"}});
    longName[13] = static_cast<char>(200);
    w = Walk(test::XboxImage(33, 20, {{33, longName}}));
    ASSERT_EQ(w.members.size(), 1u);
    EXPECT_EQ(w.members[0].Name, "ABC\xC3\xBF\xC3\xBF\xC3\xBF");  // the 0xFF after it, to the table's end
}

// Opened by the image detection: a plain image named .iso that carries the signature is an
// "XBX" listing shown folder by folder like an archive; a damaged one says so and keeps
// what it read.
TEST(XboxReader, ImagesAreFoundByTheDetection) {
    test::TempDir dir;
    platform::SetDriveMap("T=" + dir.str());
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::OK);
    test::TestApp app;
    app.Windows = &windows;
    app.Sides[0].CurrentPath = "T:\\";
    dir.write("game.iso", TwoLevels());
    std::string file = "game.iso";
    ReadArchive(app, file);
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "XBX");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, 5);
    EXPECT_EQ(app.ArchiveEntries[0][1].IsDir, -1);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    std::vector<ArchiveEntry>& table = app.ArchiveEntries[0];
    GetNameFromArchivePath(table, 5, "B/");
    EXPECT_EQ(table[2].ShownLength, 1);  // B/X
    EXPECT_EQ(table[3].ShownLength, 1);  // B/Y/
    EXPECT_EQ(table[4].ShownLength, 0);
    EXPECT_TRUE(windows.MessageBoxes().empty());

    const std::string loop = test::XboxTable({{-1, 1, 50, 1, kFile, "FIRST"}, {-1, -1, 33, 2048, kFolderAttribute, "BACK"}});
    dir.write("loop.iso", test::XboxImage(33, 2048, {{33, loop}}));
    file = "loop.iso";
    ReadArchive(app, file);
    app.Windows = nullptr;
    platform::SetDriveMap("");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, 1);
    ASSERT_EQ(windows.MessageBoxes().size(), 1u);
    EXPECT_EQ(windows.MessageBoxes()[0].Prompt, "Error reading XBox Media ! Using read data !");
}

}  // namespace
}  // namespace zarvik

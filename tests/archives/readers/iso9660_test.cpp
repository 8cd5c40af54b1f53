// The CD image reader: images genisoimage and xorriso write, read folder by folder the way
// the directory window reads them and held against what isoinfo and 7z list; the same image
// in raw sectors, behind an NRG lead-in and as an FCD file; and hand-made and damaged images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/image_bytes.h"
#include "archives/read_archive.h"
#include "archives/readers/iso9660.h"
#include "archives/readers/member_listing.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using test::ReadHostFile;
using test::Output;
using test::Shell;

// Every member of an image by its path ("/" after a folder), with its size for files.
using Tree = std::map<std::string, double>;
constexpr double kFolder = -1;

// The "Directory listing of" blocks of `isoinfo -l`: the names without their ";version".
Tree IsoinfoTree(const std::string& listing) {
    Tree tree;
    std::istringstream in(listing);
    std::string line;
    std::string folder;
    while (std::getline(in, line)) {
        if (line.starts_with("Directory listing of /")) {
            folder = line.substr(22);
            continue;
        }
        const size_t name = line.find("]  ");
        if (name == std::string::npos || (line[0] != 'd' && line[0] != '-')) continue;
        std::string n = line.substr(name + 3);
        while (!n.empty() && n.back() == ' ') n.pop_back();
        n = n.substr(0, n.find(';'));
        if (n == "." || n == "..") continue;
        std::istringstream fields(line);
        std::string skip;
        double size = 0;
        fields >> skip >> skip >> skip >> skip >> size;
        tree[folder + n + (line[0] == 'd' ? "/" : "")] = line[0] == 'd' ? kFolder : size;
    }
    return tree;
}

// The members of `7z l -slt`.
Tree SevenZipTree(const std::string& listing) {
    Tree tree;
    std::istringstream in(listing);
    std::string line;
    std::string path;
    bool members = false;
    bool folder = false;
    while (std::getline(in, line)) {
        if (line == "----------") members = true;
        if (!members) continue;
        if (line.starts_with("Path = ")) path = line.substr(7);
        if (line.starts_with("Folder = ")) folder = line == "Folder = +";
        if (line.starts_with("Size = ")) tree[path + (folder ? "/" : "")] = folder ? kFolder : NumberValue(line.substr(7));
    }
    return tree;
}

class IsoImageTest : public ::testing::Test {
protected:
    IsoImageTest() {
        platform::SetDriveMap("T=" + dir.str());
        SetDefaultTexts(app);
        app.Sides[0].CurrentPath = "T:\\";
        windows.AnswerMessageBoxes(ui::mb::OK);
        app.Windows = &windows;
        app.Opt.EnterInvalidArchives = 0;
    }
    ~IsoImageTest() override {
        app.Windows = nullptr;
        platform::SetDriveMap("");
    }

    // A tree for the image tools to write: folders three deep, an empty folder and file,
    // names that ISO 9660 level 1 maps and one above U+00FF for Joliet.
    void MakeSourceTree() {
        dir.write("src/a.txt", "hello\n");
        dir.write("src/docs/b.bin", std::string(5000, 'b'));
        dir.write("src/docs/zero", "");
        dir.write("src/docs/deep/deeper/c.TXT", "x");
        dir.mkdir("src/empty");
        dir.write("src/Makefile", "all:\n");
        dir.write("src/Gr\xC3\xBC\xC3\x9F" "e \xC3\xBC" "ber.txt", "gr");
        dir.write("src/\xE6\x97\xA5\xE6\x9C\xAC.txt", "jp");
    }
    bool Genisoimage(const std::string& options, const std::string& image) {
        if (!platform::FindProgram("genisoimage")) return false;
        return Shell("genisoimage -quiet -input-charset utf-8 " + options + " -o '" + dir.str() + "/" + image +
                     "' '" + dir.str() + "/src' 2>/dev/null");
    }

    // Opens the image as the directory window does, then reads every folder of it in turn.
    Tree Walk(const std::string& image) {
        std::string file = image;
        ReadArchive(app, file);
        Tree tree;
        Collect(file, "", tree);
        return tree;
    }
    void Collect(const std::string& file, const std::string& prefix, Tree& tree) {
        std::vector<std::pair<std::string, int64_t>> folders;
        for (int i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
            const bool folder = e.Name.ends_with('/');
            tree[prefix + e.Name] = folder ? kFolder : Int64ToDouble(e.SizeLow, e.SizeHigh);
            if (folder) folders.emplace_back(prefix + e.Name, static_cast<int64_t>(Int64ToDouble(e.PackedLow, e.PackedHigh)));
        }
        for (const auto& [path, offset] : folders) {
            ReadIsoDirectory(app, file, offset);
            Collect(file, path, tree);
        }
    }
    const ArchiveListing& Side() const { return app.ArchiveListings[0]; }
    // The data offset of a folder of the listing shown.
    int64_t FolderOffset(const std::string& name) const {
        for (int i = 0; i <= Side().ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
            if (e.Name == name) return static_cast<int64_t>(Int64ToDouble(e.PackedLow, e.PackedHigh));
        }
        return 0;
    }
    std::string Image(const std::string& name) const { return ReadHostFile(dir.path() / name); }

    test::TempDir dir;
    test::TestApp app;
    ui::HeadlessWindowSystem windows;
};

// A plain image lists every folder, name and size as `isoinfo -l` does: names without their
// version, folders with "/", an empty file at data offset 0, and a hidden folder (flags 3)
// as a folder.
TEST_F(IsoImageTest, PlainImageListsAsIsoinfoDoes) {
    MakeSourceTree();
    if (!Genisoimage("-hidden docs", "plain.iso")) GTEST_SKIP() << "genisoimage is not installed";
    const Tree tree = Walk("plain.iso");
    EXPECT_EQ(Side().ArchiveType, "ISO");
    EXPECT_EQ(Side().SectorSize, 2048);
    EXPECT_EQ(Side().ImageHeaderOffset, 0);
    EXPECT_FALSE(Side().ImageJoliet);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    EXPECT_EQ(tree, IsoinfoTree(Output("isoinfo -l -i '" + dir.str() + "/plain.iso'")));
    EXPECT_EQ(tree.at("MAKEFILE."), 5);
    EXPECT_EQ(tree.at("DOCS/DEEP/DEEPER/C.TXT"), 1);
    // The data of a member lies at its data offset; an empty one has none.
    ReadIsoDirectory(app, "T:\\plain.iso", Side().ImageRootOffset);
    ReadIsoDirectory(app, "T:\\plain.iso", FolderOffset("DOCS/"));
    const std::string image = Image("plain.iso");
    ASSERT_EQ(Side().ArchiveLast, 2);
    for (int i = 0; i <= Side().ArchiveLast; ++i) {
        const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
        SCOPED_TRACE(e.Name);
        const double data = Int64ToDouble(e.PackedLow, e.PackedHigh);
        if (e.Name == "ZERO.") {
            EXPECT_EQ(data, 0);
        }
        if (e.Name == "B.BIN") {
            EXPECT_EQ(image.substr(static_cast<size_t>(data), 5000), std::string(5000, 'b'));
        }
        EXPECT_EQ(Int64ToDouble(e.ImageOffsetLow, e.ImageOffsetHigh) + 33, e.EntryPos);
        EXPECT_EQ(image.substr(static_cast<size_t>(e.EntryPos), 4), e.Name.substr(0, 4));
    }
}

// With a Joliet descriptor its names are listed, as 7z lists them: mixed case, long, and
// characters above U+00FF read as 16-bit characters.
TEST_F(IsoImageTest, JolietNamesListAsSevenZipListsThem) {
    MakeSourceTree();
    if (!Genisoimage("-J", "joliet.iso")) GTEST_SKIP() << "genisoimage is not installed";
    const Tree tree = Walk("joliet.iso");
    EXPECT_TRUE(Side().ImageJoliet);
    EXPECT_EQ(tree.at("\xE6\x97\xA5\xE6\x9C\xAC.txt"), 2);
    EXPECT_EQ(tree.at("Gr\xC3\xBC\xC3\x9F" "e \xC3\xBC" "ber.txt"), 2);
    EXPECT_EQ(tree.at("docs/deep/deeper/c.TXT"), 1);
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed: the names were not compared";
    EXPECT_EQ(tree, SevenZipTree(Output("7z l -slt '" + dir.str() + "/joliet.iso'")));
}

// Images xorriso writes, plain and with Joliet names, folders six deep and a folder of 300
// files that takes 22 sectors.
TEST_F(IsoImageTest, XorrisoImagesListAsIsoinfoDoes) {
    if (!platform::FindProgram("xorriso")) GTEST_SKIP() << "xorriso is not installed";
    std::string deep = "src";
    for (int i = 0; i < 6; ++i) deep += "/level" + std::to_string(i);
    dir.write(deep + "/bottom.dat", std::string(3000, 'd'));
    for (int i = 0; i < 300; ++i) dir.write("src/many/file_with_a_long_name_" + std::to_string(i) + ".txt", std::to_string(i));
    for (const bool joliet : {false, true}) {
        SCOPED_TRACE(joliet);
        const std::string image = joliet ? "xj.iso" : "xp.iso";
        ASSERT_TRUE(Shell("xorriso -as mkisofs -quiet " + std::string(joliet ? "-J " : "") + "-o '" + dir.str() + "/" +
                          image + "' '" + dir.str() + "/src' >/dev/null 2>&1"));
        const Tree tree = Walk(image);
        EXPECT_EQ(tree, IsoinfoTree(Output("isoinfo " + std::string(joliet ? "-J " : "") + "-l -i '" + dir.str() + "/" +
                                           image + "'")));
        EXPECT_EQ(tree.size(), 300u + 1 + 6 + 1);
    }
}

// The image in raw sectors, behind the 307,200 bytes of an NRG lead-in and as an FCD file
// lists the same tree, with the sector size and the start of sector 0 the marks give.
TEST_F(IsoImageTest, EveryWrappingOfAnImageListsTheSameTree) {
    MakeSourceTree();
    if (!Genisoimage("", "plain.iso")) GTEST_SKIP() << "genisoimage is not installed";
    const std::string plain = Image("plain.iso");
    const Tree want = Walk("plain.iso");
    struct Case {
        const char* file;
        std::string bytes;
        int32_t sectorSize;
        int64_t headerOffset;
        const char* type;
    };
    const Case cases[] = {
        {"mode2.bin", test::RawSectors(plain, 2352, 24), 2352, 16, "ISO"},
        {"mode1.bin", test::RawSectors(plain, 2352, 16), 2352, 8, "ISO"},
        {"form.iso", test::RawSectors(plain, 2336, 8), 2336, 0, "ISO"},
        {"sub.bin", test::RawSectors(plain, 2448, 24), 2448, 16, "ISO"},
        {"disc.nrg", std::string(307200, '\0') + plain + "NER5\0\0\0\0", 2048, 307200, "ISO"},
        {"disc.fcd", std::string(512, 'F') + plain.substr(32768), 2048, 512 - 32768, "FCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir.write(c.file, c.bytes);
        EXPECT_EQ(Walk(c.file), want);
        EXPECT_EQ(Side().ArchiveType, c.type);
        EXPECT_EQ(Side().SectorSize, c.sectorSize);
        EXPECT_EQ(Side().ImageHeaderOffset, c.headerOffset);
    }
    EXPECT_TRUE(windows.MessageBoxes().empty());
}

// The first mark of a raw Mode 2 image ends 37,662 bytes in; a stray "CD001" before the
// descriptors is measured against the next mark and passed over.
TEST_F(IsoImageTest, TheScanMeasuresTheDistanceOfTheMarks) {
    MakeSourceTree();
    if (!Genisoimage("", "plain.iso")) GTEST_SKIP() << "genisoimage is not installed";
    std::string plain = Image("plain.iso");
    const std::string rawBytes = test::RawSectors(plain, 2352, 24);
    MemorySource raw(rawBytes);
    EXPECT_EQ(ScanImageLayout(raw, 0).FirstMark, 37662);
    plain.replace(1000, 5, "CD001");
    MemorySource stray(plain);
    const ImageLayout layout = ScanImageLayout(stray, 0);
    EXPECT_EQ(layout.SectorSize, 2048);
    EXPECT_EQ(layout.HeaderOffset, 0);
    EXPECT_EQ(layout.FirstMark, 32768 + 6);
}

// Without two marks within 400,000 bytes the image starts at the ISO-Offset setting; a
// second session's image needs its first sector number taken off as the ISO-Address.
TEST_F(IsoImageTest, IsoOffsetAndIsoAddressSettings) {
    MakeSourceTree();
    if (!Genisoimage("", "plain.iso") || !Genisoimage("-C 0,500", "session.iso"))
        GTEST_SKIP() << "genisoimage is not installed";
    const Tree want = Walk("plain.iso");
    dir.write("late.iso", std::string(409600, '\0') + Image("plain.iso"));
    std::string file = "late.iso";
    ReadArchive(app, file);
    EXPECT_EQ(Side().ArchiveLast, -1);
    ASSERT_EQ(windows.MessageBoxes().size(), 1u);
    EXPECT_EQ(windows.MessageBoxes()[0].Prompt, "Hard Error\rT:\\late.iso\rIts directory lies outside the file: the image is cut short, or no disc image.");
    app.Opt.ISOOffset = 409600;
    EXPECT_EQ(Walk("late.iso"), want);

    app.Opt.ISOOffset = 0;
    app.Opt.ISOAddress = 500;
    const Tree session = Walk("session.iso");
    EXPECT_EQ(session, want);
    EXPECT_EQ(session, IsoinfoTree(Output("isoinfo -N 500 -l -i '" + dir.str() + "/session.iso'")));
}

// ---- hand-made directories ------------------------------------------------------------

// One directory record: flags 2 for a folder.
std::string Record(const std::string& identifier, uint32_t extent, uint32_t size, uint8_t flags = 0) {
    std::string r(33, '\0');
    r += identifier;
    if (r.size() % 2 != 0) r += '\0';
    r[0] = static_cast<char>(r.size());
    test::PutLittle(r, 2, extent, 4);
    test::PutLittle(r, 10, size, 4);
    r[25] = static_cast<char>(flags);
    r[32] = static_cast<char>(identifier.size());
    return r;
}

// A 2048-byte image of sectors 0 to `sectors` - 1: the primary descriptor at 16 naming the
// root at 18, the terminator at 17, and the directory sectors given.
std::string HandMadeImage(const std::map<int, std::string>& directorySectors, int sectors = 24) {
    std::string image(static_cast<size_t>(sectors) * 2048, '\0');
    image.replace(16 * 2048, 6, "\x01" "CD001");
    image.replace(16 * 2048 + 156, 34, Record(std::string(1, '\0'), 18, 2048, 2));
    image.replace(17 * 2048, 6, "\xFF" "CD001");
    for (const auto& [sector, bytes] : directorySectors) image.replace(static_cast<size_t>(sector) * 2048, bytes.size(), bytes);
    return image;
}

std::vector<ListedMember> ListDirectory(const std::string& image, int64_t offset, int64_t* parent = nullptr) {
    std::vector<ListedMember> out;
    MemorySource src(image);
    const auto p = ListIsoDirectory(src, IsoGeometry{}, offset, [&](ListedMember&& m) {
        out.push_back(std::move(m));
        return true;
    });
    if (parent != nullptr) *parent = p.value_or(-1);
    return out;
}

// The records as the reader takes them: "." gives the length (5000 bytes: three sectors),
// ".." the parent; the version, NUL bytes and characters that would make a path are
// dealt with (a control character makes none and stays); the info is the record's position and `EntryPos` its identifier's.
TEST(IsoDirectory, RecordsAsTheReaderTakesThem) {
    const std::string first = Record(std::string(1, '\0'), 18, 5000, 2) + Record(std::string(1, '\1'), 30, 2048, 2) +
                              Record("README.TXT;1", 40, 10) + Record("EMPTY.;1", 41, 0) +
                              Record("HIDDEN", 22, 2048, 3) + Record(std::string("A\0B;2", 5), 42, 7) +
                              Record("a/b\\c:d\x01", 43, 1) + Record("..", 44, 1);
    const std::string third = Record("THIRD.DAT;1", 45, 99);
    const auto m = ListDirectory(HandMadeImage({{18, first}, {19, std::string(2048, '\0')}, {20, third}}), 18 * 2048);
    ASSERT_EQ(test::Names(m), (std::vector<std::string>{"README.TXT", "EMPTY.", "HIDDEN/", "AB", "a_b_c_d\x01", "__",
                                                        "THIRD.DAT"}));
    EXPECT_EQ(m[0].Size, 10);
    EXPECT_EQ(m[0].Packed, 40 * 2048);
    EXPECT_EQ(m[0].Info, " 36932");  // 18 * 2048 + 34 + 34
    EXPECT_EQ(m[0].EntryPos, 36932 + 33);
    EXPECT_EQ(m[1].Packed, 0);
    EXPECT_EQ(m[2].NameLength, 7);
    EXPECT_EQ(m[6].Info, NumberText(20 * 2048));
    int64_t parent = 0;
    ListDirectory(HandMadeImage({{18, first}}), 18 * 2048, &parent);
    EXPECT_EQ(parent, 30 * 2048);
}

// Joliet identifiers are 16-bit big-endian characters: a pair of surrogates is one
// character, a lone one is replaced, the version is cut at the ";" character (not at a
// 0x3B byte inside another character), NUL characters are dropped.
TEST(IsoDirectory, JolietIdentifiers) {
    struct Case {
        std::string identifier;
        std::string name;
    };
    const Case cases[] = {
        {std::string("\0a\0b\0;\0001", 8), "ab"},
        {std::string("\x01\x3B\0x", 4), "\xC4\xBB" "x"},
        {std::string("\xD8\x3D\xDE\x00", 4), "\xF0\x9F\x98\x80"},
        {std::string("\xD8\x3D\0a", 4), "\xEF\xBF\xBD" "a"},
        {std::string("\0a\0\0\0/\0\\", 8), "a__"},
        {std::string("\0.\0.", 4), "__"},
        {std::string("\0a\0", 3), "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsoIdentifierName(c.identifier, true), c.name);
    }
    EXPECT_EQ(IsoIdentifierName("caf\xE9;1", false), "caf\xC3\xA9");
}

// A directory whose "." claims 4 GB ends at the end of the file; records after a zero
// length byte are not read; a directory at an offset outside the file lists nothing.
TEST(IsoDirectory, LengthsFromTheImageAreBoundedByTheFile) {
    test::HangGuard guard;
    const std::string huge = Record(std::string(1, '\0'), 18, 0xFFFFFFFF, 2) + Record(std::string(1, '\1'), 18, 2048, 2) +
                             Record("ONE", 40, 1) + std::string(1, '\0') + Record("AFTER", 41, 1);
    std::string image = HandMadeImage({{18, huge}, {19, Record("TWO", 42, 2)}}, 20);
    EXPECT_EQ(test::Names(ListDirectory(image, 18 * 2048)), (std::vector<std::string>{"ONE", "TWO"}));
    EXPECT_EQ(test::Names(ListDirectory(image.substr(0, 18 * 2048 + 100), 18 * 2048)),
              (std::vector<std::string>{}));
    int64_t parent = 0;
    EXPECT_TRUE(ListDirectory(image, 5, &parent).empty());
    EXPECT_EQ(parent, -1);
    EXPECT_TRUE(ListDirectory(image, static_cast<int64_t>(image.size()) + 1, &parent).empty());
    EXPECT_EQ(parent, -1);
}

// A directory whose "." claims 2^31 - 1 bytes ends at the first record that cannot be a member
// of it: the next directory's own records, file data, a record longer than its room or one
// whose identifier does not fit it. Nothing after it is listed.
TEST(IsoDirectory, ADirectoryEndsAtItsFirstInvalidRecord) {
    const std::string dot = Record(std::string(1, '\0'), 18, 0x7FFFFFFF, 2) + Record(std::string(1, '\1'), 18, 2048, 2);
    std::string badVolume = Record("VOLUME", 47, 1);
    badVolume[28] = 1;
    std::string longName = Record("LONGNAME", 48, 1);
    longName[32] = 30;
    // Members up to 20 bytes before the sector's end, then the first 20 bytes of a record.
    std::string crossing = dot;
    std::vector<std::string> filling;
    for (size_t length : {211, 211, 211, 211, 211, 211, 211, 219}) {
        filling.push_back(std::string(length - 1, 'F') + std::to_string(filling.size()));
        crossing += Record(filling.back(), 40, 1);
    }
    crossing += Record("CROSSING", 43, 1).substr(0, 20);
    struct Case {
        const char* what;
        std::map<int, std::string> sectors;
        std::vector<std::string> names{"ONE"};
    };
    const std::vector<Case> cases = {
        {"the next directory", {{18, dot + Record("ONE", 40, 1)},
                                {19, Record(std::string(1, '\0'), 19, 2048, 2) + Record(std::string(1, '\1'), 18, 2048, 2) +
                                         Record("INNER", 41, 1)}}},
        {"file data", {{18, dot + Record("ONE", 40, 1)}, {19, std::string(2048, 'T')}, {20, Record("LATER", 42, 1)}}},
        {"a record past its sector", {{18, crossing}, {19, Record("LATER", 42, 1)}}, filling},
        {"a volume number unlike its other half", {{18, dot + Record("ONE", 40, 1) + badVolume + Record("LATER", 42, 1)}}},
        {"an identifier longer than its record", {{18, dot + Record("ONE", 40, 1) + longName + Record("LATER", 42, 1)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(test::Names(ListDirectory(HandMadeImage(c.sectors), 18 * 2048)), c.names);
    }
}

// Opening a damaged image ends: a folder that names itself shows itself again when entered,
// a folder outside the file says "Hard Error" and leads back up to the folder it was
// entered from, a root cut short lists what is there, a descriptor cut short leaves no root
// to read, says "Hard Error" and is not entered.
TEST_F(IsoImageTest, DamagedImagesEndAndSaySo) {
    test::HangGuard guard;
    const std::string root = Record(std::string(1, '\0'), 18, 2048, 2) + Record(std::string(1, '\1'), 18, 2048, 2) +
                             Record("SELF", 18, 2048, 2) + Record("FILE.TXT;1", 20, 3);
    dir.write("self.iso", HandMadeImage({{18, root}}));
    std::string file = "self.iso";
    ReadArchive(app, file);
    ASSERT_EQ(Side().ArchiveLast, 1);
    ReadIsoDirectory(app, file, FolderOffset("SELF/"));
    EXPECT_EQ(Side().ArchiveLast, 1);
    EXPECT_EQ(Side().ImageParentOffset, 18 * 2048);
    EXPECT_EQ(app.ArchiveEntries[0][0].Name, "SELF/");

    // A folder outside the file: nothing is listed, and the way up leads back to the folder
    // it was entered from.
    const std::string sub = Record(std::string(1, '\0'), 19, 2048, 2) + Record(std::string(1, '\1'), 18, 2048, 2) +
                            Record("GONE", 4000, 2048, 2);
    dir.write("gone.iso", HandMadeImage({{18, root + Record("SUB", 19, 2048, 2)}, {19, sub}}));
    file = "gone.iso";
    ReadArchive(app, file);
    ReadIsoDirectory(app, file, FolderOffset("SUB/"));
    EXPECT_EQ(Side().ImageParentOffset, 18 * 2048);
    ReadIsoDirectory(app, file, FolderOffset("GONE/"));
    EXPECT_EQ(Side().ArchiveLast, -1);
    EXPECT_EQ(Side().ImageParentOffset, 19 * 2048);
    ASSERT_EQ(windows.MessageBoxes().size(), 1u);
    EXPECT_EQ(windows.MessageBoxes()[0].Prompt, "Hard Error\rT:\\gone.iso\rIts directory lies outside the file: the image is cut short, or no disc image.");

    dir.write("cut.iso", HandMadeImage({{18, root}}).substr(0, 18 * 2048 + 110));
    file = "cut.iso";
    ReadArchive(app, file);
    EXPECT_EQ(Side().ArchiveLast, 0);
    EXPECT_EQ(app.ArchiveEntries[0][0].Name, "SELF/");
    EXPECT_EQ(windows.MessageBoxes().size(), 1u);

    dir.write("short.iso", HandMadeImage({{18, root}}).substr(0, 16 * 2048 + 100));
    file = "short.iso";
    ReadArchive(app, file);
    EXPECT_EQ(Side().ArchiveLast, -1);
    EXPECT_EQ(app.Sides[0].SideEmpty, kFalse);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
    ASSERT_EQ(windows.MessageBoxes().size(), 2u);
    EXPECT_EQ(windows.MessageBoxes()[1].Prompt, "Hard Error\rT:\\short.iso\rIts directory lies outside the file: the image is cut short, or no disc image.");
}

}  // namespace
}  // namespace zarvik

// The checksum and size tools in the running program, started headless through the wiring:
// the value columns written into the rows with their output-list lines, the size report of a
// selection against the other side's drive, the CRC search, and the check of unpacked files
// against an archive listing's CRCs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/requester_api.h"
#include "shared/form_multi.h"
#include "shared/strings.h"
#include "support/pe_image.h"
#include "sides_fixture.h"
#include "tools/file_checksums.h"
#include "support/scoped_env.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// The numbers under which ExecuteCommand finds each tool, so the tests below run the tools through
// the dispatcher as a menu choice would. They must agree with the dispatcher's own numbers, or a
// test would start some other command.
constexpr int16_t kGetVersion = 90, kCalculateCRC32 = 108, kGetCompressedSize = 110, kMD5Checksum = 126;
constexpr int16_t kBytesOccupied = 75, kRecursiveGetCompressedSize = 111, kCRC32Search = 112;
constexpr int16_t kSpecialCRC32Check = 135;

// The reference value for the program's own CRC. zlib's call with a null buffer gives the starting
// value, and the cast to uInt limits the input to what an unsigned int can count.
uint32_t ZlibCrc(const std::string& bytes) {
    return static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Bytes whose CRC-32 is `target`: the prefix followed by four bytes worked out backwards
// through the CRC's table.
std::string BytesWithCrc(const std::string& prefix, uint32_t target) {
    // The table of the reflected CRC-32, and beside it the way back: no two entries share a top
    // byte, so the top byte of an entry is enough to find its index.
    std::array<uint32_t, 256> table{};
    std::array<uint8_t, 256> byTopByte{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
        byTopByte[c >> 24] = static_cast<uint8_t>(n);
    }
    // A CRC step computes table[i] ^ (reg >> 8), and the shift leaves the top byte zero, so the
    // register's top byte names the entry used last. Undoing that entry and shifting left uncovers
    // the byte for the step before, and four rounds use up the four bytes. For target 0xABCD the
    // register must end as 0xFFFF5432, so the last index is the one whose entry begins with FF.
    std::array<uint8_t, 4> index{};
    uint32_t wanted = ~target;
    for (int k = 3; k >= 0; --k) {
        index[static_cast<size_t>(k)] = byTopByte[wanted >> 24];
        wanted = (wanted ^ table[index[static_cast<size_t>(k)]]) << 8;
    }
    // Now forwards from the prefix: the finished CRC is the register inverted, so inverting it
    // again gives the register to go on from. Each appended byte is chosen so that, combined with
    // the register's low byte, it selects the index found above.
    uint32_t reg = ~ZlibCrc(prefix);
    std::string bytes = prefix;
    for (uint8_t i : index) {
        bytes.push_back(static_cast<char>((reg ^ i) & 0xFF));
        reg = table[i] ^ (reg >> 8);
    }
    return bytes;
}

// The digest as the system's md5sum prints it, cut at the first blank, before the file name. The
// path stands in single quotes, so it must not contain one. If the tool does not run, the result
// is empty, which the caller's check for 32 characters catches.
std::string Md5Sum(const fs::path& file) {
    std::string out;
    if (FILE* p = ::popen(("md5sum '" + file.string() + "'").c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), p) != nullptr) out += buffer.data();
        ::pclose(p);
    }
    return out.substr(0, out.find(' '));
}

// Reports a fixed size on disk for every file.
class FixedSizeOnDisk final : public companion::Companion {
public:
    // Handed to app.Companion before a size command, so that the expected column does not depend
    // on the host's file system.
    explicit FixedSizeOnDisk(uint64_t bytes) : bytes_(bytes) {}
    // The size travels as four 16-bit pieces, the highest in `a` and the lowest as the return
    // value. 1234567 is 0x12D687, so `a` and `b` are 0, `c` is 18 and 54919 is returned: 18 *
    // 65536 + 54919.
    int32_t MyGetCompressedSize(std::string_view /*path*/, int32_t& a, int32_t& b, int32_t& c) const override {
        a = static_cast<int32_t>((bytes_ >> 48) & 0xFFFF);
        b = static_cast<int32_t>((bytes_ >> 32) & 0xFFFF);
        c = static_cast<int32_t>((bytes_ >> 16) & 0xFFFF);
        return static_cast<int32_t>(bytes_ & 0xFFFF);
    }

private:
    uint64_t bytes_;
};

// Reads back what a command left in the left side's rows and in the output list. The text is built
// from the entry at each call, so a line kept from before a command can be compared with the one
// after it.
class FileChecksums : public SidesFixture {
protected:
    std::string Line(const std::string& name) { return EntryLine(app.Sides[0].DirEntries[static_cast<size_t>(Row(name))]); }
    // The value column of a row: from 1-based column W + 34 on, `width` characters.
    std::string Column(const std::string& name, size_t width) {
        // Counted from 0, column W + 34 is offset W + 33. A line that ends before this offset
        // makes substr throw; one that ends within the width gives a shorter text, which then
        // fails the comparison.
        return Line(name).substr(static_cast<size_t>(app.Sides[0].DisplayWidth + 33), width);
    }
    std::vector<std::string> List() { return app.Main->OutputListLines(); }
};

// ---- the value columns

TEST_F(FileChecksums, CrcWithLeadingZerosAndItsOutputLine) {
    // 43981 is 0xABCD, so the eight-digit value needs four leading zeros; a number printed without
    // padding would show up here.
    const std::string bytes = BytesWithCrc("some data", 43981);
    // Proves the constructed bytes first, so that a mistake in BytesWithCrc is not taken for one
    // in the command.
    ASSERT_EQ(ZlibCrc(bytes), 43981u);
    dir.write("data/a.bin", bytes);
    ReadSides();
    Select({"a.bin"});
    const std::string before = Line("a.bin");
    ExecuteCommand(app, kCalculateCRC32, 0);
    EXPECT_EQ(Column("a.bin", 8), "0000ABCD");
    // Only the value's columns changed.
    const size_t at = static_cast<size_t>(app.Sides[0].DisplayWidth + 33);
    // The name, size and date in front of the value must come through unchanged.
    EXPECT_EQ(Line("a.bin").substr(0, at), before.substr(0, at));
    EXPECT_EQ(List(), std::vector<std::string>{"T:\\data\\a.bin : 0000ABCD"});
    EXPECT_FALSE(app.Main->OutputListVisible());
    // The command leaves the row selected, and its line goes into the output list without making
    // the list visible.
    EXPECT_EQ(app.Sides[0].DirEntries[static_cast<size_t>(Row("a.bin"))].Selected, kTrue);
}

TEST_F(FileChecksums, CrcAndMd5AgreeWithZlibAndMd5sum) {
    struct Case {
        std::string name;
        size_t size;
    };
    // No bytes at all, a short file, and 3 MiB plus 17 bytes (3145745), whose length is no
    // multiple of a power-of-two block, so that reading in such blocks ends with a partial one.
    const std::vector<Case> cases = {{"empty.bin", 0}, {"small.txt", 1000}, {"large.bin", (size_t{3} << 20) + 17}};
    for (const Case& c : cases) {
        std::string bytes(c.size, '\0');
        // The first term alone would repeat every 256 bytes; i / 977 makes the pattern drift, so
        // that blocks read twice or in the wrong order change the checksum.
        for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
        dir.write("data/" + c.name, bytes);
    }
    // A directory in the selection: both commands must pass over it without touching its row or
    // adding a line.
    dir.mkdir("data/sub");
    ReadSides();
    std::vector<std::string> names{"sub"};
    for (const Case& c : cases) names.push_back(c.name);
    Select(names);
    const std::string directoryLine = Line("sub");
    ExecuteCommand(app, kCalculateCRC32, 0);
    // Runs over the same columns as the CRC just written; the 32 characters of the digest replace
    // its eight.
    ExecuteCommand(app, kMD5Checksum, 0);
    std::vector<std::string> crcLines, md5Lines;
    for (const Case& c : cases) {
        const fs::path file = dir.path() / "data" / c.name;
        const std::string crc = CrcText(ZlibCrc(test::ReadHostFile(file)));
        const std::string md5 = Md5Sum(file);
        ASSERT_EQ(md5.size(), 32u) << "md5sum gave no digest";
        EXPECT_EQ(Column(c.name, 32), md5) << c.name;
        crcLines.push_back("T:\\data\\" + c.name + " : " + crc);
        md5Lines.push_back("T:\\data\\" + c.name + " : " + md5);
    }
    // Listing order, the CRC run's lines first; the directory gets none.
    std::vector<std::string> expected = crcLines;
    expected.insert(expected.end(), md5Lines.begin(), md5Lines.end());
    // The cases are not in name order (small.txt stands before large.bin), so the lines of each
    // run are sorted separately; one sort over everything would mix the two runs. The 3 is the
    // number of cases and has to change with them.
    std::sort(expected.begin(), expected.begin() + 3);
    std::sort(expected.begin() + 3, expected.end());
    EXPECT_EQ(List(), expected);
    EXPECT_EQ(Line("sub"), directoryLine);

    // A CRC run over the MD5 column leaves the digest's characters 9 to 32 behind its value.
    const std::string md5 = Column("small.txt", 32);
    ExecuteCommand(app, kCalculateCRC32, 0);
    EXPECT_EQ(Column("small.txt", 32), CrcText(ZlibCrc(test::ReadHostFile(dir.path() / "data" / "small.txt"))) + md5.substr(8));
}

TEST_F(FileChecksums, FileThatCannotBeReadShowsSoAndGetsNoChecksum) {
    dir.write("data/gone.bin", "soon gone");
    ReadSides();
    Select({"gone.bin"});
    // Removed after the listing was read, so the row is still there to work on but the file can no
    // longer be opened.
    fs::remove(dir.path() / "data" / "gone.bin");
    for (const int16_t code : {kCalculateCRC32, kMD5Checksum}) {
        // Empties the list and hides it again, so that the second command's line is compared alone
        // and not behind the first one's.
        app.Main->ShowOutputList({});
        app.Main->HideOutputList();
        ExecuteCommand(app, code, 0);
        EXPECT_EQ(Column("gone.bin", kUnreadableValue.size()), kUnreadableValue) << code;
        EXPECT_EQ(List(), std::vector<std::string>{"T:\\data\\gone.bin : " + std::string(kUnreadableValue)}) << code;
    }
}

TEST_F(FileChecksums, SizeOnDiskIsGroupedAndEndsAtItsColumn) {
    // The file holds one byte, so 1,234,567 can only have come from the companion.
    app.Companion = std::make_shared<FixedSizeOnDisk>(1234567);
    dir.write("data/f.txt", "x");
    ReadSides();
    Select({"f.txt"});
    ExecuteCommand(app, kGetCompressedSize, 0);
    const std::string line = Line("f.txt");
    // Sixteen columns starting at offset W + 33: seven blanks and the nine characters of
    // 1,234,567, right-aligned.
    const size_t w = static_cast<size_t>(app.Sides[0].DisplayWidth);
    // The last digit at 1-based column W + 49, one blank after the date's end at W + 32.
    EXPECT_EQ(line.substr(w + 33, 16), std::string(7, ' ') + "1,234,567") << line;
    EXPECT_EQ(line[w + 48], '7');
    EXPECT_NE(line[w + 31], ' ') << "the date ends at W + 32";
    EXPECT_EQ(line[w + 32], ' ');
    // Unlike the checksum commands, this one writes only the column and adds nothing to the output
    // list.
    EXPECT_TRUE(List().empty());
}

TEST_F(FileChecksums, ShortLineIsLengthenedAndTheScrollRangeGrows) {
    app.Companion = std::make_shared<FixedSizeOnDisk>(4096);
    dir.write("data/f.txt", "x");
    ReadSides();
    Select({"f.txt"});
    // The name column widened without reading the directory again: the line is short of
    // the columns the value needs.
    const int32_t before = CharCount(Line("f.txt"));
    // W becomes the length of the line as it stands, while the value's columns lie beyond W. The
    // width is read back afterwards because the calculations below need the value actually in
    // force.
    SetDisplayWidth(app, 0, static_cast<int16_t>(before));
    const int32_t w = app.Sides[0].DisplayWidth;
    // The precondition of the test: if the line already reached W + 50, nothing would have to be
    // lengthened.
    ASSERT_LT(before, w + 50);
    {
        ui::InputPass pass(ws);  // the window shows the pass's changes when it ends
        ExecuteCommand(app, kGetCompressedSize, 0);
    }
    const std::string line = Line("f.txt");
    // The line grows by W + 50 characters, not up to that length: 80 characters with W at 80
    // become 80 + 130 = 210.
    EXPECT_EQ(CharCount(line), before + w + 50);
    EXPECT_EQ(line.substr(static_cast<size_t>(w + 33), 16), std::string(11, ' ') + "4,096");
    // The scroll range ends where the last character of the lengthened line reaches the window's
    // edge: 210 characters with 100 to a row give a maximum of 110.
    EXPECT_EQ(form.HorizontalScroll[0].Max(), before + w + 50 - app.Sides[0].CharsPerRow);
}

TEST_F(FileChecksums, VersionOfAProgramFileAndNoneForOtherFiles) {
    // The version text is longer than the column. Its first 16 characters end with the opening
    // bracket, and the 17th compared below is a blank that was there before.
    const test::Bytes image = test::Image(test::VersionBlock("12, 0, 7, 3456 (a long build name)"));
    dir.write("data/tool.exe", std::string(image.begin(), image.end()));
    // The word FileVersion in a plain text file must not be enough to be taken for a version.
    dir.write("data/notes.txt", "FileVersion 1.0 in plain text");
    ReadSides();
    Select({"tool.exe", "notes.txt"});
    const std::string before = Line("notes.txt");
    ExecuteCommand(app, kGetVersion, 0);
    // The first 16 characters, and the line's columns after them as they were.
    EXPECT_EQ(Column("tool.exe", 17), "12, 0, 7, 3456 ( ");
    EXPECT_EQ(Line("notes.txt"), before);
    EXPECT_TRUE(List().empty());
}

// ---- the CRC list, the size report and the CRC search

TEST(CRCSearchList, CutsAtCommasUpperCasesAndCutsToEight) {
    // Blanks count as characters, so " abcdef01" loses its last digit to the cut at eight. An
    // empty value between two commas is kept, but none is added after a comma at the end.
    struct Case {
        const char* text;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"abcdef01,12345678", {"ABCDEF01", "12345678"}},
        {"ABCDEF0123,12345678", {"ABCDEF01", "12345678"}},
        {"12345678,", {"12345678"}},
        {"12345678, abcdef01", {"12345678", " ABCDEF0"}},
        {"1234abcd,,0000ffff", {"1234ABCD", "", "0000FFFF"}},
        {"deadbeef", {"DEADBEEF"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CRCSearchList(c.text), c.values) << c.text;
}

TEST_F(FileChecksums, ReportCountsClustersOfEachSide) {
    dir.write("data/dir/one.txt", "1");
    dir.write("data/dir/two.bin", std::string(5000, 'x'));
    ReadSides();
    // The destination's clusters are 16 times larger than the source's.
    app.Sides[0].ClusterSize = 4096;
    // Clusters are counted per file and rounded up: 5000 bytes take two at 4096 but one at 65536.
    // With one for the small file and one for the directory that makes 4 and 3.
    app.Sides[1].ClusterSize = 65536;
    Select({"dir"});
    const auto space = platform::GetDiskFreeSpace("T:\\");
    ASSERT_TRUE(space.has_value());
    // The sizes set above decide only the counts; the bytes expected in the report are those
    // counts times the cluster size the drive itself reports, with 1 standing in for a reported 0.
    const double c = space->ClusterSize == 0 ? 1 : static_cast<double>(space->ClusterSize);
    ExecuteCommand(app, kBytesOccupied, 0);
    ExecuteCommand(app, kRecursiveGetCompressedSize, 0);
    ASSERT_EQ(ws.MessageTexts().size(), 2u);
    // Uses the program's own number formatting, so this comparison is about the amounts and not
    // about their layout.
    const auto grouped = [](double v) { return FormatThousands(NumberText(v)); };
    // One cluster for the directory on each side; the files 1 + 2 at 4096, 1 + 1 at 65536.
    const std::string report = "Files/Dirs:  3\rBytes occupied on Source-Drive: " + grouped(4 * c) +
                               "\rBytes required on Destination-Drive: " + grouped(3 * c);
    EXPECT_EQ(ws.MessageTexts()[0], report);
    // The recursive command gives the same report and adds the compressed size, whose value
    // depends on the host and is therefore not compared.
    EXPECT_TRUE(ws.MessageTexts()[1].starts_with(report + "\rCompressed Size: ")) << ws.MessageTexts()[1];
    // The mask keeps the bits that choose the buttons, so an icon in the flags makes no
    // difference.
    EXPECT_EQ(ws.MessageBoxes()[0].Flags & 7, ui::mb::OKOnly);
}

TEST_F(FileChecksums, ReportOnNothingAndOnWhatWillNotFit) {
    ReadSides();
    // With nothing selected the report still appears, with zeros.
    ExecuteCommand(app, kBytesOccupied, 0);
    ASSERT_EQ(ws.MessageTexts().size(), 1u);
    EXPECT_EQ(ws.MessageTexts()[0],
              "Files/Dirs:  0\rBytes occupied on Source-Drive:  0\rBytes required on Destination-Drive:  0");
    // A sparse file larger than the drive's free room.
    const auto space = platform::GetDiskFreeSpace("T:\\");
    ASSERT_TRUE(space.has_value());
    const fs::path big = dir.path() / "data" / "big.img";
    { std::ofstream(big.string()); }
    std::error_code error;
    // Only the length is set, so no room is used up. The extra 1 GiB keeps the file too large even
    // if some space is freed while the test runs, and the error code turns a refusal into a skip
    // instead of an exception.
    fs::resize_file(big, space->Free + (uint64_t{1} << 30), error);
    if (error) GTEST_SKIP() << "the file system takes no sparse file of that size";
    ReadSides();
    Select({"big.img"});
    ExecuteCommand(app, kBytesOccupied, 0);
    ASSERT_EQ(ws.MessageTexts().size(), 2u);
    EXPECT_TRUE(ws.MessageTexts()[1].ends_with("\rFiles will NOT fit on Destination-Drive !")) << ws.MessageTexts()[1];
}

class CrcSearch : public FileChecksums {
protected:
    // One hit directly in the selection, one that is reached only by going into the selected
    // folder, and one file that matches nothing.
    void MakeFiles() {
        dir.write("data/hit.bin", BytesWithCrc("first", 0x1234ABCD));
        dir.write("data/sub/deep.bin", BytesWithCrc("second", 0xDEADBEEF));
        dir.write("data/miss.bin", "nothing sought");
        ReadSides();
        Select({"hit.bin", "sub", "miss.bin"});
    }
    // The CRC list's requester is answered with the text and the button.
    void Answer(const std::string& text, int button) {
        // Only registers the handler, so it has to be called before the command that opens the
        // requester.
        ws.OnModal("FormMulti", [text, button](ui::Form& f) {
            auto& multi = static_cast<FormMulti&>(f);
            multi.TextMulti.UserType(text);
            multi.CommandMulti[button].UserClick();
        });
    }
};

TEST_F(CrcSearch, AllListsEveryHitAndShowsTheList) {
    MakeFiles();
    // The values are typed in lower case and in the opposite order to the hits: they are reported
    // in upper case, and the order comes from the files, not from the list.
    Answer("1234abcd,deadbeef", kButtonAll);
    ExecuteCommand(app, kCRC32Search, 0);
    EXPECT_TRUE(ws.MessageTexts().empty());
    EXPECT_TRUE(app.Main->OutputListVisible());
    // In the order of the work list: a directory's contents right after it.
    EXPECT_EQ(List(), (std::vector<std::string>{"DEADBEEF:", "T:\\data\\sub\\deep.bin", "1234ABCD:", "T:\\data\\hit.bin"}));
}

TEST_F(CrcSearch, ArgumentReportsByMessageBoxAndCancelEndsTheSearch) {
    MakeFiles();
    // An argument takes the place of the requester, and each hit is then reported in a message box
    // instead of the list.
    ExecuteCommandWithArgument(app, kCRC32Search, "DEADBEEF,1234ABCD");
    EXPECT_EQ(ws.MessageTexts(), (std::vector<std::string>{"CRC32 found in T:\\data\\sub\\deep.bin\r(DEADBEEF)",
                                                          "CRC32 found in T:\\data\\hit.bin\r(1234ABCD)"}));
    ws.AnswerMessageBoxes(ui::mb::Cancel);
    ExecuteCommandWithArgument(app, kCRC32Search, "DEADBEEF,1234ABCD");
    // Two boxes from the first search and one from the second, where Cancel at the first hit kept
    // the other from being reported.
    EXPECT_EQ(ws.MessageTexts().size(), 3u);
    EXPECT_FALSE(app.Main->OutputListVisible());
}

TEST_F(CrcSearch, ShortListOrCancelDoesNothing) {
    MakeFiles();
    // Seven characters are too few for a checksum, so no file is reported although hit.bin's value
    // begins with them.
    ExecuteCommandWithArgument(app, kCRC32Search, "1234ABC");
    Answer("1234ABCD", kButtonCancel);
    ExecuteCommand(app, kCRC32Search, 0);
    EXPECT_TRUE(ws.MessageTexts().empty());
    EXPECT_FALSE(app.Main->OutputListVisible());
}

TEST_F(CrcSearch, UnreadableFileIsListedNotCompared) {
    MakeFiles();
    fs::remove(dir.path() / "data" / "miss.bin");
    ExecuteCommandWithArgument(app, kCRC32Search, "1234ABCD");
    // The one box is for hit.bin: a file that cannot be read does not stop the search, and the
    // output list is shown to name it.
    EXPECT_EQ(ws.MessageTexts().size(), 1u);
    EXPECT_TRUE(app.Main->OutputListVisible());
    EXPECT_EQ(List(), (std::vector<std::string>{std::string(kUnreadableValue) + ":", "T:\\data\\miss.bin"}));
}

// A folder of the selection swapped for a link to a folder outside once the search has listed
// it and begun to read its files: the file outside that holds a sought checksum under the
// folder's file's name is never read in its place; without a swap the search reads below the
// folder.
TEST_F(CrcSearch, AFolderSwappedForALinkAfterTheListIsNotFollowed) {
    // Inside the folder only x.bin has a sought value; outside, both names carry 0xDEADBEEF. A hit
    // with that value therefore proves that a file outside was read.
    dir.write("data/sub/deep.bin", "inside");
    dir.write("data/sub/x.bin", BytesWithCrc("found", 0x1234ABCD));
    dir.write("outside/deep.bin", BytesWithCrc("outside", 0xDEADBEEF));
    dir.write("outside/x.bin", BytesWithCrc("outside", 0xDEADBEEF));
    const fs::path sub = dir.path() / "data/sub";
    bool swap = false;
    // Runs whenever the search lets events through. The swap waits for a status text below the
    // folder, when the list is already made, and the check for a link keeps it from happening
    // twice.
    ws.OnDoEvents([&] {
        // The status names each file as its turn comes.
        if (!swap || !app.Form.TextStatusbar.Text().starts_with("T:\\data\\sub\\") || fs::is_symlink(sub)) return;
        fs::rename(sub, dir.path() / "aside");
        fs::create_directory_symlink(dir.path() / "outside", sub);
    });
    // The pass without a swap has to come first, because the other one leaves the link in the
    // folder's place.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        swap = swapped;
        ReadSides();
        Select({"sub"});
        // Message texts pile up over both passes; only those after this count belong to the
        // current one.
        const size_t shown = ws.MessageTexts().size();
        ExecuteCommandWithArgument(app, kCRC32Search, "DEADBEEF,1234ABCD");
        const std::vector<std::string> texts = ws.MessageTexts();
        const std::vector<std::string> found(texts.begin() + static_cast<std::ptrdiff_t>(shown), texts.end());
        // Confirms that the swap really took place, since otherwise the second pass would prove
        // nothing.
        EXPECT_EQ(fs::is_symlink(sub), swapped);
        if (swapped) {
            for (const std::string& text : found) EXPECT_FALSE(text.ends_with("(DEADBEEF)")) << text;
        } else {
            EXPECT_EQ(found, std::vector<std::string>{"CRC32 found in T:\\data\\sub\\x.bin\r(1234ABCD)"});
        }
    }
}

// ---- the listing check

class ListingCheck : public FileChecksums {
protected:
    // Writes the listing with the wanted line ends beside the data folder, reads the sides again
    // and runs the check. The files to be checked must be in place before this call.
    void Check(const std::string& listing, const std::string& ending = "\r\n") {
        std::string text = listing;
        if (ending != "\r\n")
            for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + ending.size()))
                text.replace(at, 2, ending);
        dir.write("list.txt", text);
        ReadSides();
        ExecuteCommandWithArgument(app, kSpecialCRC32Check, "T:\\list.txt");
    }
    // The path is relative to the test's root folder, not to data, so that files outside data can
    // be asked for too.
    bool Exists(const std::string& relative) { return fs::exists(dir.path() / relative); }
};

TEST_F(ListingCheck, MovesEachMemberToItsFlatNameAndComparesWhateverTheLineEnds) {
    for (const std::string ending : {"\r\n", "\n", "\r"}) {
        // The pass before has moved the files to their flat names, so each line ending starts with
        // a fresh folder.
        fs::remove_all(dir.path() / "data");
        dir.write("data/a/b.txt", BytesWithCrc("member", 0xABCD));
        dir.write("data/c/d/e.txt", BytesWithCrc("other", 0x12345678));
        dir.write("data/top.txt", BytesWithCrc("top", 0x00FF00FF));
        // A line already in the list must survive: the results are added behind it.
        app.Main->ShowOutputList({"kept"});
        app.Main->HideOutputList();
        Check("Listing\r\nPath = a\\b.txt\r\nSize = 10\r\nCRC = 0000ABCD\r\n"
              "Path = c/d/e.txt\r\nCRC = 12345679\r\n"
              "Path = top.txt\r\nCRC = 00ff00ff\r\n",
              ending);
        // The second checksum is one off on purpose: a file that fails is moved all the same. The
        // listing's own spelling of a checksum is shown, and lower case compares equal.
        EXPECT_EQ(List(), (std::vector<std::string>{"kept", "a'b.txt: 0000ABCD:  --- OK!", "c'd'e.txt: 12345679:  --- FAILED!",
                                                   "top.txt: 00ff00ff:  --- OK!"}))
            << ending.size();
        EXPECT_TRUE(Exists("data/a'b.txt"));
        EXPECT_FALSE(Exists("data/a/b.txt"));
        EXPECT_TRUE(Exists("data/c'd'e.txt"));
        EXPECT_TRUE(Exists("data/top.txt"));
        EXPECT_FALSE(app.Main->OutputListVisible());
    }
}

TEST_F(ListingCheck, FoldersTwiceListedMembersAndMissingFiles) {
    dir.write("data/a/b.txt", BytesWithCrc("member", 0xABCD));
    // The first mention of b.txt moves it to a'b.txt, so the second finds nothing at the old
    // place. An entry marked as a folder and one with an empty checksum give no line.
    Check("Path = a\r\nFolder = +\r\nCRC = 00000000\r\n"
          "Path = a\\b.txt\r\nCRC = 0000ABCD\r\n"
          "Path = a\\b.txt\r\nCRC = 0000ABCD\r\n"
          "Path = folder\r\nCRC = \r\n");
    EXPECT_EQ(List(), (std::vector<std::string>{"a'b.txt: 0000ABCD:  --- OK!", "a'b.txt: 0000ABCD:  --- NOT FOUND!"}));
}

TEST_F(ListingCheck, MembersOutsideTheDirectoryAreRefusedAndNothingMoves) {
    dir.write("x.txt", BytesWithCrc("outside", 0xABCD));
    dir.write("elsewhere/y.txt", BytesWithCrc("linked", 0xABCD));
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "data" / "link");
    // Ways out of the directory: a parent step with either slash, a drive, a leading backslash,
    // and a link inside the directory that leads elsewhere. All have the right checksum, so only
    // the path can be the reason for refusing them.
    Check("Path = ..\\x.txt\r\nCRC = 0000ABCD\r\n"
          "Path = ../x.txt\r\nCRC = 0000ABCD\r\n"
          "Path = T:\\x.txt\r\nCRC = 0000ABCD\r\n"
          "Path = \\x.txt\r\nCRC = 0000ABCD\r\n"
          "Path = link\\y.txt\r\nCRC = 0000ABCD\r\n");
    // Refused members appear under their listed path with slashes turned to backslashes, not under
    // a flat name.
    EXPECT_EQ(List(), (std::vector<std::string>{"..\\x.txt: 0000ABCD:  --- REFUSED!", "..\\x.txt: 0000ABCD:  --- REFUSED!",
                                               "T:\\x.txt: 0000ABCD:  --- REFUSED!", "\\x.txt: 0000ABCD:  --- REFUSED!",
                                               "link\\y.txt: 0000ABCD:  --- REFUSED!"}));
    EXPECT_TRUE(Exists("x.txt"));
    EXPECT_TRUE(Exists("elsewhere/y.txt"));
    EXPECT_EQ(fs::directory_iterator(dir.path() / "data")->path().filename(), "link");
}

TEST_F(ListingCheck, FailedRenameIsReportedAndTheCheckGoesOn) {
    dir.write("data/a/b.txt", BytesWithCrc("member", 0xABCD));
    // Occupies the flat name that b.txt would get. Neither file may be lost: the occupant keeps
    // its contents and the member stays where it was.
    dir.write("data/a'b.txt", "already there");
    dir.write("data/c/d.txt", BytesWithCrc("next", 0xABCD));
    Check("Path = a\\b.txt\r\nCRC = 0000ABCD\r\nPath = c\\d.txt\r\nCRC = 0000ABCD\r\n");
    EXPECT_EQ(List(), (std::vector<std::string>{"a'b.txt: 0000ABCD:  --- NOT MOVED!", "c'd.txt: 0000ABCD:  --- OK!"}));
    EXPECT_EQ(test::ReadHostFile(dir.path() / "data" / "a'b.txt"), "already there");
    EXPECT_TRUE(Exists("data/a/b.txt"));
}

TEST_F(ListingCheck, WithoutArgumentOrListingNothingHappens) {
    dir.write("data/a/b.txt", "x");
    ReadSides();
    ExecuteCommand(app, kSpecialCRC32Check, 0);
    ExecuteCommandWithArgument(app, kSpecialCRC32Check, "T:\\missing.txt");
    EXPECT_TRUE(List().empty());
    EXPECT_TRUE(Exists("data/a/b.txt"));
}

// A listing that 7-Zip writes of an archive it made, checked against the files it unpacks.
TEST_F(ListingCheck, SevenZipListingOfUnpackedFiles) {
    if (std::system("command -v 7z >/dev/null 2>&1") != 0) GTEST_SKIP() << "7z is not installed";
    dir.write("src/docs/en/read.me", "hello");
    dir.write("src/top.txt", "top of the archive");
    dir.write("src/empty.txt", "");
    const std::string d = "'" + dir.str() + "'";
    // Packs src into an archive that lies outside it, writes the detailed listing with its Path
    // and CRC lines, and unpacks into data. The && chain makes a failure in any step fail the test
    // here.
    ASSERT_EQ(std::system(("cd " + d + "/src && 7z a -bd " + d + "/a.7z . >/dev/null && 7z l -slt " + d + "/a.7z >" + d +
                           "/list.txt && cd " + d + "/data && 7z x -bd " + d + "/a.7z >/dev/null")
                              .c_str()),
              0);
    ReadSides();
    ExecuteCommandWithArgument(app, kSpecialCRC32Check, "T:\\list.txt");
    std::vector<std::string> lines = List();
    // The order of the members is the archiver's choice, so the lines are sorted before comparing.
    std::sort(lines.begin(), lines.end());
    const std::string readMe = CrcText(ZlibCrc("hello")), top = CrcText(ZlibCrc("top of the archive"));
    // No line for the folders or for empty.txt, which has no checksum in the listing.
    EXPECT_EQ(lines, (std::vector<std::string>{"docs'en'read.me: " + readMe + ":  --- OK!", "top.txt: " + top + ":  --- OK!"}));
    EXPECT_EQ(test::ReadHostFile(dir.path() / "data" / "docs'en'read.me"), "hello");
}

}  // namespace
}  // namespace zarvik

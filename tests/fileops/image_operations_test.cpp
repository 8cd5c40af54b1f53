// The operations that read, change and convert disc images, on images made byte by byte: a
// plain image and the same image in each raw sector layout, CD-XA sectors of Form 2, and the
// FCD and NRG files made from a plain image and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "archives/image_bytes.h"
#include "fileops/image_operations.h"
#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

constexpr size_t kMemberSector = 3;

// One raw layout: its sector size and where a sector's user data begins (0 for plain).
struct Layout {
    const char* Name;
    size_t Size;
    size_t DataAt;
};
constexpr Layout kLayouts[] = {
    {"plain", 2048, 0}, {"2352 Mode 1", 2352, 16}, {"2352 Mode 2", 2352, 24},
    {"2336", 2336, 8},  {"2448 Mode 1", 2448, 16},
};

// A plain image of `sectors` sectors with `member` from sector 3 on.
std::string PlainImage(const std::string& member, size_t sectors = 10) {
    std::string plain = Pattern(sectors * 2048, 'A');
    plain.replace(kMemberSector * 2048, member.size(), member);
    return plain;
}
std::string InLayout(const std::string& plain, const Layout& l) {
    return l.Size == 2048 ? plain : RawSectors(plain, l.Size, l.DataAt);
}
// Where the member's data offset points: its first sector's subheader in a raw image.
double MemberOffset(const Layout& l) {
    return static_cast<double>(kMemberSector * l.Size + (l.Size == 2048 ? 0 : l.DataAt - 8));
}

// Mode 2 Form 2 sectors with sync and header, 2324 bytes of data each.
std::string Form2Sectors(const std::string& data) {
    std::string raw;
    for (size_t at = 0; at < data.size(); at += 2324) {
        std::string sector(2352, '\x55');
        sector.replace(0, 12, std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12));
        sector.replace(12, 4, std::string("\x00\x02\x00\x02", 4));
        sector.replace(16, 8, std::string("\x01\x01\x64\x0F\x01\x01\x64\x0F", 8));  // submode: Form 2, video
        sector.replace(24, 2324, data.substr(at, 2324));
        raw += sector;
    }
    return raw;
}

class ImageOperationTest : public OperationTest {
protected:
    // Runs the operation over members (data offset, target below D:, size) of S:\<image>.
    std::shared_ptr<FileOperation> RunOnImage(const std::string& name, const std::string& image, int32_t sectorSize,
                                              const std::vector<std::tuple<double, std::string, double>>& members) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = name;
        op->CopyImagePath = "S:\\" + image;
        op->CopyImageRaw = sectorSize > 2048 ? kTrue : kFalse;
        op->CopyImageSectorSize = sectorSize;
        op->CopyDirType = {kDirTypeArchive, kDirTypeArchive};
        for (const auto& [offset, target, size] : members) {
            CopyListEntry e;
            e.Source = NumberText(offset);
            e.Target = "D:\\" + target;
            e.Size = size;
            e.TopLevel = kTrue;
            op->RunningCopyList.push_back(e);
        }
        return RunOperation(op);
    }
    // A one-entry conversion of S:\<source> into D:\<target>; entry 1's size as given.
    std::shared_ptr<FileOperation> Convert(const std::string& name, const std::string& source,
                                          const std::string& target, double size = 0, double start = 0) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = name;
        op->CopyImageSectorSize = 2352;
        // The CD-XA job hands its start over in entry 1.
        op->RunningCopyList.resize(name == "CDXAConvert" ? 2 : 1);
        op->RunningCopyList[0].Source = "S:\\" + source;
        op->RunningCopyList[0].Target = "D:\\" + target;
        op->RunningCopyList[0].Size = size;
        if (name == "CDXAConvert") op->RunningCopyList[1].Size = start;
        return RunOperation(op);
    }
    std::vector<std::string> Messages() const { return ws.MessageTexts(); }
};

// A member comes out of the image with its own bytes in every layout: 2048 data bytes a
// sector, also from Mode 2 sectors of Form 1, whose further bytes are error codes.
TEST_F(ImageOperationTest, CopyGivesTheMemberBytesInEveryLayout) {
    const std::string member = Pattern(5000, 'k');
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.Name);
        const std::string dir = std::string(l.Name).replace(4, 1, "_");
        tree.write("src/disc.img", InLayout(PlainImage(member), l));
        const auto op = RunOnImage("ISOCopy", "disc.img", static_cast<int32_t>(l.Size),
                                   {{MemberOffset(l), dir, -1}, {MemberOffset(l), dir + "\\out.bin", 5000},
                                    {MemberOffset(l), dir + "\\empty.bin", 0}});
        EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0, 0}));
        EXPECT_EQ(Read("dst/" + dir + "/out.bin"), member);
        EXPECT_TRUE(Exists("dst/" + dir + "/empty.bin"));
        EXPECT_EQ(Read("dst/" + dir + "/empty.bin"), "");
    }
}

// Form 2 sectors carry 2324 bytes each: a member of two sectors (4096 by its directory)
// gives 4648 bytes.
TEST_F(ImageOperationTest, Form2SectorsGiveTheir2324Bytes) {
    const std::string data = Pattern(2 * 2324, 'v');
    tree.write("src/xa.bin", std::string(2352, '\0') + Form2Sectors(data));
    const auto op = RunOnImage("ISOCopy", "xa.bin", 2352, {{2352 + 16, "out.mpg", 4096}});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0}));
    EXPECT_EQ(Read("dst/out.mpg"), data);
}

// A member before the start of the image (an earlier session) is skipped with the message.
TEST_F(ImageOperationTest, AMemberOfAnEarlierSessionIsSkipped) {
    tree.write("src/disc.img", PlainImage("x"));
    const auto op = RunOnImage("ISOCopy", "disc.img", 2048, {{-4096, "old.txt", 10}});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{kStateSkipped}));
    EXPECT_FALSE(Exists("dst/old.txt"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "This file belongs to a previous\rsession/track on this CD !\rFile will be skipped !"}));
}

// Comparing reads the member out of raw sectors: the same bytes are equal, a changed byte is
// found at its offset.
TEST_F(ImageOperationTest, CompareReadsTheMemberOutOfRawSectors) {
    const std::string member = Pattern(5000, 'c');
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.Name);
        tree.write("src/disc.img", InLayout(PlainImage(member), l));
        std::string changed = member;
        changed[4321] = '!';
        tree.write("dst/same.bin", member);
        tree.write("dst/changed.bin", changed);
        const auto op = RunOnImage("ISOCompare", "disc.img", static_cast<int32_t>(l.Size),
                                   {{MemberOffset(l), "same.bin", 5000}, {MemberOffset(l), "changed.bin", 5000}});
        EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 4}));
        EXPECT_EQ(op->RunningCopyList[1].Target, " 0x10E1 ( 4321)");
    }
}

// Clearing zeroes the member's bytes and nothing else: in a plain image up to its last byte,
// in a raw image only user data, never a subheader or trailing byte.
TEST_F(ImageOperationTest, ClearingZeroesTheMemberAndNothingElse) {
    const std::string member = Pattern(3000, 'z');
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.Name);
        const std::string before = InLayout(PlainImage(member), l);
        tree.write("src/disc.img", before);
        std::string plainAfter = PlainImage(std::string(3000, '\0'));
        const auto op = RunOnImage("ClearInISO", "disc.img", static_cast<int32_t>(l.Size),
                                   {{MemberOffset(l), "dir", -1}, {MemberOffset(l), "dir/m.bin", 3000}});
        EXPECT_EQ(States(*op), (std::vector<int16_t>{0, 0}));
        EXPECT_EQ(Read("src/disc.img"), InLayout(plainAfter, l));
    }
    // Four pieces for 100,000 bytes; the byte after the file stays.
    const std::string big = PlainImage(Pattern(100000, 'b'), 60);
    tree.write("src/big.img", big);
    RunOnImage("ClearInISO", "big.img", 2048, {{3 * 2048, "big.bin", 100000}});
    EXPECT_EQ(Read("src/big.img"), PlainImage(std::string(100000, '\0'), 60));
}

// A cleared member is read back before it counts as done: where the disk stored a byte of it
// otherwise without a word, the member fails with its own reason, in every layout.
TEST_F(ImageOperationTest, AClearedMemberIsReadBack) {
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.Name);
        tree.write("src/disc.img", InLayout(PlainImage(Pattern(3000, 'z')), l));
        // The member's byte 2500: byte 452 of its second sector's user data.
        const auto changed = static_cast<int64_t>((kMemberSector + 1) * l.Size + l.DataAt + 452);
        window.Form().OpenFile = FaultyOpener([&](std::string_view) {
            Faults f;
            f.ChangedAt = changed;
            return f;
        });
        const auto op = RunOnImage("ClearInISO", "disc.img", static_cast<int32_t>(l.Size),
                                   {{MemberOffset(l), "m.bin", 2000}, {MemberOffset(l), "m.bin", 3000}});
        EXPECT_EQ(States(*op), (std::vector<int16_t>{0, kStateReadBackDiffers}));
        EXPECT_EQ(ResultLine(app, op->RunningCopyList[1]),
                  NumberText(MemberOffset(l)) + ": reads back other than it was written: D:\\m.bin");
    }
}

TEST_F(ImageOperationTest, ClearingSkipsEarlierSessionsAndLeftOutEntries) {
    tree.write("src/disc.img", PlainImage("keep"));
    auto op = RunOnImage("ClearInISO", "disc.img", 2048, {{-2048, "old.bin", 100}, {6144, "gone.bin", -2}});
    EXPECT_EQ(States(*op), (std::vector<int16_t>{kStateSkipped, kStateSourceMissing}));
    EXPECT_EQ(Read("src/disc.img"), PlainImage("keep"));
}

// ISO to FCD: the header as defined (length field, volume name without blanks, mark), the
// image from sector 16 on; back to ISO gives the image with a zeroed system area.
TEST_F(ImageOperationTest, IsoToFcdAndBack) {
    std::string iso = Pattern(720 * 2048, 'i');
    iso.replace(32808, 40, std::string("MY DISC  ") + std::string(23, ' ') + std::string(8, '\0'));
    tree.write("src/disc.iso", iso);
    auto op = Convert("ISOToFCD", "disc.iso", "disc.fcd");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0}));
    const std::string fcd = Read("dst/disc.fcd");
    ASSERT_EQ(fcd.size(), iso.size() - 32256);
    EXPECT_EQ(fcd.substr(0, 12), std::string("\0\0\0\0\0\x80\0\0\0\x80\x16\0", 12));
    EXPECT_EQ(fcd.substr(12, 7), std::string("MYDISC\0", 7));
    EXPECT_EQ(fcd.substr(140, 8), "FCD V1.0");
    EXPECT_EQ(fcd.substr(148, 364), std::string(364, '\0'));
    EXPECT_EQ(fcd.substr(512), iso.substr(32768));

    tree.write("src/disc.fcd", fcd);
    op = Convert("FCDToISO", "disc.fcd", "back.iso");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0}));
    EXPECT_EQ(Read("dst/back.iso"), std::string(32768, '\0') + iso.substr(32768));
    // An empty volume name leaves the length field's fourth byte at 12.
    EXPECT_EQ(FcdHeader(static_cast<double>(0x12345678) * 256, "").substr(9, 4), "\x78\x56\x34\x12");
}

// ISO to NRG and back gives the same image; an NRG file's trailer says where its data end.
TEST_F(ImageOperationTest, IsoToNrgAndBackGiveTheSameImage) {
    const std::string iso = Pattern(40 * 2048, 'n');
    tree.write("src/disc.iso", iso);
    auto op = Convert("ISOToNRG", "disc.iso", "disc.nrg");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0}));
    const std::string nrg = Read("dst/disc.nrg");
    EXPECT_EQ(nrg.substr(0, 307200), std::string(307200, '\0'));
    EXPECT_EQ(nrg.substr(307200, iso.size()), iso);
    const auto end = static_cast<uint32_t>(307200 + iso.size());
    EXPECT_EQ(nrg.substr(nrg.size() - 8), std::string("NERO") + static_cast<char>(end >> 24) +
                                              static_cast<char>(end >> 16 & 0xFF) + static_cast<char>(end >> 8 & 0xFF) +
                                              static_cast<char>(end & 0xFF));
    EXPECT_EQ(Messages().size(), 1u) << "the warning comes first";
    tree.write("src/disc.nrg", nrg);
    op = Convert("NRGToISO", "disc.nrg", "back.iso");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{0}));
    EXPECT_EQ(Read("dst/back.iso"), iso);
    // The end 00 05 4B 00 copies the 39,680 bytes after the lead-in.
    std::string other = std::string(307200, '\0') + Pattern(50000, 'q') + std::string("\x00\x05\x4B\x00", 4);
    tree.write("src/other.nrg", other);
    Convert("NRGToISO", "other.nrg", "other.iso");
    EXPECT_EQ(Read("dst/other.iso"), other.substr(307200, 39680));
    // A file whose trailer points nowhere into it is no NRG image: no empty image is left.
    for (const std::string& trailer : {std::string("\x00\x00\x10\x00", 4), std::string("\x7F\x00\x00\x00", 4)}) {
        tree.write("src/bad.nrg", std::string(307200, '\0') + Pattern(5000, 'q') + trailer);
        op = Convert("NRGToISO", "bad.nrg", "bad.iso");
        EXPECT_NE(States(*op), (std::vector<int16_t>{0}));
        EXPECT_FALSE(Exists("dst/bad.iso"));
    }
    // An image whose end lies beyond what the trailer's 32 bits hold is refused, not cut.
    tree.write("src/huge.iso", "");
    std::filesystem::resize_file(tree.path() / "src/huge.iso", 4294967296 - 307200);
    op = Convert("ISOToNRG", "huge.iso", "huge.nrg");
    EXPECT_NE(States(*op), (std::vector<int16_t>{0}));
    EXPECT_FALSE(Exists("dst/huge.nrg"));
}

// An existing target that the user keeps is not converted into; the message says why.
TEST_F(ImageOperationTest, AKeptTargetIsNotConvertedInto) {
    tree.write("src/disc.iso", Pattern(20 * 2048, 'k'));
    tree.write("dst/disc.fcd", "mine");
    requester.Answers = {{kRequestNo, ""}};
    const auto op = Convert("ISOToFCD", "disc.iso", "disc.fcd");
    EXPECT_EQ(Read("dst/disc.fcd"), "mine");
    EXPECT_EQ(States(*op), (std::vector<int16_t>{kStateSkipped}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{app.Language.Text(66)}));
}

// CD-XA: the user data of the sectors from the start given, 2324 bytes of each Form 2 sector.
TEST_F(ImageOperationTest, CdxaGivesTheSectorsUserData) {
    const std::string data = Pattern(10 * 2324, 'x');
    tree.write("src/AVSEQ01.DAT", std::string(44 + 30 * 2352, 'h') + Form2Sectors(data));
    auto op = Convert("CDXAConvert", "AVSEQ01.DAT", "AVSEQ01.DAT_XA.mpg", 10 * 2048, 70620);
    EXPECT_EQ(op->RunningCopyList[0].State, 0);
    EXPECT_EQ(Read("dst/AVSEQ01.DAT_XA.mpg"), data);
    // An existing target is asked about: Cancel keeps it.
    ws.AnswerMessageBoxes(ui::mb::Cancel);
    op = Convert("CDXAConvert", "AVSEQ01.DAT", "AVSEQ01.DAT_XA.mpg", 10 * 2048, 70620);
    EXPECT_EQ(op->RunningCopyList[0].State, kStateSkipped);
    EXPECT_EQ(Read("dst/AVSEQ01.DAT_XA.mpg"), data);
    EXPECT_EQ(Messages().back(), "D:\\AVSEQ01.DAT_XA.mpg exists ! Overwrite ?");
}

}  // namespace
}  // namespace zarvik::test

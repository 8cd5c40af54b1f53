// The icon reader: which icons a program image, a library or an icon file holds, which image
// of a group stands for an icon at the system's size, how bitmaps, masks and PNG images
// decode, and that hostile files are refused without reading past their ends.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shared/icon_reader.h"
#include "shared/pe_resources.h"
#include "support/icon_files.h"
#include "support/temp_dir.h"
#include "support/scoped_env.h"

namespace zarvik {
namespace {

using test::GroupImage;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

GroupImage Solid(int size, uint32_t argb) { return {size, size, 32, test::SolidIconImage(size, size, argb)}; }

// The colour at the middle of icon `index` of the bytes, or 0 when there is none.
uint32_t MiddleOf(const std::string& file, int index) {
    const ByteReader read = SpanByteReader(AsBytes(file));
    auto source = IconSource::Open(read);
    if (!source) return 0;
    auto icon = source->Icon(index);
    if (!icon) return 0;
    EXPECT_EQ(icon->Width, kSystemIconSize);
    EXPECT_EQ(icon->Height, kSystemIconSize);
    return icon->Pixels[16 * 32 + 16];
}

TEST(IconReader, CountsTheGroupsOfAnImageAndOneIconForAnIconFile) {
    const struct {
        const char* what;
        std::string bytes;
        int count;
    } cases[] = {
        {"PE32 with three groups",
         test::ProgramImageWithIcons({{Solid(32, kRed)}, {Solid(32, kGreen)}, {Solid(32, kBlue)}}), 3},
        {"PE32+ with one group", test::ProgramImageWithIcons({{Solid(16, kRed), Solid(32, kBlue)}}, true), 1},
        {"image without icons", test::ProgramImageWithIcons({}), 0},
        {"icon file of three images", test::IconFileOf({Solid(16, kRed), Solid(32, kGreen), Solid(48, kBlue)}), 1},
        {"text", "just some text that is long enough to be read", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CountIcons(SpanByteReader(AsBytes(c.bytes))), c.count);
    }
}

TEST(IconReader, TakesTheImageNearestTheSystemSizeAndScalesIt) {
    const struct {
        const char* what;
        std::vector<GroupImage> images;
        uint32_t colour;
    } cases[] = {
        {"the exact size", {Solid(16, kRed), Solid(32, kGreen), Solid(48, kBlue)}, kGreen},
        {"as near, the larger", {Solid(16, kRed), Solid(48, kBlue)}, kBlue},
        {"the only one, enlarged", {Solid(16, kRed)}, kRed},
        {"more colours first", {{32, 32, 8, test::SolidIconImage(32, 32, kRed)}, Solid(32, kGreen)}, kGreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MiddleOf(test::IconFileOf(c.images), 0), c.colour);
        EXPECT_EQ(MiddleOf(test::ProgramImageWithIcons({c.images}), 0), c.colour);
    }
    // Each group of an image is its own icon, in the order the file keeps them.
    const std::string image = test::ProgramImageWithIcons({{Solid(32, kRed)}, {Solid(32, kGreen)}});
    EXPECT_EQ(MiddleOf(image, 1), kGreen);
    EXPECT_EQ(MiddleOf(image, 2), 0u);
    EXPECT_EQ(MiddleOf(test::IconFileOf({Solid(32, kRed)}), 1), 0u);
}

TEST(IconReader, BitmapsWithoutAlphaTakeTheirMask) {
    // A 24-bit 2 x 2 image: red, green / blue, white; the mask hides the top right pixel.
    std::string b(40, '\0');
    b[0] = 40;
    b[4] = 2;
    b[8] = 4;
    b[12] = 1;
    b[14] = 24;
    // Rows from the bottom, each padded to four bytes: blue, white; then red, green.
    b += std::string("\xFF\x00\x00\xFF\xFF\xFF\x00\x00", 8);
    b += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
    b += std::string("\x00\x00\x00\x00", 4);  // mask, bottom row: all shown
    b += std::string("\x40\x00\x00\x00", 4);  // top row: the second pixel hidden
    const auto picture = DecodeIconImage(AsBytes(b));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixels, (std::vector<uint32_t>{kRed, 0, kBlue, 0xFFFFFFFF}));
}

TEST(IconReader, ImagesMadeByRealToolsDecode) {
    test::TempDir dir;
    const auto bitmaps = test::MakeIcoFile(dir.path() / "b.ico", {{16, "blue"}, {32, "red"}, {48, "lime"}});
    const auto pngs = test::MakeIcoFile(dir.path() / "p.ico", {{48, "red"}, {64, "blue"}}, true);
    if (!bitmaps || !pngs) GTEST_SKIP() << "icotool or ImageMagick not installed";
    EXPECT_EQ(MiddleOf(test::ReadHostFile(*bitmaps), 0), kRed);
    EXPECT_EQ(MiddleOf(test::ReadHostFile(*pngs), 0), kRed);

    const auto library = test::MakeLibraryWithIcons(dir.path() / "three.dll", {*bitmaps, *pngs, *bitmaps});
    if (!library) GTEST_SKIP() << "the MinGW resource compiler is not installed";
    const std::string image = test::ReadHostFile(*library);
    EXPECT_EQ(CountIcons(SpanByteReader(AsBytes(image))), 3);
    // The resource tools of the same package see as many groups.
    EXPECT_TRUE(test::Run("test $(wrestool -l --type=14 '" + library->string() + "' | wc -l) -eq 3"));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(MiddleOf(image, k), kRed) << k;
}

// Every cut of a real file, and every byte of its headers and tree changed, is read without
// reading past the end; a truncated file gives no icon rather than a wrong one.
TEST(IconReader, CutAndDamagedFilesAreRefusedSafely) {
    const std::string image = test::ProgramImageWithIcons({{Solid(16, kRed), Solid(32, kGreen)}, {Solid(32, kBlue)}});
    for (size_t n = 0; n < image.size(); ++n) {
        const std::string cut = image.substr(0, n);
        const ByteReader read = SpanByteReader(AsBytes(cut));
        if (auto source = IconSource::Open(read))
            for (int k = 0; k < source->Count(); ++k)
                if (auto icon = source->Icon(k)) {
                    EXPECT_EQ(icon->Pixels.size(), 32u * 32u);
                }
    }
    for (size_t at = 0; at < 0x400 && at < image.size(); ++at)
        for (uint8_t v : {uint8_t{0x00}, uint8_t{0x7F}, uint8_t{0xFF}}) {
            std::string damaged = image;
            damaged[at] = static_cast<char>(v);
            const ByteReader read = SpanByteReader(AsBytes(damaged));
            if (auto source = IconSource::Open(read))
                for (int k = 0; k < source->Count(); ++k) source->Icon(k);
        }
    // An icon file that names far more images than it holds.
    std::string many = test::IconFileOf({Solid(32, kRed)});
    many[4] = many[5] = '\xFF';
    EXPECT_EQ(MiddleOf(many, 0), 0u);
    // An image that says it is wider than the reader takes.
    std::string huge = test::SolidIconImage(2, 2, kRed);
    huge[5] = 0x7F;
    EXPECT_FALSE(DecodeIconImage(AsBytes(huge)));
}

}  // namespace
}  // namespace zarvik

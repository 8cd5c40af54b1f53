/*
 * Follows a program's version text from the image bytes to the final string. ReadVersionResource
 * takes the version block out of an image, FindVersionText finds the text in such a block, and
 * GetVersionString does the whole job for a path on disk. The images and blocks are built in
 * memory, so single bytes can be cut off or damaged. Found is -1 for success and 0 for failure,
 * and a failure leaves the earlier Text in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "shared/fileinfo.h"
#include "support/pe_image.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

using test::Bytes;
using test::Image;
using test::Put32;
using test::VersionBlock;

TEST(ReadVersionResource, FindsBlockInPe32AndPe32Plus) {
    auto block = VersionBlock("1, 0, 0, 1");
    for (bool pe64 : {false, true}) {
        auto found = ReadVersionResource(Image(block, pe64));
        ASSERT_TRUE(found) << pe64;
        EXPECT_EQ(*found, block);
    }
}

TEST(ReadVersionResource, NoVersionForOtherFiles) {
    const std::string text = "MZ but nothing else that an image would need";
    EXPECT_FALSE(ReadVersionResource(Bytes(text.begin(), text.end())));
    EXPECT_FALSE(ReadVersionResource(Bytes{}));
    EXPECT_FALSE(ReadVersionResource(Image(VersionBlock("1"), false, false)));
}

TEST(ReadVersionResource, DamagedImagesNeverReadOutside) {
    const auto block = VersionBlock("2, 5");
    const auto image = Image(block);
    // Every truncation: the reader finds the whole block (only section padding was cut)
    // or nothing.
    const size_t blockEnd = 0x200 + 0x58 + block.size();
    for (size_t n = 0; n < image.size(); ++n) {
        Bytes cut(image.begin(), image.begin() + static_cast<long>(n));
        auto found = ReadVersionResource(cut);
        if (n < blockEnd) {
            EXPECT_FALSE(found) << n;
        } else {
            ASSERT_TRUE(found) << n;
            EXPECT_EQ(*found, block);
        }
    }
    // Offsets and sizes pointing far away.
    for (size_t at : {size_t{0x3C}, size_t{0x200 + 20}, size_t{0x200 + 0x48}, size_t{0x200 + 0x4C}}) {
        // A fresh copy each round keeps the damage to one field. The value written is close to the
        // largest signed 32-bit number: adding even 0x200 to it would overflow, so a bounds check
        // must not rely on such a sum.
        auto bad = image;
        Put32(bad, at, 0x7FFFFFF0);
        EXPECT_FALSE(ReadVersionResource(bad)) << at;
    }
}

TEST(FindVersionText, Utf16BlockOnNtFamily) {
    auto block = VersionBlock("1, 0, 0, 1");
    FileVersionResult result;
    FindVersionText(block, true, result);
    EXPECT_EQ(result.Found, -1);
    EXPECT_EQ(result.Text, "1, 0, 0, 1");
}

TEST(FindVersionText, AnsiBlockWithoutNtFamily) {
    // The explicit lengths keep the embedded zero bytes; without them each piece would end at its
    // first zero. The key takes 11 letters and a zero, and the text ends at the zero after "2222".
    const std::string raw = std::string("\x20\x00\x05\x00", 4) + std::string("FileVersion\0", 12) +
                            std::string("4.10.2222\0\0", 11);
    Bytes block(raw.begin(), raw.end());
    FileVersionResult result;
    FindVersionText(block, false, result);
    EXPECT_EQ(result.Found, -1);
    EXPECT_EQ(result.Text, "4.10.2222");
}

TEST(FindVersionText, WithoutKeyNothingFound) {
    auto block = VersionBlock("1");
    // Rename the key so that only "ProductVersion" and the like remain.
    for (size_t i = 0; i + 1 < block.size(); ++i) {
        if (block[i] == 'F' && block[i + 2] == 'i' && block[i + 4] == 'l') block[i] = 'G';
    }
    // Starts as a success, so the test shows that Found is reset to 0 while Text is kept.
    FileVersionResult result{"kept", -1};
    FindVersionText(block, true, result);
    EXPECT_EQ(result.Found, 0);
    EXPECT_EQ(result.Text, "kept");
}

TEST(GetVersionString, ProgramFilesOnDisk) {
    test::TempDir tmp;
    auto image = Image(VersionBlock("7, 1, 0, 42"));
    tmp.write("tool.exe", std::string(image.begin(), image.end()));
    tmp.write("notes.txt", "FileVersion 1.0 in plain text");
    // T: now leads to the temporary directory, so the cases can use drive paths on any platform.
    platform::SetDriveMap("C=/;T=" + tmp.str());
    struct Case {
        const char* path;
        int16_t found;
        const char* text;
    };
    const Case cases[] = {
        {"T:\\tool.exe", -1, "7, 1, 0, 42"},
        {"T:\\notes.txt", 0, "before"},
        {"T:\\missing.exe", 0, "before"},
    };
    for (const auto& c : cases) {
        FileVersionResult result{"before", -1};
        GetVersionString(c.path, result);
        EXPECT_EQ(result.Found, c.found) << c.path;
        EXPECT_EQ(result.Text, c.text) << c.path;
    }
    // The map outlives this test, so it is replaced here; the EXPECT checks above do not return
    // early, so this line is reached even when one fails.
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik

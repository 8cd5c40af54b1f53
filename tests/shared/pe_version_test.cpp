#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "shared/fileinfo.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
void Align4(Bytes& b) {
    while (b.size() % 4) b.push_back(0);
}
void AppendUtf16(Bytes& b, const std::string& ascii) {
    for (char c : ascii) b.push_back(static_cast<uint8_t>(c)), b.push_back(0);
    b.push_back(0), b.push_back(0);
}

// One node of a version block: length, value length, type, key, value, children.
Bytes Node(const std::string& key, const Bytes& value, uint16_t valueLength, uint16_t type,
           const std::vector<Bytes>& children = {}) {
    Bytes b(6, 0);
    AppendUtf16(b, key);
    Align4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const auto& child : children) {
        Align4(b);
        b.insert(b.end(), child.begin(), child.end());
    }
    Put16(b, 0, static_cast<uint32_t>(b.size()));
    Put16(b, 2, valueLength);
    Put16(b, 4, type);
    return b;
}

Bytes TextNode(const std::string& key, const std::string& text) {
    Bytes value;
    AppendUtf16(value, text);
    return Node(key, value, static_cast<uint16_t>(text.size() + 1), 1);
}

Bytes VersionBlock(const std::string& fileVersion) {
    Bytes fixed(52, 0);
    Put32(fixed, 0, 0xFEEF04BD);
    auto table = Node("040904b0", {}, 0, 1,
                      {TextNode("CompanyName", "Example Works"), TextNode("FileVersion", fileVersion),
                       TextNode("ProductVersion", "9, 9")});
    return Node("VS_VERSION_INFO", fixed, 52, 0, {Node("StringFileInfo", {}, 0, 1, {table})});
}

// A minimal image: headers, one ".rsrc" section whose tree leads to the version block.
Bytes Image(const Bytes& versionBlock, bool pe64 = false, bool withResources = true) {
    Bytes b(0x200, 0);
    b[0] = 'M', b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    Put32(b, 0x40, 0x00004550);
    const size_t coff = 0x44;
    const uint32_t optionalSize = pe64 ? 240 : 224;
    Put16(b, coff, pe64 ? 0x8664 : 0x14C);
    Put16(b, coff + 2, 1);
    Put16(b, coff + 16, optionalSize);
    const size_t opt = coff + 20;
    Put16(b, opt, pe64 ? 0x20B : 0x10B);
    const size_t dirs = opt + (pe64 ? 112 : 96);
    Put32(b, opt + (pe64 ? 108 : 92), 16);

    Bytes rsrc(0x58, 0);
    Put16(rsrc, 14, 1);                        // root: one id entry
    Put32(rsrc, 16, 16);                       //   type 16, the version
    Put32(rsrc, 20, 0x80000000u | 0x18);
    Put16(rsrc, 0x18 + 14, 1);                 // names: one
    Put32(rsrc, 0x18 + 16, 1);
    Put32(rsrc, 0x18 + 20, 0x80000000u | 0x30);
    Put16(rsrc, 0x30 + 14, 1);                 // languages: one
    Put32(rsrc, 0x30 + 16, 0x409);
    Put32(rsrc, 0x30 + 20, 0x48);              //   leads to the data entry
    Put32(rsrc, 0x48, 0x1000 + 0x58);
    Put32(rsrc, 0x48 + 4, static_cast<uint32_t>(versionBlock.size()));
    rsrc.insert(rsrc.end(), versionBlock.begin(), versionBlock.end());
    Align4(rsrc);

    if (withResources) {
        Put32(b, dirs + 16, 0x1000);
        Put32(b, dirs + 20, static_cast<uint32_t>(rsrc.size()));
    }
    const size_t section = opt + optionalSize;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int i = 0; i < 8; ++i) b[section + i] = static_cast<uint8_t>(name[i]);
    Put32(b, section + 8, static_cast<uint32_t>(rsrc.size()));
    Put32(b, section + 12, 0x1000);
    Put32(b, section + 16, static_cast<uint32_t>(rsrc.size()));
    Put32(b, section + 20, 0x200);
    b.insert(b.end(), rsrc.begin(), rsrc.end());
    return b;
}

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
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik

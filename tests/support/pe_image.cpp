/*
 * Builds a program image in a byte vector, low byte first, for code that reads versions.
 * VersionBlock nests its nodes from the inside out, and Image appends the finished block behind a
 * three-level resource tree.
 */
#include "support/pe_image.h"

namespace zarvik::test {

// Grows the vector with zeros when the write passes its end: offset 6 in an empty one gives 8
// bytes. Bits above the lowest 16 are dropped.
void Put16(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}
namespace {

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
    // Room for the three header words, filled in last because the length is known only then.
    Bytes b(6, 0);
    AppendUtf16(b, key);
    Align4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const auto& child : children) {
        // Pads before a child and not after the last, so the node's length counts no trailing
        // padding.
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
    // The value length counts characters with the closing zero, not bytes: "9, 9" gives 5.
    return Node(key, value, static_cast<uint16_t>(text.size() + 1), 1);
}

}  // namespace

Bytes VersionBlock(const std::string& fileVersion) {
    Bytes fixed(52, 0);
    Put32(fixed, 0, 0xFEEF04BD);
    auto table = Node("040904b0", {}, 0, 1,
                      {TextNode("CompanyName", "Example Works"), TextNode("FileVersion", fileVersion),
                       TextNode("ProductVersion", "9, 9")});
    return Node("VS_VERSION_INFO", fixed, 52, 0, {Node("StringFileInfo", {}, 0, 1, {table})});
}

Bytes Image(const Bytes& versionBlock, bool pe64, bool withResources) {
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
    // The resource entry is the third of 8 bytes each, hence dirs + 16 below.
    const size_t dirs = opt + (pe64 ? 112 : 96);
    Put32(b, opt + (pe64 ? 108 : 92), 16);

    Bytes rsrc(0x58, 0);
    Put16(rsrc, 14, 1);                        // root: one id entry
    Put32(rsrc, 16, 16);                       //   type 16, the version
    // The high bit marks another directory, at an offset within the section: 16 header bytes and
    // one 8-byte entry give 0x18.
    Put32(rsrc, 20, 0x80000000u | 0x18);
    Put16(rsrc, 0x18 + 14, 1);                 // names: one
    Put32(rsrc, 0x18 + 16, 1);
    Put32(rsrc, 0x18 + 20, 0x80000000u | 0x30);
    Put16(rsrc, 0x30 + 14, 1);                 // languages: one
    Put32(rsrc, 0x30 + 16, 0x409);
    Put32(rsrc, 0x30 + 20, 0x48);              //   leads to the data entry
    // The data entry holds an image address instead: section at 0x1000 plus 0x58 bytes of tree.
    Put32(rsrc, 0x48, 0x1000 + 0x58);
    Put32(rsrc, 0x48 + 4, static_cast<uint32_t>(versionBlock.size()));
    rsrc.insert(rsrc.end(), versionBlock.begin(), versionBlock.end());
    Align4(rsrc);

    // Without resources only this entry stays zero; the section is still written.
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
    // Matches the 0x200 header bytes made above, to which the section is appended.
    Put32(b, section + 20, 0x200);
    b.insert(b.end(), rsrc.begin(), rsrc.end());
    return b;
}

}  // namespace zarvik::test

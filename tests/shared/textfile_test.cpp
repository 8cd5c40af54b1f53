#include "shared/textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvik {
namespace {

using LineList = std::vector<std::string>;

TEST(TextFile, Utf8ValidityRejectsMalformedSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ASCII\r\n", true},
        {"\xC3\xA4", true},                  // ä
        {"\xE2\x82\xAC", true},              // €
        {"\xF0\x9F\x98\x80", true},          // U+1F600
        {"\xE4", false},                     // Windows-1252 ä on its own
        {"\x80", false},                     // Windows-1252 €
        {"\xC3", false},                     // truncated
        {"\xE2\x82", false},                 // truncated
        {"\xC0\xAF", false},                 // overlong "/"
        {"\xE0\x80\xAF", false},             // overlong
        {"\xED\xA0\x80", false},             // surrogate
        {"\xF4\x90\x80\x80", false},         // above U+10FFFF
        {"\xFF", false},
        {"a\xC3\xA4\xC3", false},            // valid start, broken end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << "bytes: " << c.bytes;
    }
}

TEST(TextFile, DecodesWindows1252WhenNotUtf8) {
    // ä, €, the undefined 0x81 and ÿ, as Notepad would save them in the ANSI code page.
    EXPECT_EQ(DecodeAnsiOrUtf8("K\xE4se \x80 \x81\xFF"), "K\xC3\xA4se \xE2\x82\xAC \xC2\x81\xC3\xBF");
    EXPECT_EQ(Windows1252ToUtf8("\x8A\x9F\xA0"), "\xC5\xA0\xC5\xB8\xC2\xA0");
    // Valid UTF-8 stays as it is, even where it could also be read as 1252.
    EXPECT_EQ(DecodeAnsiOrUtf8("K\xC3\xA4se \xE2\x82\xAC"), "K\xC3\xA4se \xE2\x82\xAC");
    // One stray ANSI byte makes the whole file ANSI, so UTF-8 look-alikes are taken as 1252 too.
    EXPECT_EQ(DecodeAnsiOrUtf8("\xC3\xA4 \xE4"), "\xC3\x83\xC2\xA4 \xC3\xA4");
}

// Text typed in the program back into the code page: every byte of it comes back as it was,
// and a character the code page has no byte for becomes "?".
TEST(TextFile, EncodesWindows1252WithAQuestionMarkForTheRest) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
    EXPECT_EQ(Utf8ToWindows1252("a\xC3\xA9\xE2\x82\xAC"), "a\xE9\x80");  // a, e acute, euro sign
    EXPECT_EQ(Utf8ToWindows1252("\xE4\xB8\xAD\xF0\x9F\x98\x80x"), "?" "?x");
}

TEST(TextFile, DropsUtf8ByteOrderMark) {
    EXPECT_EQ(DecodeAnsiOrUtf8("\xEF\xBB\xBFHello \xC3\xA4"), "Hello \xC3\xA4");
    // The same three bytes in front of ANSI text are ANSI text themselves.
    EXPECT_EQ(DecodeAnsiOrUtf8("\xEF\xBB\xBF\xE4"), "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA4");
}

TEST(TextFile, SplitsAtEveryLineEndKind) {
    struct Case {
        std::string text;
        LineList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},       // LF then CR is two breaks
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"mixed\rends\nhere\r\nlast", {"mixed", "ends", "here", "last"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << "text: " << c.text;
    }
}

TEST(TextFile, KeepsNulAndOtherControlBytesInsideLines) {
    const std::string bytes("a\0b\tc\r\nd", 8);
    const LineList lines = DecodeTextLines(bytes);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("a\0b\tc", 5));
    EXPECT_EQ(lines[1], "d");
}

}  // namespace
}  // namespace zarvik

// Button files: the text written, what a reader takes from it, and where loaded lines land.
#include <gtest/gtest.h>

#include <string>

#include "configedit/button_file.h"

namespace zarvik {
namespace {

TEST(ButtonFile, WrittenFlagLineAndNonEmptyLinesReadBack) {
    ButtonLines lines;
    lines[0] = "copy {f} {d}";
    lines[2] = "echo done";
    const std::string text = ButtonFileText(130, lines);
    EXPECT_EQ(text, "***** 130\r\ncopy {f} {d}\r\necho done\r\n");

    const auto file = ParseButtonFile(text);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Flags, 130);
    EXPECT_EQ(file->Lines, (std::vector<std::string>{"copy {f} {d}", "echo done"}));
    EXPECT_EQ(ButtonFileText(0, {}), "***** 0\r\n");
}

TEST(ButtonFile, FlagLinesAnywhereAndForeignBytes) {
    // A lone CR ends a line too. A flag line without a number means 0, one too large for 32 bits
    // gives no flags, and neither counts as a command line.
    struct Case {
        std::string bytes;
        std::optional<int32_t> flags;
        size_t lines;
    } cases[] = {
        {"a\r\n*****  64\rb", 64, 2},
        {"*****\r\nx\n", 0, 1},
        {"***** 99999999999\r\n", std::nullopt, 0},
        {"only a line", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        const auto file = ParseButtonFile(c.bytes);
        ASSERT_TRUE(file) << c.bytes;
        EXPECT_EQ(file->Flags, c.flags) << c.bytes;
        EXPECT_EQ(file->Lines.size(), c.lines) << c.bytes;
    }
    // The length is passed because the literal holds zero bytes; without it the string would end
    // after the third byte.
    EXPECT_FALSE(ParseButtonFile(std::string("MZ\x90\0\x03\0", 6)));
    // Plain text of 2 MiB is refused for its size.
    EXPECT_FALSE(ParseButtonFile(std::string(2u << 20, 'a')));
}

TEST(ButtonFile, LoadedLinesGoInFrontOfTheSelectedLine) {
    ButtonLines lines;
    lines[4] = "was four";
    // Two lines put in at 4 push the old line to 6, and the selection follows it: 4 + 2.
    const auto placed = PlaceFileLines(lines, 4, {"one", "two"});
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Lines[4], "one");
    EXPECT_EQ(placed->Lines[5], "two");
    EXPECT_EQ(placed->Lines[6], "was four");
    EXPECT_EQ(placed->Selected, 6);

    // At the end of the list a second line would push the first one out.
    EXPECT_TRUE(PlaceFileLines({}, kLastLine, {"one"}));
    EXPECT_FALSE(PlaceFileLines({}, kLastLine, {"one", "two"}));
    lines[kLastLine] = "last";
    // Even one line would push "last" off the end, so the load is refused.
    EXPECT_FALSE(PlaceFileLines(lines, 0, {"one"}));
}

}  // namespace
}  // namespace zarvik

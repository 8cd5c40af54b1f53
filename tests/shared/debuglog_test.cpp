/*
 * Checks the text layout of the debug log: a left and a right half set in print zones of 14
 * columns, the status block built from such lines, and the mode that selects which lines are
 * logged. The sample status feeds both the block and the mode tests.
 */
#include "shared/debuglog.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

// The right half starts at the first multiple of 14 strictly beyond the left half, (n / 14 + 1) *
// 14 for n characters: 3 gives 14, while 14 and 15 both give 28.
TEST(PrintZones, RightHalfAtNextZone) {
    EXPECT_EQ(PrintZones("abc", "R"), "abc           R");            // column 14
    EXPECT_EQ(PrintZones("abcdefghijklmno", "R").find('R'), 28u);     // past the first zone
    EXPECT_EQ(PrintZones(std::string(14, 'x'), "R").find('R'), 28u);  // a whole zone on a boundary
    EXPECT_EQ(PrintZones("", "R"), std::string(14, ' ') + "R");
    // Zones count characters: "ä" is two bytes but one column.
    EXPECT_EQ(PrintZones("\xC3\xA4" "bc", "R"), "\xC3\xA4" "bc           R");
}

// Index 0 is the left side and index 1 the right.
DebugStatus Sample() {
    DebugStatus s;
    s.CurrentPath = {"C:\\", "D:\\a rather long directory name"};
    s.LastEntry = {9, 0};
    s.CurrentBuffer = {3, -1};
    s.DirType = {0, 1};
    return s;
}

TEST(StatusBlock, FiveLinesWithNumberTexts) {
    auto lines = StatusBlockLines(Sample());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Current Status: ");
    // "Left Path:     C:\" is 18 characters and "Left Items:    9" is 16, so 10 and 12 spaces
    // reach column 28. Numbers that are not negative carry a space where the minus sign would be,
    // hence the two spaces before the 0 of the right items.
    const std::string toColumn28(10, ' '), fromColumn16(12, ' ');
    EXPECT_EQ(lines[1], "Left Path:     C:\\" + toColumn28 + "Right Path: D:\\a rather long directory name");
    EXPECT_EQ(lines[2], "Left Items:    9" + fromColumn16 + "Right Items:  0");
    EXPECT_EQ(lines[3], "Left Buffer:   3" + fromColumn16 + "Right Buffer: -1");
    EXPECT_EQ(lines[4], "Left Dir-Type: 0" + fromColumn16 + "Right Dir-Type:  1");

    // A left path beyond the first zones pushes the right half on.
    DebugStatus wide = Sample();
    wide.CurrentPath[0] = "C:\\" + std::string(30, 'x');
    auto line = StatusBlockLines(wide)[1];
    // The left half is 15 + 3 + 30 = 48 characters long, so the next zone starts at 56.
    EXPECT_EQ(line.find("Right Path: "), 56u);
}

// Mode 0 gives the text, 1 the output list, 2 the status block, and 3 the text followed by the
// block, 1 + 5 = 6 lines. Other modes give nothing.
TEST(DebugLogLines, Modes) {
    DebugLogSources sources;
    sources.Status = Sample;
    sources.OutputList = [] { return std::vector<std::string>{"one", "two", "three"}; };
    EXPECT_EQ(DebugLogLines(sources, "text", 0), std::vector<std::string>{"text"});
    EXPECT_EQ(DebugLogLines(sources, "text", 1), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(DebugLogLines(sources, "text", 2), StatusBlockLines(Sample()));
    auto three = DebugLogLines(sources, "", 3);
    ASSERT_EQ(three.size(), 6u);
    EXPECT_EQ(three[0], "");
    EXPECT_EQ(three[1], "Current Status: ");
    EXPECT_TRUE(DebugLogLines(sources, "text", 4).empty());
    EXPECT_TRUE(DebugLogLines(sources, "text", -1).empty());

    sources.OutputList = [] { return std::vector<std::string>{}; };
    EXPECT_TRUE(DebugLogLines(sources, "text", 1).empty());
    // With no output list source set at all, mode 1 still returns no lines.
    EXPECT_TRUE(DebugLogLines(DebugLogSources{}, "text", 1).empty());
}

}  // namespace
}  // namespace zarvik

/*
 * Pins the exact results of the text, number and flag helpers, mostly through tables of input and
 * expected output. The tests share no state and can run in any order. The number tests lean on one
 * convention: a number text starts with a blank where a minus would stand, and the grouping and
 * size functions are checked for keeping that first character.
 */
#include "shared/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/hang_guard.h"

namespace zarvik {
namespace {

TEST(StripNull, CutsAtFirstNulAndKeepsTextWithout) {
    // The length is passed because a string built from the bare literal would already end at the
    // first NUL, and the test would prove nothing.
    EXPECT_EQ(StripNull(std::string("abc\0def\0", 8)), "abc");
    EXPECT_EQ(StripNull(std::string("\0abc", 4)), "");
    // Our routines give texts without a terminator; those must survive whole.
    EXPECT_EQ(StripNull("C:\\Temp"), "C:\\Temp");
    EXPECT_EQ(StripNull(""), "");
}

TEST(RemoveSpaces, RemovesEveryBlankOnly) {
    EXPECT_EQ(RemoveSpaces(" 1 2 3 "), "123");
    EXPECT_EQ(RemoveSpaces("a\tb"), "a\tb");
}

TEST(UpperCase, AsciiAndAnsiLetters) {
    EXPECT_EQ(UpperCase("backup-1.txt"), "BACKUP-1.TXT");
    // ß has no single capital here and stays. ÷ stays as well, although it lies 32 above × just as
    // the small letters lie 32 above their capitals, so a plain range shift would damage it.
    EXPECT_EQ(UpperCase("grüße äöü ÿ œ š ž ÷"), "GRÜßE ÄÖÜ Ÿ Œ Š Ž ÷");
    EXPECT_EQ(UpperCase("日本"), "日本");
    EXPECT_TRUE(EqualsNoCase("[Backup]", "[BACKUP]"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(StartsWithNoCase("*env_TEMP", "*ENV_"));
    // A text shorter than the prefix is no match, even though all it has agrees.
    EXPECT_FALSE(StartsWithNoCase("*en", "*ENV_"));
}

// Comparing and cutting the upper-case form without making it must give what making it
// gives, also where a letter's first byte changes (ÿ is C3 BF, Ÿ is C5 B8), where names
// differ only in a letter's second byte, and where a name ends in half a letter.
TEST(UpperCase, ComparedAndCutWithoutMakingIt) {
    // Each text meets each other one in both orders, and itself. Some literals are split in two
    // because a hex escape would otherwise swallow a following "a" as one more digit.
    const std::vector<std::string> texts = {
        "", "a", "A", "b", "ab", "abc", "backup-1.txt", "BACKUP-1.TXT", "backup-10.txt",
        "\xC3\xBF", "\xC5\xB8", "\xC3\xBFz", "\xC5\xB8" "a", "\xC3\xA0", "\xC3\x80", "\xC3\xA9",
        "x\xC3\xBF", "x\xC3\xA9", "x\xC3", "x\xC5", "x\xC3.", "\xC5\xA1\xC5\x93\xC5\xBE", "\xC5\xA0\xC5\x92\xC5\xBD",
        "\xE6\x97\xA5\xE6\x9C\xAC", "very long name that shares its start \xC3\xBF",
        "VERY LONG NAME THAT SHARES ITS START \xC5\xB8", "very long name that shares its start \xC3\xA9",
    };
    // Only the sign of a comparison has a meaning, not its size, so both results are reduced to
    // -1, 0 or 1 before they are compared.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            EXPECT_EQ(sign(CompareUpperCase(a, b)), sign(UpperCase(a).compare(UpperCase(b)))) << a << " | " << b;
            EXPECT_EQ(EqualsNoCase(a, b), UpperCase(a) == UpperCase(b)) << a << " | " << b;
        }
        const std::string upper = UpperCase(a);
        // The sizes count bytes, not letters, so a cut may fall inside a letter: ÿ cut at 1 must
        // give C5, the first byte of Ÿ, not its own C3. Size 0 gives nothing, and 64 is longer
        // than any text in the list.
        for (const size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{8}, size_t{64}}) {
            char out[64];
            // The text is taken by the returned length, so no terminator is expected in the
            // buffer.
            const size_t n = UpperCasePrefix(a, out, size);
            EXPECT_EQ(std::string(out, n), upper.substr(0, size)) << a << " cut at " << size;
        }
    }
}

TEST(LowerCase, UndoesUpperCaseOfTheSameLetters) {
    EXPECT_EQ(LowerCase("BACKUP-1.TXT"), "backup-1.txt");
    EXPECT_EQ(LowerCase("GRÜßE ÄÖÜ Ÿ Œ Š Ž × 日本"), "grüße äöü ÿ œ š ž × 日本");
    const std::string lower = "grüße äöü ÿ œ š ž ÷ àé";
    // The round trip holds only for text that is in lower case to begin with.
    EXPECT_EQ(LowerCase(UpperCase(lower)), lower);
}

TEST(HashNoCase, TextsEqualWithoutCaseHashAlike) {
    const std::pair<const char*, const char*> pairs[] = {
        {"C:\\Tree\\d50\\f5050", "c:\\TREE\\D50\\F5050"},
        {"\u00e9t\u00e9 \u00ff \u0153 \u0161 \u017e", "\u00c9T\u00c9 \u0178 \u0152 \u0160 \u017d"},
        {"", ""},
    };
    for (const auto& [a, b] : pairs) {
        // Makes sure the pair really is equal without case, since only then must the hashes agree.
        // Unequal texts are not tested, because two of them may share a hash.
        ASSERT_TRUE(EqualsNoCase(a, b)) << a;
        EXPECT_EQ(HashNoCase(a), HashNoCase(b)) << a;
    }
}

TEST(NumberText, LeadingBlankSignAndForms) {
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen significant digits are the limit: 999999999999999 is written out, while
    // 999999999999999.5 rounds up to a sixteenth digit and turns into " 1E+15". At the small end
    // .0001 stays plain and .00001 takes an exponent. Negative zero gets the blank, not a minus.
    const Case cases[] = {
        {7, " 7"},
        {-7, "-7"},
        {0, " 0"},
        {-0.0, " 0"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {1.5, " 1.5"},
        {123456789012345, " 123456789012345"},
        {999999999999999, " 999999999999999"},
        {-999999999999999, "-999999999999999"},
        {4096, " 4096"},
        {-1e14, "-100000000000000"},
        {999999999999999.5, " 1E+15"},
        {4095.999, " 4095.999"},
        {1e15, " 1E+15"},
        {1.5e20, " 1.5E+20"},
        {1.0 / 3, " .333333333333333"},
        {0.0001, " .0001"},
        {0.00001, " 1E-05"},
        {2.5e-10, " 2.5E-10"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
    EXPECT_EQ(NumberText(9), " 9");
    EXPECT_EQ(NumberText(-1), "-1");
    // Whole numbers must not pass through a double, which holds 53 bits and would change the last
    // digits of these two.
    EXPECT_EQ(NumberText(int64_t{1234567890123456789}), " 1234567890123456789");
    EXPECT_EQ(NumberText(uint64_t{18446744073709551615u}), " 18446744073709551615");
}

TEST(NumberValue, LeadingNumberOfText) {
    struct Case {
        const char* text;
        double value;
    };
    // Blanks are skipped even between digits, so "1 2 3" is 123. D works as an exponent letter
    // like E, an exponent without digits is dropped, and reading stops at the first character that
    // does not fit. Text without a number gives 0, as does a number too small for a double.
    const Case cases[] = {
        {" 42", 42},       {"  -7 apples", -7}, {"1 2 3", 123},  {"3.25", 3.25},  {".5", 0.5},
        {"1E3", 1000},     {"2D2", 200},        {"5E", 5},       {"<DIR>", 0},    {"", 0},
        {"-", 0},          {"&HFF", 255},       {"&o17", 15},    {"&X1", 0},      {"12abc", 12},
        {"+8", 8},         {"0012", 12},        {"1E-400", 0},   {"-1E-400", 0},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000001", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberValue(c.text), c.value) << c.text;
    // Too large a number becomes infinity with its sign, which is how a size text can reach
    // FormatSizeUnit as infinity.
    EXPECT_EQ(NumberValue("1E400"), HUGE_VAL);
    EXPECT_EQ(NumberValue("-1E400"), -HUGE_VAL);
}

// Only the first run of digits is grouped, counted from its right end. The digits after a point
// stay as they are, and a run of three or six digits gets no comma in front.
TEST(FormatThousands, GroupsWholeDigitsKeepingBlankSignAndRest) {
    EXPECT_EQ(FormatThousands(" 1234567"), " 1,234,567");
    EXPECT_EQ(FormatThousands(" 123"), " 123");
    EXPECT_EQ(FormatThousands("-1234.5678"), "-1,234.5678");
    EXPECT_EQ(FormatThousands(" 1000K"), " 1,000K");
    EXPECT_EQ(FormatThousands(""), "");
    EXPECT_EQ(FormatThousands("7"), "7");
    EXPECT_EQ(FormatThousands(" 1000"), " 1,000");
    EXPECT_EQ(FormatThousands("123456"), "123,456");
    EXPECT_EQ(FormatThousands("+12345678901 B"), "+12,345,678,901 B");
    EXPECT_EQ(FormatThousands("- abc"), "- abc");
}

TEST(FormatNumberText, OnlyPlainNumbersAreGrouped) {
    struct Case {
        const char* text;
        const char* result;
    };
    // A text is grouped only if it reads like the number text of its own value, leaving the blank
    // aside: "007" has the value 7, whose text is " 7", so it stays. A grouped result gets a blank
    // in front even before a minus, unlike the "-2,500" of FormatSizeUnit.
    const Case cases[] = {
        {"<DIR>", "<DIR>"},
        {"1234567", " 1,234,567"},
        {" 1234567", " 1,234,567"},
        {"0", " 0"},
        {"007", "007"},        // leading zeros
        {"1e20", "1e20"},      // an exponent form other than the number text's own
        {"12 KB", "12 KB"},    // trailing letters
        {"0.5", "0.5"},        // the number text has no zero before the point
        {"-2500", " -2,500"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumberText(c.text), c.result) << c.text;
}

TEST(FormatSizeUnit, StepsThroughUnits) {
    struct Case {
        double value;
        const char* text;
    };
    // 99,999,999,999 is still shown in full; from 100,000,000,000 on the value is divided by 1024
    // until it is below that, one unit per step, and 100,000,000,000 / 1024 is exactly 97,656,250.
    // Negative values are not divided, however large.
    const Case cases[] = {
        {0, " 0"},
        {100, " 100"},
        {1023, " 1,023"},
        {1000000, " 1,000,000"},
        {1234567, " 1,234,567"},
        {1023.5, " 1,023.5"},
        {-2500, "-2,500"},
        {-1e20, "-1E+20"},
        {99999999999.0, " 99,999,999,999"},
        {-1234567, "-1,234,567"},
        {12345.5, " 12,345.5"},
        {100000000000.0, " 97,656,250K"},
        {100000000000.0 * 1024, " 97,656,250M"},
        {100000000000.0 * 1024 * 1024, " 97,656,250G"},
        // No unit beyond "G": further divisions keep it.
        {100000000000.0 * 1024 * 1024 * 1024 * 1024, " 97,656,250G"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSizeUnit(c.value), c.text) << c.value;
}

// A size that is no number (a text such as "1e99999" reads as infinity) shows as none.
TEST(FormatSizeUnit, ValuesThatAreNoSizeShowAsZero) {
    // Infinity divided by 1024 is still infinity, so a division loop that did not catch it would
    // never end; hence the guard.
    test::HangGuard guard;
    for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN(), NumberValue("1e99999")})
        EXPECT_EQ(FormatSizeUnit(v), " 0") << v;
}

TEST(ToHex, DigitsWithoutPrefixOrLeadingZeros) {
    EXPECT_EQ(ToHex(0), "0");
    EXPECT_EQ(ToHex(255), "FF");
    EXPECT_EQ(ToHex(4096), "1000");
    // The argument's type matters: as an unsigned value these bits give sixteen digits, while the
    // signed -1 below gives one.
    EXPECT_EQ(ToHex(uint64_t{0xFFFFFFFFFFFFFFFF}), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(ToHex(int64_t{0x123456789A}), "123456789A");
    EXPECT_EQ(ToHex(65536.0), "10000");
    EXPECT_EQ(ToHex(1099511627776.0), "10000000000");
    // The digit loop stops below 1: a negative value leaves its lowest digit.
    EXPECT_EQ(ToHex(-1), "F");
}

TEST(Int64ToDouble, LowHalfUnsignedHighHalfSigned) {
    EXPECT_DOUBLE_EQ(Int64ToDouble(-1, 0), 4294967295.0);
    EXPECT_DOUBLE_EQ(Int64ToDouble(5, 1), 4294967301.0);
    EXPECT_DOUBLE_EQ(Int64ToDouble(0, -1), -4294967296.0);
    // The exact sum, 2^63 - 1, has no double of its own; both sides round to 2^63.
    EXPECT_DOUBLE_EQ(Int64ToDouble(-1, 0x7FFFFFFF), 9223372036854775807.0);
}

TEST(MakeInt64, QuartersLowestFirstWithoutOverflow) {
    EXPECT_EQ(MakeInt64(1, 0, 0, 0), 1u);
    EXPECT_EQ(MakeInt64(0, 1, 0, 0), 65536u);
    // The arguments run from the lowest quarter up, so they appear in the result from right to
    // left.
    EXPECT_EQ(MakeInt64(0x5678, 0x1234, 0x2, 0x1), 0x0001000212345678u);
    // Beyond the old fixed-point range of 922,337,203,685,477.
    EXPECT_EQ(MakeInt64(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF), 0xFFFFFFFFFFFFFFFFu);
    // A quarter that went through a signed 16-bit word.
    EXPECT_EQ(MakeInt64(-1, 0, 0, 0), 0xFFFFu);
}

// Each function reads a flag its own way: BoolToBit takes every non-zero value as set, IsOne only
// 1, and InvertFlag only -1. InvertFlag is no bitwise inversion either, which would turn 1 into
// -2.
TEST(Flags, ConversionsBetweenForms) {
    EXPECT_EQ(BoolToBit(-1), 1);
    EXPECT_EQ(BoolToBit(5), 1);
    EXPECT_EQ(BoolToBit(0), 0);
    EXPECT_EQ(IsOne(1), -1);
    EXPECT_EQ(IsOne(-1), 0);
    EXPECT_EQ(IsOne(2), 0);
    EXPECT_EQ(InvertFlag(-1), 0);
    EXPECT_EQ(InvertFlag(0), -1);
    EXPECT_EQ(InvertFlag(1), -1);  // 1 is not -1
}

TEST(KeyName, PrefixAndName) {
    struct Case {
        int16_t code, shift;
        const char* name;
    };
    // The shift value is a sum of 1 for SHIFT, 2 for CTRL and 4 for ALT, named in that order, so 6
    // gives "CTRL ALT ". Codes 112 to 123 are F1 to F12, and 96 to 111 give "Keypad" with the code
    // less 96. Code 13 yields the prefix alone. Codes without a name of their own are read as
    // Windows-1252 characters, so 0x80 is €, and 300, beyond one byte, gives nothing.
    const Case cases[] = {
        {113, 6, "CTRL ALT F2"},
        {112, 0, "F1"},
        {123, 1, "SHIFT F12"},
        {98, 0, "Keypad 2"},
        {96, 0, "Keypad 0"},
        {111, 0, "Keypad 15"},
        {13, 1, "SHIFT "},
        {20, 0, ""},
        {8, 2, "CTRL BackSpace"},
        {45, 0, "Insert"},
        {46, 0, "Delete"},
        {36, 0, "Pos1"},
        {35, 0, "End"},
        {37, 0, "Left"},
        {38, 0, "Up"},
        {39, 0, "Right"},
        {40, 7, "SHIFT CTRL ALT Down"},
        {65, 4, "ALT A"},
        {48, 0, "0"},
        {33, 0, "!"},
        {34, 0, "\""},
        {21, 0, "\x15"},
        {0xDC, 0, "Ü"},
        {0x80, 0, "€"},
        {300, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyName(c.code, c.shift), c.name) << c.code << "/" << c.shift;
}

}  // namespace
}  // namespace zarvik

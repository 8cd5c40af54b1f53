#pragma once
// Small text, number, flag and key helpers used all over the program.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

// ---- Texts ---------------------------------------------------------------------------

// The text before its first NUL. A text without a NUL comes back whole: our own routines
// return texts without a terminator, and cutting those to nothing would lose every answer.
std::string StripNull(std::string_view text);
// The text with every blank removed.
std::string RemoveSpaces(std::string_view text);
// The text without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

// Upper case as the program compares names "in any case": ASCII letters and the Latin
// letters of the Windows ANSI code page (UTF-8 inside); every other character unchanged.
std::string UpperCase(std::string_view text);
// The first bytes of UpperCase(text), at most `size` of them, into `out`; returns how many.
size_t UpperCasePrefix(std::string_view text, char* out, size_t size);
// UpperCase(a) against UpperCase(b), below, at or above 0 as std::string::compare orders
// them, without making either: the names of a large listing are compared in any case
// without keeping an upper-case copy of each.
int CompareUpperCase(std::string_view a, std::string_view b);
// Lower case of the same letters.
std::string LowerCase(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
// A hash of UpperCase(text) without making it: texts that are equal without case hash alike.
size_t HashNoCase(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// ---- Numbers -------------------------------------------------------------------------

// The number text: one leading blank for 0 and positive values, "-" for negative ones;
// whole numbers in full, other values with at most 15 significant digits, "." as the
// decimal point, no "0" in front of the point; exponent form ("1E+15") from 10^15 on and
// for very small values.
std::string NumberText(double value);
std::string NumberText(int64_t value);
std::string NumberText(uint64_t value);
template <std::integral T>
std::string NumberText(T value) {
    if constexpr (std::is_unsigned_v<T>) {
        return NumberText(static_cast<uint64_t>(value));
    } else {
        return NumberText(static_cast<int64_t>(value));
    }
}

// The value of the leading number of a text, blanks anywhere ignored, 0 when the text does
// not begin with a number. Reads "&H" hexadecimal and "&O" octal numbers, and an exponent
// after "E" or "D".
double NumberValue(std::string_view text);

// The number in the text with its digits in groups of three ("1234567" -> "1,234,567");
// leading blanks, a sign and whatever follows the whole digits (fraction, unit) are kept.
std::string FormatThousands(std::string_view text);
// Digit-grouped form of a text that is a plain number as the number text writes it (with a
// blank put in front when it has none); any other text ("<DIR>", "007", "1E+20") unchanged.
std::string FormatNumberText(std::string_view text);
// Grouped number with a unit: divided by 1024 while above 99,999,999,999, each step moving
// the unit on from none to "K", "M" and "G" (and no further). Infinity and NaN show as 0.
std::string FormatSizeUnit(double number);

// Upper-case hexadecimal digits without prefix or leading zeros; 0 gives "0".
std::string ToHex(uint64_t value);
// Whole-number values of a floating type; a negative value gives its lowest digit only,
// as the digit loop stops below 1.
std::string ToHex(double value);
template <std::integral T>
std::string ToHex(T value) {
    if constexpr (std::is_signed_v<T>) {
        if (value < 0) return ToHex(static_cast<double>(value));
    }
    return ToHex(static_cast<uint64_t>(value));
}

// high * 2^32 + low, the low half read as unsigned; the high half keeps its sign.
double Int64ToDouble(int32_t low, int32_t high);
// A 64-bit value from four 16-bit quarters, lowest first. Each part gives its low 16 bits
// (a quarter that went through a signed 16-bit word comes back right); the result cannot
// overflow.
uint64_t MakeInt64(int32_t p1, int32_t p2, int32_t p3, int32_t p4);

// ---- Flags ---------------------------------------------------------------------------

// Flag (-1/0) to the 1/0 of the settings file and check boxes.
int16_t BoolToBit(int16_t flag);
// -1 when the value is exactly 1, else 0.
int16_t IsOne(int16_t value);
// 0 for -1, else -1: any value other than -1 counts as false.
int16_t InvertFlag(int16_t value);

// ---- Keys ----------------------------------------------------------------------------

// Shift bits of a key event.
inline constexpr int16_t kShiftMask = 1;
inline constexpr int16_t kCtrlMask = 2;
inline constexpr int16_t kAltMask = 4;

// The key's name after its shift prefix ("SHIFT ", "CTRL ", "ALT "): "F1".."F12",
// "BackSpace", "Keypad 0".."Keypad 15", "Insert", "Delete", "Pos1", "End", the arrows,
// else the character of the key code; codes up to 20 have no name.
std::string KeyName(int16_t keyCode, int16_t shift);

// -1 inside a development environment, else 0. A built program never runs inside one here.
int16_t RunningInIde();

}  // namespace zarvik

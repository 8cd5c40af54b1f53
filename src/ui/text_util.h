#pragma once
// UTF-8 positions for the control model: carets and selections count characters (code points).
#include <string>
#include <string_view>

namespace zarvik::ui {

int CodePointCount(std::string_view s);
// Byte offset of code point n (clamped to the end).
size_t ByteOffsetOf(std::string_view s, int n);
std::string EncodeUtf8(int cp);
// Decodes the code point at s[pos], advancing pos; invalid bytes come back one by one.
int DecodeUtf8(std::string_view s, size_t& pos);

// Columns a character takes in a fixed-pitch row: 2 for East Asian wide characters and
// emoji, 0 for combining marks and joiners, else 1.
int ColumnsOf(int cp);
// Columns of a whole text.
int DisplayColumns(std::string_view s);
// Byte offset after the longest start of s that fills at most `columns` columns (marks that
// take none stay with the character before them).
size_t ByteOffsetOfColumn(std::string_view s, int columns);

// A name as every box, list and row shows it. A name here may hold a line break or a tab, at
// which a one-line label would break its line or jump to a tab stop, and a byte written out
// as "\x03" would read as a folder "\" and a name "x03". Each control character becomes its
// picture (U+2400 and on, U+2421 for DEL), one column wide as the character it stands for; a
// character of the pictures' block (U+2400 to U+243F) that the name itself holds follows a
// mark, U+2426, itself of the block: "a\x03" shows as "a␃", "a␃" as "a␦␃". No
// shown name can be read as another name, and none holds a separator the name does not.
// The only function that makes a name visible so.
std::string ControlPictures(std::string text);

// The mark before a character of the control pictures' block that a name holds as itself.
inline constexpr char32_t kLiteralPictureMark = 0x2426;

}  // namespace zarvik::ui

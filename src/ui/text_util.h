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

// A name here may hold a line break or a tab, at which a one-line label would break its line
// or jump to a tab stop, losing the rest of the line. Each control character becomes its
// picture (U+2400 and on, U+2421 for DEL), one column wide as the character it stands for.
std::string ControlPictures(std::string text);

}  // namespace zarvik::ui

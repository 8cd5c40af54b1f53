#pragma once
// Text files written elsewhere (settings, language, requester and button files) come in the
// Windows ANSI code page or in UTF-8, with CR LF, CR or LF line ends. These helpers turn their
// bytes into the program's UTF-8 lines, the same way for every reader.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence).
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the C1 controls of the same value, as Windows maps them, so no
// byte is lost.
std::string Windows1252ToUtf8(std::string_view bytes);

// A name an archive or container stores without saying its code page: UTF-8 as it stands,
// anything else read as Windows-1252. A string the caller hands over is given back as it is
// where it is UTF-8.
std::string StoredNameText(std::string bytes);

// Bytes in the DOS code page 437 to UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// Bytes in the Japanese Windows code page (Shift-JIS, 932) to UTF-8; nullopt when they are
// not well-formed text of that code page.
std::optional<std::string> ShiftJisToUtf8(std::string_view bytes);
// True when every byte from 0x80 up is part of a two-byte Shift-JIS character: a lone byte
// there (a half-width kana) is far more often an accented Latin letter.
bool OnlyDoubleByteShiftJis(std::string_view bytes);

// UTF-8 text to Windows-1252 bytes, one per character; a character the code page does not
// have becomes "?", as Windows converts it.
std::string Utf8ToWindows1252(std::string_view text);

// The file's bytes as UTF-8: kept as they are when they are valid UTF-8, else read as
// Windows-1252. A leading UTF-8 byte-order mark is dropped, so that a first-line check
// sees the first line's own text.
std::string DecodeAnsiOrUtf8(std::string_view bytes);

// Splits at CR LF, CR and LF alike (one break per CR LF pair). A break at the very end does
// not start another line, so "a\r\n" is one line and "" is none; "a\r\n\r\n" is "a" and "".
std::vector<std::string> SplitLines(std::string_view text);

// Decoding and splitting together: the lines of a file read as bytes.
std::vector<std::string> DecodeTextLines(std::string_view bytes);

}  // namespace zarvik

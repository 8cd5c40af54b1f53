/*
 * Tells UTF-8 from single-byte text, converts between UTF-8, Windows-1252, code page 437 and
 * Shift-JIS, and cuts decoded text into lines. IsValidUtf8 is the test on which the fallback to
 * Windows-1252 rests: DecodeAnsiOrUtf8 and StoredNameText keep text that passes it and convert the
 * rest. The two single-byte decoders copy ASCII as it is and send the upper half through
 * AppendUtf8. Nothing here holds state between calls.
 */
#include "shared/textfile.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/code_pages.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0xA0..0xFF are Latin-1 itself.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes one code point as one to three bytes. There is no four-byte form, so cp must stay below
// 0x10000, as the table entries and byte values passed here do. For example 0x20AC takes the last
// branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto b0 = static_cast<uint8_t>(bytes[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            if (b0 == 0xE0) lo = 0xA0;        // overlong
            if (b0 == 0xED) hi = 0x9F;        // surrogates
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            if (b0 == 0xF0) lo = 0x90;        // overlong
            if (b0 == 0xF4) hi = 0x8F;        // above U+10FFFF
        } else {
            // 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1 could only start overlong
            // forms, and nothing above 0xF4 starts a character.
            return false;
        }
        // Tested before any further byte is read, so the accesses below stay inside the text; i is
        // below n here, so the subtraction cannot wrap.
        if (n - i < len) return false;
        const auto b1 = static_cast<uint8_t>(bytes[i + 1]);
        if (b1 < lo || b1 > hi) return false;
        for (size_t k = 2; k < len; ++k) {
            const auto bk = static_cast<uint8_t>(bytes[i + k]);
            if (bk < 0x80 || bk > 0xBF) return false;
        }
        i += len;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80) {
            out += c;
        } else if (b < 0xA0) {
            AppendUtf8(out, kCp1252High[b - 0x80]);
        } else {
            // From 0xA0 up the byte is its own code point: 0xE9 becomes C3 A9.
            AppendUtf8(out, b);
        }
    }
    return out;
}

namespace {

// The upper half of the DOS code page 437, in which ZIP stores names made on DOS and Windows.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// Each of the 256 byte values has an output, so this cannot fail: 0x81 takes element 1, U+00FC.
std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, kCp437High[b - 0x80]);
    }
    return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        const auto cp = static_cast<char32_t>(ui::DecodeUtf8(text, pos));
        const auto high = std::find(kCp1252High.begin(), kCp1252High.end(), cp);
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
        } else if (high != kCp1252High.end()) {
            // The place in the table gives the byte back: U+2122 is element 25 and becomes 0x99.
            // The controls that stand for undefined bytes are in the table too, so they return to
            // the byte they came from.
            out += static_cast<char>(0x80 + (high - kCp1252High.begin()));
        } else {
            out += '?';
        }
    }
    return out;
}

std::string StoredNameText(std::string bytes) {
    return IsValidUtf8(bytes) ? std::move(bytes) : Windows1252ToUtf8(bytes);
}

std::optional<std::string> ShiftJisToUtf8(std::string_view bytes) { return platform::CodePageToUtf8(bytes, "CP932"); }

bool OnlyDoubleByteShiftJis(std::string_view bytes) {
    bool any = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        // A lead byte must lie in 0x81..0x9F or 0xE0..0xEF and have a byte after it; the value of
        // that second byte is not tested here.
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) || i + 1 == bytes.size()) return false;
        any = true;
        // Steps over the second byte, which may be below 0x80 or look like a lead byte itself.
        ++i;
    }
    // Pure ASCII and empty input give false, since they hold no sign of Shift-JIS.
    return any;
}

std::string DecodeAnsiOrUtf8(std::string_view bytes) {
    if (bytes.starts_with(kUtf8Bom)) {
        const std::string_view rest = bytes.substr(kUtf8Bom.size());
        if (IsValidUtf8(rest)) return std::string(rest);
        // The three bytes were not a mark after all: ANSI text that happens to start so.
    } else if (IsValidUtf8(bytes)) {
        return std::string(bytes);
    }
    // Converts all the bytes, so a leading EF BB BF that was no mark yields three characters of
    // its own.
    return Windows1252ToUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            ++i;
            // Only CR followed by LF is one break; "a\n\rb" gives "a", "" and "b".
            if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> DecodeTextLines(std::string_view bytes) {
    // The decoded string lives until SplitLines returns, and the lines are copies, so none of them
    // points into it.
    return SplitLines(DecodeAnsiOrUtf8(bytes));
}

}  // namespace zarvik

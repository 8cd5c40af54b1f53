/*
 * Turns positions in UTF-8 text into bytes, code points or display columns, and rewrites control
 * characters so that they can be seen. Counting and offsets by code point look only for bytes that
 * are not continuation bytes, while the column functions go by decoded characters and their
 * widths. On malformed text the two disagree: a stray continuation byte counts for nothing in the
 * first way and as a character of its own in the second. No state is kept between calls.
 */
#include "ui/text_util.h"

#include <algorithm>

namespace zarvik::ui {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

int CodePointCount(std::string_view s) {
    int n = 0;
    for (unsigned char c : s) n += IsContinuation(c) ? 0 : 1;
    return n;
}

size_t ByteOffsetOf(std::string_view s, int n) {
    if (n <= 0) return 0;
    size_t i = 0;
    int seen = 0;
    while (i < s.size()) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
            // Tested before counting, so the offset is that of the character's first byte, past
            // the continuation bytes of the one before. In "aéb" character 2 is found at byte 3,
            // since é fills bytes 1 and 2.
            if (seen == n) return i;
            ++seen;
        }
        ++i;
    }
    return s.size();
}

std::string EncodeUtf8(int cp) {
    std::string out;
    auto u = static_cast<unsigned>(cp);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
    return out;
}

// pos must be below s.size(), as the byte there is read unchecked. Each path moves pos forward by
// at least one, which the loops of the callers rely on to end.
int DecodeUtf8(std::string_view s, size_t& pos) {
    auto c = static_cast<unsigned char>(s[pos]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len <= 1 || pos + static_cast<size_t>(len) > s.size()) {
        ++pos;
        return c;
    }
    // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    int cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto d = static_cast<unsigned char>(s[pos + static_cast<size_t>(k)]);
        if (!IsContinuation(d)) {
            // Only the first byte is given up, so E2 41 42 yields E2 and then the letters A and B.
            ++pos;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    pos += static_cast<size_t>(len);
    return cp;
}

namespace {

struct Range {
    int First, Last;
};

bool InRanges(int cp, std::initializer_list<Range> ranges) {
    for (const Range& r : ranges)
        if (cp >= r.First && cp <= r.Last) return true;
    return false;
}

}  // namespace

int ColumnsOf(int cp) {
    // Below the first combining mark every character takes one column; names are mostly
    // there, and rows measure every name of a listing.
    if (cp < 0x0300) return cp == 0 ? 0 : 1;
    if (InRanges(cp, {{0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
                      {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
                      {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
                      {0xE0100, 0xE01EF}}))
        return 0;
    if (InRanges(cp, {{0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC}, {0x25FD, 0x25FE},
                      {0x2614, 0x2615}, {0x2648, 0x2653}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5},
                      {0x26F2, 0x26F5}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2753, 0x2755}, {0x2795, 0x2797},
                      {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF},
                      {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
                      {0xFFE0, 0xFFE6}, {0x1F004, 0x1F004}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
                      {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
                      {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}}))
        return 2;
    return 1;
}

size_t ByteOffsetOfColumn(std::string_view s, int columns) {
    int used = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        size_t next = pos;
        const int cp = DecodeUtf8(s, next);
        const int w = ColumnsOf(cp);
        // A wide character that would only half fit is left out: with 3 columns, two characters of
        // width 2 end after the first.
        if (used + w > columns) break;
        used += w;
        pos = next;
    }
    return pos;
}

int DisplayColumns(std::string_view s) {
    int columns = 0;
    for (size_t pos = 0; pos < s.size();) {
        if (static_cast<unsigned char>(s[pos]) < 0x80) {
            columns += s[pos] != 0 ? 1 : 0;
            ++pos;
            continue;
        }
        columns += ColumnsOf(DecodeUtf8(s, pos));
    }
    return columns;
}

std::string ControlPictures(std::string text) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    // U+2400 to U+243F are E2 90 80 to E2 90 BF in UTF-8.
    // Looked at from its first byte alone for most: a caption is a path thousands of bytes
    // long, shown for every entry of a copy.
    const auto picture = [&text](size_t at) {
        return at + 2 < text.size() && text[at] == '\xE2' && text[at + 1] == '\x90' &&
               (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80;
    };
    // A first pass only searches, so text with nothing to change is returned without building a
    // second string.
    bool plain = true;
    for (size_t i = 0; i < text.size() && plain; ++i) plain = !control(text[i]) && !picture(i);
    if (plain) return text;
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (control(c)) {
            // DEL needs its own case because 0x2400 + 0x7F would fall outside the block; 0x03
            // becomes 0x2403.
            out += EncodeUtf8(c == 0x7F ? 0x2421 : 0x2400 + static_cast<unsigned char>(c));
        } else if (picture(i)) {
            out += EncodeUtf8(static_cast<int>(kLiteralPictureMark));
            out.append(text, i, 3);
            // With the loop's own step this passes all three bytes of the copied character.
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace zarvik::ui

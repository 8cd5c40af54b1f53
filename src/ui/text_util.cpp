#include "ui/text_util.h"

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

int DecodeUtf8(std::string_view s, size_t& pos) {
    auto c = static_cast<unsigned char>(s[pos]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len <= 1 || pos + static_cast<size_t>(len) > s.size()) {
        ++pos;
        return c;
    }
    int cp = c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto d = static_cast<unsigned char>(s[pos + static_cast<size_t>(k)]);
        if (!IsContinuation(d)) {
            ++pos;
            return c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    pos += static_cast<size_t>(len);
    return cp;
}

}  // namespace zarvik::ui

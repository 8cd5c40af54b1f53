#include "shared/strings.h"

#include "shared/textfile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zarvik {

// ---- Texts ---------------------------------------------------------------------------

std::string StripNull(std::string_view text) {
    auto nul = text.find('\0');
    return std::string(nul == std::string_view::npos ? text : text.substr(0, nul));
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string RemoveSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

namespace {

// One step of the upper-casing at text[i]: a single byte, or both bytes of a letter of the
// ANSI code page in UTF-8 (whose first byte may change too). Writes what the step gives to
// `out` and returns how many bytes of the text it took; every step keeps the length.
size_t UpperStep(std::string_view text, size_t i, unsigned char out[2]) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[0] = c;
    if (c >= 'a' && c <= 'z') {
        out[0] = static_cast<unsigned char>(c - 32);
        return 1;
    }
    if ((c != 0xC3 && c != 0xC5) || i + 1 >= text.size()) return 1;
    auto n = static_cast<unsigned char>(text[i + 1]);
    if (c == 0xC3) {
        // U+00E0..U+00FE less the division sign map down by 0x20; U+00FF is U+0178.
        if (n >= 0xA0 && n <= 0xBE && n != 0xB7) {
            n = static_cast<unsigned char>(n - 0x20);
        } else if (n == 0xBF) {
            out[0] = 0xC5;
            n = 0xB8;
        }
    } else if (n == 0xA1 || n == 0x93 || n == 0xBE) {
        // The ANSI code page's s, oe and z with caron or ligature.
        n = static_cast<unsigned char>(n - 1);
    }
    out[1] = n;
    return 2;
}

// The bytes of UpperCase(text) from `from` on, one at a time; `from` must be where a step
// begins.
class UpperBytes {
public:
    UpperBytes(std::string_view text, size_t from) : text_(text), next_(from) {}
    bool More() const { return at_ < held_ || next_ < text_.size(); }
    unsigned char Next() {
        if (at_ == held_) {
            held_ = UpperStep(text_, next_, bytes_);
            next_ += held_;
            at_ = 0;
        }
        return bytes_[at_++];
    }

private:
    std::string_view text_;
    size_t next_;
    unsigned char bytes_[2] = {};
    size_t held_ = 0, at_ = 0;
};

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string out(text);
    unsigned char bytes[2];
    for (size_t i = 0; i < out.size();) {
        // Plain ASCII, most of any name, needs no step through the two-byte letters.
        if (const auto c = static_cast<unsigned char>(out[i]); c < 0x80) {
            if (c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
            ++i;
            continue;
        }
        const size_t took = UpperStep(text, i, bytes);
        for (size_t k = 0; k < took; ++k) out[i + k] = static_cast<char>(bytes[k]);
        i += took;
    }
    return out;
}

size_t UpperCasePrefix(std::string_view text, char* out, size_t size) {
    UpperBytes bytes(text, 0);
    size_t n = 0;
    while (n < size && bytes.More()) out[n++] = static_cast<char>(bytes.Next());
    return n;
}

namespace {

// Where the two texts first differ; the length of the shorter when one begins the other.
// Eight bytes at a time: names of a large listing often share a long beginning.
size_t FirstDifference(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= common; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x == y) continue;
        const uint64_t d = x ^ y;
        if constexpr (std::endian::native == std::endian::little) return i + static_cast<size_t>(std::countr_zero(d)) / 8;
        return i + static_cast<size_t>(std::countl_zero(d)) / 8;
    }
    while (i < common && a[i] == b[i]) ++i;
    return i;
}

}  // namespace

int CompareUpperCase(std::string_view a, std::string_view b) {
    // Up to the first byte that differs both upper-case alike. The walk starts after the
    // last ASCII byte before it, where a step begins in both (an ASCII byte is a step of its
    // own or ends one): a letter whose two bytes differ only in the second may change its
    // first byte too.
    size_t from = FirstDifference(a, b);
    while (from > 0 && static_cast<unsigned char>(a[from - 1]) >= 0x80) --from;
    UpperBytes x(a, from), y(b, from);
    while (x.More() && y.More()) {
        const unsigned char p = x.Next(), q = y.Next();
        if (p != q) return p < q ? -1 : 1;
    }
    return x.More() ? 1 : y.More() ? -1 : 0;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
            continue;
        }
        if (i + 1 >= out.size()) break;
        auto n = static_cast<unsigned char>(out[i + 1]);
        if (c == 0xC3) {
            // U+00C0..U+00DE less the multiplication sign map up by 0x20.
            if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
            ++i;
        } else if (c == 0xC5) {
            if (n == 0xA0 || n == 0x92 || n == 0xBD) {
                out[i + 1] = static_cast<char>(n + 1);
            } else if (n == 0xB8) {  // Y with diaeresis lives in another block in lower case
                out[i] = static_cast<char>(0xC3);
                out[i + 1] = static_cast<char>(0xBF);
            }
            ++i;
        }
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareUpperCase(a, b) == 0;
}

size_t HashNoCase(std::string_view text) {
    // FNV-1a over the upper-cased bytes.
    uint64_t hash = 14695981039346656037u;
    unsigned char bytes[2];
    for (size_t i = 0; i < text.size();) {
        const size_t took = UpperStep(text, i, bytes);
        for (size_t k = 0; k < took; ++k) {
            hash ^= bytes[k];
            hash *= 1099511628211u;
        }
        i += took;
    }
    return static_cast<size_t>(hash);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    return EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// ---- Numbers -------------------------------------------------------------------------

std::string NumberText(int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string digits(buf, end);
    return value < 0 ? digits : " " + digits;
}

std::string NumberText(uint64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return " " + std::string(buf, end);
}

std::string NumberText(double value) {
    if (value == 0) return " 0";  // also -0
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
    char buf[40];
    // A whole number of at most 15 digits reads the same in the general form: the integer
    // conversion is far cheaper (progress texts show byte counts for every file copied).
    if (const double whole = std::fabs(value); whole < 1e15 && std::trunc(whole) == whole) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(whole));
        std::string text;
        text.reserve(static_cast<size_t>(end - buf) + 1);
        text.push_back(value < 0 ? '-' : ' ');
        text.append(buf, end);
        return text;
    }
    // General form with 15 significant digits: whole numbers below 10^15 in full,
    // exponent form from 10^15 on and below 10^-4, trailing zeros dropped.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                   std::chars_format::general, 15);
    std::string text(buf, end);
    auto e = text.find('e');
    if (e != std::string::npos) text[e] = 'E';
    if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return (value < 0 ? "-" : " ") + text;
}

namespace {

bool IsNumberBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace {

// Rough power of ten of a decimal text ([sign] digits [. digits] [e [sign] digits]): enough
// to tell a value below 1 from one above it when the exact value is out of range.
long long DecimalMagnitude(const std::string& num) {
    size_t i = (num[0] == '-' || num[0] == '+') ? 1 : 0;
    long long magnitude = 0;
    bool significant = false;
    for (; i < num.size() && num[i] >= '0' && num[i] <= '9'; ++i) {
        if (num[i] != '0') significant = true;
        if (significant) ++magnitude;
    }
    if (i < num.size() && num[i] == '.') {
        for (++i; i < num.size() && num[i] >= '0' && num[i] <= '9'; ++i) {
            if (significant) continue;
            if (num[i] != '0') significant = true;
            else --magnitude;
        }
    }
    if (i < num.size() && num[i] == 'e') {
        ++i;
        bool negative = i < num.size() && num[i] == '-';
        if (i < num.size() && (num[i] == '-' || num[i] == '+')) ++i;
        long long exponent = 0;
        for (; i < num.size() && num[i] >= '0' && num[i] <= '9'; ++i)
            exponent = std::min<long long>(exponent * 10 + (num[i] - '0'), 1'000'000'000LL);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

}  // namespace

double NumberValue(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text) {
        if (!IsNumberBlank(c)) s += c;
    }
    if (s.size() >= 2 && s[0] == '&') {
        int base = 0;
        char kind = static_cast<char>(s[1] & ~0x20);
        if (kind == 'H') base = 16;
        if (kind == 'O') base = 8;
        if (base == 0) return 0;
        uint64_t v = 0;
        auto [p, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, base);
        if (ec != std::errc() || p == s.data() + 2) return 0;
        return static_cast<double>(v);
    }
    // Take the longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    size_t mantissaDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        std::string exp = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++], ++expDigits;
        if (expDigits > 0) num += exp;
    }
    if (num[0] == '+') num.erase(0, 1);
    double v = 0;
    auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
    if (ec == std::errc::result_out_of_range) {
        // from_chars does not say which way the value left the range: a value too small
        // to hold is 0, only one too large is infinite.
        if (DecimalMagnitude(num) < 0) return 0;
        return num[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return ec == std::errc() ? v : 0;
}

std::string FormatThousands(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '-' || text[start] == '+'))
        ++start;
    size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const size_t digits = end - start;
    const size_t commas = digits > 0 ? (digits - 1) / 3 : 0;
    std::string out(text.size() + commas, ',');
    // Filled from both ends: the text after the digits, then the digits three at a time
    // from the last, the commas standing between them already.
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), out.begin());
    std::copy(text.begin() + static_cast<std::ptrdiff_t>(end), text.end(),
              out.begin() + static_cast<std::ptrdiff_t>(end + commas));
    size_t to = end + commas;
    for (size_t from = end, k = 0; from > start; ++k) {
        if (k > 0 && k % 3 == 0) --to;
        out[--to] = text[--from];
    }
    return out;
}

std::string FormatNumberText(std::string_view text) {
    if (RemoveSpaces(text) != RemoveSpaces(NumberText(NumberValue(text)))) return std::string(text);
    std::string padded(text);
    if (padded.empty() || padded[0] != ' ') padded.insert(0, 1, ' ');
    return FormatThousands(padded);
}

std::string FormatSizeUnit(double number) {
    static constexpr const char* kUnits[] = {"", "K", "M", "G"};
    int unit = 0;
    // No size is infinite or not a number (a text such as "1e99999" reads as infinity, which
    // no division brings down): such a value shows as no size at all.
    double value = std::isfinite(number) ? number : 0;
    while (value > 99999999999.0) {
        value = std::floor(value / 1024);
        if (unit < 3) ++unit;
    }
    // A whole number of bytes (what the progress of a copy shows for every file) is grouped
    // as it is written out, in one string: the same text as below.
    if (const double whole = std::fabs(value); whole < 1e15 && std::trunc(whole) == whole) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(whole));
        const auto count = static_cast<size_t>(end - digits);
        char text[48];
        size_t length = 0;
        text[length++] = value < 0 ? '-' : ' ';
        for (size_t i = 0; i < count; ++i) {
            if (i > 0 && (count - i) % 3 == 0) text[length++] = ',';
            text[length++] = digits[i];
        }
        return std::string(text, length) + kUnits[unit];
    }
    return FormatThousands(NumberText(value)) + kUnits[unit];
}

std::string ToHex(uint64_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value > 0);
    return out;
}

std::string ToHex(double value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!std::isfinite(value)) return "0";
    std::string out;
    value = std::floor(value);
    do {
        double q = std::floor(value / 16);
        int digit = static_cast<int>(value - 16 * q);
        out.insert(out.begin(), kDigits[digit & 15]);
        value = q;
    } while (value >= 1);
    return out;
}

double Int64ToDouble(int32_t low, int32_t high) {
    return static_cast<double>(high) * 4294967296.0 + static_cast<double>(static_cast<uint32_t>(low));
}

uint64_t MakeInt64(int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    auto q = [](int32_t p) { return static_cast<uint64_t>(static_cast<uint32_t>(p) & 0xFFFFu); };
    return (q(p4) << 48) | (q(p3) << 32) | (q(p2) << 16) | q(p1);
}

// ---- Flags ---------------------------------------------------------------------------

int16_t BoolToBit(int16_t flag) { return flag != 0 ? 1 : 0; }
int16_t IsOne(int16_t value) { return value == 1 ? -1 : 0; }
int16_t InvertFlag(int16_t value) { return value == -1 ? 0 : -1; }

// ---- Keys ----------------------------------------------------------------------------

std::string KeyName(int16_t keyCode, int16_t shift) {
    std::string name;
    if (shift & kShiftMask) name += "SHIFT ";
    if (shift & kCtrlMask) name += "CTRL ";
    if (shift & kAltMask) name += "ALT ";
    int code = keyCode;
    if (code >= 112 && code <= 123) return name + "F" + RemoveSpaces(NumberText(code - 111));
    if (code >= 96 && code <= 111) return name + "Keypad" + NumberText(code - 96);
    switch (code) {
        case 8: return name + "BackSpace";
        case 45: return name + "Insert";
        case 46: return name + "Delete";
        case 36: return name + "Pos1";
        case 35: return name + "End";
        case 37: return name + "Left";
        case 38: return name + "Up";
        case 39: return name + "Right";
        case 40: return name + "Down";
        default: break;
    }
    // Key codes are bytes; anything wider has no character of the code page.
    if (code > 20 && code <= 255) name += Windows1252ToUtf8(std::string(1, static_cast<char>(code)));
    return name;
}

int16_t RunningInIde() { return 0; }

}  // namespace zarvik

#include "requesters/requester_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace zarvik::requesters {

namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The characters of the text without the ones the conversion skips, from `pos` on.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    char Peek() {
        while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }
    void Next() { ++pos_; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// "&H" and "&O" numbers that fit 16 or 32 bits are read as two's complement of that width,
// so "&HFFFF" is -1 as on the Windows desktop.
double RadixNumber(Reader& in, int radix) {
    double value = 0;
    while (DigitValue(in.Peek()) < radix) {
        value = value * radix + DigitValue(in.Peek());
        in.Next();
    }
    if (value <= 0xFFFF) return value >= 0x8000 ? value - 65536.0 : value;
    if (value <= 0xFFFFFFFFu) return value >= 2147483648.0 ? value - 4294967296.0 : value;
    return value;
}

// For a number out of the range of a double: whether it is too large rather than too small,
// from its decimal magnitude (the place of its first significant digit plus its exponent).
bool IsOverflow(const std::string& number) {
    const size_t e = number.find('e');
    const std::string mantissa = number.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        const std::string digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        for (char c : digits) {
            if (c >= '0' && c <= '9') exponent = std::min<long long>(exponent * 10 + (c - '0'), 1'000'000'000);
        }
        if (negative) exponent = -exponent;
    }
    long long place = 0;  // digits before the point, from the first significant one
    bool significant = false, afterPoint = false;
    for (char c : mantissa) {
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '1' && c <= '9') {
            if (!significant && afterPoint) return place + exponent > 0;
            significant = true;
            if (!afterPoint) ++place;
        } else if (c == '0') {
            if (significant && !afterPoint) ++place;
            if (!significant && afterPoint) --place;
        }
    }
    return place + exponent > 0;
}

}  // namespace

double LeadingNumber(std::string_view text) {
    Reader in(text);
    if (in.Peek() == '&') {
        in.Next();
        const char kind = in.Peek();
        if (kind == 'H' || kind == 'h') {
            in.Next();
            return RadixNumber(in, 16);
        }
        if (kind == 'O' || kind == 'o') {
            in.Next();
            return RadixNumber(in, 8);
        }
        return 0;
    }
    std::string number;
    if (in.Peek() == '-' || in.Peek() == '+') {
        if (in.Peek() == '-') number += '-';
        in.Next();
    }
    bool digits = false;
    auto takeDigits = [&] {
        bool any = false;
        while (in.Peek() >= '0' && in.Peek() <= '9') {
            number += in.Peek();
            in.Next();
            any = true;
        }
        return any;
    };
    digits = takeDigits();
    if (in.Peek() == '.') {
        in.Next();
        number += '.';
        digits = takeDigits() || digits;
    }
    if (!digits) return 0;
    const char e = in.Peek();
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
        in.Next();
        std::string exponent = "e";
        if (in.Peek() == '-' || in.Peek() == '+') {
            exponent += in.Peek();
            in.Next();
        }
        bool any = false;
        while (in.Peek() >= '0' && in.Peek() <= '9') {
            exponent += in.Peek();
            in.Next();
            any = true;
        }
        if (any) number += exponent;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large gives an infinite value, which fits no field; too small gives 0.
        return IsOverflow(number) ? (number[0] == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
    }
    return value;
}

std::optional<int16_t> RoundToInt16(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> RoundToInt32(double value) {
    const double r = std::nearbyint(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(r);
}

}  // namespace zarvik::requesters

/*
 * Wraps file arguments in marks as hex digits and takes such lines apart again. ForEachSegment is
 * the one parser: the plain text view and the line splitter both work on the segments it hands
 * out, already decoded.
 */
#include "shared/marked_arguments.h"

namespace zarvik {

namespace {

constexpr std::string_view kHex = "0123456789abcdef";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads two digits per byte; a pair with a character that is no small hex digit is skipped, and an
// odd last digit is dropped.
std::string Decode(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high >= 0 && low >= 0) out += static_cast<char>(high * 16 + low);
    }
    return out;
}

}  // namespace

std::string MarkArgument(std::string_view argument) {
    std::string out(1, kArgumentBegin);
    // Unsigned, because a byte from 0x80 up could be a negative char and index outside `kHex`. "A"
    // (0x41) becomes "41".
    for (unsigned char c : argument) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    out += kArgumentEnd;
    return out;
}

void ForEachSegment(std::string_view marked, const std::function<void(std::string_view, bool)>& visit) {
    size_t at = 0;
    while (at < marked.size()) {
        const size_t begin = marked.find(kArgumentBegin, at);
        if (begin == std::string_view::npos) {
            visit(marked.substr(at), false);
            return;
        }
        if (begin > at) visit(marked.substr(at, begin - at), false);
        const size_t end = marked.find(kArgumentEnd, begin);
        // Without an end mark, the rest of the text is taken as the argument.
        const size_t stop = end == std::string_view::npos ? marked.size() : end;
        // The decoded text is a temporary that ends with this call, so a visitor must copy what it
        // keeps.
        visit(Decode(marked.substr(begin + 1, stop - begin - 1)), true);
        at = stop == marked.size() ? stop : stop + 1;
    }
}

std::string UnmarkedText(std::string_view marked) {
    std::string out;
    ForEachSegment(marked, [&](std::string_view text, bool argument) {
        if (argument) {
            out += text;
            return;
        }
        for (char c : text)
            if (c != kLineBroken) out += c;
    });
    return out;
}

std::string WithoutMarks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != kArgumentBegin && c != kArgumentEnd && c != kLineBroken) out += c;
    return out;
}

std::vector<std::string> SplitMarkedLines(std::string_view marked) {
    std::vector<std::string> lines(1);
    bool skipNext = false;
    ForEachSegment(marked, [&](std::string_view text, bool argument) {
        if (argument) {
            // Marked again, so each resulting line can itself be walked as a marked line.
            lines.back() += MarkArgument(text);
            skipNext = false;
            return;
        }
        for (char c : text) {
            if (skipNext) {
                skipNext = false;
                continue;
            }
            if (c == '\r') {
                lines.emplace_back();
                skipNext = true;
                continue;
            }
            lines.back() += c;
        }
    });
    return lines;
}

}  // namespace zarvik

#include "shared/wildcard.h"

#include <cstdint>
#include <string>
#include <vector>

#include "shared/strings.h"

namespace zarvik {
namespace {

// Code points of a UTF-8 text; a byte that starts no valid sequence stands for itself, so
// names that are not UTF-8 still match byte by byte.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > text.size()) {
            out.push_back(b);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
        bool valid = true;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!valid) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// Matches one "[...]" list at p (just after "["); returns the position after "]" or npos
// when the list has no end.
size_t MatchList(const std::vector<char32_t>& pat, size_t p, char32_t c, bool& hit) {
    bool negate = false;
    if (p < pat.size() && pat[p] == U'!') {
        negate = true;
        ++p;
    }
    bool found = false;
    bool first = true;
    while (p < pat.size() && (pat[p] != U']' || first)) {
        first = false;
        char32_t lo = pat[p];
        if (p + 2 < pat.size() && pat[p + 1] == U'-' && pat[p + 2] != U']') {
            const char32_t hi = pat[p + 2];
            if (lo <= c && c <= hi) found = true;
            p += 3;
        } else {
            if (lo == c) found = true;
            ++p;
        }
    }
    if (p >= pat.size()) return std::string_view::npos;
    hit = found != negate;
    return p + 1;
}

}  // namespace

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    const std::vector<char32_t> n = CodePoints(UpperCase(name));
    const std::vector<char32_t> pat = CodePoints(UpperCase(pattern));
    // Greedy matching with one back-track point for the last "*": linear in practice, never
    // exponential however many stars the pattern holds.
    size_t ni = 0;
    size_t pi = 0;
    size_t starP = std::string_view::npos;
    size_t starN = 0;
    while (ni < n.size()) {
        bool step = false;
        size_t nextP = pi;
        if (pi < pat.size()) {
            const char32_t pc = pat[pi];
            if (pc == U'*') {
                starP = pi++;
                starN = ni;
                continue;
            }
            if (pc == U'?') {
                step = true;
                nextP = pi + 1;
            } else if (pc == U'#') {
                step = n[ni] >= U'0' && n[ni] <= U'9';
                nextP = pi + 1;
            } else if (pc == U'[') {
                bool hit = false;
                const size_t after = MatchList(pat, pi + 1, n[ni], hit);
                if (after == std::string_view::npos) return false;
                step = hit;
                nextP = after;
            } else {
                step = pc == n[ni];
                nextP = pi + 1;
            }
        }
        if (step) {
            pi = nextP;
            ++ni;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < pat.size() && pat[pi] == U'*') ++pi;
    return pi == pat.size();
}

}  // namespace zarvik

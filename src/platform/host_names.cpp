/*
 * Converts file names between the host's bytes and the UTF-8 text the program works with, compares
 * and matches them without regard to case, and makes up 8.3 short names. DecodeUtf8 carries most
 * of it: it steps over one code point or one stray byte at a time, so malformed names go through
 * the same loops as good ones. Both directions of the conversion ask StandsForHostByte, which
 * keeps them reversible. Comparing, hashing and globbing share NextFolded and so agree on which
 * characters are equal. AssignShortNames sorts names by their stems and numbers each group;
 * nothing is kept between calls.
 */
#include "platform/host_names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace zarvik::platform {

namespace {

// Above 0x10FFFF, the last code point, so it never equals a decoded character.
constexpr char32_t kInvalid = 0xFFFFFFFF;

bool IsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
// Changes ASCII letters only and asks no locale, so the bytes of a longer UTF-8 sequence pass
// unchanged.
char AsciiUpper(char c) { return IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters allowed in an 8.3 name besides letters and digits.
bool IsShortNameChar(char c) {
    if (IsAsciiUpper(c) || IsAsciiLower(c) || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating zero of its string, so a zero byte has to be turned away
    // by itself.
    return std::strchr("$%'-_@~`!(){}^#&", c) != nullptr && c != '\0';
}

}  // namespace

std::string WithLookAlikes(std::string_view shown) {
    static constexpr std::pair<char, char32_t> kLookAlikes[] = {
        {'\\', 0x2572}, {':', 0xA789}, {'*', 0x2217}, {'?', 0x0294},
        {'"', 0x02BA},  {'<', 0x02C2}, {'>', 0x02C3}, {'|', 0x01C0},
    };
    // Every stand-in begins with the byte 0xEF; most names hold none.
    if (shown.find('\xEF') == std::string_view::npos) return std::string(shown);
    std::string out;
    out.reserve(shown.size());
    for (size_t pos = 0; pos < shown.size();) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(shown, pos);
        char32_t drawn = 0;
        for (const auto& [c, lookAlike] : kLookAlikes)
            if (cp == kForbiddenBase + static_cast<unsigned char>(c)) drawn = lookAlike;
        if (drawn != 0)
            AppendUtf8(out, drawn);
        else
            out.append(shown.substr(start, pos - start));
    }
    return out;
}

std::string FromLookAlikes(std::string_view edited, std::string_view shown) {
    const std::string drawn = WithLookAlikes(shown);
    if (drawn == shown) return std::string(edited);
    // Each code point (or stray byte) of the shown text is drawn as one: the texts are held
    // as their pieces, and the drawn one's pieces stand in the shown one's places.
    const auto pieces = [](std::string_view text) {
        std::vector<std::string_view> out;
        for (size_t pos = 0; pos < text.size();) {
            const size_t start = pos;
            DecodeUtf8(text, pos);
            out.push_back(text.substr(start, pos - start));
        }
        return out;
    };
    // `was` and `seen` have the same number of pieces, since WithLookAlikes replaces one code
    // point by one; an index found in `seen` is therefore good in `was`.
    const std::vector<std::string_view> was = pieces(shown);
    const std::vector<std::string_view> seen = pieces(drawn);
    const std::vector<std::string_view> now = pieces(edited);
    size_t front = 0;
    while (front < seen.size() && front < now.size() && seen[front] == now[front]) ++front;
    size_t back = 0;
    // Both bounds leave out the front match, so no piece is counted twice. Going from "aa" to "a",
    // the front takes one piece and the back none, and the result is one "a".
    while (back < seen.size() - front && back < now.size() - front &&
           seen[seen.size() - 1 - back] == now[now.size() - 1 - back])
        ++back;
    std::string out;
    out.reserve(edited.size() + shown.size() - drawn.size());
    for (size_t i = 0; i < front; ++i) out.append(was[i]);
    for (size_t i = front; i < now.size() - back; ++i) out.append(now[i]);
    for (size_t i = was.size() - back; i < was.size(); ++i) out.append(was[i]);
    return out;
}

// The characters a host name may hold but a program name may not. HostNameToProgram and
// StandsForHostByte both ask here, so a character added to the list is mapped in both directions;
// kLookAlikes needs an entry for it too.
bool IsForbiddenNameChar(unsigned char c) {
    switch (c) {
        case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            return true;
        default:
            return false;
    }
}

// Decodes the code point at `pos` and moves `pos` past it; `pos` must be inside `s`. On malformed
// input it gives kInvalid and moves by exactly one byte, so a caller's loop always ends and can
// find the offending byte at the position it started from.
char32_t DecodeUtf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kInvalid;
    }
    // A sequence cut off by the end of the text counts as stray bytes: E2 82 alone gives kInvalid
    // twice, once for each byte.
    if (pos + len > s.size()) {
        ++pos;
        return kInvalid;
    }
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kInvalid;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past the last code point. C0 AF would decode
    // to 0x2F, below the minimum 0x80 for two bytes; accepted, it would be a second spelling of
    // '/' and would not come back as the same bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kInvalid;
    }
    pos += len;
    return cp;
}

// Writes the shortest form and checks nothing, so kInvalid must not get here. 0xA789 falls in the
// three-byte branch and becomes EA 9E 89.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

// The code points that ProgramNameToHost turns back into other bytes.
bool StandsForHostByte(char32_t cp) {
    // In this range only the places of forbidden characters count; the others are ordinary
    // characters and stay themselves in both directions.
    if (cp >= kForbiddenBase && cp < kForbiddenBase + 0x80) {
        return IsForbiddenNameChar(static_cast<unsigned char>(cp - kForbiddenBase));
    }
    // Starts at 0x80 because DecodeUtf8 never refuses an ASCII byte: only 0x80 to 0xFF can be
    // stray.
    return cp >= kRawByteBase + 0x80 && cp < kRawByteBase + 0x100;
}

}  // namespace

// Appends to `out` without clearing it, so a caller can build a path in one string. "a:b" becomes
// "a", the code point kForbiddenBase + 0x3A and "b"; a stray byte E9 becomes kRawByteBase + 0xE9.
// ProgramNameToHost turns both back.
void HostNameToProgram(std::string_view hostName, std::string& out) {
    // Most names are plain ASCII without forbidden characters: copy them as they are.
    bool plain = true;
    for (char c : hostName) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80 || IsForbiddenNameChar(u)) {
            plain = false;
            break;
        }
    }
    if (plain) {
        out.append(hostName);
        return;
    }
    size_t pos = 0;
    while (pos < hostName.size()) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(hostName, pos);
        if (cp == kInvalid) {
            // After kInvalid, `pos` is one past `start`, so this one byte is all there is to map.
            AppendUtf8(out, kRawByteBase + static_cast<unsigned char>(hostName[start]));
        } else if (cp < 0x80 && IsForbiddenNameChar(static_cast<unsigned char>(cp))) {
            AppendUtf8(out, kForbiddenBase + cp);
        } else if (StandsForHostByte(cp)) {
            // Kept as it is, this character would read back as the byte or forbidden
            // character it stands for, and two host files would share one name: its own
            // bytes are shown as stray bytes instead.
            for (size_t i = start; i < pos; ++i) {
                AppendUtf8(out, kRawByteBase + static_cast<unsigned char>(hostName[i]));
            }
        } else {
            out.append(hostName.substr(start, pos - start));
        }
    }
}

std::string HostNameToProgram(std::string_view hostName) {
    std::string out;
    out.reserve(hostName.size());
    HostNameToProgram(hostName, out);
    return out;
}

namespace {

// Rewrites a UTF-8 text code point by code point: `map` appends the replacement of one
// code point (given with its bytes) to the output.
template <class Map>
std::string MapCodePoints(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) {
        const size_t start = pos;
        const char32_t cp = DecodeUtf8(s, pos);
        map(cp, s.substr(start, pos - start), out);
    }
    return out;
}

bool IsAscii(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::string ProgramNameToHost(std::string_view name) {
    // Only code points beyond ASCII stand for other bytes: most names pass as they are (a
    // tree copy maps every file's name twice).
    if (IsAscii(name)) return std::string(name);
    return MapCodePoints(name, [](char32_t cp, std::string_view bytes, std::string& out) {
        if (!StandsForHostByte(cp)) {
            out.append(bytes);
        } else if (cp < kRawByteBase) {
            // The forbidden range lies below the raw byte range, so one comparison tells which
            // base to take off.
            out.push_back(static_cast<char>(cp - kForbiddenBase));
        } else {
            out.push_back(static_cast<char>(cp - kRawByteBase));
        }
    });
}

// Folds one code point to one code point from fixed ranges, without the locale; whatever lies
// outside them is returned unchanged. UpperName, the comparison, the hash and the glob all rest on
// it, so a change here changes which names count as the same.
char32_t FoldUpper(char32_t cp) {
    if (cp < 0x80) return (cp >= 'a' && cp <= 'z') ? cp - 32 : cp;
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;  // Latin-1
    if (cp == 0xFF) return 0x178;
    if (cp >= 0x100 && cp <= 0x17F) {  // Latin Extended-A: mostly even upper, odd lower
        // In these two stretches the parity is reversed, upper case being odd: 0x13A folds to
        // 0x139, while elsewhere in the block 0x101 folds to 0x100.
        if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) return (cp % 2 == 0) ? cp - 1 : cp;
        // Lower-case letters with no upper-case partner next to them; the parity rule would turn
        // them into unrelated letters.
        if (cp == 0x131 || cp == 0x138 || cp == 0x149 || cp == 0x17F) return cp;
        return (cp % 2 == 1) ? cp - 1 : cp;
    }
    // 0x3C2, the final sigma, is left out: 32 below it no letter is assigned.
    if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 32;  // Greek
    if (cp >= 0x430 && cp <= 0x44F) return cp - 32;                  // Cyrillic
    if (cp >= 0x450 && cp <= 0x45F) return cp - 80;
    return cp;
}

// Stray bytes are copied as they are, so a malformed name keeps them and only its valid characters
// are folded.
std::string UpperName(std::string_view name) {
    if (IsAscii(name)) {
        std::string out(name);
        for (char& c : out) c = AsciiUpper(c);
        return out;
    }
    return MapCodePoints(name, [](char32_t cp, std::string_view bytes, std::string& out) {
        if (cp == kInvalid) {
            out.append(bytes);
        } else {
            AppendUtf8(out, FoldUpper(cp));
        }
    });
}

namespace {

char32_t FoldedBeyondAscii(std::string_view s, size_t& pos) {
    const size_t start = pos;
    const char32_t cp = DecodeUtf8(s, pos);
    // The top bit keeps a stray byte apart from every code point: the lone byte E9 does not equal
    // the letter U+00E9.
    if (cp == kInvalid) return 0x80000000u | static_cast<unsigned char>(s[start]);
    return FoldUpper(cp);
}

// Next folded code point; invalid bytes compare as themselves. An ASCII character is its
// own code point, folded here without a call: names and paths are mostly ASCII, and a tree
// copy hashes every target's path.
inline char32_t NextFolded(std::string_view s, size_t& pos) {
    const auto c = static_cast<unsigned char>(s[pos]);
    if (c >= 0x80) return FoldedBeyondAscii(s, pos);
    ++pos;
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// Matches by code points with one remembered star instead of recursion. On a mismatch the last
// star takes one more character and matching resumes behind it; earlier stars need no second try.
// For "a*b" and "aXbYb", the star first takes "X" and "b" matches too early, with "Yb" left over;
// it then grows to "XbY" and the last "b" ends the match.
bool Glob(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0;
    size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size()) {
            size_t p2 = p;
            const char32_t pc = NextFolded(pattern, p2);
            if (pc == '*') {
                starP = p2;
                starN = n;
                p = p2;
                continue;
            }
            size_t n2 = n;
            const char32_t nc = NextFolded(name, n2);
            if (pc == '?' || pc == nc) {
                p = p2;
                n = n2;
                continue;
            }
        }
        // Reached on a mismatch or when the pattern has run out before the name; without a star to
        // widen, neither can be mended.
        if (starP == std::string_view::npos) return false;
        // Let the last star swallow one more character.
        size_t n2 = starN;
        NextFolded(name, n2);
        starN = n2;
        n = n2;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the name is used up, what is left of the pattern may only be stars, which match
    // nothing.
    return p == pattern.size();
}

}  // namespace

bool NamesEqualNoCase(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (NextFolded(a, i) != NextFolded(b, j)) return false;
    }
    // Both must be at their end, or a name would equal any longer one it begins.
    return i == a.size() && j == b.size();
}

// Takes its characters from NextFolded, as NamesEqualNoCase does, so names equal there have the
// same hash; the two must change together.
size_t HashNameNoCase(std::string_view name) {
    // FNV-1a over the folded code points.
    uint64_t hash = 14695981039346656037u;
    for (size_t i = 0; i < name.size();) {
        hash ^= NextFolded(name, i);
        hash *= 1099511628211u;
    }
    return static_cast<size_t>(hash);
}

// "*.*" counts as everything, names without a dot included, which Glob alone would not find.
bool PatternMatchesAll(std::string_view pattern) {
    return pattern.empty() || pattern == "*" || pattern == "*.*";
}

bool MatchPattern(std::string_view pattern, std::string_view name) {
    if (PatternMatchesAll(pattern)) return true;
    if (pattern.size() >= 2 && pattern.ends_with(".*")) {
        if (Glob(pattern, name)) return true;
        // "name.*" also finds "name" without an extension.
        return name.find('.') == std::string_view::npos && Glob(pattern.substr(0, pattern.size() - 2), name);
    }
    // A closing dot asks for names without an extension: "*." finds "Makefile" but not "a.txt".
    if (pattern.ends_with('.')) {
        return name.find('.') == std::string_view::npos && Glob(pattern.substr(0, pattern.size() - 1), name);
    }
    return Glob(pattern, name);
}

// Tells whether a name already fits 8.3: one to eight characters, then at most one dot followed by
// one to three. Each part must be in a single case, though the two may differ: "README.txt" fits,
// "ReadMe.txt" does not. Spaces and characters beyond ASCII do not fit.
bool IsShortNameForm(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.find('.') != std::string_view::npos)) return false;
    auto singleCase = [](std::string_view part) {
        bool upper = false, lower = false;
        for (char c : part) {
            if (!IsShortNameChar(c)) return false;
            upper |= IsAsciiUpper(c);
            lower |= IsAsciiLower(c);
        }
        return !(upper && lower);
    };
    return singleCase(base) && singleCase(ext);
}

namespace {

// The 8.3 stem of a long name: up to six cleaned characters of the base and three of
// the extension, upper case.
struct Stem {
    // The lengths say how much is used; the arrays are not read as terminated strings.
    std::array<char, 7> Base{};
    std::array<char, 4> Ext{};
    uint8_t BaseLen = 0;
    uint8_t ExtLen = 0;
};

char ShortNameChar(char32_t cp) {
    // Has to come before the cast, which would cut a larger code point down to some unrelated
    // character.
    if (cp >= 0x80 || cp == kInvalid) return '_';
    const char c = AsciiUpper(static_cast<char>(cp));
    return IsShortNameChar(c) ? c : '_';
}

// Spaces, and dots in the base, are dropped without counting toward the six: "my long.file.txt"
// gives MYLONG and TXT. A name made only of dots and spaces leaves an empty base, which
// AssignShortNames handles by the hash.
Stem MakeStem(std::string_view name) {
    Stem s;
    size_t lastDot = name.rfind('.');
    if (lastDot == 0) lastDot = std::string_view::npos;  // ".profile" has no extension
    const std::string_view base = name.substr(0, lastDot);
    size_t pos = 0;
    while (pos < base.size() && s.BaseLen < 6) {
        const char32_t cp = DecodeUtf8(base, pos);
        if (cp == ' ' || cp == '.') continue;
        s.Base[s.BaseLen++] = ShortNameChar(cp);
    }
    if (lastDot != std::string_view::npos) {
        const std::string_view ext = name.substr(lastDot + 1);
        pos = 0;
        while (pos < ext.size() && s.ExtLen < 3) {
            const char32_t cp = DecodeUtf8(ext, pos);
            if (cp == ' ') continue;
            s.Ext[s.ExtLen++] = ShortNameChar(cp);
        }
    }
    return s;
}

// Orders by base, then extension; 0 means both are equal, which is how AssignShortNames recognises
// a group.
int CompareStems(const Stem& a, const Stem& b) {
    const std::string_view ab(a.Base.data(), a.BaseLen), bb(b.Base.data(), b.BaseLen);
    if (int c = ab.compare(bb)) return c;
    return std::string_view(a.Ext.data(), a.ExtLen).compare(std::string_view(b.Ext.data(), b.ExtLen));
}

// FNV-1a over the bytes, its two halves folded into 16 bits to give four hex digits. Case counts
// here, so "Readme" and "README" usually get different digits.
uint16_t NameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<uint16_t>((h >> 16) ^ (h & 0xFFFF));
}

// Folds with AsciiUpper just as NoCaseEqual does; the set needs equal names to have equal hashes.
struct NoCaseHash {
    size_t operator()(std::string_view s) const {
        size_t h = 1469598103934665603ull;
        for (char c : s) h = (h ^ static_cast<unsigned char>(AsciiUpper(c))) * 1099511628211ull;
        return h;
    }
};
struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
        }
        return true;
    }
};

// Builds PREFIX~n.EXT and shortens the prefix so that the part before the dot stays within eight
// characters: MYLONG with 1 gives MYLONG~1, with 12 it gives MYLON~12. `out` is overwritten, so it
// can be called again on the same string until a name is free.
void BuildCandidate(std::string& out, std::string_view prefix, unsigned n, const Stem& stem) {
    char digits[12];
    int len = 0;
    for (unsigned v = n; v > 0 || len == 0; v /= 10) digits[len++] = static_cast<char>('0' + v % 10);
    const size_t room = 8 - 1 - static_cast<size_t>(len);
    out.assign(prefix.substr(0, std::min(prefix.size(), room)));
    out.push_back('~');
    while (len > 0) out.push_back(digits[--len]);
    if (stem.ExtLen > 0) {
        out.push_back('.');
        out.append(stem.Ext.data(), stem.ExtLen);
    }
}

}  // namespace

// Gives each job a short name that differs, ASCII case aside, from those in `taken` and from the
// others given here. Each ShortName must point to a string of its own.
void AssignShortNames(std::vector<ShortNameJob>& jobs, const std::vector<std::string>& taken,
                      const std::function<void()>& meanwhile) {
    if (jobs.empty()) return;
    std::vector<Stem> stems(jobs.size());
    std::vector<uint32_t> order(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        stems[i] = MakeStem(jobs[i].LongName);
        order[i] = static_cast<uint32_t>(i);
    }
    // The order brings equal stems together and makes the numbering follow the long names, not the
    // order in which the jobs came in.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (int c = CompareStems(stems[a], stems[b])) return c < 0;
        return jobs[a].LongName < jobs[b].LongName;
    });

    // Holds views, not copies: they point into `taken` and into the finished short names. None of
    // these strings may be changed or moved until the function returns, also not by `meanwhile`.
    std::unordered_set<std::string_view, NoCaseHash, NoCaseEqual> used;
    used.reserve(jobs.size() + taken.size());
    for (const auto& t : taken) used.insert(t);

    size_t groupStart = 0;
    unsigned counter = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // Runs once per 4096 names, first at the 4096th, so shorter lists never call it; it may be
        // left empty.
        if ((k & 4095U) == 4095U && meanwhile) meanwhile();
        const uint32_t i = order[k];
        if (k == 0 || CompareStems(stems[order[groupStart]], stems[i]) != 0) {
            groupStart = k;
            counter = 0;
        }
        const Stem& stem = stems[i];
        std::string& out = *jobs[i].ShortName;
        const std::string_view base(stem.Base.data(), stem.BaseLen);
        bool done = false;
        // The first four names of a stem get NAME~1 .. NAME~4.
        while (!done && counter < 4 && !base.empty()) {
            // The counter moves on even when the candidate is in use, so a taken name uses up one
            // of the four numbers: with REPORT~2.TXT taken, the second name of that stem gets ~3.
            BuildCandidate(out, base, ++counter, stem);
            done = used.insert(out).second;
        }
        if (done) continue;
        // Then two characters of the stem and a hash of the long name.
        static constexpr char kHex[] = "0123456789ABCDEF";
        const uint16_t h = NameHash(jobs[i].LongName);
        // Two characters and four hex digits make six, just what fits before "~1". An empty base
        // leaves only the digits.
        std::string prefix(base.substr(0, std::min<size_t>(2, base.size())));
        for (int shift = 12; shift >= 0; shift -= 4) prefix.push_back(kHex[(h >> shift) & 0xF]);
        for (unsigned n = 1; !done; ++n) {
            BuildCandidate(out, prefix, n, stem);
            // A refused insert stores no view, so `out` may be rebuilt; after an accepted one the
            // loop ends and `out` is left alone.
            done = used.insert(out).second;
        }
    }
}

}  // namespace zarvik::platform

#pragma once
// Name conversions between the host's file names and the names the program shows:
// UTF-8 inside, case-insensitive comparison, find patterns and 8.3 short names.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::platform {

// Host names may hold characters Windows forbids in names and bytes that are not UTF-8.
// Each such character c becomes U+F000 + c and each stray byte b becomes U+F700 + b
// (private-use code points), so every host file stays reachable under its shown name. A
// host name that holds one of those code points itself shows its bytes as stray bytes,
// so that no two host names are shown alike.
inline constexpr char32_t kForbiddenBase = 0xF000;
inline constexpr char32_t kRawByteBase = 0xF700;

bool IsForbiddenNameChar(unsigned char c);
// Appends the shown form of a host name to `out`.
void HostNameToProgram(std::string_view hostName, std::string& out);
std::string HostNameToProgram(std::string_view hostName);
// The host bytes of a shown name (the inverse of HostNameToProgram).
std::string ProgramNameToHost(std::string_view name);

// The shown name as it is drawn: each stand-in of a forbidden character becomes a visible
// character that looks like it (U+02BA for '"', U+A789 for ':', ...), which fonts have and
// private-use code points they lack. For drawing only; the name itself keeps its stand-ins.
std::string WithLookAlikes(std::string_view shown);
// The way back for a drawn text the user edited: `edited` began as WithLookAlikes(`shown`).
// What the edit left as it was keeps the stand-ins of `shown`; what was typed is taken as typed
// (a look-alike typed is that character itself), so that no name is mistaken for another.
std::string FromLookAlikes(std::string_view edited, std::string_view shown);

// Decodes one UTF-8 code point at `pos` and advances it; an invalid byte gives
// 0xFFFFFFFF and advances by one.
char32_t DecodeUtf8(std::string_view s, size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

// Simple upper-case mapping for Latin, Greek and Cyrillic letters.
char32_t FoldUpper(char32_t cp);
std::string UpperName(std::string_view name);
bool NamesEqualNoCase(std::string_view a, std::string_view b);
// A hash under which names NamesEqualNoCase takes for one are alike.
size_t HashNameNoCase(std::string_view name);

// Windows find-pattern matching: "*" and "?", case-insensitive; "*.*" matches every
// name, a trailing ".*" also matches names without an extension, and a trailing "."
// matches only names without a dot.
bool MatchPattern(std::string_view pattern, std::string_view name);
bool PatternMatchesAll(std::string_view pattern);

// True when the name needs no separate short name: a valid 8.3 name whose base and
// extension are each in a single case.
bool IsShortNameForm(std::string_view name);

// One name of a directory that needs a generated short name, and where to put it.
struct ShortNameJob {
    std::string_view LongName;
    std::string* ShortName;
};
// Gives every job a short name: NAME~1 .. NAME~4 in the order of the sorted long names
// of the same stem, then a hash form (NA1B2C~1), never one of `taken` (the directory's
// real 8.3 names that hold a "~"; compared without case). The result depends only on
// the set of names, so repeated reads of a directory give the same short names.
// `meanwhile`, when given, runs now and then while a long list is worked through.
void AssignShortNames(std::vector<ShortNameJob>& jobs, const std::vector<std::string>& taken,
                      const std::function<void()>& meanwhile = nullptr);

}  // namespace zarvik::platform

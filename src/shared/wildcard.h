#pragma once
// The one wildcard matcher of the program: selection patterns, the file filter and every
// other place that matches names against "*", "?", "#" and character lists.
#include <string_view>

namespace zarvik {

// True when the whole name matches the pattern, compared in upper case (as names are
// compared everywhere): "*" any run of characters (none included), "?" any one character,
// "#" one decimal digit, "[list]" one character of the list and "[!list]" one character not
// in it, where a list may hold ranges ("a-f"). Every other character, the period included,
// matches only itself. Characters are whole UTF-8 sequences. A "[" without its "]" matches
// nothing, as a malformed pattern should select nothing rather than everything.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace zarvik

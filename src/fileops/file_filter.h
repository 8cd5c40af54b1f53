#pragma once
// The file filter language: one line of tokens that decides which files the listings show
// and the work lists collect while the filter box is ticked. Directories are never tested.
#include <string_view>

namespace zarvik {

struct App;

// True when the file at path (its full path) passes the filter. An empty filter passes
// every file; a filter of blanks passes none. The tokens apply in order and the last one
// that applies decides: a name pattern ("!" before it: a hit excludes), ">N" and "<N" on
// the size, "/" and attribute letters (upper case: set, lower case: clear). Size and
// attribute tokens look the file up; a file that is not found is reported in a message box
// and tested as 0 bytes without attributes.
bool MatchesFilter(App& app, std::string_view path, std::string_view filter);
// The same test on facts given instead of looked up: the name, the size and the attribute
// letters ("RHSA" ...).
bool MatchesFilterFacts(std::string_view name, double size, std::string_view attributeLetters, std::string_view filter);

}  // namespace zarvik

#pragma once
// Searching the active side by name: the paths, or an archive's members, that match a
// wildcard pattern, and the names whose long form differs from their 8.3 short form. Both
// report in the output list and change no file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// "*!HuntPattern": the pattern from the command's argument or the standard requester.
void HuntPattern(App& app);

// The 8.3 form of a path (at least of its last component), or the path itself when it has
// none.
using ShortPathSource = std::function<std::string(const std::string& path)>;

// "*!FindLongNames": one line "path  ./.  SHORT" for each entry of the selection whose short
// name differs from its long one.
void FindLongNames(App& app, const ShortPathSource& shortPath);

// The short names as the file system gives them, each directory read once.
ShortPathSource SystemShortPaths();

// The pattern as it is matched: "*\" in front unless it begins with "*", so that a plain
// name matches any path component that begins with it.
std::string PrefixedHuntPattern(std::string_view pattern);

// A path cut into output-list lines of at most `width` characters, each continuation
// behind three blanks. A width below 4 is taken as 4, since with less the continuation
// would never get shorter.
std::vector<std::string> HuntResultLines(std::string_view path, int32_t width);

}  // namespace zarvik

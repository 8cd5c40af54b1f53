#pragma once
// Path texts in their Windows form: joining, parents, last components, separators, and
// the registry key names of path placeholders.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

// The name alone when it is absolute (begins with "\\" or has ":\" as its second and third
// characters); else directory and name with exactly one "\" between them, none added after
// an empty directory or one that ends with "\".
std::string JoinPath(std::string_view directory, std::string_view name);

// The parent: "C:\a\b" -> "C:\a"; "C:\a", "C:\a\" and "C:\" -> "C:\";
// "\\srv\share\dir" -> "\\srv\share" -> "\\srv", which stays; the final character is never
// taken as a separator.
std::string ParentPath(std::string_view path);

// The part after the last "\"; a text without "\" unchanged.
std::string FileNamePart(std::string_view path);

std::string SlashToBackslash(std::string_view text);
std::string BackslashToSlash(std::string_view text);

// The text before the first separator, or the whole text without one.
std::string TextBefore(std::string_view text, std::string_view separator);

// With a "*" in the pattern: before and after become the texts around the first "*".
// Without one both stay as they are.
void SplitAtStar(std::string_view pattern, std::string& before, std::string& after);

// -1 when the key is longer than the root name and begins with it in any case; the root
// name and the one separator after it are then removed from the key. Else 0, key unchanged.
int16_t StripKeyPrefix(std::string_view rootName, std::string& key);

}  // namespace zarvik

#pragma once
// Path texts in their Windows form: joining, parents, last components, separators, and
// the registry key names of path placeholders.
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

struct App;

// The name alone when it is absolute (begins with "\\" or has ":\" as its second and third
// characters); else directory and name with exactly one "\" between them, none added after
// an empty directory or one that ends with "\".
std::string JoinPath(std::string_view directory, std::string_view name);
// JoinPath written into `out`, which keeps its room (a walk joins a name for every entry);
// `out` is neither of the two texts joined.
void JoinPathInto(std::string& out, std::string_view directory, std::string_view name);

// The parent: "C:\a\b" -> "C:\a"; "C:\a", "C:\a\" and "C:\" -> "C:\";
// "\\srv\share\dir" -> "\\srv\share" -> "\\srv", which stays; the final character is never
// taken as a separator.
std::string ParentPath(std::string_view path);

// The part after the last "\"; a text without "\" unchanged.
std::string FileNamePart(std::string_view path);
// The same part, without a copy: it lies in `path`.
std::string_view FileNameIn(std::string_view path);
// A drive row's root: one byte, a colon and a backslash ("C:\"); the rows the drives
// themselves make, as against the folders a user added.
bool IsDriveRowRoot(std::string_view root);
// A path that names a drive alone, with or without its backslash ("C:", "C:\").
bool IsDriveAlone(std::string_view path);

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

// ---- Placeholders and file access ----------------------------------------------------

// A path with its placeholder head expanded: "*ENV_name:\tail" (an environment variable),
// "*REG_key|value:\tail" (a registry value), "ZARVIK:\tail" (the program directory), or
// the name of a drive-table row, bracketed or not ("BACKUP:\tail"); also a stored user
// path "path>name" whose path is reachable. A value that is not reachable leaves the text
// as it was. A final "\" goes, except from a drive root.
std::string ResolvePath(App& app, std::string_view path);

// Whether two paths that are equal without regard to case name one folder: a path typed in
// another case leads to it, but the host may hold two folders whose names differ only in
// case.
bool SameFolderPath(std::string_view a, std::string_view b);

// -1 when the resolved path names at least one existing file (wildcards allowed;
// directories do not count), else 0.
int16_t FileExists(App& app, std::string_view path);

// Makes the path current: its drive root first, then the path itself, each step's failure
// ignored.
void ChangeDirectory(std::string_view path);

// Appended to a registry placeholder's answer when its key ended with "_".
inline constexpr std::string_view kRegistryEndMark = "\xC3\xBF";  // character 255

// The registry value named by "root\\subkey|value name" (no "|": the key's default value).
// Mode "r" gives the value's bytes as a number, the first byte lowest, in number text; any
// other mode the value's text. A key ending in "_" loses it and the answer gets the end
// mark. "<not available>" when nothing can be read.
std::string RegistryPlaceholder(std::string_view mode, std::string& key);

// The text of a registry value, "" when the root is unknown or nothing was read.
std::string ReadRegistryValue(std::string key, std::string_view valueName);

}  // namespace zarvik

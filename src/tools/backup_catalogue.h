#pragma once
// Backup catalogue files ("<CPBackup Dir>" file type): the backup's name and the tree of its
// directories and files, as lines of the output list.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

// The lines for the catalogue's bytes: "Backup Name: " and the name, a blank line, then a
// line per directory ("   (DIR)" behind it) and per file, four blanks further in for each
// open directory. Nothing for bytes that do not begin with "PC".
std::optional<std::vector<std::string>> CatalogueLines(std::string_view bytes);

}  // namespace zarvik

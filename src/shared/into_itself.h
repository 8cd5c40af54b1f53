#pragma once
// A folder is never copied, moved or packed into itself: its copy would land in the tree
// that is being read, and be read and copied again.
#include <string_view>

namespace zarvik {

struct App;

inline constexpr std::string_view kTextIntoItself =
    "You are trying to copy a directory into itself.\rDirectory will be skipped.";

// True, after telling the user, when `destination` (where it does not exist yet, its nearest
// existing folder) or a folder above it is `folder` or one of the folders below it, however
// it is reached there: a link, another drive letter or a bind mount. A destination that is
// the folder itself is not inside it: copying a folder onto itself is asked about file by file.
bool RefuseIntoItself(App& app, std::string_view folder, std::string_view destination);

}  // namespace zarvik

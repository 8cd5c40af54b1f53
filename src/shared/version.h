#pragma once
#include <string_view>

namespace zarvik {

// The version text of the splash window and the main window's caption.
inline constexpr std::string_view VersionCaption = "Zarvik 2.72a";

}  // namespace zarvik

#pragma once
// Counting and cutting UTF-8 text by characters rather than bytes.
#include <cstddef>
#include <string_view>

namespace zarvik {

// The characters of the text.
size_t Utf8Length(std::string_view text);
// The byte length of the text's first `count` characters (all of it when it is shorter).
size_t Utf8Prefix(std::string_view text, size_t count);

}  // namespace zarvik

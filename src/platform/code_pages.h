#pragma once
// Names and texts written in a code page other than UTF-8, read through the system's
// converter (the C library's iconv).
#include <optional>
#include <string>
#include <string_view>

namespace zarvik::platform {

// The bytes read in the code page (the converter's name for it, such as "CP932") as UTF-8;
// nullopt when the converter does not know the code page or the bytes are no text in it.
std::optional<std::string> CodePageToUtf8(std::string_view bytes, const char* codePage);

}  // namespace zarvik::platform

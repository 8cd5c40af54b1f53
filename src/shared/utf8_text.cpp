/*
 * Counts and cuts UTF-8 by skipping continuation bytes (10xxxxxx); the text is not validated, so a
 * lead byte without its continuation still counts as one character.
 */
#include "shared/utf8_text.h"

namespace zarvik {

namespace {

bool Continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

size_t Utf8Length(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!Continues(c)) ++n;
    return n;
}

size_t Utf8Prefix(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) {
        ++pos;
        while (pos < text.size() && Continues(text[pos])) ++pos;
    }
    return pos;
}

}  // namespace zarvik

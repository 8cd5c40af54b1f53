/*
 * Converts a whole text to UTF-8 in one iconv call, with the output buffer sized beforehand for
 * the worst case.
 */
#include "platform/code_pages.h"

#include <iconv.h>

#include <cstdint>

namespace zarvik::platform {

std::optional<std::string> CodePageToUtf8(std::string_view bytes, const char* codePage) {
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1))) return std::nullopt;
    std::string in(bytes);
    // No character of a code page takes more than four bytes in UTF-8.
    std::string out(bytes.size() * 4 + 4, '\0');
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    // iconv reports -1 for an invalid or cut-off character, so a text that is only partly
    // convertible yields nothing.
    if (done == static_cast<size_t>(-1) || fromLeft != 0) return std::nullopt;
    out.resize(out.size() - toLeft);
    return out;
}

}  // namespace zarvik::platform

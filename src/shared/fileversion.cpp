/*
 * Reads the version text of a program file through a ByteReader over the open file, and joins the
 * four parts of an on-disk size that the companion library returns.
 */
#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/fileinfo.h"

namespace zarvik {

void GetVersionString(std::string_view path, FileVersionResult& result) {
    result.Found = 0;
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return;
    ByteReader read = [&file](uint64_t offset, std::span<uint8_t> out) {
        if (offset > static_cast<uint64_t>(INT64_MAX) || !file.Seek(static_cast<int64_t>(offset))) return false;
        // A short read counts as a failure, as ByteReader requires.
        return file.Read(out.data(), out.size()) == static_cast<int64_t>(out.size());
    };
    auto block = ReadVersionResource(read);
    if (!block) return;
    // Version blocks of this system are always the NT family's UTF-16 ones.
    FindVersionText(*block, true, result);
}

double CompressedSize(const companion::Companion& library, std::string_view path) {
    int32_t a = 0, b = 0, c = 0;
    const int32_t r = library.MyGetCompressedSize(path, a, b, c);
    if (r == 65535 && c == 65535) return 0;
    auto quarter = [](int32_t v) { return static_cast<double>(static_cast<uint32_t>(v) & 0xFFFFu); };
    // Each part holds 16 bits, a the highest and r the lowest: c = 1 and r = 2 give 65538.
    return ((quarter(a) * 65536 + quarter(b)) * 65536 + quarter(c)) * 65536 + quarter(r);
}

}  // namespace zarvik

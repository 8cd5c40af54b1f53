#include "platform/filesystem.h"
#include "shared/fileinfo.h"

namespace zarvik {

void GetVersionString(std::string_view path, FileVersionResult& result) {
    result.Found = 0;
    platform::File file;
    if (!file.Open(path, platform::File::Mode::Read)) return;
    ByteReader read = [&file](uint64_t offset, std::span<uint8_t> out) {
        if (offset > static_cast<uint64_t>(INT64_MAX) || !file.Seek(static_cast<int64_t>(offset))) return false;
        return file.Read(out.data(), out.size()) == static_cast<int64_t>(out.size());
    };
    auto block = ReadVersionResource(read);
    if (!block) return;
    // Version blocks of this system are always the NT family's UTF-16 ones.
    FindVersionText(*block, true, result);
}

}  // namespace zarvik

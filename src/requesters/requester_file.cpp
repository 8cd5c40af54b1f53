#include "platform/filesystem.h"
#include "requesters/requester_reader.h"
#include "shared/textfile.h"

namespace zarvik::requesters {

std::optional<std::vector<std::string>> ReadRequesterFileLines(std::string_view path) {
    // A requester file is a few kilobytes; anything far larger is not one, and is not read
    // into memory whole.
    const auto info = platform::GetFileInfo(path);
    if (!info || (info->Attributes & platform::kAttrDirectory) != 0 || info->Size > kMaxRequesterFileSize) {
        return std::nullopt;
    }
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes || bytes->size() > kMaxRequesterFileSize) return std::nullopt;
    return DecodeTextLines(*bytes);
}

}  // namespace zarvik::requesters

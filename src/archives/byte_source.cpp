#include "archives/byte_source.h"

#include <algorithm>
#include <cstring>

namespace zarvik {

size_t MemorySource::ReadAt(int64_t position, void* buffer, size_t bytes) {
    // A read of nothing may name no buffer at all (the data of an empty vector).
    if (position < 0 || position >= Size() || bytes == 0) return 0;
    const size_t n = std::min(bytes, bytes_.size() - static_cast<size_t>(position));
    std::memcpy(buffer, bytes_.data() + position, n);
    return n;
}

bool FileSource::Open(std::string_view windowsPath) {
    if (!file_.Open(windowsPath, platform::File::Mode::Read)) return false;
    size_ = std::max<int64_t>(file_.Size(), 0);
    return true;
}

size_t FileSource::ReadAt(int64_t position, void* buffer, size_t bytes) {
    constexpr size_t kBlock = 64 * 1024;
    if (position < 0 || position >= size_) return 0;
    if (bytes > kBlock / 2) return ReadDirect(position, buffer, bytes);
    const auto inBlock = [&] {
        return position >= blockStart_ && position + static_cast<int64_t>(bytes) <=
                                               blockStart_ + static_cast<int64_t>(block_.size());
    };
    if (!inBlock()) {
        block_.resize(kBlock);
        block_.resize(ReadDirect(position, block_.data(), kBlock));
        blockStart_ = position;
    }
    const size_t from = static_cast<size_t>(position - blockStart_);
    const size_t n = std::min(bytes, block_.size() - std::min(from, block_.size()));
    std::memcpy(buffer, block_.data() + from, n);
    return n;
}

size_t FileSource::ReadDirect(int64_t position, void* buffer, size_t bytes) {
    // One call a block: a listing reads the whole archive, and a seek before each read had
    // doubled its calls.
    const int64_t n = file_.ReadAt(position, buffer, bytes);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace zarvik

#include "archives/byte_source.h"

#include <algorithm>
#include <cstring>

namespace zarvik {

size_t MemorySource::ReadAt(int64_t position, void* buffer, size_t bytes) {
    if (position < 0 || position >= Size()) return 0;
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
    if (position < 0 || position >= size_ || !file_.Seek(position)) return 0;
    size_t done = 0;
    while (done < bytes) {
        const int64_t n = file_.Read(static_cast<char*>(buffer) + done, bytes - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace zarvik

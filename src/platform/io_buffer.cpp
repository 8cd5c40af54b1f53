#include "platform/io_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace zarvik::platform {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below this a huge page would hold mostly nothing, and the heap gives the room again
// without new page faults.
constexpr size_t kHugeFrom = size_t{256} << 10;
constexpr std::align_val_t kPageAlignment{4096};

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

IoBuffer::IoBuffer(size_t bytes) : size_(bytes) {
    if (bytes == 0) return;
    if (bytes < kHugeFrom || !kLargeIoBuffersMapped) {
        data_ = static_cast<uint8_t*>(::operator new(bytes, kPageAlignment));
        return;
    }
    mapped_ = RoundUp(bytes, kHugePage);
    // A huge page needs a start on its own boundary: map one more and give back the slack on
    // both sides.
    void* raw = ::mmap(nullptr, mapped_ + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = RoundUp(start, kHugePage);
    if (aligned > start) ::munmap(raw, aligned - start);
    if (const size_t after = start + kHugePage - aligned; after > 0)
        ::munmap(reinterpret_cast<void*>(aligned + mapped_), after);
    data_ = reinterpret_cast<uint8_t*>(aligned);
    // Only advice: where the system keeps no huge pages the buffer is made of small ones.
    ::madvise(data_, mapped_, MADV_HUGEPAGE);
}

void IoBuffer::Free() {
    if (data_ == nullptr) return;
    if (mapped_ == 0) {
        ::operator delete(data_, kPageAlignment);
    } else {
        ::munmap(data_, mapped_);
    }
}

IoBuffer::~IoBuffer() { Free(); }

IoBuffer::IoBuffer(IoBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

IoBuffer& IoBuffer::operator=(IoBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

IoBuffer ReadRoom(int64_t size, size_t block) {
    constexpr size_t kUnsizedBlock = size_t{1} << 16;
    return IoBuffer(size <= 0 ? kUnsizedBlock : std::min(static_cast<size_t>(size) + 1, block));
}

void AdviseHugePages(void* p, size_t bytes) {
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t from = RoundUp(start, kHugePage);
    const uintptr_t to = (start + bytes) / kHugePage * kHugePage;
    if (p != nullptr && to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace zarvik::platform

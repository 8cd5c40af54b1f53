#pragma once
// Room for a file's runs of reads. It starts on a page, so the system's copy into it and a
// scan over it run on whole cache lines (the heap's large blocks start 16 bytes into a page,
// which cost a search of a large file a tenth of its time). A large one lies on huge pages
// where the system gives them, so that filling it costs one page fault instead of one per
// 4 KiB; a small one comes from the heap, whose pages are already there when a loop over many
// files takes one for each. Its bytes are not set: only what a read puts there is there.
#include <cstddef>
#include <cstdint>

namespace zarvik::platform {

// Under AddressSanitizer every buffer comes from the heap, where a read or write past its end
// meets a poisoned zone; in a mapping rounded up to 2 MiB it would go unseen.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kLargeIoBuffersMapped = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kLargeIoBuffersMapped = false;
#else
inline constexpr bool kLargeIoBuffersMapped = true;
#endif
#else
inline constexpr bool kLargeIoBuffersMapped = true;
#endif

class IoBuffer {
public:
    IoBuffer() = default;
    // Throws std::bad_alloc where the system has no room.
    explicit IoBuffer(size_t bytes);
    ~IoBuffer();
    IoBuffer(IoBuffer&& other) noexcept;
    IoBuffer& operator=(IoBuffer&& other) noexcept;
    IoBuffer(const IoBuffer&) = delete;
    IoBuffer& operator=(const IoBuffer&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    void Free();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    // What is mapped from data_ on (the size rounded up to whole huge pages); 0 for room from
    // the heap.
    size_t mapped_ = 0;
};

// Room to read a file of `size` bytes in blocks of at most `block`: a smaller file takes room
// for itself and a byte more, to see its end in one read; one that tells no size (0 or less:
// a pipe, a file of /proc) is read in blocks of 64 KiB.
IoBuffer ReadRoom(int64_t size, size_t block);

// Asks for huge pages under the whole 2 MiB stretches of [p, p + bytes): for a large table
// filled from its start, one page fault for each 2 MiB instead of one for each 4 KiB. Only
// advice, and only for room this process owns.
void AdviseHugePages(void* p, size_t bytes);

}  // namespace zarvik::platform

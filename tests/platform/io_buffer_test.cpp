#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/io_buffer.h"

namespace zarvik::platform {
namespace {

size_t Page() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

// Whether every page of [p, p + n) is mapped: mincore fails with ENOMEM on a hole.
bool Mapped(const uint8_t* p, size_t n) {
    std::vector<unsigned char> pages((n + Page() - 1) / Page());
    return ::mincore(const_cast<uint8_t*>(p), n, pages.data()) == 0;
}

TEST(IoBuffer, StartsOnAPageAndHoldsEveryByteItWasAskedFor) {
    // Below and above the size from which huge pages are asked for, and not whole pages.
    for (const size_t bytes : {size_t{1}, size_t{4097}, size_t{256} << 10, (size_t{512} << 10) + 3, size_t{3} << 20}) {
        SCOPED_TRACE(bytes);
        IoBuffer buffer(bytes);
        ASSERT_NE(buffer.Data(), nullptr);
        EXPECT_EQ(buffer.Size(), bytes);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % Page(), 0u);
        for (size_t at = 0; at < bytes; at += 4093) buffer.Data()[at] = static_cast<uint8_t>(at);
        buffer.Data()[bytes - 1] = 0x5a;
        for (size_t at = 0; at + 1 < bytes; at += 4093) EXPECT_EQ(buffer.Data()[at], static_cast<uint8_t>(at));
        EXPECT_EQ(buffer.Data()[bytes - 1], 0x5a);
    }
}

TEST(IoBuffer, GivesItsRoomBackOnceAndMovesWithoutCopying) {
    IoBuffer empty(0);
    EXPECT_EQ(empty.Data(), nullptr);
    IoBuffer small(4096);
    small = IoBuffer(64);  // from the heap, given back to it
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small.Data()) % Page(), 0u);

    IoBuffer first(size_t{512} << 10);
    uint8_t* const data = first.Data();
    data[0] = 7;
    IoBuffer second(std::move(first));
    EXPECT_EQ(first.Data(), nullptr);
    EXPECT_EQ(second.Data(), data);
    EXPECT_EQ(second.Data()[0], 7);

    IoBuffer third(size_t{3} << 20);
    uint8_t* const other = third.Data();
    third = std::move(second);  // the one it held goes
    EXPECT_EQ(third.Data(), data);
    EXPECT_FALSE(Mapped(other, size_t{3} << 20));
    ASSERT_TRUE(Mapped(data, size_t{512} << 10));
    { IoBuffer gone(std::move(third)); }
    EXPECT_FALSE(Mapped(data, size_t{512} << 10));
}

}  // namespace
}  // namespace zarvik::platform

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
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

// The flags the kernel keeps for the mapping that holds `p` ("hg": huge pages asked for).
std::string MappingFlags(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<uintptr_t>(p);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' ')) {
            inside = from <= at && at < to;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line.substr(8) + " ";
        }
    }
    return "";
}

bool HugePagesKnown() { return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"); }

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
    if (kLargeIoBuffersMapped) {
        EXPECT_FALSE(Mapped(other, size_t{3} << 20));
    }
    ASSERT_TRUE(Mapped(data, size_t{512} << 10));
    { IoBuffer gone(std::move(third)); }
    // Heap blocks (all of them under AddressSanitizer) stay in the heap's pages when freed.
    if (kLargeIoBuffersMapped) {
        EXPECT_FALSE(Mapped(data, size_t{512} << 10));
    }
}

TEST(IoBuffer, ReadRoomFitsTheFileOrTheBlock) {
    const size_t block = size_t{1} << 20;
    const struct {
        int64_t size;
        size_t room;
    } cases[] = {{0, 65536}, {-1, 65536}, {10, 11}, {int64_t{1} << 20, block}, {(int64_t{1} << 20) - 1, block},
                 {int64_t{5} << 30, block}};
    for (const auto& c : cases) EXPECT_EQ(ReadRoom(c.size, block).Size(), c.room) << c.size;
}

TEST(IoBuffer, HugePagesAreAskedForWhereTheyFit) {
    if (!HugePagesKnown()) GTEST_SKIP() << "this kernel has no transparent huge pages";
    const IoBuffer large(size_t{512} << 10);
    if (kLargeIoBuffersMapped) {
        EXPECT_NE(MappingFlags(large.Data()).find(" hg "), std::string::npos);
    }

    // A table of the heap's: the advice covers the whole 2 MiB stretches inside it, and only them.
    const size_t huge = size_t{2} << 20;
    void* raw = ::mmap(nullptr, 4 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(raw, MAP_FAILED);
    auto* const base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw) + huge - 1) / huge * huge);
    uint8_t* const table = base + 4096;  // as a table starts, off a boundary
    AdviseHugePages(table, 2 * huge);
    EXPECT_EQ(MappingFlags(table).find(" hg "), std::string::npos);  // the stretch it starts in is not whole
    EXPECT_NE(MappingFlags(base + huge).find(" hg "), std::string::npos);
    EXPECT_EQ(MappingFlags(base + 2 * huge).find(" hg "), std::string::npos);  // nor the one it ends in
    AdviseHugePages(table, huge);  // no whole stretch: nothing to ask for
    AdviseHugePages(nullptr, 4 * huge);
    table[0] = 1;
    EXPECT_EQ(table[0], 1);
    ::munmap(raw, 4 * huge);
}

}  // namespace
}  // namespace zarvik::platform

#include <gtest/gtest.h>

#include "platform/filesystem.h"
#include "shared/companion/companion.h"
#include "shared/fileinfo.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

// Answers with fixed quarters, as the library would for a file of that size.
class FixedSize : public companion::Companion {
public:
    FixedSize(int32_t a, int32_t b, int32_t c, int32_t r) : a_(a), b_(b), c_(c), r_(r) {}
    int32_t MyGetCompressedSize(std::string_view, int32_t& a, int32_t& b, int32_t& c) const override {
        a = a_, b = b_, c = c_;
        return r_;
    }

private:
    int32_t a_, b_, c_, r_;
};

TEST(CompressedSize, QuartersMostSignificantFirst) {
    struct Case {
        int32_t a, b, c, r;
        double size;
    };
    const Case cases[] = {
        {0, 0, 0, 4096, 4096},
        {0, 0, 1, 0, 65536},
        {0, 1, 2, 3, 4295098371.0},          // 2^32 + 2 * 2^16 + 3
        {1, 0, 0, 0, 281474976710656.0},     // 2^48
        {0, 0, 65535, 65535, 0},             // the library's failure mark
        {0, 0, 65535, 0, 4294901760.0},      // only one of the two is 65535: a size
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CompressedSize(FixedSize(c.a, c.b, c.c, c.r), "x"), c.size);
}

TEST(CompressedSize, FilesOnDisk) {
    test::TempDir tmp;
    // Bytes that no file-system compression shrinks much.
    std::string data(10000, '\0');
    uint32_t state = 12345;
    for (char& ch : data) ch = static_cast<char>((state = state * 1103515245 + 12345) >> 24);
    tmp.write("data.bin", data);
    platform::SetDriveMap("C=/;T=" + tmp.str());
    companion::Companion library;
    double size = CompressedSize(library, "T:\\data.bin");
    EXPECT_GT(size, 0);
    EXPECT_EQ(static_cast<uint64_t>(size) % 512, 0u);
    EXPECT_EQ(CompressedSize(library, "T:\\missing.bin"), 0);
    platform::SetDriveMap("");
}

}  // namespace
}  // namespace zarvik

// The bytes a write in place keeps before it begins, put back over what it wrote: in memory
// and, above the memory's share, in a file of their own that has no name.
#include "fileops/kept_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileops/block_transfer.h"
#include "fileops_fixture.h"
#include "operation_fixture.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

class KeptBytesTest : public FileOpsTest {
protected:
    std::string Host() const { return FileText(tree.path() / "src/image"); }
    // Writes `bytes` over the file from `at` on, as a write in place does.
    static void Spoil(BlockFile& file, int64_t at, const std::string& bytes) {
        ASSERT_TRUE(file.Seek(at));
        ASSERT_EQ(file.Write(bytes.data(), bytes.size()), static_cast<int64_t>(bytes.size()));
    }
};

// Stretches kept and written over come back as they were: overlapping ones, one that runs
// past the file's end, and more than memory keeps, which go to the temporary folder and
// leave no name there.
TEST_F(KeptBytesTest, WhatWasWrittenOverComesBack) {
    struct Case {
        const char* What;
        int64_t Length;  // of the file
        std::vector<FileStretch> Kept;
        int64_t SpoiltAt;
        size_t Spoilt;
    };
    const int64_t large = KeptBytes::kInMemory + 4096;
    const std::vector<Case> cases = {
        {"overlapping", 10000, {{100, 500}, {300, 50}, {9000, 8}}, 100, 500},
        {"past the end", 10000, {{9000, 5000}}, 9500, 500},
        {"more than memory keeps", large, {{0, large}}, KeptBytes::kInMemory - 10, 20},
    };
    app.Opt.TempDir = "D:\\";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string original = Pattern(static_cast<size_t>(c.Length));
        tree.write("src/image", original);
        PlatformBlockFile file;
        ASSERT_TRUE(file.Open("S:\\image", platform::File::Mode::ReadWrite));
        KeptBytes kept;
        ASSERT_TRUE(kept.Keep(file, c.Kept, app.Opt.TempDir));
        Spoil(file, c.SpoiltAt, std::string(c.Spoilt, 'x'));
        EXPECT_TRUE(kept.PutBack(file));
        file.Close();
        EXPECT_TRUE(Host() == original) << "the file holds other bytes than it held";
        EXPECT_TRUE(std::filesystem::is_empty(tree.path() / "dst")) << "a file was left in the temporary folder";
    }
}

// More than memory keeps, with no temporary folder to keep it in: nothing is kept, and the
// caller is told.
TEST_F(KeptBytesTest, AKeepingThatCannotBeMadeIsSaid) {
    tree.write("src/image", "x");
    PlatformBlockFile file;
    ASSERT_TRUE(file.Open("S:\\image", platform::File::Mode::ReadWrite));
    KeptBytes kept;
    EXPECT_FALSE(kept.Keep(file, {{0, KeptBytes::kInMemory + 1}}, "D:\\missing"));
}

// Only bytes that differ are written back: behind a point no byte can be written (a size
// limit, a full disk) the write changed none, and the put back succeeds. A file that takes
// no write at all is said.
TEST_F(KeptBytesTest, OnlyTheBytesThatDifferAreWrittenBack) {
    const std::string original = Pattern(20000);
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a full disk behind the write" : "no write stored");
        tree.write("src/image", original);
        Faults faults = Faults::DiskFull(5000);
        FaultyFile file(faults);
        ASSERT_TRUE(file.Open("S:\\image", platform::File::Mode::ReadWrite));
        KeptBytes kept;
        ASSERT_TRUE(kept.Keep(file, {{1000, 15000}}, "D:\\"));
        ASSERT_TRUE(file.Seek(1000));
        ASSERT_EQ(file.Write(std::string(15000, 'x').data(), 15000), 4000);
        if (!writable) {
            Faults none;
            none.StoringWrites = 0;
            FaultyFile refusing(none);
            ASSERT_TRUE(refusing.Open("S:\\image", platform::File::Mode::ReadWrite));
            EXPECT_FALSE(kept.PutBack(refusing));
            continue;
        }
        EXPECT_TRUE(kept.PutBack(file));
        EXPECT_TRUE(Host() == original) << "the file holds other bytes than it held";
    }
}

}  // namespace
}  // namespace zarvik::test

/*
 * Checks that data in a file reads back as expected, against another file from its start or,
 * without one, against zeros. Raw sectors go through the sector walk in its compare mode, plain
 * data through the block comparison.
 */
#include "fileops/read_back.h"

#include <cstring>
#include <string_view>

#include "fileops/block_transfer.h"
#include "fileops/raw_sectors.h"

namespace zarvik {

namespace {

constexpr int32_t kPlainSectorBytes = 2048;
constexpr int kReadBackBlock = 65536;

// Zeros, as many as are read: what a cleared member must read back as.
class ZeroBytes final : public BlockFile {
public:
    // Never runs short, so a comparison against zeros ends by its length. The position has to
    // advance, because the sector walk works out the offset of a difference from it.
    int64_t Read(void* buffer, size_t bytes) override {
        std::memset(buffer, 0, bytes);
        position_ += static_cast<int64_t>(bytes);
        return static_cast<int64_t>(bytes);
    }
    int64_t Write(const void* /*buffer*/, size_t /*bytes*/) override { return -1; }
    bool Seek(int64_t position) override {
        position_ = position;
        return true;
    }
    int64_t Position() const override { return position_; }
    bool Reopen(std::string_view /*path*/) override { return false; }

private:
    int64_t position_ = 0;
};

}  // namespace

bool ReadsBackAs(FormCopy& window, BlockFile& file, int64_t offset, double length, BlockFile* expected,
                 int32_t sectorSize) {
    ZeroBytes zeros;
    BlockFile& wanted = expected != nullptr ? *expected : zeros;
    // Both comparisons start from the current positions; for raw sectors the offset must therefore
    // be that of the first subheader.
    if (!wanted.Seek(0) || !file.Seek(offset)) return false;
    if (sectorSize > kPlainSectorBytes) {
        const RawTransfer found = TransferRawSectors(window, length, file, &wanted, RawSectorMode::Compare, sectorSize);
        // A negative FirstDifference means none was found; 0 is a difference in the first byte.
        return found.Status == 0 && found.FirstDifference < 0;
    }
    const BlockComparison found = CompareBlocks(window, length, kReadBackBlock, wanted, file, false);
    return !found.Error && found.Status == 0 && found.FirstDifference < 0;
}

}  // namespace zarvik

/*
 * Walks a raw disc image sector by sector and extracts, compares, overwrites or zeroes the member
 * data in it. The image must stand at the first sector's subheader; each step handles up to 2048
 * bytes of the length and leaves the image at the next subheader. The mode byte of the coming
 * sector is picked up on the way, because it decides whether that sector can be Form 2. The first
 * failure or difference ends the walk and is kept in the result.
 */
#include "fileops/raw_sectors.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/app.h"
#include "fileops/block_transfer.h"
#include "fileops/form_copy.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr int64_t kUserBytes = 2048;
constexpr int64_t kSubheader = 8;
// The rest of a Form 2 sector's user data, after its first 2048 bytes.
constexpr int64_t kForm2Further = 276;
constexpr uint8_t kSubmodeForm2 = 0x20;
constexpr uint8_t kSubmodeEndOfFile = 0x89;

// The byte before a sector's subheader is its mode; images of 2336-byte sectors keep no
// header and are Mode 2 throughout.
uint8_t ModeBefore(BlockFile& image, int32_t sectorSize) {
    // At position 0 there is no byte before the subheader, and a failed read counts the same: the
    // mode is then 0, so the sector is not taken for Form 2. The position is put back, as the walk
    // starts from it.
    if (sectorSize == 2336) return 2;
    const int64_t at = image.Position();
    uint8_t mode = 0;
    if (at > 0 && image.Seek(at - 1) && image.Read(&mode, 1) != 1) mode = 0;
    image.Seek(at);
    return mode;
}

class RawWalk {
public:
    RawWalk(FormCopy& window, BlockFile& image, BlockFile* other, RawSectorMode mode, int32_t sectorSize)
        : w_(window), image_(image), other_(other), mode_(mode), size_(sectorSize),
          sector_(static_cast<size_t>(sectorSize)), theirs_(static_cast<size_t>(kUserBytes + kForm2Further)) {}

    // The length counts 2048 bytes per sector: 5000 gives pieces of 2048, 2048 and 904. A Form 2
    // sector moves 2324 bytes but still counts as 2048, so extracting a length of 4096 from two
    // such sectors writes 4648 bytes.
    RawTransfer Run(double length, bool markLast) {
        App& app = w_.Application();
        w_.RedrawFileBar();
        w_.CopyFileSizeText = " / " + FormatSizeUnit(length);
        if (length <= 0) return result_;
        sectorMode_ = ModeBefore(image_, size_);
        int64_t lastSubheader = -1;
        std::array<uint8_t, kSubheader> lastSub{};
        uint8_t lastMode = sectorMode_;
        for (double i = 0; length - i > 0; i += kUserBytes) {
            const auto piece = static_cast<int64_t>(std::min<double>(kUserBytes, length - i));
            w_.ShowFileProgress(i, length);
            if (IsSet(app.SkipCurrent)) break;
            // Position and mode are noted before the transfer, which moves the image on and
            // replaces sectorMode_ with the next sector's mode.
            lastSubheader = image_.Position();
            lastMode = sectorMode_;
            const bool goOn = mode_ == RawSectorMode::Extract || mode_ == RawSectorMode::Compare ? Read(piece)
                                                                                                : Write(piece);
            std::copy_n(sector_.begin(), kSubheader, lastSub.begin());
            if (!goOn) break;
        }
        // Only a Mode 2 sector has a subheader to mark, and a failed transfer leaves its last
        // sector unmarked.
        if (markLast && mode_ == RawSectorMode::Write && lastSubheader >= 0 && lastMode == 2 && result_.Status == 0) {
            // The subheader is four bytes stored twice, so the submode at byte 2 has its copy at
            // byte 6. The other six bytes go back as they were read.
            lastSub[2] = kSubmodeEndOfFile;
            lastSub[6] = kSubmodeEndOfFile;
            const int64_t end = image_.Position();
            if (!image_.Seek(lastSubheader) || image_.Write(lastSub.data(), lastSub.size()) != kSubheader) {
                result_.Status = kShortWrite;
            }
            // Marking moved the image back; this returns it to where the transfer had ended.
            image_.Seek(end);
        }
        return result_;
    }

private:
    bool Form2() const { return sectorMode_ == 2 && (sector_[2] & kSubmodeForm2) != 0; }

    // Extract and compare read the whole sector at once: subheader, user data, and the rest
    // up to the next sector's subheader, whose mode byte is the last byte read.
    bool Read(int64_t piece) {
        // Reading a full sector size from one subheader ends at the next one. The image's last
        // sector comes up short by its header, so a short read is accepted as long as the
        // subheader and the piece are there.
        const int64_t got = image_.Read(sector_.data(), sector_.size());
        if (got < kSubheader + piece) return Fail(kShortRead);
        int64_t bytes = piece;
        // A last piece below 2048 bytes is never extended, even in a Form 2 sector.
        if (piece == kUserBytes && Form2()) {
            if (got < kSubheader + kUserBytes + kForm2Further) return Fail(kShortRead);
            bytes += kForm2Further;
        }
        const std::span<const uint8_t> data(sector_.data() + kSubheader, static_cast<size_t>(bytes));
        if (mode_ == RawSectorMode::Extract) {
            if (other_->Write(data.data(), data.size()) != bytes) return Fail(kShortWrite);
        } else {
            const int64_t at = other_->Position();
            if (other_->Read(theirs_.data(), data.size()) != bytes) return Fail(kShortRead);
            const auto differs = std::mismatch(data.begin(), data.end(), theirs_.begin());
            if (differs.first != data.end()) {
                // The offset is that of the other file: a piece read from 4096 that differs at its
                // index 10 gives 4106. Status stays 0, so a difference is told from a failure by
                // FirstDifference alone.
                result_.FirstDifference = static_cast<double>(at + (differs.first - data.begin()));
                return false;
            }
        }
        // After a short read the last byte of the buffer is not the next mode byte, so the old
        // mode stays.
        if (size_ != 2336 && got == static_cast<int64_t>(sector_.size())) sectorMode_ = sector_.back();
        return true;
    }

    // Write and clear change the user data alone; subheader and trailing bytes stay as they are.
    bool Write(int64_t piece) {
        const int64_t subheader = image_.Position();
        // Reading just the subheader leaves the image at the user data, where the write below
        // begins. It also fills the bytes that Run keeps for marking the last sector.
        if (image_.Read(sector_.data(), kSubheader) != kSubheader) return Fail(kShortRead);
        std::vector<uint8_t>& data = theirs_;
        if (mode_ == RawSectorMode::Write) {
            if (other_->Read(data.data(), static_cast<size_t>(piece)) != piece) return Fail(kShortRead);
        } else {
            std::fill_n(data.begin(), piece, 0);
        }
        if (image_.Write(data.data(), static_cast<size_t>(piece)) != piece) return Fail(kShortWrite);
        const int64_t next = subheader + size_;
        uint8_t mode = 0;
        // With a subheader at 16 and sectors of 2352 bytes, the next subheader is at 2368 and its
        // mode byte at 2367. Behind the last sector that byte may not exist, which is no error.
        if (size_ != 2336 && image_.Seek(next - 1) && image_.Read(&mode, 1) == 1) sectorMode_ = mode;
        return image_.Seek(next) || Fail(kShortRead);
    }

    // Returns false in every case, so a caller can record the status and stop in one statement.
    bool Fail(int32_t status) {
        result_.Status = status;
        return false;
    }

    FormCopy& w_;
    BlockFile& image_;
    // Null when clearing, which does not touch it; the three other modes need it.
    BlockFile* other_;
    RawSectorMode mode_;
    int32_t size_;
    std::vector<uint8_t> sector_;
    // Holds the other file's bytes for a compare and the outgoing bytes for a write or clear. Its
    // 2324 bytes are the most that one sector moves.
    std::vector<uint8_t> theirs_;
    uint8_t sectorMode_ = 0;
    RawTransfer result_;
};

}  // namespace

RawTransfer TransferRawSectors(FormCopy& window, double length, BlockFile& image, BlockFile* other,
                               RawSectorMode mode, int32_t sectorSize, bool markLast) {
    // A size without room for more than subheader and user data, such as 2048, cannot be a raw
    // sector and is taken as 2352.
    if (sectorSize <= kSubheader + kUserBytes) sectorSize = 2352;
    return RawWalk(window, image, other, mode, sectorSize).Run(length, markLast);
}

}  // namespace zarvik

#pragma once
// A file that fails where a test says: unreadable bytes, writes cut short, a disk that fills
// up, an open that is refused. It reads and writes a real file otherwise.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "fileops/block_transfer.h"

namespace zarvik::test {

struct Faults {
    std::optional<std::pair<int64_t, int64_t>> Unreadable;  // [from, to): a read touching it fails (EIO)
    std::optional<size_t> WriteAtMost;                     // each write stores at most this many bytes
    std::optional<size_t> ReadAtMost;                      // each read returns at most this many bytes
    std::optional<int64_t> DiskFullAt;                      // no byte is stored at or behind this position
    std::optional<int64_t> ChangedAt;                       // the byte written here is stored otherwise, unsaid
    bool DenyOpen = false;                                  // opening fails with EACCES
    int FailingWrites = 0;                                  // the first writes fail (ENOSPC), then all store
    std::optional<int> StoringWrites;                       // only the first this many store, every later one fails (EIO)
    std::optional<int> WriteThatFails;                      // this one (0 the first) fails (EIO), all others store
    std::function<void(int64_t position)> OnRead;           // before every read
    // Set on a destination: the kernel copies into it from a faulty source, up to this
    // position of the source and no further (a step across it stops short there).
    std::optional<int64_t> KernelCopyEndsAt;

    static Faults UnreadableAt(int64_t from, int64_t to) {
        Faults f;
        f.Unreadable = std::make_pair(from, to);
        return f;
    }
    static Faults ShortWrites(size_t atMost) {
        Faults f;
        f.WriteAtMost = atMost;
        return f;
    }
    static Faults DiskFull(int64_t at) {
        Faults f;
        f.DiskFullAt = at;
        return f;
    }
};

class FaultyFile final : public BlockFile {
public:
    explicit FaultyFile(Faults faults) : faults_(std::move(faults)) {}
    // Opened as the program's own opener opens it: in its directory where the caller holds
    // that open.
    bool Open(const FileToOpen& file, platform::File::Mode mode) {
        if (faults_.DenyOpen) {
            errno = EACCES;
            return false;
        }
        return file_.OpenIn(file, mode);
    }
    int64_t Read(void* buffer, size_t bytes) override {
        const int64_t at = file_.Position();
        if (faults_.OnRead) faults_.OnRead(at);
        if (faults_.Unreadable && at < faults_.Unreadable->second &&
            at + static_cast<int64_t>(bytes) > faults_.Unreadable->first) {
            errno = EIO;
            return -1;
        }
        if (faults_.ReadAtMost) bytes = std::min(bytes, *faults_.ReadAtMost);
        return file_.Read(buffer, bytes);
    }
    int64_t Write(const void* buffer, size_t bytes) override {
        if (faults_.FailingWrites > 0) {
            --faults_.FailingWrites;
            errno = ENOSPC;
            return -1;
        }
        if ((faults_.StoringWrites && (*faults_.StoringWrites)-- <= 0) ||
            (faults_.WriteThatFails && (*faults_.WriteThatFails)-- == 0)) {
            errno = EIO;
            return -1;
        }
        if (faults_.WriteAtMost) bytes = std::min(bytes, *faults_.WriteAtMost);
        if (faults_.DiskFullAt) {
            const int64_t room = *faults_.DiskFullAt - file_.Position();
            if (room <= 0) {
                errno = ENOSPC;
                return -1;
            }
            bytes = std::min(bytes, static_cast<size_t>(room));
        }
        const int64_t at = file_.Position();
        if (faults_.ChangedAt && *faults_.ChangedAt >= at && *faults_.ChangedAt < at + static_cast<int64_t>(bytes)) {
            std::vector<uint8_t> stored(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + bytes);
            stored[static_cast<size_t>(*faults_.ChangedAt - at)] ^= 0xFF;
            return file_.Write(stored.data(), bytes);
        }
        return file_.Write(buffer, bytes);
    }
    bool Seek(int64_t position) override { return file_.Seek(position); }
    int64_t Position() const override { return file_.Position(); }
    bool Reopen(std::string_view path) override { return Open(path, platform::File::Mode::ReadWrite); }
    int64_t CopyFrom(BlockFile& source, size_t bytes) override {
        auto* from = dynamic_cast<FaultyFile*>(&source);
        if (from == nullptr || !faults_.KernelCopyEndsAt) return -1;
        const int64_t room = *faults_.KernelCopyEndsAt - from->Position();
        if (room <= 0) {
            errno = EXDEV;
            return -1;
        }
        return file_.CopyFrom(from->file_, std::min(bytes, static_cast<size_t>(room)));
    }
    std::optional<platform::TakenEntry> Written() const override { return file_.Written(); }
    std::optional<platform::TakenEntry> LastWrite() const override { return file_.LastWrite(); }

private:
    Faults faults_;
    PlatformBlockFile file_;
};

// An opener that gives every file opened under a path the faults of that path.
inline BlockFileOpener FaultyOpener(std::function<Faults(std::string_view path)> faultsOf) {
    return [faultsOf = std::move(faultsOf)](const FileToOpen& place, platform::File::Mode mode) -> std::unique_ptr<BlockFile> {
        auto file = std::make_unique<FaultyFile>(faultsOf(place.Path));
        if (!file->Open(place, mode)) return nullptr;
        return file;
    };
}

}  // namespace zarvik::test

#include "fileops/kept_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fileops/block_transfer.h"
#include "shared/paths.h"

namespace zarvik {

namespace {

constexpr size_t kKeptBlock = size_t{1} << 20;
constexpr int kSpillNames = 100;

// Reads up to `count` bytes from the file's position: the bytes read (fewer only at its
// end), or -1.
int64_t ReadUpTo(BlockFile& file, uint8_t* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
        const int64_t n = file.Read(bytes + got, count - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(got);
}

bool WriteWhole(BlockFile& file, const uint8_t* bytes, size_t count) {
    size_t put = 0;
    while (put < count) {
        const int64_t n = file.Write(bytes + put, count - put);
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        put += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool KeptBytes::OpenSpill(const std::string& tempFolder) {
    // A name that is taken, also by a link planted there, is passed over; the name goes at
    // once, so nothing is left behind however the program ends.
    for (int n = 0; n < kSpillNames; ++n) {
        const std::string path = JoinPath(tempFolder, "ZRVKEEP" + std::to_string(n) + ".TMP");
        if (!spill_.Open(path, platform::File::Mode::CreateNew, platform::File::Links::Refuse)) continue;
        platform::DeleteFile(path);
        return true;
    }
    return false;
}

bool KeptBytes::Store(const uint8_t* bytes, size_t count) {
    if (spill_.IsOpen()) {
        if (!spill_.Seek(stored_) || spill_.Write(bytes, count) != static_cast<int64_t>(count)) return false;
    } else {
        memory_.insert(memory_.end(), bytes, bytes + count);
    }
    stored_ += static_cast<int64_t>(count);
    return true;
}

bool KeptBytes::Fetch(int64_t at, uint8_t* bytes, size_t count) {
    if (!spill_.IsOpen()) {
        std::memcpy(bytes, memory_.data() + at, count);
        return true;
    }
    return spill_.ReadAt(at, bytes, count) == static_cast<int64_t>(count);
}

bool KeptBytes::Keep(BlockFile& file, const std::vector<FileStretch>& stretches, const std::string& tempFolder) {
    int64_t total = 0;
    for (const FileStretch& s : stretches) total += std::max<int64_t>(s.Length, 0);
    if (total > kInMemory && !OpenSpill(tempFolder)) return false;
    std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(total, static_cast<int64_t>(kKeptBlock))));
    for (const FileStretch& s : stretches) {
        Piece piece{.At = s.At, .Length = 0, .Stored = stored_};
        if (!file.Seek(s.At)) return false;
        while (piece.Length < s.Length) {
            const auto want = static_cast<size_t>(std::min<int64_t>(s.Length - piece.Length, static_cast<int64_t>(block.size())));
            const int64_t got = ReadUpTo(file, block.data(), want);
            if (got < 0 || !Store(block.data(), static_cast<size_t>(got))) return false;
            piece.Length += got;
            if (got < static_cast<int64_t>(want)) break;  // the file's end
        }
        pieces_.push_back(piece);
    }
    return true;
}

template <class Step>
bool KeptBytes::EachBlock(std::vector<uint8_t>& kept, Step step) {
    for (const Piece& p : pieces_) {
        for (int64_t done = 0; done < p.Length;) {
            const auto n = static_cast<size_t>(std::min<int64_t>(p.Length - done, static_cast<int64_t>(kept.size())));
            if (!Fetch(p.Stored + done, kept.data(), n) || !step(p.At + done, n)) return false;
            done += static_cast<int64_t>(n);
        }
    }
    return true;
}

bool KeptBytes::PutBack(BlockFile& file) {
    std::vector<uint8_t> kept(std::min(kKeptBlock, static_cast<size_t>(std::max<int64_t>(stored_, 1))));
    std::vector<uint8_t> found(kept.size());
    // Only the bytes that differ are written: a write cut off at a size limit changed none
    // behind it, and they could not be written either. Every piece is written back before
    // any is read again, for pieces may overlap.
    const bool written = EachBlock(kept, [&](int64_t at, size_t n) {
        if (!file.Seek(at)) return false;
        size_t first = 0;
        size_t end = n;
        if (ReadUpTo(file, found.data(), n) == static_cast<int64_t>(n)) {
            while (first < n && kept[first] == found[first]) ++first;
            while (end > first && kept[end - 1] == found[end - 1]) --end;
        }
        return first == end ||
               (file.Seek(at + static_cast<int64_t>(first)) && WriteWhole(file, kept.data() + first, end - first));
    });
    return written && EachBlock(kept, [&](int64_t at, size_t n) {
               return file.Seek(at) && ReadUpTo(file, found.data(), n) == static_cast<int64_t>(n) &&
                      std::memcmp(kept.data(), found.data(), n) == 0;
           });
}

}  // namespace zarvik

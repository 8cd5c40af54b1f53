#pragma once
// The bytes of a file that a write in place is about to change, kept before it begins: a
// write that fails or is stopped part-way puts them back, so that what it wrote over (a
// member inside an image or container) is left as it was, never part new and part old.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace zarvik {

class BlockFile;

// A stretch of a file: its first byte and how many follow.
struct FileStretch {
    int64_t At = 0;
    int64_t Length = 0;
};

class KeptBytes {
public:
    // Up to this many bytes are kept in memory; more in a file of their own in the temporary
    // folder, which has no name from the moment it is made.
    static constexpr int64_t kInMemory = int64_t{64} << 20;

    // Reads the stretches of the file (one that runs past the file's end up to the end):
    // false, with errno set, when they could not be read or kept.
    bool Keep(BlockFile& file, const std::vector<FileStretch>& stretches, const std::string& tempFolder);
    // Writes what was kept back where it was read and reads it back: true when the file
    // holds it again.
    bool PutBack(BlockFile& file);

private:
    struct Piece {
        int64_t At = 0;
        int64_t Length = 0;
        int64_t Stored = 0;  // where its bytes begin in the keeping
    };
    bool OpenSpill(const std::string& tempFolder);
    bool Store(const uint8_t* bytes, size_t count);
    bool Fetch(int64_t at, uint8_t* bytes, size_t count);
    // Fetches each kept block in turn into `kept` and hands its place in the file and its
    // length to the step: false at the first that cannot be fetched or that the step fails.
    template <class Step>
    bool EachBlock(std::vector<uint8_t>& kept, Step step);

    std::vector<Piece> pieces_;
    std::vector<uint8_t> memory_;
    platform::File spill_;
    int64_t stored_ = 0;
};

}  // namespace zarvik

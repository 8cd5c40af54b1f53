#pragma once
// The members of a plain TAR read straight from the file, for extraction. Reading the headers
// here rather than through the archive library spares what the library does per member and
// the extraction never uses (a wide-character copy of every name, a checksum byte by byte),
// which is most of the time a TAR of small files spends outside the kernel.
//
// Only what GNU tar and the pax/ustar writers make every day is read here: files, folders,
// symbolic and hard links, GNU long names and links, and pax headers that give a path, a link,
// a size or a time. Any other header, a number or record this reader does not take, a bad
// checksum, or data that runs past the end of the file stops the reader at the start of that
// member's headers (`GroupStart`), and the library reads on from there, so that an archive
// this reader does not know comes out as the library makes it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/io_buffer.h"

namespace zarvik::platform {
class File;
}

namespace zarvik::companion {

struct TarMember {
    enum class Kind { File, Folder, SymbolicLink, HardLink };
    Kind Type = Kind::File;
    std::string Path;      // as stored (a pax path is UTF-8); every name read here is valid UTF-8
    std::string LinkName;  // a link's target, or the member a hard link names
    uint32_t Perm = 0;     // the mode's permission bits
    int64_t Modified = 0;  // seconds since 1970
    int64_t Size = 0;      // the bytes of data that follow; 0 for all but files
};

class TarMembers {
public:
    // Reads the open file from its start; the file stays the caller's, and open while this
    // reads it.
    explicit TarMembers(const platform::File& file);

    enum class Step {
        Member,  // the next member
        End,     // the end of the archive
        Other,   // headers from GroupStart() on that this reader leaves to the library
    };
    Step Next(TarMember& member);
    int64_t GroupStart() const { return groupStart_; }

    enum class Piece { Data, End, Failed };
    // The member's data from where the last piece ended, as much as the buffer holds.
    Piece Read(const char*& data, size_t& size, int64_t& offset);

private:
    // At least `size` bytes from `at` in the buffer; nullptr when the file ends first.
    const unsigned char* Bytes(int64_t at, size_t size);

    const platform::File& file_;
    int64_t fileSize_ = 0;
    // Filled only by reads: zeroing a megabyte first cost an extraction a page fault a page.
    platform::IoBuffer buffer_;
    int64_t bufferStart_ = 0;
    size_t bufferFill_ = 0;
    int64_t next_ = 0;  // where the next header lies
    int64_t groupStart_ = 0;
    int64_t dataStart_ = 0;
    int64_t dataSize_ = 0;
    int64_t dataRead_ = 0;
};

}  // namespace zarvik::companion

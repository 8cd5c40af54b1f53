#pragma once
// Text files read line by line, as the output-list commands read them: bytes in blocks, each
// line turned into the program's UTF-8 (valid UTF-8 kept, else read as Windows-1252).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/filesystem.h"

namespace zarvik {

class LineReader {
public:
    // A line ends at a carriage return, a line feed right after it is dropped. A lone line
    // feed stays in the line unless `lineFeedEnds` is set, for callers that take the lines of
    // files written on this system, whose lines end in a line feed alone.
    // A line longer than `longest` bytes comes in pieces of that length, so that a file
    // without a line end (a disk image, a device) is never held whole.
    explicit LineReader(std::string_view path, bool lineFeedEnds = false,
                        size_t longest = std::numeric_limits<size_t>::max());
    bool IsOpen() const { return file_.IsOpen(); }
    // Bytes taken so far.
    int64_t Position() const { return consumed_; }
    bool AtEnd() { return pos_ == buffer_.size() && !Fill(); }
    // The next line; nullopt at the end of the file (or when it could not be opened).
    std::optional<std::string> Next();

private:
    bool Fill();
    platform::File file_;
    std::string buffer_;
    size_t pos_ = 0;
    int64_t consumed_ = 0;
    bool lineFeedEnds_ = false;
    size_t longest_;
    bool skipLineFeed_ = false;
    bool pendingEnd_ = false;
};

}  // namespace zarvik

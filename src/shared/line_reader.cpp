/*
 * Hands out a file's lines one per call, refilling a 64 KB buffer whenever its bytes are used up.
 * A failed read, an unopened file and the end of the file all look alike to the caller.
 */
#include "shared/line_reader.h"

#include "shared/textfile.h"

namespace zarvik {

LineReader::LineReader(std::string_view path, bool lineFeedEnds, size_t longest)
    : lineFeedEnds_(lineFeedEnds), longest_(longest) {
    file_.Open(path, platform::File::Mode::Read);
}

std::optional<std::string> LineReader::Next() {
    std::string line;
    for (;;) {
        if (pos_ == buffer_.size() && !Fill()) {
            if (line.empty() && !pendingEnd_) return std::nullopt;
            pendingEnd_ = false;
            return DecodeAnsiOrUtf8(line);
        }
        const char c = buffer_[pos_++];
        ++consumed_;
        // The line was returned at its carriage return, so the line feed is met only by the next
        // call, perhaps in a new block. A member has to remember it.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (c == '\n') continue;
        }
        if (c == '\r' || (c == '\n' && lineFeedEnds_)) {
            skipLineFeed_ = c == '\r';
            pendingEnd_ = false;
            return DecodeAnsiOrUtf8(line);
        }
        line += c;
        pendingEnd_ = line.size() < longest_;
        if (!pendingEnd_) return DecodeAnsiOrUtf8(line);
    }
}

bool LineReader::Fill() {
    buffer_.resize(65536);
    const int64_t n = file_.IsOpen() ? file_.Read(buffer_.data(), buffer_.size()) : -1;
    buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    pos_ = 0;
    return n > 0;
}

}  // namespace zarvik

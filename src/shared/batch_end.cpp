/*
 * Turns the raw output of a batch that ran without a window into a few short lines, and words
 * messages around them. LastPrintedLines does the cleaning; the two message functions read the
 * finished BatchEnd and differ in whether they name the program and its exit status.
 */
#include "shared/batch_end.h"

#include "shared/textfile.h"
#include "shared/utf8_text.h"

namespace zarvik {

namespace {

constexpr size_t kShownLines = 8;
constexpr size_t kLineChars = 160;

}  // namespace

std::vector<std::string> LastPrintedLines(std::string_view bytes, bool fromStart) {
    // A text read from within cuts its first line anywhere, a character too.
    if (!fromStart) {
        const size_t feed = bytes.find('\n');
        // Without a line feed the whole piece may be a fragment, so nothing of it is kept.
        bytes = feed == std::string_view::npos ? std::string_view{} : bytes.substr(feed + 1);
    }
    std::vector<std::string> lines;
    for (std::string line : DecodeTextLines(bytes)) {
        // A progress line goes back with backspaces or a carriage return: what is left of it
        // is what stood last.
        std::string kept;
        for (const char c : line) {
            // One backspace takes back a whole UTF-8 character: its continuation bytes (10xxxxxx)
            // first, then its lead byte. "10%", three backspaces and "20%" leave "20%".
            if (c == '\b') {
                while (!kept.empty() && (static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80) kept.pop_back();
                if (!kept.empty()) kept.pop_back();
            } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
                // The unsigned comparison matters: where char is signed, bytes from 0x80 up would
                // count as negative and accented letters would be lost.
                kept += c;
            } else if (c == '\t') {
                kept += ' ';
            }
        }
        const size_t first = kept.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        kept.erase(0, first);
        while (kept.ends_with(' ')) kept.pop_back();
        // The limit counts characters, not bytes, and the cut falls between characters; the mark
        // comes on top, giving up to 164.
        if (Utf8Length(kept) > kLineChars) kept = kept.substr(0, Utf8Prefix(kept, kLineChars)) + " ...";
        lines.push_back(std::move(kept));
    }
    if (lines.size() > kShownLines) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kShownLines));
    return lines;
}

std::string PrintedWithoutWindow(const BatchEnd& end, std::string_view who) {
    if (!end.Windowless) return {};
    std::string text = std::string(who) + " ended with exit status " + std::to_string(end.ExitStatus.value_or(-1));
    if (end.LastLines.empty()) return text + "; it printed nothing";
    text += "; no window showed its last lines:";
    for (const std::string& line : end.LastLines) text += "\r  " + line;
    return text;
}

std::string LastLinesWithoutWindow(const BatchEnd& end) {
    if (!end.Windowless) return {};
    // A missing exit status does not count as failure here, whereas PrintedWithoutWindow shows it
    // as -1.
    if (end.LastLines.empty()) return end.Failed() ? "It printed nothing." : "";
    std::string text = "Its last lines, which no window showed:";
    for (const std::string& line : end.LastLines) text += "\r  " + line;
    return text;
}

}  // namespace zarvik

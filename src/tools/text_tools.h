#pragma once
// The text tools of the selection: the line filter into the output list ("*!ASCIIFileFilter")
// and the copy without the carriage return of each CR LF pair ("*!ConvertASCII2Bin").
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// One word of the filter: upper case, and whether a line it matches is shown or hidden.
struct FilterWord {
    std::string Text;
    bool Admit = true;
};

inline constexpr size_t kMaxFilterWords = 20;

// The words of the filter text, cut at each blank (two blanks in a row give an empty word,
// which matches every line), at most 20; a word beginning with "!" hides what it matches.
std::vector<FilterWord> FilterWords(std::string_view text);

// Whether the upper-cased line is shown: a word matches when it occurs in the line or the
// whole line matches it as a wildcard pattern, and the last word that matches decides; a line
// no word matches is hidden.
bool LineShown(std::string_view line, const std::vector<FilterWord>& words);

// "*!ASCIIFileFilter": the lines of the first selected file that the words let through, upper
// cased, into the output list; the words come from the command's argument, the first command
// line of the bank button `buttonIndex`, or the filter request.
void ASCIIFileFilter(App& app, int16_t buttonIndex);

// Drops the carriage return of every CR LF pair from a stream of bytes given block by block;
// a carriage return at the end of a block waits for the next one.
class CrLfRemover {
public:
    // Appends the converted bytes of the block to `out`. `afterHeld` is called after each byte
    // that followed a held carriage return, with the pairs removed so far; false stops the
    // block there (the bytes up to that one are in `out`) and the call returns false.
    template <typename AfterHeld>
    bool Convert(std::string_view block, std::string& out, AfterHeld&& afterHeld);
    // The carriage return still held at the end of the source.
    void Finish(std::string& out);
    int64_t Pairs() const { return pairs_; }

private:
    bool held_ = false;
    int64_t pairs_ = 0;
};

// "*!ConvertASCII2Bin": every selected file into the other window as <name>__.bin without
// the carriage returns of its CR LF pairs; a name that is there already is left alone.
void ConvertASCII2Bin(App& app);

template <typename AfterHeld>
bool CrLfRemover::Convert(std::string_view block, std::string& out, AfterHeld&& afterHeld) {
    size_t i = 0;
    const size_t n = block.size();
    while (i < n) {
        if (!held_) {
            // The run up to the next carriage return goes out as it is.
            const size_t cr = block.find('\r', i);
            const size_t end = cr == std::string_view::npos ? n : cr;
            out.append(block.data() + i, end - i);
            i = end;
            if (i == n) break;
            held_ = true;
            ++i;
            continue;
        }
        const char c = block[i++];
        if (c == '\n') {
            ++pairs_;
            out += '\n';
            held_ = false;
        } else if (c == '\r') {
            out += '\r';
        } else {
            out += '\r';
            out += c;
            held_ = false;
        }
        if (!afterHeld(pairs_)) return false;
    }
    return true;
}

}  // namespace zarvik

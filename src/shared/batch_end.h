#pragma once
// What is known of a batch once it has ended. A batch that ran without a window has nobody
// who saw what it printed: its exit status and its last lines are kept for the user.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct BatchEnd {
    // Started, and the file it was awaited for (if any) came.
    bool Ran = false;
    // Ran without a window and followed to its end: ExitStatus and LastLines hold what it did.
    bool Windowless = false;
    std::optional<int> ExitStatus;
    std::vector<std::string> LastLines;  // the last lines of what it printed, blank ones left out
    bool Failed() const { return Windowless && ExitStatus.value_or(0) != 0; }
};

// The last lines of what a program printed, as UTF-8 without control characters, blank ones
// left out: `bytes` is the end of its output, all of it when `fromStart`.
std::vector<std::string> LastPrintedLines(std::string_view bytes, bool fromStart);

// "<who> ended with exit status N; no window showed its last lines:" and those lines, each
// on a line of its own and indented; "" for a batch that ran in a window.
std::string PrintedWithoutWindow(const BatchEnd& end, std::string_view who);
// The lines it printed last, each on a line of its own and indented, after "Its last lines,
// which no window showed:"; "It printed nothing." where it failed silently; "" for a batch
// that ran in a window or one that printed nothing and did not fail.
std::string LastLinesWithoutWindow(const BatchEnd& end);

}  // namespace zarvik

#pragma once
// The debug log: a trace for people, appended to "Zarvik_Debug.log" in the temporary
// directory. Callers write only while the test mode option is on; DebugLog itself writes
// whenever it is called.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

inline constexpr std::string_view kDebugLogName = "Zarvik_Debug.log";

// What the status block reports of the two sides (0 left, 1 right).
struct DebugStatus {
    std::array<std::string, 2> CurrentPath;
    std::array<int32_t, 2> LastEntry{};  // index of the last entry, not a count
    std::array<int32_t, 2> CurrentBuffer{};
    std::array<int32_t, 2> DirType{};
};

// Where the log gets what it reports; the owners of those values fill these in. An empty
// hook reports nothing (no list lines, or a status block of empty values).
struct DebugLogSources {
    std::function<std::vector<std::string>()> OutputList;  // the main window's output list
    std::function<DebugStatus()> Status;
};

// Print zones are 14 columns wide: the left half, blanks up to the next zone start, then
// the right half. A left half that ends right on a zone start still gets a whole zone of
// blanks, so the halves never touch.
std::string PrintZones(std::string_view left, std::string_view right);

// The five lines of the status block.
std::vector<std::string> StatusBlockLines(const DebugStatus& status);

// The lines a call writes: mode 0 the text; 1 the output list; 2 the status block; 3 the
// text, then the status block; any other mode nothing.
std::vector<std::string> DebugLogLines(const DebugLogSources& sources, std::string_view text, int16_t mode);

// Appends those lines, each ending with CR LF, to the log in `tempDir`. Every failure is
// passed over: a missing directory or a file that cannot be written leaves nothing or part.
void DebugLog(std::string_view tempDir, const DebugLogSources& sources, std::string_view text, int16_t mode);
// The same for the program: the log in the temporary directory option, the status of both
// sides and the main window's output list.
void DebugLog(const App& app, std::string_view text, int16_t mode);

}  // namespace zarvik

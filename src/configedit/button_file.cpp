/*
 * Writes a button's flag word and command lines as text, reads such text back, and merges the
 * lines read into an existing list. Empty lines are not written, so gaps between commands are lost
 * on the way through a file.
 */
#include "configedit/button_file.h"

#include <cmath>
#include <limits>

#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik {

namespace {

constexpr std::string_view kFlagMark = "*****";
// A button holds 51 lines; anything near this size is no button file.
constexpr size_t kMaxButtonFileBytes = size_t{1} << 20;

}  // namespace

std::string ButtonFileText(int32_t flags, const ButtonLines& lines) {
    std::string text = std::string(kFlagMark) + " " + std::to_string(flags) + "\r\n";
    for (const std::string& line : lines) {
        if (!line.empty()) text += line + "\r\n";
    }
    return text;
}

std::optional<ButtonFile> ParseButtonFile(std::string_view bytes) {
    if (bytes.size() > kMaxButtonFileBytes || bytes.find('\0') != std::string_view::npos) return std::nullopt;
    ButtonFile file;
    for (std::string& line : DecodeTextLines(bytes)) {
        // A line that begins with the mark counts as a flag line wherever it stands and is not
        // taken as a command; a later readable one replaces the number of an earlier one.
        if (line.compare(0, kFlagMark.size(), kFlagMark) != 0) {
            file.Lines.push_back(std::move(line));
            continue;
        }
        file.HasFlagLine = true;
        const double value = NumberValue(std::string_view(line).substr(kFlagMark.size()));
        // Too large for the flag word: the word stays as it was.
        if (std::isfinite(value) && std::fabs(value) <= std::numeric_limits<int32_t>::max())
            file.Flags = static_cast<int32_t>(value);
    }
    return file;
}

std::optional<PlacedLines> PlaceFileLines(const ButtonLines& lines, int selected,
                                          const std::vector<std::string>& fileLines) {
    // The work is done on a copy, so a refusal halfway leaves the caller's lines as they were.
    // Three lines placed at 2 fill 2, 3 and 4, and the selection ends on 5.
    PlacedLines placed{lines, selected};
    for (const std::string& line : fileLines) {
        if (!InsertLine(placed.Lines, placed.Selected)) return std::nullopt;
        placed.Lines[static_cast<size_t>(placed.Selected)] = line;
        if (placed.Selected < kLastLine) ++placed.Selected;
    }
    return placed;
}

}  // namespace zarvik

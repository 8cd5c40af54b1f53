/*
 * Builds the text of debug log entries as lines and writes nothing itself. DebugLogLines picks the
 * parts for a mode and asks the hooks for their values only when that mode needs them;
 * StatusBlockLines lays out both sides in two columns through PrintZones.
 */
#include "shared/debuglog.h"

#include "ui/text_util.h"

#include "shared/strings.h"

namespace zarvik {

namespace {
constexpr size_t kPrintZone = 14;
}

std::string PrintZones(std::string_view left, std::string_view right) {
    std::string line(left);
    // Zones count characters, not the bytes of their UTF-8 form.
    const auto chars = static_cast<size_t>(ui::CodePointCount(line));
    // 14 characters give (14 / 14 + 1) * 14 = 28 and so 14 blanks, 15 characters also 28 but 13
    // blanks; next is greater than chars in every case, so the subtraction below cannot wrap.
    const size_t next = (chars / kPrintZone + 1) * kPrintZone;
    line.append(next - chars, ' ');
    line += right;
    return line;
}

std::vector<std::string> StatusBlockLines(const DebugStatus& s) {
    return {
        "Current Status: ",
        PrintZones("Left Path:     " + s.CurrentPath[0], "Right Path: " + s.CurrentPath[1]),
        PrintZones("Left Items:   " + NumberText(s.LastEntry[0]), "Right Items: " + NumberText(s.LastEntry[1])),
        PrintZones("Left Buffer:  " + NumberText(s.CurrentBuffer[0]),
                   "Right Buffer: " + NumberText(s.CurrentBuffer[1])),
        PrintZones("Left Dir-Type:" + NumberText(s.DirType[0]), "Right Dir-Type: " + NumberText(s.DirType[1])),
    };
}

std::vector<std::string> DebugLogLines(const DebugLogSources& sources, std::string_view text, int16_t mode) {
    std::vector<std::string> lines;
    auto status = [&] {
        auto block = StatusBlockLines(sources.Status ? sources.Status() : DebugStatus{});
        lines.insert(lines.end(), block.begin(), block.end());
    };
    switch (mode) {
        case 0: lines.emplace_back(text); break;
        case 1:
            // Without the hook the list stays empty.
            if (sources.OutputList) lines = sources.OutputList();
            break;
        case 2: status(); break;
        case 3:
            lines.emplace_back(text);
            status();
            break;
        default: break;
    }
    return lines;
}

}  // namespace zarvik

/*
 * Saves and restores the contents of a requester's controls as plain lines. The first line is the
 * stamp of the file at StampPath, and a load goes on only when it equals the stamp computed now.
 * After it comes one line per element: buttons, text boxes, check boxes, then combo boxes. The
 * lines carry no names, so SaveState and LoadState must keep the same order and the same counts.
 */
#include "requesters/requester_state_file.h"

#include <cstdio>
#include <ctime>

#include "app/app.h"
#include "platform/filesystem.h"
#include "requesters/requester_control.h"
#include "requesters/requester_numbers.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik::requesters {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// 1 January 1970 in ticks since 1 January 1601.
constexpr int64_t kUnixEpochTicks = 116'444'736'000'000'000;

// A state file holds one short line per element; anything far larger is not one.
constexpr uint64_t kMaxStateFileSize = 16u * 1024u * 1024u;

}  // namespace

std::string StateStamp(std::string_view path) {
    const auto info = platform::GetFileInfo(path);
    if (!info) return {};
    const int64_t ticks = static_cast<int64_t>(info->LastWriteTime) - kUnixEpochTicks;
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t fraction = ticks % kTicksPerSecond;
    // Division truncates towards zero, so a time before 1970 leaves a negative remainder. One tick
    // before the epoch gives 0 seconds and -1, which becomes second -1 and fraction 9999999,
    // fitting the seven digits printed below.
    if (fraction < 0) {
        fraction += kTicksPerSecond;
        --seconds;
    }
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    if (gmtime_r(&time, &utc) == nullptr) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%07lld", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(fraction));
    return std::string(text) + " " + std::to_string(info->Size);
}

void ControlRequester::LoadSaveState(bool load) {
    RequesterModel& m = Model;
    if (m.StateFile.empty()) return;
    // Set during a save as well as a load. The early returns of LoadState come back here, so the
    // reset at the end is still reached; a return added in between would leave it set.
    m.Loading = -1;
    const std::string stamp = StateStamp(ResolvePath(app_, m.StampPath));
    const std::string stateFile = ResolvePath(app_, m.StateFile);
    if (load) {
        if (const auto bytes = platform::ReadWholeFile(stateFile, kMaxStateFileSize)) {
            const std::vector<std::string> lines = DecodeTextLines(*bytes);
            if (!lines.empty() && lines.front() == stamp) LoadState(lines);
        }
    } else {
        platform::WriteWholeFile(stateFile, stamp + "\r\n" + SaveState());
    }
    m.Loading = 0;
}

// Restores the lines after the stamp, group by group; a file that ends early or a value a
// control refuses ends the restore there.
void ControlRequester::LoadState(const std::vector<std::string>& lines) {
    const RequesterModel& m = Model;
    size_t next = 1;
    auto take = [&](std::string& line) {
        if (next >= lines.size()) return false;
        line = lines[next++];
        return true;
    };
    std::string line;
    for (int i = 0; i < m.NumButtons; ++i) {
        if (!take(line)) return;
        RequesterElement& e = Model.ButtonElements[static_cast<size_t>(i)];
        // The line is taken before this test, so a button of another type still uses up its line
        // and the later elements stay matched to theirs. An empty line keeps the present Default.
        if (UpperCase(e.Type) != "CYCLE" || line.empty()) continue;
        e.Default = DecimalText(NumberValue(line));
        if (ui::CommandButton* b = Item(command_, i)) b->SetCaption(CycleItemText(e.Caption, e.Default, true));
    }
    for (int i = 0; i < m.NumTexts; ++i) {
        if (!take(line)) return;
        if (ui::TextBox* t = Item(text_, i)) t->SetText(line);
    }
    for (int i = 0; i < m.NumChecks; ++i) {
        if (!take(line)) return;
        const auto value = RoundToInt16(NumberValue(line));
        // A check box holds 0, 1 or 2. Any other number ends the whole restore, so the remaining
        // check boxes and all combo boxes keep what they show, while the elements already restored
        // stay changed.
        if (!value || *value < 0 || *value > 2) return;
        if (ui::CheckBox* c = Item(check_, i)) c->SetValue(*value);
    }
    for (int i = 0; i < m.NumCombos; ++i) {
        if (!take(line)) return;
        if (ui::ComboBox* c = Item(combo_, i)) c->SetText(line);
    }
}

// An element without a control still writes a line, empty or a zero, because LoadState finds
// values by position alone. Buttons write their Default whatever their type, though it is read
// back just for CYCLE.
std::string ControlRequester::SaveState() const {
    const RequesterModel& m = Model;
    std::string out;
    auto add = [&out](std::string_view line) { out.append(line).append("\r\n"); };
    for (int i = 0; i < m.NumButtons; ++i) add(m.ButtonElements[static_cast<size_t>(i)].Default);
    for (int i = 0; i < m.NumTexts; ++i) {
        const ui::TextBox* t = Item(text_, i);
        add(t == nullptr ? std::string() : t->Text());
    }
    for (int i = 0; i < m.NumChecks; ++i) {
        const ui::CheckBox* c = Item(check_, i);
        add(NumberText(c == nullptr ? 0 : c->Value()));
    }
    for (int i = 0; i < m.NumCombos; ++i) {
        const ui::ComboBox* c = Item(combo_, i);
        add(c == nullptr ? std::string() : c->Text());
    }
    return out;
}

}  // namespace zarvik::requesters

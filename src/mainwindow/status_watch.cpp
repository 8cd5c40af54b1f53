#include "mainwindow/status_watch.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <utility>

#include "app/app.h"
#include "commands/button_bank.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/mouse.h"
#include "shared/option_changes.h"
#include "shared/paths.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "shared/textfile.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr const char* kStatData = "PerfStats\\StatData";
constexpr int32_t kWaitTimeout = 258;
constexpr size_t kTrayTipLength = 64;

std::string RegistryText(const App& app, uint32_t root, std::string_view key, std::string_view value) {
    return app.Companion->RegistryRead(root, key, value).value_or(std::string{});
}

bool StartsUpper(std::string_view text, std::string_view keyword) {
    return UpperCase(text.substr(0, keyword.size())) == keyword;
}

std::string Trimmed(std::string_view text) {
    const auto b = text.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    const auto e = text.find_last_not_of(" \t");
    return std::string(text.substr(b, e - b + 1));
}

}  // namespace

StatusWatchProvider::StatusWatchProvider(App& app, FormMain& form) : StatusWatchPort(app), form_(form) {
    form_.ZarvTimer.Tick = [&app] { app.StatusWatch->Tick(); };
}

void StatusWatchProvider::Tick() {
    // Each step stands alone: a failure in one leaves the others to run.
    try { HoverBorder(); } catch (...) {}
    std::string caption;
    try {
        caption = StatusCaption();
        form_.SetCaption(caption);
    } catch (...) {}
    try { TrayTip(caption); } catch (...) {}
    try { ChangeWatch(); } catch (...) {}
}

void StatusWatchProvider::HoverBorder() {
    if (app_.HoveredButton < 0 || app_.Windows == nullptr) return;
    int32_t x = 0, y = 0;
    CursorPosTwips(*app_.Windows, x, y);
    const bool outside = form_.Left() > x || form_.Left() + form_.Width() < x || form_.Top() > y ||
                         form_.Top() + form_.Height() < y;
    if (!outside) return;
    ClearHoveredButton(app_, form_.LabelCommand);
}

std::string StatusWatchProvider::StatusCaption() const {
    const auto memory = app_.Companion->GetAvailableMemory(app_.OSVersionCode);

    // The swap figure is a little-endian number, its last character the most significant.
    uint32_t swap = 0;
    const std::string swapValue = RegistryText(app_, platform::kHKeyDynData, kStatData, "vmm\\cpgswapfile");
    if (!swapValue.empty()) {
        for (auto it = swapValue.rbegin(); it != swapValue.rend(); ++it)
            swap = swap * 256 + static_cast<unsigned char>(*it);
    } else {
        const char* name = IsSet(app_.IsNT) ? "pagefile.sys" : "win386.swp";
        if (const auto info = platform::GetFileInfo(JoinPath(app_.PagingDirectory, name));
            info && info->Size < (uint64_t{1} << 31))
            swap = static_cast<uint32_t>(info->Size);
    }
    const double swapSize = static_cast<int32_t>(swap);

    std::string load;
    const std::string cpu = RegistryText(app_, platform::kHKeyDynData, kStatData, "kernel\\cpuusage");
    if (!cpu.empty()) {
        const int percent = static_cast<unsigned char>(cpu[0]);
        load = " " + std::string(percent < 10 ? "0" : "") + std::to_string(percent) + "%";
    }

    return app_.VersionCaption + load + (IsSet(app_.CommandBusy) ? "* M:" : "  M:") +
           FormatStatusBytes(app_, static_cast<double>(memory.FreePhysical)) + " /" +
           FormatStatusBytes(app_, static_cast<double>(memory.TotalPhysical)) + " Swp:" +
           FormatStatusBytes(app_, swapSize) + " /" + FormatStatusBytes(app_, static_cast<double>(memory.TotalSwap)) +
           " [" + app_.PagingDirectory + "]";
}

void StatusWatchProvider::TrayTip(const std::string& caption) {
    if (app_.Windows == nullptr || !IsSet(app_.InTray) || form_.WindowState() != ui::WindowState::Minimized) return;
    std::string tip = caption + '\0';
    tip.resize(kTrayTipLength, ' ');
    // The record's last character is always its end mark.
    app_.Windows->TrayModify(tip.substr(0, std::min(tip.find('\0'), kTrayTipLength - 1)));
}

void StatusWatchProvider::WatchBeforeRead(int side, std::string_view path) {
    const auto i = static_cast<size_t>(side);
    ReadWatch[i].Close();
    ReadWatchPath[i].clear();
    // With the watch off nothing is armed: once it is on, its first tick arms every side.
    if (app_.Opt.AutoRefresh == 0) return;
    ReadWatch[i] = platform::ChangeNotification(path);
    ReadWatchPath[i] = path;
}

void StatusWatchProvider::Arm(int side) {
    const auto i = static_cast<size_t>(side);
    // The notification the side's read armed as it began has seen every change since: one
    // made now would miss those that came between the read and this tick.
    if (ReadWatch[i].Valid() && UpperCase(ReadWatchPath[i]) == UpperCase(app_.WatchedPath[i])) {
        WatchHandle[i] = std::move(ReadWatch[i]);
    } else {
        WatchHandle[i] = platform::ChangeNotification(app_.WatchedPath[i]);
    }
    ReadWatch[i].Close();
    ReadWatchPath[i].clear();
}

void StatusWatchProvider::ChangeWatch() {
    const SideState& active = app_.Sides[app_.ActiveSide];
    if (active.DirType != kDirTypeDirectory || app_.Opt.AutoRefresh == 0 || IsSet(active.NoWatch) ||
        IsSet(app_.CommandBusy))
        return;
    for (int side = 0; side < 2; ++side) {
        const auto i = static_cast<size_t>(side);
        SideState& s = app_.Sides[i];
        if (UpperCase(app_.WatchedPath[i]) != UpperCase(s.CurrentPath) || IsSet(s.WatchRearm)) {
            app_.WatchedPath[i] = s.CurrentPath;
            WatchHandle[i].Close();
            Arm(side);
            app_.WatchChanged[i] = kFalse;
            ClearWatchRearm(app_, side);
            continue;
        }
        if (IsSet(app_.WatchChanged[i])) return;
        app_.WatchChecking[i] = kTrue;
        if (WatchHandle[i].Signalled()) {
            app_.WatchResult[i] = 0;
            // The new handle is made after the watch button ran, so that what the button
            // changes in the folder is no new change, and before the directory is read again,
            // so that a change made while it is read or right after it shows at a later tick.
            WatchHandle[i].Close();
            if (app_.Opt.WatchButtonEnable == 1 && side == app_.ActiveSide) RunWatchFolder();
            Arm(side);
            app_.WatchChecking[i] = kFalse;
            app_.WatchChanged[i] = kTrue;
            if (s.SelectedCount == 0 || app_.Opt.AutoNotifyIgnoreSelected == 1) {
                const int16_t saved = app_.ActiveSide;
                SetActiveSide(app_, side);
                ReReadCurrentWindow(app_);
                SetActiveSide(app_, saved);
                app_.Main->ShowActualSide();
                // The read armed a notification as it began, which watches what it read.
                if (UpperCase(app_.WatchedPath[i]) == UpperCase(s.CurrentPath)) {
                    Arm(side);
                    ClearWatchRearm(app_, side);
                }
            }
        } else {
            app_.WatchResult[i] = kWaitTimeout;
        }
    }
}

void StatusWatchProvider::CloseChangeNotifications() {
    for (auto& handle : WatchHandle) handle.Close();
    for (auto& handle : ReadWatch) handle.Close();
}

void StatusWatchProvider::FindPagingDirectory() {
    if (IsSet(app_.IsNT)) {
        std::string key =
            "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management|PagingFiles";
        const std::string value = RegistryPlaceholder("", key);
        std::string dir;
        if (value == "<not available>") {
            dir = platform::GetEnv("Systemdrive").value_or("");
            const std::string windir = platform::GetEnv("windir").value_or("");
            if (FileExists(app_, JoinPath(windir, "pagefile.sys")) != 0) dir = windir;
        } else {
            const auto slash = value.find('\\');
            dir = slash == std::string::npos ? value : value.substr(0, slash + 1);
        }
        dir = Trimmed(dir);
        if (!dir.empty() && dir[0] == '\0') dir.clear();
        app_.PagingDirectory = dir;
        return;
    }
    std::string dir = platform::GetEnv("winbootdir").value_or("");
    const auto text = platform::ReadWholeFile(JoinPath(dir, "system.ini"));
    if (text) {
        bool entered = false;
        size_t pos = 0;
        while (pos < text->size()) {
            auto end = text->find('\n', pos);
            if (end == std::string::npos) end = text->size();
            std::string line = UpperCase(std::string_view(*text).substr(pos, end - pos));
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pos = end + 1;
            if (line.starts_with("PAGINGDRIVE=")) dir = line.substr(12);
            if (line.starts_with("[386ENH]")) {
                entered = true;
            } else if (entered && line.starts_with("[")) {
                break;
            }
        }
    }
    app_.PagingDirectory = dir;
}

WatchButtonRef ParseWatchButton(const std::string& text) {
    const double number = std::strtod(text.c_str(), nullptr);
    WatchButtonRef ref;
    ref.Button = static_cast<int>(number);
    ref.Layer = static_cast<int>(std::lround((number - std::trunc(number)) * 2));
    return ref;
}

std::string WatchRenamed(const std::string& arrival, const std::string& pattern) {
    const size_t strip = pattern.empty() ? 0 : pattern.size() - 1;
    const std::string base = arrival.size() < strip ? arrival : arrival.substr(0, arrival.size() - strip);
    return base + "___";
}

namespace {

// A remote button's trigger file: leading "*****" lines set the flag word, the others are
// the command lines from line 0 on; lines beyond the button's room are dropped. Another
// program writes it, so it is read as every text from elsewhere is: its code page, a
// byte-order mark and its line ends are settled before a line is looked at.
void ReadTriggerFile(const std::string& path, ButtonDef& button) {
    button.Lines.clear();
    const auto text = platform::ReadWholeFile(path);
    if (!text) return;
    size_t next = 0;
    bool head = true;
    for (std::string& line : DecodeTextLines(*text)) {
        if (next == button.Lines.size()) break;
        if (head && line.starts_with("*****")) {
            errno = 0;
            const long long flags = std::strtoll(line.c_str() + 5, nullptr, 10);
            // A number too large for the flag word would set bits at random: the word stays.
            if (errno != ERANGE && flags >= std::numeric_limits<int32_t>::min() &&
                flags <= std::numeric_limits<int32_t>::max())
                button.Flags = static_cast<int32_t>(flags);
            continue;
        }
        head = false;
        button.Lines[next++] = std::move(line);
    }
}

}  // namespace

void StatusWatchProvider::RunWatchFolder() {
    form_.ZarvTimer.SetEnabled(false);
    const WatchButtonRef ref = ParseWatchButton(app_.Opt.WatchButton);
    const auto& buttons = app_.Opt.Buttons;
    const bool known = ref.Button >= 0 && static_cast<size_t>(ref.Button) < buttons.size() && ref.Layer >= 0 &&
                       ref.Layer <= 1;
    const std::string line0 = known ? buttons[static_cast<size_t>(ref.Button)][static_cast<size_t>(ref.Layer)].Lines[0]
                                    : std::string{};
    std::string pattern = "abcdef-ghijklm";
    if (StartsUpper(line0, "***FILTER:")) {
        pattern = line0.substr(10);
    } else {
        DisableWatchButton(app_.Opt);
    }

    const std::string dir = app_.Sides[app_.ActiveSide].CurrentPath;
    std::vector<platform::FindData> found;
    platform::FindFiles(dir, pattern, found, false);
    for (const auto& entry : found) {
        const std::string arrival = entry.Name.substr(0, entry.Name.find('\0'));
        const std::string renamed = JoinPath(dir, WatchRenamed(arrival, pattern));
        app_.Clock->Sleep(1000);
        if (FileExists(app_, renamed) != 0) platform::DeleteFile(renamed);
        platform::MoveFile(JoinPath(dir, arrival), renamed);

        app_.WatchedFileName = arrival;
        if (!known) continue;
        const auto b = static_cast<size_t>(ref.Button);
        const auto layer = static_cast<size_t>(ref.Layer);
        const ButtonDef saved = buttons[b][layer];
        if (StartsUpper(saved.Lines[1], "***REMOTE")) {
            ButtonDef remote = saved;
            ReadTriggerFile(renamed, remote);
            SetButton(app_.Opt, b, layer, std::move(remote));
        }
        // The external-command rows take the button's lines in the watch button's layer.
        ExecuteCommandInLayer(app_, 255, static_cast<int16_t>(ref.Button), static_cast<int16_t>(ref.Layer));
        if (b < buttons.size()) SetButton(app_.Opt, b, layer, saved);
    }
    form_.ZarvTimer.SetEnabled(true);
    SetCommandBusy(app_, kFalse);
}

}  // namespace zarvik

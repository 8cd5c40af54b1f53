#include "shared/option_changes.h"

#include <algorithm>
#include <utility>

#include "app/app.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kTextDriveListFull = 461;

}  // namespace

void ChooseConfigFile(Options& o, std::string path) { o.ConfigFile = std::move(path); }

void MarkConfigChanged(Options& o) { o.ConfigChanged = kTrue; }

void ClearReloadPending(Options& o) { o.ReloadPending = kFalse; }

void QuitWithoutAsking(Options& o) {
    o.ExitAtOnce = 1;
    o.ConfigChanged = 0;
}

void SetButtonCount(Options& o, int16_t count) {
    o.ButtonCount = count;
    ResizeBank(o);
}

void ResizeBank(Options& o) { o.Buttons.resize(static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1); }

void MakeRoomForButton(Options& o, size_t b) {
    if (b >= o.Buttons.size()) ResizeBank(o);
    if (b >= o.Buttons.size()) o.Buttons.resize(b + 1);
}

void SetDriveRows(Options& o, const std::vector<DriveEntry>& rows) {
    const size_t count = std::min(rows.size(), static_cast<size_t>(kDriveListMax));
    std::copy_n(rows.begin(), count, o.DriveList.begin());
    o.DriveListCount = static_cast<int16_t>(count);
}

bool AddToDriveList(Options& o, DriveEntry row) {
    if (o.DriveListCount >= kDriveListMax) return false;
    o.DriveList[static_cast<size_t>(o.DriveListCount++)] = std::move(row);
    return true;
}

void AddPathToDriveList(App& app, DriveEntry row) {
    Options& o = app.Opt;
    if (o.DriveListCount >= kDriveListMax) {
        o.DriveListCount = kDriveListMax - 1;
        MessageBox(app, app.Language.Text(kTextDriveListFull), ui::mb::OKOnly);
    }
    if (o.DriveListCount < 0) o.DriveListCount = 0;
    o.DriveList[static_cast<size_t>(o.DriveListCount)] = std::move(row);
    ++o.DriveListCount;
}

void NameDriveListRow(Options& o, int row, std::string name) {
    if (row < 0 || row >= kDriveListRows) return;
    o.DriveList[static_cast<size_t>(row)].Name = std::move(name);
}

void SetDriveListScratchRow(Options& o, int row, DriveEntry entry) {
    if (row < 0 || row >= kDriveListRows) return;
    o.DriveList[static_cast<size_t>(row)] = std::move(entry);
}

void SetDriveWindowPlace(Options& o, const WindowPlace& place) {
    o.DriveWindowLeft = place.Left;
    o.DriveWindowTop = place.Top;
    o.DriveWindowWidth = place.Width;
    o.DriveWindowHeight = place.Height;
}

void SetDriveWindowVisible(Options& o, int16_t visible) { o.DriveWindowVisible = visible; }

void SetFilterPattern(Options& o, std::string pattern) { o.FilterPattern = std::move(pattern); }

void ClearFilterHistory(Options& o) {
    if (o.FilterHistory.Count > 1) o.FilterHistory.Count = 1;
}

void SetBankExtraHeight(Options& o, double extra) { o.BankExtraHeight = extra; }

void SetDividerPercent(Options& o, int16_t percent) { o.DividerPercent = percent; }

void SetAutoRefresh(Options& o, int16_t on) { o.AutoRefresh = on; }

void SetShortcutCapture(Options& o, int16_t on) { o.ShortcutCapture = on; }

void AllowButtonPictures(Options& o) { o.AllowPictures = 1; }

void UseShortNames(Options& o, int16_t on) { o.UseDOS83Names = on; }

void StepCounter(Options& o, bool up) {
    if (up)
        o.Counter += o.CounterIncrement;
    else
        o.Counter -= o.CounterIncrement;
}

void DisableWatchButton(Options& o) { o.WatchButtonEnable = 0; }

int16_t StepAttribMode(App& app, int index) {
    int16_t& mode = app.AttribModes[static_cast<size_t>(index)];
    mode = static_cast<int16_t>((mode + 1) % 3);
    return mode;
}

void SetTempDir(Options& o, std::string path) { o.TempDir = std::move(path); }

void SetStartUpOptions(App& app, const StartUpOptions& values) {
    Options& o = app.Opt;
    o.DirFontName = values.DirFontName;
    o.DirFontSize = values.DirFontSize;
    for (int i = 0; i <= 7; ++i) o.ArchiverOptions[static_cast<size_t>(i)].clear();
    o.TestMode = 0;
    o.FilterHistory = HistoryList{.Count = 1, .Items = {"*"}, .NoLog = 1};
    o.ButtonCount = kDefaultButtonCount;
    if (o.Buttons.size() < static_cast<size_t>(kStartupButtonSlots)) o.Buttons.resize(kStartupButtonSlots);
    o.ConfigFile = values.ConfigFile;
    app.AttribModes = {};
    o.DriveWindowHeight = values.ScreenHeight;
}

}  // namespace zarvik

/*
 * Applies run-time changes to the shared options record, keeping each count in step with the table
 * it describes. The drive list is a fixed table with a count, while buttons, pop-up entries and
 * file types live in vectors that hold spare records past the count. Appending writes at the count
 * and then grows the table, and removing puts a blank record back at the end. Change notification
 * works as a pair: it is held while the configuration menu is open, and values stored meanwhile
 * wait until it resumes.
 */
#include "shared/option_changes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "app/app.h"
#include "shared/window_services.h"
#include "ui/types.h"

namespace zarvik {

namespace {

constexpr int kTextDriveListFull = 461;
constexpr int kPopupGrowth = 5;
constexpr int kFileTypeGrowth = 10;

}  // namespace

void ChooseConfigFile(Options& o, std::string path) { o.ConfigFile = std::move(path); }

void MarkConfigChanged(Options& o) { o.ConfigChanged = kTrue; }

void ClearReloadPending(Options& o) { o.ReloadPending = kFalse; }

void QuitWithoutAsking(Options& o) {
    o.ExitAtOnce = 1;
    o.ConfigChanged = 0;
}

// The count has to be stored first, because ResizeBank computes the new size from it.
void SetButtonCount(Options& o, int16_t count) {
    o.ButtonCount = count;
    ResizeBank(o);
}

// The extra 1 makes the last spare index valid: 30 buttons and 30 spares need 61 records, 0 to 60.
// A smaller count cuts off the records past the new end.
void ResizeBank(Options& o) { o.Buttons.resize(static_cast<size_t>(o.ButtonCount) + kSpareButtons + 1); }

void MakeRoomForButton(Options& o, size_t b) {
    if (b >= o.Buttons.size()) ResizeBank(o);
    // Reached only when b lies past the spares: with 61 records, b = 70 makes 71. The next
    // ResizeBank goes back to the size the count calls for.
    if (b >= o.Buttons.size()) o.Buttons.resize(b + 1);
}

// Neither index is checked, so b must already exist; MakeRoomForButton sees to that.
void SetButton(Options& o, size_t b, size_t layer, ButtonDef button) { o.Buttons[b][layer] = std::move(button); }

void SetDriveRows(Options& o, const std::vector<DriveEntry>& rows) {
    // Rows beyond the table's limit are dropped. Old rows past the new count keep their contents
    // but no longer count.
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
        // Stepping the count back makes the store below overwrite the last row, and the increment
        // then brings the count back to the maximum.
        o.DriveListCount = kDriveListMax - 1;
        MessageBox(app, app.Language.Text(kTextDriveListFull), ui::mb::OKOnly);
    }
    if (o.DriveListCount < 0) o.DriveListCount = 0;
    o.DriveList[static_cast<size_t>(o.DriveListCount)] = std::move(row);
    ++o.DriveListCount;
}

void NameDriveListRow(Options& o, int row, std::string name) {
    // The limit is the table's size and not the count, because rows past the counted ones may be
    // named too.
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
    // Only the count drops, so the first item stays in place and an empty history stays empty.
    if (o.FilterHistory.Count > 1) o.FilterHistory.Count = 1;
}

void SetBankExtraHeight(Options& o, double extra) { o.BankExtraHeight = extra; }

void SetDividerPercent(Options& o, int16_t percent) { o.DividerPercent = percent; }

void SetArchiveAutoCheck(Options& o, int16_t value) { o.ArchiveAutoCheck = value; }

void SetStayInArchiveRequester(Options& o, int16_t value) { o.StayInArchiveRequester = value; }

void SetArchiverOptionText(Options& o, int archiver, std::string text) {
    if (archiver >= 0 && archiver < kArchiverOptionSlots) o.ArchiverOptions[static_cast<size_t>(archiver)] = std::move(text);
}

void SetArchiveWaitMirror(Options& o, int16_t wait) { o.ArchiveWait = wait; }
void SetArchiveKeypressMirror(Options& o, int16_t keypress) { o.ArchiveKeypress = keypress; }
void SetArchiveOptionTextMirror(Options& o, std::string text) { o.ArchiveOptionText = std::move(text); }
void SetArchiverChoiceMirror(Options& o, std::string archiver) { o.ArchiverChoice = std::move(archiver); }

// Must not run twice without a resume between: the second call would copy the switch, already 0,
// over the saved value.
void HoldChangeNotification(Options& o) {
    o.AutoNotification = o.AutoRefresh;
    o.AutoRefresh = 0;
    o.ChangeNotificationHeld = kTrue;
}

void ResumeChangeNotification(Options& o) {
    // Without this test a resume that follows no hold would overwrite the live switch with an old
    // saved value.
    if (!IsSet(o.ChangeNotificationHeld)) return;
    o.AutoRefresh = o.AutoNotification;
    o.ChangeNotificationHeld = kFalse;
}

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
    // The choice cycles 0, 1, 2 and back to 0. The index is not checked, so the caller must pass
    // one inside the table.
    mode = static_cast<int16_t>((mode + 1) % 3);
    return mode;
}

void AppendPopupEntry(Options& o, PopupEntry entry) {
    if (o.PopupCount < 0) o.PopupCount = 0;
    // Stops early enough that neither the 16-bit count nor the capacity raised by 5 can pass
    // 32767.
    if (o.PopupCount >= std::numeric_limits<int16_t>::max() - kPopupGrowth) return;
    const auto at = static_cast<size_t>(o.PopupCount);
    // The slot at the count always exists; a table read short of its capacity gets it here.
    if (o.PopupEntries.size() <= at) o.PopupEntries.resize(at + 1);
    o.PopupEntries[at] = std::move(entry);
    ++o.PopupCount;
    // With capacity 10 and ten entries, the new one goes into slot 10 and the count becomes 11.
    // Capacity then rises to 15 and the vector to 16 records, so the slot at the count exists for
    // the next append.
    if (o.PopupCount > o.PopupCapacity) o.PopupCapacity = static_cast<int16_t>(o.PopupCapacity + kPopupGrowth);
    if (o.PopupEntries.size() < static_cast<size_t>(o.PopupCapacity) + 1)
        o.PopupEntries.resize(static_cast<size_t>(o.PopupCapacity) + 1);
}

namespace {
bool PopupInUse(const Options& o, int r) {
    // Count and vector size are both tested, as a table may hold fewer records than its count
    // says. The free slot at the count is not in use.
    return r >= 0 && r < o.PopupCount && static_cast<size_t>(r) < o.PopupEntries.size();
}
}  // namespace

void SwapPopupEntries(Options& o, int a, int b) {
    // Both indexes are checked before anything moves, so a bad one leaves the list unchanged.
    if (!PopupInUse(o, a) || !PopupInUse(o, b)) return;
    std::swap(o.PopupEntries[static_cast<size_t>(a)], o.PopupEntries[static_cast<size_t>(b)]);
}

void DeletePopupEntry(Options& o, int r) {
    if (!PopupInUse(o, r)) return;
    auto& e = o.PopupEntries;
    // The empty slot that followed the last entry moves down to the new count.
    e.erase(e.begin() + r);
    // Erasing shortened the vector by one; the blank record restores its size, so the capacity
    // needs no change.
    e.emplace_back();
    o.PopupCount = static_cast<int16_t>(o.PopupCount - 1);
}

void RenamePopupEntry(Options& o, int r, std::string caption) {
    if (PopupInUse(o, r)) o.PopupEntries[static_cast<size_t>(r)].Caption = std::move(caption);
}

void SetPopupWindowSize(Options& o, float width, float height) {
    o.PopupWindowWidth = width;
    o.PopupWindowHeight = height;
}

void ReplaceFileType(Options& o, int index, FileTypeDef type) {
    if (index < 0 || index >= o.FileTypeCount || static_cast<size_t>(index) >= o.FileTypes.size()) return;
    o.FileTypes[static_cast<size_t>(index)] = std::move(type);
}

void AppendFileType(Options& o, FileTypeDef type) {
    // A negative count is treated as an empty table, which keeps the conversion to size_t below
    // from giving a huge index.
    if (o.FileTypeCount < 0) o.FileTypeCount = 0;
    const auto at = static_cast<size_t>(o.FileTypeCount);
    if (o.FileTypes.size() <= at) o.FileTypes.resize(at + 1);
    o.FileTypes[at] = std::move(type);
    ++o.FileTypeCount;
    // Works as in AppendPopupEntry but in steps of 10: the eleventh type in a table of 10 raises
    // the capacity to 20 and the vector to at least 21 records.
    if (o.FileTypeCount > o.FileTypeCapacity) o.FileTypeCapacity += kFileTypeGrowth;
    if (o.FileTypes.size() < static_cast<size_t>(o.FileTypeCapacity) + 1)
        o.FileTypes.resize(static_cast<size_t>(o.FileTypeCapacity) + 1);
}

void RemoveFileType(Options& o, int index) {
    if (index < 0 || index >= o.FileTypeCount || static_cast<size_t>(index) >= o.FileTypes.size()) return;
    // The editor needs one type to show; the last one stays where it is.
    if (o.FileTypeCount <= 1) return;
    auto& t = o.FileTypes;
    t.erase(t.begin() + index);
    // Keeps the vector's length, so a free record still follows the types in use.
    t.emplace_back();
    --o.FileTypeCount;
}

void SetFileTypeCommandsStale(Options& o, int16_t stale) { o.FileTypeCommandsStale = stale; }

void SetTempDir(Options& o, std::string path) { o.TempDir = std::move(path); }

void SetColor(Options& o, int slot, int32_t colour) {
    if (slot >= 0 && slot < kColorSlots) o.Colors[static_cast<size_t>(slot)] = colour;
}

BankGrid BankGridOf(const Options& o) {
    return {.Columns = o.ButtonColumns, .HGap = o.ButtonHGap, .Rows = o.ButtonRows, .VGap = o.ButtonVGap};
}

// Changes the grid alone; the button count stays, and fitting it to the new grid is a separate
// step with BankInWholeRows.
void SetBankGrid(Options& o, const BankGrid& grid) {
    o.ButtonColumns = grid.Columns;
    o.ButtonHGap = grid.HGap;
    o.ButtonRows = grid.Rows;
    o.ButtonVGap = grid.VGap;
}

WholeRowsBank BankInWholeRows(int32_t buttonCount, int16_t columns, int16_t rows) {
    // Zero or negative columns and rows count as 1, which also avoids dividing by zero.
    const int32_t c = std::max<int32_t>(1, columns);
    const int32_t r = std::max<int32_t>(1, rows);
    // 65 buttons in 6 columns and 5 rows fill 10.83 rows, 5.83 past the grid, so 6 rows scroll and
    // the bank becomes 6 * 11 = 66. With 20 buttons the result is negative, nothing scrolls and
    // the bank is one full grid of 30.
    const double scroll = std::max(0.0, std::ceil(static_cast<double>(buttonCount) / c - r));
    const int32_t scrollRows = static_cast<int32_t>(std::min(scroll, 32767.0));
    const int64_t count = std::max<int64_t>(int64_t{c} * (scrollRows + r), int64_t{c} * r);
    // The upper limit leaves room for the spares and the extra record of ResizeBank within 32767.
    return {.ButtonCount = static_cast<int32_t>(std::min<int64_t>(count, 32767 - kSpareButtons - 1)),
            .ScrollRows = scrollRows};
}

void SetByteDisplay(Options& o, int16_t display) { o.ByteDisplay = display; }

void SetISOOffset(Options& o, int32_t offset) { o.ISOOffset = offset; }

void SetLanguageFile(Options& o, std::string path) { o.LanguageFile = std::move(path); }

void SetBufferCount(Options& o, int16_t count) { o.BufferCount = count; }

void StoreOptionsWindowPaths(Options& o, const OptionsWindowPaths& paths) {
    // The same limit as in SetDriveRows: surplus rows are dropped and the count matches what was
    // copied.
    const size_t count = std::min(paths.DriveList.size(), static_cast<size_t>(kDriveListMax));
    std::copy_n(paths.DriveList.begin(), count, o.DriveList.begin());
    o.DriveListCount = static_cast<int16_t>(count);
    o.StartupDir = paths.StartupDir;
    o.DeEncodeKey = paths.DeEncodeKey;
    o.TempDir = paths.TempDir;
    o.CommandPaths = paths.CommandPaths;
}

void StoreOptionsWindowValues(Options& o, const OptionsWindowValues& v) {
    for (int i = 0; i < kFlagOptionCount; ++i) {
        const int16_t flag = v.Flags[static_cast<size_t>(i)];
        // While notification is held the new value goes to the saved copy. Written to the live
        // switch, it would be lost when ResumeChangeNotification copies the saved value back.
        if (i == kAutoNotificationOption && IsSet(o.ChangeNotificationHeld))
            o.AutoNotification = flag;
        else
            SetFlagOption(o, i, flag);
    }
    o.TimerInterval = v.TimerInterval;
    o.SortLimit = v.SortLimit;
    o.SpeedLimit = v.SpeedLimit;
    o.DOSDelay = v.DOSDelay;
    o.WINDelay = v.WINDelay;
    o.DoubleClickTime = v.DoubleClickTime;
    o.WatchButton = v.WatchButton;
    o.WatchButtonEnable = v.WatchButtonEnable;
    o.MainBackColor = v.MainBackColor;
    o.ISOOffset = v.ISOOffset;
    o.ISOAddress = v.ISOAddress;
    o.Chunk = v.Chunk;
    // An empty optional means the window has no new value, so the stored font stays; the third
    // button's action and the sliders follow the same rule.
    if (v.RowFont) {
        o.DirFontName = v.RowFont->Name;
        o.LineHeight = v.RowFont->LineHeight;
        o.DirFontSize = v.RowFont->Size;
        o.DirFontBold = v.RowFont->Bold;
        o.DirFontItalic = v.RowFont->Italic;
    }
    if (v.ThirdButtonAction) o.ThirdButtonAction = *v.ThirdButtonAction;
    o.NoPKZip = v.NoPKZip;
    o.UseWinRarForZip = v.UseWinRarForZip;
    if (v.UseSliders) o.UseSliders = *v.UseSliders;
}

// Has to run before the settings file is read, since it overwrites values that the file may set.
void SetStartUpOptions(App& app, const StartUpOptions& values) {
    Options& o = app.Opt;
    o.DirFontName = values.DirFontName;
    o.DirFontSize = values.DirFontSize;
    for (int i = 0; i <= 7; ++i) o.ArchiverOptions[static_cast<size_t>(i)].clear();
    o.TestMode = 0;
    // The history starts with the single entry "*", the same length to which ClearFilterHistory
    // cuts it back.
    o.FilterHistory = HistoryList{.Count = 1, .Items = {"*"}, .NoLog = 1};
    o.ButtonCount = kDefaultButtonCount;
    // Only grows the bank; one that is already larger keeps its records.
    if (o.Buttons.size() < static_cast<size_t>(kStartupButtonSlots)) o.Buttons.resize(kStartupButtonSlots);
    o.ConfigFile = values.ConfigFile;
    app.AttribModes = {};
    o.DriveWindowHeight = values.ScreenHeight;
}

}  // namespace zarvik

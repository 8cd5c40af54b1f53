/*
 * Forwards port calls to std::function members that a test fills in. The test calls Install, which
 * builds a fake in a given slot and returns a reference of the fake's own type; through it the
 * test assigns lambdas to `On`. When the program calls the port, the override looks whether the
 * matching function is set and calls it, otherwise it gives a fixed answer or that of its null
 * base class. The check is needed because calling an empty std::function throws. Locals that a
 * lambda captures by reference have to outlive the last call.
 */
#pragma once
// Providers whose every answer a test scripts: `view.On.SetFilterBox = [&](int16_t v) {...};`.
// A step the test leaves unscripted does what the null provider does (nothing, the neutral
// answer).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "support/null_ports.h"

#include <memory>
#include <utility>

namespace zarvik::test {

// A clock that reads the time of day from a test's variable.
class VariableClock final : public Clock {
public:
    // Binds to the test's own variable, which has to outlive the clock. A literal such as
    // `VariableClock(0.0)` would bind to a temporary that is gone when the full expression ends.
    explicit VariableClock(const double& now) : now_(now) {}
    // One variable answers all three questions, so they agree at each moment: with 43200 in it,
    // each returns 43200. A test that sets it back, as at midnight, turns the elapsed seconds back
    // too.
    double TimeOfDay() const override { return now_; }
    double Seconds() const override { return now_; }
    double CoarseSeconds() const override { return now_; }
    // The test moves the time; a wait takes none.
    void Sleep(int /*milliseconds*/) override {}

private:
    // A reference and not a copy: an assignment to the test's variable shows at the next call,
    // with no need to tell the clock.
    const double& now_;
};

// Puts a test's provider in place of whatever the slot held; gives it back for scripting.
template <class Fake, class PortT, class... Args>
Fake& Install(std::unique_ptr<PortT>& slot, Args&&... args) {
    // Built as Fake so that the typed reference can be taken before the slot, which knows only
    // PortT, takes ownership; after the move `fake` is null.
    auto fake = std::make_unique<Fake>(std::forward<Args>(args)...);
    Fake& ref = *fake;
    // Destroys the provider that was there, so a reference from an earlier Install on the same
    // slot dangles from here on. The slot now owns the fake, and the returned reference lives as
    // long as it does.
    slot = std::move(fake);
    return ref;
}


// With nothing scripted it looks like an enabled window whose output list is hidden, and what is
// written to it is dropped. It keeps no state, and it is not final, so a test can derive from it
// and override a call directly.
class ScriptedMainView : public MainView {
public:
    explicit ScriptedMainView(App& app) : MainView(app) {}
    // An unnamed struct with `On` as its single object: a script is set by plain assignment and
    // taken out again by assigning nullptr. The const overrides can call these as well, since
    // std::function's call operator is const.
    struct {
        std::function<void(std::string_view)> SetStatusText;
        std::function<bool()> OutputListVisible;
        std::function<void()> HideOutputList;
        std::function<void(const std::vector<std::string>&)> ShowOutputList;
        std::function<std::vector<std::string>()> OutputListLines;
        std::function<void(int, std::string_view)> SetPathBoxText;
        std::function<void(int)> FocusPathBox;
        std::function<void()> ShowActualSide;
        std::function<void(int)> FocusScrollBar;
        std::function<bool()> MainWindowEnabled;
        std::function<int32_t(std::string_view)> RowTextWidth;
        std::function<void(std::string_view, int, ControlTextProperty, const std::string&)> SetControlText;
        std::function<MainWindowState()> WindowState;
        std::function<void(MainWindowState)> SetWindowState;
        std::function<void(std::optional<float>, std::optional<float>, std::optional<float>, std::optional<float>)> MoveMainWindow;
        std::function<void()> HideMainWindow;
        std::function<void(int32_t)> SetTimerInterval;
        std::function<bool(bool)> SetTimerEnabled;
        std::function<std::optional<MainWindowValues>()> WindowValues;
        std::function<void(int, int)> PressKey;
    } On;
    // The text is a view of the caller's characters. A script that keeps it for later has to copy
    // it into a std::string, as the caller's text may be gone after the call.
    void SetStatusText(std::string_view text) override {
        if (On.SetStatusText) On.SetStatusText(text);
    }
    // The && tests for a script before calling it, so an empty one gives false instead of an
    // exception.
    bool OutputListVisible() const override { return On.OutputListVisible && On.OutputListVisible(); }
    void HideOutputList() override {
        if (On.HideOutputList) On.HideOutputList();
    }
    // The script gets the lines only; `newestInView` is dropped, so a test cannot check it through
    // `On`.
    void ShowOutputList(const std::vector<std::string>& lines, bool /*newestInView*/) override {
        if (On.ShowOutputList) On.ShowOutputList(lines);
    }
    std::vector<std::string> OutputListLines() const override {
        // A bare {} cannot be an operand of ?:, hence the spelled-out empty vector.
        return On.OutputListLines ? On.OutputListLines() : std::vector<std::string>{};
    }
    void SetPathBoxText(int side, std::string_view text) override {
        if (On.SetPathBoxText) On.SetPathBoxText(side, text);
    }
    void FocusPathBox(int side) override {
        if (On.FocusPathBox) On.FocusPathBox(side);
    }
    void ShowActualSide() override {
        if (On.ShowActualSide) On.ShowActualSide();
    }
    void FocusScrollBar(int side) override {
        if (On.FocusScrollBar) On.FocusScrollBar(side);
    }
    // True without a script, the reverse of OutputListVisible, so code that asks first goes on as
    // with a usable window. A test of the disabled window has to return false itself.
    bool MainWindowEnabled() const override { return !On.MainWindowEnabled || On.MainWindowEnabled(); }
    // Every text measures 0 until a test scripts a width, so a test of column widths has to bring
    // its own measure, for example 100 times the text's size.
    int32_t RowTextWidth(std::string_view text) const override { return On.RowTextWidth ? On.RowTextWidth(text) : 0; }
    void SetControlText(std::string_view control, int element, ControlTextProperty property, const std::string& text) override {
        if (On.SetControlText) On.SetControlText(control, element, property, text);
    }
    // A value-initialised state stands in when no script answers. SetWindowState does not change
    // it; a test that wants to read back what was set scripts both over one variable.
    MainWindowState WindowState() const override { return On.WindowState ? On.WindowState() : MainWindowState{}; }
    void SetWindowState(MainWindowState state) override {
        if (On.SetWindowState) On.SetWindowState(state);
    }
    // A value that was not given reaches the script as nullopt, which lets a test tell it from one
    // that was set to 0.
    void MoveMainWindow(std::optional<float> left, std::optional<float> top, std::optional<float> width, std::optional<float> height) override {
        if (On.MoveMainWindow) On.MoveMainWindow(left, top, width, height);
    }
    void HideMainWindow() override {
        if (On.HideMainWindow) On.HideMainWindow();
    }
    void SetTimerInterval(int32_t interval) override {
        if (On.SetTimerInterval) On.SetTimerInterval(interval);
    }
    // Returns what the script returns and not `enabled`: without a script the answer is false even
    // for SetTimerEnabled(true).
    bool SetTimerEnabled(bool enabled) override { return On.SetTimerEnabled && On.SetTimerEnabled(enabled); }
    // The answer without a script is nullopt and not a set of zeros, so the caller takes its path
    // for missing values; a test of the other path has to supply them.
    std::optional<MainWindowValues> WindowValues() const override {
        if (On.WindowValues) return On.WindowValues();
        return std::nullopt;
    }
    void PressKey(int keyCode, int shift) override {
        if (On.PressKey) On.PressKey(keyCode, shift);
    }
};

// Without scripts no buffer is set up, no drive is read, and each question about entries gets an
// empty string or 0.
class ScriptedDirWindows final : public DirWindowsPort {
public:
    explicit ScriptedDirWindows(App& app) : DirWindowsPort(app) {}
    struct {
        std::function<void()> InitDirectoryBuffers;
        std::function<void()> ReadDrives;
        std::function<void()> MarkNetworkInfoRead;
        std::function<std::string()> FirstSelectedFilePath;
        // The first parameter is the caller's position by reference, so a script can hand back a
        // new one besides its return value.
        std::function<int32_t(int32_t&, int16_t, int)> NextSelected;
        std::function<std::string(int, int32_t)> EntryName;
    } On;
    void InitDirectoryBuffers() override {
        if (On.InitDirectoryBuffers) {
            On.InitDirectoryBuffers();
            return;
        }
    }
    void ReadDrives() override {
        if (On.ReadDrives) On.ReadDrives();
    }
    void MarkNetworkInfoRead() override {
        if (On.MarkNetworkInfoRead) {
            On.MarkNetworkInfoRead();
            return;
        }
    }
    std::string FirstSelectedFilePath() const override {
        if (On.FirstSelectedFilePath) return On.FirstSelectedFilePath();
        return std::string{};
    }
    // Without a script `position` stays as it was and 0 comes back. Nothing here advances it, so a
    // script that walks through a list has to do so itself.
    int32_t NextSelected(int32_t& position, int16_t selectedOnly, int side) const override {
        if (On.NextSelected) return On.NextSelected(position, selectedOnly, side);
        return int32_t{};
    }
    // Side and index are passed on unchecked; a script that looks into a vector has to test the
    // range itself.
    std::string EntryName(int side, int32_t index) const override {
        if (On.EntryName) return On.EntryName(side, index);
        return std::string{};
    }
};

// Takes commands at the point where they would be carried out. Without a script a command is
// swallowed, and a button's argument is the empty string.
class ScriptedCommands final : public CommandsPort {
public:
    explicit ScriptedCommands(App& app) : CommandsPort(app) {}
    struct {
        std::function<std::string(int16_t)> GetButtonArgument;
        std::function<void(std::string_view)> ExecuteInternalCommand;
        std::function<void(int16_t, int16_t)> ExecuteCommand;
        std::function<void(int16_t, int16_t, int16_t)> ExecuteCommandInLayer;  // else ExecuteCommand
    } On;
    std::string GetButtonArgument(int16_t button) const override {
        if (On.GetButtonArgument) return On.GetButtonArgument(button);
        return std::string{};
    }
    void ExecuteInternalCommand(std::string_view text) override {
        if (On.ExecuteInternalCommand) On.ExecuteInternalCommand(text);
    }
    void ExecuteCommand(int16_t code, int16_t index) override {
        if (On.ExecuteCommand) On.ExecuteCommand(code, index);
    }
    // A test that does not care about layers scripts ExecuteCommand alone: a call with (3, 7, 2)
    // then reaches it as (3, 7). Once the layered script is set, it takes the call and
    // ExecuteCommand does not see it.
    void ExecuteCommandInLayer(int16_t code, int16_t index, int16_t layer) override {
        if (On.ExecuteCommandInLayer)
            On.ExecuteCommandInLayer(code, index, layer);
        else
            ExecuteCommand(code, index);
    }
};

// Falls back to NullArchives, so archive actions without a script say in the status line that they
// are not connected. DisplayArchiveInWindow and ReadArchive stay silent instead, which matters to
// a test that reads the status text.
class ScriptedArchives final : public NullArchives {
public:
    explicit ScriptedArchives(App& app) : NullArchives(app) {}
    struct {
        std::function<void(int16_t)> SetArchiveWait;
        std::function<void(int16_t)> SetArchiveKeypress;
        std::function<void(int16_t)> SetArchiveForce;
        std::function<void(std::string_view)> SetArchiveOptionText;
        std::function<void(std::string_view)> SelectArchiver;
        // The file name comes by reference, so a script can hand a changed name back to the
        // caller.
        std::function<void(std::string&)> ReadArchive;
        std::function<void(const std::string&)> DisplayArchiveInWindow;
        // Takes the first two of the port's six arguments; the four strings do not reach the
        // script.
        std::function<void(int, int)> CallArchiveNestingStack;
        std::function<void(const std::string&, int64_t)> ReadIsoDirectory;
        std::function<bool(const std::string&, bool)> ExtractSelectedFromArchive;
        std::function<std::optional<std::vector<CopyListEntry>>(const std::string&, bool)> CollectImageSelection;
        std::function<void()> RenameInsideArchive;
        std::function<void()> AddToArchiveOnOtherSide;
        std::function<void(bool)> ExtractContainerEntries;
        std::function<void()> InvokeArchiveRequester;
        std::function<void()> InternalNullifyFilesInISO;
    } On;
    // Either the script or the null answer runs, not both: the return after the script keeps them
    // apart. For this and the other archive settings the null answer is an empty body, so an
    // unscripted value is lost.
    void SetArchiveWait(int16_t value) override {
        if (On.SetArchiveWait) {
            On.SetArchiveWait(value);
            return;
        }
        NullArchives::SetArchiveWait(value);
    }
    void SetArchiveKeypress(int16_t value) override {
        if (On.SetArchiveKeypress) {
            On.SetArchiveKeypress(value);
            return;
        }
        NullArchives::SetArchiveKeypress(value);
    }
    void SetArchiveForce(int16_t value) override {
        if (On.SetArchiveForce) {
            On.SetArchiveForce(value);
            return;
        }
        NullArchives::SetArchiveForce(value);
    }
    void SetArchiveOptionText(std::string_view text) override {
        if (On.SetArchiveOptionText) {
            On.SetArchiveOptionText(text);
            return;
        }
        NullArchives::SetArchiveOptionText(text);
    }
    void SelectArchiver(std::string_view name) override {
        if (On.SelectArchiver) {
            On.SelectArchiver(name);
            return;
        }
        NullArchives::SelectArchiver(name);
    }
    // Nothing follows when there is no script: the "Archive folders" message of the null provider
    // is left out and the status text stays as it was.
    void DisplayArchiveInWindow(const std::string& archivePath) override {
        if (On.DisplayArchiveInWindow) {
            On.DisplayArchiveInWindow(archivePath);
        }
    }
    // Leaves `fileName` untouched and writes no message when there is no script.
    void ReadArchive(std::string& fileName) override {
        if (On.ReadArchive) On.ReadArchive(fileName);
    }
    // Needs no call to the base class, whose body is empty too.
    void CallArchiveNestingStack(int side, int operation, const std::string& /*extractedPath*/,
                                 const std::string& /*archiveFile*/, const std::string& /*pathInside*/,
                                 const std::string& /*archiveType*/) override {
        if (On.CallArchiveNestingStack) On.CallArchiveNestingStack(side, operation);
    }
    // The offset is 64 bits wide and is passed on whole, so a script can test places in an image
    // beyond 4 GB.
    void ReadIsoDirectory(const std::string& imageFile, int64_t offset) override {
        if (On.ReadIsoDirectory) {
            On.ReadIsoDirectory(imageFile, offset);
            return;
        }
        NullArchives::ReadIsoDirectory(imageFile, offset);
    }
    // Without a script the answer is false, after a status text for the extraction; a script that
    // returns true or false writes no such text unless it does so itself.
    bool ExtractSelectedFromArchive(const std::string& base, bool direct) override {
        if (On.ExtractSelectedFromArchive) return On.ExtractSelectedFromArchive(base, direct);
        return NullArchives::ExtractSelectedFromArchive(base, direct);
    }
    // A script can give three different answers: nullopt, an empty list or a filled one. The null
    // provider gives the empty list and a status text, so a test of nullopt has to script it.
    std::optional<std::vector<CopyListEntry>> CollectImageSelection(const std::string& path, bool checkSpace) override {
        if (On.CollectImageSelection) return On.CollectImageSelection(path, checkSpace);
        return NullArchives::CollectImageSelection(path, checkSpace);
    }
    void RenameInsideArchive() override {
        if (On.RenameInsideArchive) {
            On.RenameInsideArchive();
            return;
        }
        NullArchives::RenameInsideArchive();
    }
    void AddToArchiveOnOtherSide() override {
        if (On.AddToArchiveOnOtherSide) {
            On.AddToArchiveOnOtherSide();
            return;
        }
        NullArchives::AddToArchiveOnOtherSide();
    }
    // `clear` is seen by a script only; the null provider ignores it and writes the same message
    // for both values.
    void ExtractContainerEntries(bool clear) override {
        if (On.ExtractContainerEntries) {
            On.ExtractContainerEntries(clear);
            return;
        }
        NullArchives::ExtractContainerEntries(clear);
    }
    // The null message names the command, "*!Archive", as that of InternalNullifyFilesInISO names
    // its own, so the status text tells a test which of the two was reached.
    void InvokeArchiveRequester() override {
        if (On.InvokeArchiveRequester) {
            On.InvokeArchiveRequester();
            return;
        }
        NullArchives::InvokeArchiveRequester();
    }
    void InternalNullifyFilesInISO() override {
        if (On.InternalNullifyFilesInISO) {
            On.InternalNullifyFilesInISO();
            return;
        }
        NullArchives::InternalNullifyFilesInISO();
    }
};

// Visibility is false until scripted, even after ShowDriveWindow or ShowPathLogWindow(true),
// because nothing is remembered. A test in which a window has to appear scripts the show call and
// the question over one variable of its own.
class ScriptedHistories final : public HistoriesPort {
public:
    explicit ScriptedHistories(App& app) : HistoriesPort(app) {}
    struct {
        std::function<void(int, std::string_view)> AddToHistory;
        std::function<void()> RunMenuButton;
        std::function<WindowPlace(const WindowPlace&)> PlaceDriveWindow;
        std::function<void()> ShowDriveWindow;
        std::function<bool()> DriveWindowIsVisible;
        std::function<void()> UnloadDriveWindow;
        std::function<bool()> PathLogWindowVisible;
        std::function<void(bool)> ShowPathLogWindow;
        std::function<void(int)> ShowPathHistory;
        std::function<void(int)> EditFileFilter;
    } On;
    void AddToHistory(int side, std::string_view path) override {
        if (On.AddToHistory) On.AddToHistory(side, path);
    }
    void RunMenuButton() override {
        if (On.RunMenuButton) On.RunMenuButton();
    }
    // Grants the wanted place unchanged, so the caller goes on with its own numbers. A script can
    // return a different place to act as a window that ended up elsewhere.
    WindowPlace PlaceDriveWindow(const WindowPlace& wanted) override {
        return On.PlaceDriveWindow ? On.PlaceDriveWindow(wanted) : wanted;
    }
    void ShowDriveWindow() override {
        if (On.ShowDriveWindow) On.ShowDriveWindow();
    }
    bool DriveWindowIsVisible() override { return On.DriveWindowIsVisible && On.DriveWindowIsVisible(); }
    void UnloadDriveWindow() override {
        if (On.UnloadDriveWindow) On.UnloadDriveWindow();
    }
    bool PathLogWindowVisible() override { return On.PathLogWindowVisible && On.PathLogWindowVisible(); }
    void ShowPathLogWindow(bool show) override {
        if (On.ShowPathLogWindow) On.ShowPathLogWindow(show);
    }
    void ShowPathHistory(int side) override {
        if (On.ShowPathHistory) On.ShowPathHistory(side);
    }
    void EditFileFilter(int button) override {
        if (On.EditFileFilter) On.EditFileFilter(button);
    }
};

// Opens no window: without scripts the menus return at once with a fixed outcome, the boxes read
// as not ticked, and labels and sizes are dropped.
class ScriptedConfigEditor final : public ConfigEditorPort {
public:
    explicit ScriptedConfigEditor(App& app) : ConfigEditorPort(app) {}
    struct {
        std::function<SaveOutcome()> MenuSaveConfig;
        std::function<void(int)> HideForbidDllBox;
        std::function<bool(int)> ForbidDllTicked;
        std::function<void(const std::vector<PopupLabel>&)> SetPopupLabels;
        std::function<void(float, float)> SizePopupWindow;
        std::function<std::string(int32_t, int32_t)> ShowPopupMenu;
        std::function<ConfigMenuOutcome()> ShowConfigMenu;
    } On;
    // The outcome is value-initialised without a script, so its fields hold their defaults; a test
    // of a particular choice in the menu returns it from the script.
    ConfigMenuOutcome ShowConfigMenu() override { return On.ShowConfigMenu ? On.ShowConfigMenu() : ConfigMenuOutcome{}; }
    // NoMenu is the fixed answer and not a successful save, so a test that needs another outcome
    // has to script it.
    SaveOutcome MenuSaveConfig() override {
        if (On.MenuSaveConfig) return On.MenuSaveConfig();
        return SaveOutcome::NoMenu;
    }
    void HideForbidDllBox(int box) override {
        if (On.HideForbidDllBox) {
            On.HideForbidDllBox(box);
        }
    }
    // The box number is passed on, so one script can answer for several boxes, such as true for
    // box 2 and false for the others.
    bool ForbidDllTicked(int box) override { return On.ForbidDllTicked && On.ForbidDllTicked(box); }
    void SetPopupLabels(const std::vector<PopupLabel>& labels) override {
        if (On.SetPopupLabels) {
            On.SetPopupLabels(labels);
        }
    }
    void SizePopupWindow(float width, float height) override {
        if (On.SizePopupWindow) {
            On.SizePopupWindow(width, height);
        }
    }
    // An empty string is the answer without a script; otherwise the caller gets the script's
    // string as it is.
    std::string ShowPopupMenu(int32_t x, int32_t y) override {
        if (On.ShowPopupMenu) return On.ShowPopupMenu(x, y);
        return {};
    }
};

// These calls return nothing, so without scripts they leave no trace. A test that expects one has
// to script it, if only to raise a counter.
class ScriptedDriveTable final : public DriveTablePort {
public:
    explicit ScriptedDriveTable(App& app) : DriveTablePort(app) {}
    struct {
        std::function<void(int32_t, int32_t)> ShowDrivePopup;
        std::function<void()> DriveChange;
        std::function<void(int)> ShowNetwork;
    } On;
    void ShowDrivePopup(int32_t x, int32_t y) override {
        if (On.ShowDrivePopup) On.ShowDrivePopup(x, y);
    }
    void DriveChange() override {
        if (On.DriveChange) On.DriveChange();
    }
    void ShowNetwork(int mode) override {
        if (On.ShowNetwork) On.ShowNetwork(mode);
    }
};

// Buttons and hotkeys do nothing by themselves here: ExecuteHotkey looks up no binding, and its
// keys are seen only by a script.
class ScriptedButtonBank final : public ButtonBankPort {
public:
    explicit ScriptedButtonBank(App& app) : ButtonBankPort(app) {}
    struct {
        std::function<void()> SetButtons;
        std::function<void(int, int)> ExecuteHotkey;
        std::function<bool(int, std::string_view, std::string_view, int16_t)> FileTypeMatches;
        std::function<void()> ClearHoveredButton;
        std::function<void()> OpenByFileType;
    } On;
    void SetButtons() override {
        if (On.SetButtons) On.SetButtons();
    }
    // The shift state comes first, the reverse of PressKey in ScriptedMainView. Both are int, so a
    // script with the two swapped still compiles.
    void ExecuteHotkey(int shift, int keyCode) override {
        if (On.ExecuteHotkey) On.ExecuteHotkey(shift, keyCode);
    }
    // No file matches a type until scripted, whereas MatchesFilter of NullFileOperations lets each
    // file pass. A test that opens a file by its type has to script the match.
    bool FileTypeMatches(int type, std::string_view name, std::string_view directory, int16_t noContentCheck) override {
        if (On.FileTypeMatches) return On.FileTypeMatches(type, name, directory, noContentCheck);
        return false;
    }
    void ClearHoveredButton() override {
        if (On.ClearHoveredButton) On.ClearHoveredButton();
    }
    void OpenByFileType() override {
        if (On.OpenByFileType) On.OpenByFileType();
    }
};

// Three calls can be scripted; the others, from TetrisTick down, have fixed bodies that do
// nothing.
class ScriptedTools final : public ToolsPort {
public:
    explicit ScriptedTools(App& app) : ToolsPort(app) {}
    struct {
        std::function<void(int)> TetrisKey;
        std::function<void()> ToggleTetris;
        std::function<void()> HideConverterWindow;
    } On;
    void TetrisKey(int keyCode) override {
        if (On.TetrisKey) On.TetrisKey(keyCode);
    }
    void ToggleTetris() override {
        if (On.ToggleTetris) On.ToggleTetris();
    }
    void HideConverterWindow() override {
        if (On.HideConverterWindow) On.HideConverterWindow();
    }
    // From here on the calls have no entry in `On`, so a test cannot tell whether they came. To
    // watch one, add a function for it to `On` and forward to it as above.
    void TetrisTick() override {}
    void ShowDezHex() override {}
    void ExtractIcons() override {}
    void ShowAboutWindow() override {}
    void ShowCPBackupDirectory(const std::string& /*path*/) override {}
    void ShowSearchForm() override {}
    // Each search field reads as empty, whatever its number.
    std::string SearchFieldText(int /*field*/) const override { return {}; }
    void ShowFileInfo() override {}
};

// Lets a test see that the main controls were asked for something without carrying it out; without
// a script the request ends here.
class ScriptedMainControls final : public MainControlsPort {
public:
    explicit ScriptedMainControls(App& app) : MainControlsPort(app) {}
    struct {
        std::function<void()> CloseOutputList;
        std::function<void(int)> StartRowDrag;
        std::function<void()> CommandSideCopy;
    } On;
    void CloseOutputList() override {
        if (On.CloseOutputList) {
            On.CloseOutputList();
            return;
        }
    }
    // Just the label's index arrives; a script that needs the row behind it has to work it out
    // from the test's own data.
    void StartRowDrag(int labelIndex) override {
        if (On.StartRowDrag) {
            On.StartRowDrag(labelIndex);
            return;
        }
    }
    void CommandSideCopy() override {
        if (On.CommandSideCopy) {
            On.CommandSideCopy();
            return;
        }
    }
};

// Keeps no tree and no open or closed state, so two toggles of one path reach the script as two
// equal calls.
class ScriptedTrees final : public TreesPort {
public:
    explicit ScriptedTrees(App& app) : TreesPort(app) {}
    struct {
        std::function<void()> ShowTree;
        std::function<void(const std::string&)> ToggleExplorerTreeNode;
    } On;
    void ShowTree() override {
        if (On.ShowTree) On.ShowTree();
    }
    void ToggleExplorerTreeNode(const std::string& path) override {
        if (On.ToggleExplorerTreeNode) On.ToggleExplorerTreeNode(path);
    }
};

// Cuts the program off from the real window order and mouse. Nothing here pairs HookWindow with
// UnhookWindow; a test that cares about the pairing counts both in its scripts.
class ScriptedWindowOrder final : public WindowOrderPort {
public:
    explicit ScriptedWindowOrder(App& app) : WindowOrderPort(app) {}
    struct {
        std::function<void()> ApplyAlwaysOnTop;
        std::function<void()> KeepWindowInBack;
        std::function<void(int)> ConfineMouse;
        std::function<void()> HookWindow;
        std::function<void()> UnhookWindow;
    } On;
    void ApplyAlwaysOnTop() override {
        if (On.ApplyAlwaysOnTop) On.ApplyAlwaysOnTop();
    }
    void KeepWindowInBack() override {
        if (On.KeepWindowInBack) On.KeepWindowInBack();
    }
    // The flag is passed on as it came, so a script can tell the calls that set the limit from
    // those with another value.
    void ConfineMouse(int flag) override {
        if (On.ConfineMouse) On.ConfineMouse(flag);
    }
    void HookWindow() override {
        if (On.HookWindow) On.HookWindow();
    }
    void UnhookWindow() override {
        if (On.UnhookWindow) On.UnhookWindow();
    }
};

// Falls back to NullFileOperations, also for calls without an entry in `On`: CheckOverwrite gives
// 4 for an existing file and 0 for a missing one, KillFile deletes nothing, and CountDirectory
// gives 0.
class ScriptedFileOperations final : public NullFileOperations {
public:
    explicit ScriptedFileOperations(App& app) : NullFileOperations(app) {}
    struct {
        std::function<bool(std::string_view, std::string_view, int)> MatchesFilter;
        // By reference although the port takes the operation by value: the script works on the
        // override's own object and can move the entries from it into the outcome.
        std::function<OperationOutcome(FileOperation&)> RunOperation;
        std::function<void(OperationOutcome&)> ShowOperationErrors;
        std::function<void()> InternalCompare;
        std::function<void()> InternalRename;
        std::function<void()> InternalCopy;
        std::function<void()> InternalMove;
    } On;
    // The null answer is true, so filters let every file pass until a test scripts one.
    bool MatchesFilter(std::string_view path, std::string_view filter, int prefix) override {
        if (On.MatchesFilter) return On.MatchesFilter(path, filter, prefix);
        return NullFileOperations::MatchesFilter(path, filter, prefix);
    }
    OperationOutcome RunOperation(FileOperation operation) override {
        if (On.RunOperation) return On.RunOperation(operation);
        // Moved on because the null provider puts the operation's RunningCopyList into its
        // outcome, which is marked as failed; a copy of the list would be wasted work.
        return NullFileOperations::RunOperation(std::move(operation));
    }
    // The outcome comes by reference, so changes a script makes to it are seen by the caller; the
    // null provider leaves it alone.
    void ShowOperationErrors(OperationOutcome& outcome) override {
        if (On.ShowOperationErrors) {
            On.ShowOperationErrors(outcome);
            return;
        }
        NullFileOperations::ShowOperationErrors(outcome);
    }
    // This and the three actions below write a status text with their own command name when
    // unscripted, for example "*!Compare", so a forgotten script shows there.
    void InternalCompare() override {
        if (On.InternalCompare) {
            On.InternalCompare();
            return;
        }
        NullFileOperations::InternalCompare();
    }
    void InternalRename() override {
        if (On.InternalRename) {
            On.InternalRename();
            return;
        }
        NullFileOperations::InternalRename();
    }
    void InternalCopy() override {
        if (On.InternalCopy) {
            On.InternalCopy();
            return;
        }
        NullFileOperations::InternalCopy();
    }
    void InternalMove() override {
        if (On.InternalMove) {
            On.InternalMove();
            return;
        }
        NullFileOperations::InternalMove();
    }
};

// All four calls have the same form, without arguments or result, so one helper serves them.
class ScriptedSelection final : public SelectionPort {
public:
    explicit ScriptedSelection(App& app) : SelectionPort(app) {}
    struct {
        std::function<void()> ShowSelectDialog;
        std::function<void()> ByteCount;
        std::function<void()> ReselectRememberedNames;
        std::function<void()> ShowSortDialog;
    } On;
    void ShowSelectDialog() override { Run(On.ShowSelectDialog); }
    void ByteCount() override { Run(On.ByteCount); }
    void ReselectRememberedNames() override { Run(On.ReselectRememberedNames); }
    void ShowSortDialog() override { Run(On.ShowSortDialog); }

private:
    // Does nothing for an empty function. It is static because it needs no more than the function
    // it is given.
    static void Run(const std::function<void()>& f) {
        if (f) f();
    }
};

// Starts no timer and watches no folder: Tick runs when it is called and at no other time, so the
// test decides how many ticks there are.
class ScriptedStatusWatch final : public StatusWatchPort {
public:
    explicit ScriptedStatusWatch(App& app) : StatusWatchPort(app) {}
    struct {
        std::function<void()> FindPagingDirectory;
        std::function<void()> CloseChangeNotifications;
        std::function<void()> Tick;
        std::function<void(int, std::string_view)> WatchBeforeRead;
    } On;
    void Tick() override {
        if (On.Tick) On.Tick();
    }
    // Side and path arrive before anything is checked, so an empty path reaches the script as
    // well.
    void WatchBeforeRead(int side, std::string_view path) override {
        if (On.WatchBeforeRead) On.WatchBeforeRead(side, path);
    }
    void FindPagingDirectory() override {
        if (On.FindPagingDirectory) {
            On.FindPagingDirectory();
        }
    }
    void CloseChangeNotifications() override {
        if (On.CloseChangeNotifications) {
            On.CloseChangeNotifications();
        }
    }
};

// Derives from the port itself and not from NullRequesterDialogs, so a call without a script
// writes no "not connected" text.
class ScriptedRequesterDialogs final : public RequesterDialogsPort {
public:
    explicit ScriptedRequesterDialogs(App& app) : RequesterDialogsPort(app) {}
    struct {
        std::function<void(int, double, double, double, double)> PlaceEmbeddedRequester;
        std::function<void()> ShowRequesterDesign;
        std::function<void(int)> CreateEmbeddedRequester;
        std::function<void(int, int16_t, const std::string&)> InitializeEmbeddedRequester;
        std::function<void(int)> RemoveEmbeddedRequester;
        std::function<bool(int, std::string_view)> EmbeddedRequesterShortcut;
    } On;
    void CreateEmbeddedRequester(int cell) override {
        if (On.CreateEmbeddedRequester) On.CreateEmbeddedRequester(cell);
    }
    // The path is a std::string, unlike the view in EmbeddedRequesterShortcut below; a script that
    // stores either has to copy it.
    void InitializeEmbeddedRequester(int cell, int16_t button, const std::string& path) override {
        if (On.InitializeEmbeddedRequester) On.InitializeEmbeddedRequester(cell, button, path);
    }
    void RemoveEmbeddedRequester(int cell) override {
        if (On.RemoveEmbeddedRequester) On.RemoveEmbeddedRequester(cell);
    }
    // False without a script, so no key counts as taken by an embedded requester.
    bool EmbeddedRequesterShortcut(int cell, std::string_view keyName) override {
        return On.EmbeddedRequesterShortcut && On.EmbeddedRequesterShortcut(cell, keyName);
    }
    // All four measures are passed on unrounded, so a script should allow for fractions when it
    // compares them.
    void PlaceEmbeddedRequester(int cell, double left, double top, double width, double height) override {
        if (On.PlaceEmbeddedRequester) On.PlaceEmbeddedRequester(cell, left, top, width, height);
    }
    void ShowRequesterDesign() override {
        if (On.ShowRequesterDesign) On.ShowRequesterDesign();
    }
    // Cannot be scripted; the button number is dropped and no dialog runs.
    void RunRequester(int16_t /*button*/) override {}
};

// Starts no process by itself. The batch calls have fixed answers, while short paths, program
// starts and external commands can be scripted.
class ScriptedExternalCommands final : public ExternalCommandsPort {
public:
    explicit ScriptedExternalCommands(App& app) : ExternalCommandsPort(app) {}
    struct {
        std::function<std::string(std::string_view)> ShortPath;
        std::function<int16_t(std::string_view, int16_t)> RunProgram;
        std::function<void(std::string&, int16_t)> RunAndWait;
        std::function<void(int16_t)> ExecuteExternalCommand;
    } On;
    // Returns the path as given, copied into a string of its own, so callers can go on as if the
    // short form were the same.
    std::string ShortPath(std::string_view path) override {
        if (On.ShortPath) return On.ShortPath(path);
        return std::string(path);
    }
    std::string CreateTempBatchFile() override { return {}; }
    // Reports failure, and CreateTempBatchFile above gives an empty name, so no batch file ever
    // reaches the disk.
    bool WriteTempBatchFile(std::string_view, const std::vector<std::string>&) override { return false; }
    void CleanTempBatchFiles() override {}
    // The three plain run calls answer true although nothing was started, so the caller goes on as
    // after a successful start.
    bool RunBatchFile(std::string_view, std::string_view, int16_t) override { return true; }
    bool RunBatchFileAndWait(std::string_view, std::string_view, int16_t) override { return true; }
    bool RunBatchFileWaiting(std::string_view, std::string_view, int16_t, bool) override { return true; }
    BatchEnd RunBatchFileFollowed(std::string_view, std::string_view, int16_t, BatchFor) override {
        BatchEnd end;
        // Only Ran is set; the other fields keep the defaults of BatchEnd, so a test cannot set up
        // a particular end through `On`.
        end.Ran = true;
        return end;
    }
    // The command comes by reference: a script can change the caller's string, and without one it
    // stays as it was.
    void RunAndWait(std::string& command, int16_t style) override {
        if (On.RunAndWait) On.RunAndWait(command, style);
    }
    int16_t RunProgram(std::string_view command, int16_t style) override {
        // The answer is -1 until scripted. The cast gives both branches the type int16_t, so that
        // ?: does not widen the result to int.
        return On.RunProgram ? On.RunProgram(command, style) : int16_t{-1};
    }
    // Swallowed like AddTextToList below; neither has an entry in `On`.
    void RunCommandBatch(int16_t, int16_t) override {}
    void AddTextToList(std::string_view) override {}
    void ExecuteExternalCommand(int16_t button) override {
        if (On.ExecuteExternalCommand) On.ExecuteExternalCommand(button);
    }
};

}  // namespace zarvik::test

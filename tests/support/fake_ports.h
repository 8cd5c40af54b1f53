/*
 * Stands in for the App's providers so that a test can see what the program asks of them without
 * windows, archives or file work. Some fakes record: they keep the last value or append a line of
 * text that the test compares later. The others forward a call to a std::function the test has
 * set, through CallIfSet, and answer from plain fields. Install puts a fake into its slot in the
 * App and hands back a reference through which the test sets it up. ChangeLog replaces no
 * provider; it subscribes to two of the App's events and writes them down as text.
 */
#pragma once
// Providers that record what the program asks of them, in place of the real ones.
// Install one with `Install<FakeMainView>(app.Main, app)` (scripted_ports.h).
#include <array>
#include <string_view>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "support/scripted_ports.h"

namespace zarvik::test {


// The main window's view: its status line, output list and path boxes as plain values, the
// window-level steps logged.
class FakeMainView final : public MainView {
public:
    explicit FakeMainView(App& app) : MainView(app) {}

    std::string Status;
    std::vector<std::string> OutputList;
    bool OutputShown = false;
    std::array<std::string, 2> PathBoxes;  // texts put there other than the side's path
    MainWindowState State = MainWindowState::Normal;
    std::vector<std::string> Calls;  // one line a call of the window-level steps
    std::function<int32_t(std::string_view)> TextWidth;  // unset: 0 pixels
    std::vector<std::string> ControlTexts;  // "control(element) text"

    void SetStatusText(std::string_view text) override { Status = text; }
    bool OutputListVisible() const override { return OutputShown; }
    // The lines stay in OutputList, so a test can still read what was shown after the list was
    // hidden.
    void HideOutputList() override { OutputShown = false; }
    // Each call replaces the whole list; nothing is appended to what an earlier call showed.
    void ShowOutputList(const std::vector<std::string>& lines, bool /*newestInView*/) override {
        OutputList = lines;
        OutputShown = true;
    }
    std::vector<std::string> OutputListLines() const override { return OutputList; }
    // PathBoxes keeps only the last text of a side, while Calls keeps each one in order. The side
    // is used as an index without a check, so it must be 0 or 1.
    void SetPathBoxText(int side, std::string_view text) override {
        PathBoxes[static_cast<size_t>(side)] = text;
        Calls.push_back("SetPathBoxText " + std::to_string(side) + " " + std::string(text));
    }
    void FocusPathBox(int side) override { Calls.push_back("FocusPathBox " + std::to_string(side)); }
    void ShowActualSide() override { Calls.push_back("ShowActualSide"); }
    void FocusScrollBar(int /*side*/) override {}
    bool MainWindowEnabled() const override { return true; }
    // Rows measure 0 pixels wide until a test sets TextWidth, so code that depends on widths needs
    // it set first.
    int32_t RowTextWidth(std::string_view text) const override { return TextWidth ? TextWidth(text) : 0; }
    // The property is not written down: two calls that differ only in it leave equal lines.
    // Control "Label", element 2 and text "Copy" give "Label(2) Copy".
    void SetControlText(std::string_view control, int element, ControlTextProperty /*property*/,
                        const std::string& text) override {
        ControlTexts.push_back(std::string(control) + "(" + std::to_string(element) + ") " + text);
    }
    MainWindowState WindowState() const override { return State; }
    // Leaves no line in Calls; a test checks State, which WindowState also gives back to the
    // program.
    void SetWindowState(MainWindowState state) override { State = state; }
    void MoveMainWindow(std::optional<float> left, std::optional<float> top, std::optional<float> width,
                        std::optional<float> height) override {
        // A value not given becomes "-", and a given one loses its fraction. Left 10.9 and width
        // 300 with no top or height give "MoveMainWindow 10 - 300 -".
        auto text = [](std::optional<float> v) { return v ? std::to_string(static_cast<int>(*v)) : std::string("-"); };
        Calls.push_back("MoveMainWindow " + text(left) + " " + text(top) + " " + text(width) + " " + text(height));
    }
    void HideMainWindow() override { Calls.push_back("HideMainWindow"); }
    void SetTimerInterval(int32_t interval) override { Calls.push_back("SetTimerInterval " + std::to_string(interval)); }
    // Answers false whatever is asked and logs nothing, unlike SetTimerInterval.
    bool SetTimerEnabled(bool /*enabled*/) override { return false; }
    std::optional<MainWindowValues> WindowValues() const override { return std::nullopt; }
    void PressKey(int /*keyCode*/, int /*shift*/) override {}

    // Compares whole lines, so the arguments belong in it: "FocusPathBox 1" is found where
    // "FocusPathBox" alone is not.
    bool Called(std::string_view line) const {
        for (const std::string& c : Calls)
            if (c == line) return true;
        return false;
    }
};

// What the listings announced (dirwindows/listing_events.h) and what the main window was asked
// to apply (shared/window_options.h), one line each: "Rows 0 @5" (side 0, to be shown from
// entry 5), "Selection 1", "Counts 0", "TopLine 0 @3", "Path 1", "Option Layout".
class ChangeLog {
public:
    // Both handlers capture this object, so it has to stay at one address while subscribed, and
    // the App must outlive it because the destructor uses it again.
    explicit ChangeLog(App& app) : app_(app) {
        listings_ = app.ListingChanges.Subscribe([this](const ListingChanged& c) {
            // The kind's numeric value picks the name, so this list must keep the order and length
            // of the enum; the option names below depend on theirs in the same way.
            static constexpr const char* kKinds[] = {"Rows", "Selection", "Counts", "TopLine", "Path"};
            std::string line = std::string(kKinds[static_cast<int>(c.Kind)]) + " " + std::to_string(c.Side);
            // The entry is added only when the event carries one, so Has("Rows 0") does not find
            // "Rows 0 @5", while Starting("Rows 0") does.
            if (c.Top) line += " @" + std::to_string(*c.Top);
            Lines.push_back(std::move(line));
        });
        options_ = app.OptionsApplied.Subscribe([this](AppliedOption o) {
            static constexpr const char* kOptions[] = {"Switches", "AlwaysOnTop", "RowFont", "Layout", "ButtonLabels",
                                                       "BankSliders"};
            Lines.push_back(std::string("Option ") + kOptions[static_cast<int>(o)]);
        });
    }
    // Without this the App would go on calling handlers that write into a destroyed Lines.
    ~ChangeLog() {
        app_.ListingChanges.Unsubscribe(listings_);
        app_.OptionsApplied.Unsubscribe(options_);
    }
    // A copy would hold the same subscription numbers and end them a second time, while the
    // handlers still wrote to the first object.
    ChangeLog(const ChangeLog&) = delete;
    ChangeLog& operator=(const ChangeLog&) = delete;

    std::vector<std::string> Lines;
    bool Has(std::string_view line) const {
        for (const std::string& l : Lines)
            if (l == line) return true;
        return false;
    }
    // The lines that start with the prefix ("Rows", "Path 0", "Option").
    std::vector<std::string> Starting(std::string_view prefix) const {
        // The result holds copies in the order of arrival, so it stays valid after Clear.
        std::vector<std::string> found;
        for (const std::string& l : Lines)
            if (l.starts_with(prefix)) found.push_back(l);
        return found;
    }
    // The subscriptions stay: a test clears after its set-up and then sees only what the next step
    // announces.
    void Clear() { Lines.clear(); }

private:
    App& app_;
    size_t listings_ = 0;
    size_t options_ = 0;
};

// The histories: each path added, as "AddToHistory side path", into a journal of the test's.
class FakeHistories final : public HistoriesPort {
public:
    // The journal is held by reference and must outlive this fake. Sharing one journal with other
    // recorders shows the order of calls between them.
    FakeHistories(App& app, std::vector<std::string>& journal) : HistoriesPort(app), journal_(journal) {}
    void AddToHistory(int side, std::string_view path) override {
        journal_.push_back("AddToHistory " + std::to_string(side) + " " + std::string(path));
    }
    void RunMenuButton() override {}
    // Gives the wanted place back unchanged, as if it needed no correction.
    WindowPlace PlaceDriveWindow(const WindowPlace& wanted) override { return wanted; }
    void ShowDriveWindow() override {}
    bool DriveWindowIsVisible() override { return false; }
    void UnloadDriveWindow() override {}
    bool PathLogWindowVisible() override { return false; }
    void ShowPathLogWindow(bool /*show*/) override {}
    void ShowPathHistory(int /*side*/) override {}
    void EditFileFilter(int /*button*/) override {}

private:
    std::vector<std::string>& journal_;
};

// The file filter: answers with a test's function and logs what it was asked.
class FakeFileOperations final : public NullFileOperations {
public:
    explicit FakeFileOperations(App& app) : NullFileOperations(app) {}
    std::function<bool(std::string_view path, std::string_view filter)> Filter;
    // With no Filter set, every path matches. The prefix is not passed on, and nothing is recorded
    // here: a test that wants a log writes it in Filter.
    bool MatchesFilter(std::string_view path, std::string_view filter, int /*prefix*/) override {
        return Filter ? Filter(path, filter) : true;
    }
};

// Providers that run the test's functions; a function left empty does
// nothing. This `Install` takes the App first.
template <class Fake, class PortType>
Fake& Install(App& app, std::unique_ptr<PortType>& slot) {
    auto fake = std::make_unique<Fake>(app);
    // Taken before the move, which leaves the local pointer null. The object itself does not move,
    // so the reference holds until the slot is given another provider or is destroyed.
    Fake& ref = *fake;
    slot = std::move(fake);
    return ref;
}

// Calls f with the arguments when it is set.
template <class F, class... Args>
void CallIfSet(const F& f, Args&&... args) {
    // A result of the function is dropped, so fakes that must answer something keep the answer in
    // a field of its own, such as ExtractionWorks.
    if (f) f(std::forward<Args>(args)...);
}

// The status line, written into a list the test reads.
class StatusLineView final : public ScriptedMainView {
public:
    // Keeps each text in order, repeats included, where FakeMainView keeps only the last. The list
    // is captured by reference and must outlive the view.
    StatusLineView(App& app, std::vector<std::string>& lines) : ScriptedMainView(app) {
        On.SetStatusText = [&lines](std::string_view text) { lines.emplace_back(text); };
    }
};

// Carries out no file operation: the calls go to the test's functions, and RunOperation makes up
// an outcome from its own input.
class FakeFileOps : public NullFileOperations {
public:
    explicit FakeFileOps(App& app) : NullFileOperations(app) {}
    bool ProgressWindowBuilt() const override { return true; }
    std::function<void()> OnCompare, OnRename, OnCopy, OnMove;
    // Sees each operation it is given; the outcome has its entries as given.
    std::function<void(const FileOperation& operation)> OnRunOperation;
    std::function<void(OperationOutcome& outcome)> OnShowOperationErrors;
    OperationOutcome RunOperation(FileOperation operation) override {
        // Comes before the move below, so that the test's function still sees the full list. The
        // operation was passed by value, so emptying it here does not touch the caller's object.
        CallIfSet(OnRunOperation, operation);
        OperationOutcome outcome;
        outcome.Entries = std::move(operation.RunningCopyList);
        return outcome;
    }
    // The outcome is passed on as a changeable reference, so the test's function can alter what
    // the caller goes on with.
    void ShowOperationErrors(OperationOutcome& outcome) override { CallIfSet(OnShowOperationErrors, outcome); }
    void InternalCompare() override { CallIfSet(OnCompare); }
    void InternalRename() override { CallIfSet(OnRename); }
    void InternalCopy() override { CallIfSet(OnCopy); }
    void InternalMove() override { CallIfSet(OnMove); }
};

// Two kinds of members work together here: functions that see the calls, and fields that hold the
// answers of those calls that return something.
class FakeArchives : public NullArchives {
public:
    explicit FakeArchives(App& app) : NullArchives(app) {}
    void ReadArchive(std::string& /*fileName*/) override {}
    void DisplayArchiveInWindow(const std::string& /*archivePath*/) override {}
    std::function<void(int side, int operation, const std::string& extractedPath)> OnNestingStack;
    // Only the side, the operation and the extracted path reach the test; the archive's file,
    // inner path and type are dropped.
    void CallArchiveNestingStack(int side, int operation, const std::string& extractedPath,
                                 const std::string& /*archiveFile*/, const std::string& /*pathInside*/,
                                 const std::string& /*archiveType*/) override {
        CallIfSet(OnNestingStack, side, operation, extractedPath);
    }
    std::function<void(const std::string& base)> OnExtractSelected;
    bool ExtractionWorks = true;  // what the extraction answers
    std::function<void(const std::string& path, bool checkSpace)> OnCollectImageSelection;
    // Starts as a list with no entries, which differs from no list at all; a test sets nullopt to
    // make the collection give nothing.
    std::optional<std::vector<CopyListEntry>> ImageMembers = std::vector<CopyListEntry>{};  // what the collection gives
    std::function<void()> OnRenameInside, OnAddToOtherSide, OnInvokeRequester, OnNullifyInISO;
    std::function<void(bool clear)> OnExtractContainerEntries;
    bool ExtractSelectedFromArchive(const std::string& base, bool /*direct*/) override {
        CallIfSet(OnExtractSelected, base);
        // Read after the test's function has run, so that function can still decide the answer to
        // the same call.
        return ExtractionWorks;
    }
    std::optional<std::vector<CopyListEntry>> CollectImageSelection(const std::string& path, bool checkSpace) override {
        CallIfSet(OnCollectImageSelection, path, checkSpace);
        // Returns a copy, so a second call gives the same members again.
        return ImageMembers;
    }
    void RenameInsideArchive() override { CallIfSet(OnRenameInside); }
    void AddToArchiveOnOtherSide() override { CallIfSet(OnAddToOtherSide); }
    void ExtractContainerEntries(bool clear) override { CallIfSet(OnExtractContainerEntries, clear); }
    void InvokeArchiveRequester() override { CallIfSet(OnInvokeRequester); }
    void InternalNullifyFilesInISO() override { CallIfSet(OnNullifyInISO); }
};

class FakeSelection : public SelectionPort {
public:
    explicit FakeSelection(App& app) : SelectionPort(app) {}
    std::function<void()> OnShowSelectDialog, OnByteCount, OnReselect, OnShowSortDialog;
    void ShowSelectDialog() override { CallIfSet(OnShowSelectDialog); }
    void ShowSortDialog() override { CallIfSet(OnShowSortDialog); }
    void ByteCount() override { CallIfSet(OnByteCount); }
    void ReselectRememberedNames() override { CallIfSet(OnReselect); }
};

// Only the request for the design window reaches a test; placing or running a requester does
// nothing and leaves no trace.
class FakeRequesterDialogs : public RequesterDialogsPort {
public:
    explicit FakeRequesterDialogs(App& app) : RequesterDialogsPort(app) {}
    std::function<void()> OnShowDesign;
    void ShowRequesterDesign() override { CallIfSet(OnShowDesign); }
    void PlaceEmbeddedRequester(int /*cell*/, double /*left*/, double /*top*/, double /*width*/,
                                double /*height*/) override {}
    void RunRequester(int16_t /*button*/) override {}
};

class FakeDriveTable : public DriveTablePort {
public:
    explicit FakeDriveTable(App& app) : DriveTablePort(app) {}
    std::function<void()> OnDriveChange;
    std::function<void(int mode)> OnShowNetwork;
    void ShowDrivePopup(int32_t /*x*/, int32_t /*y*/) override {}
    void DriveChange() override { CallIfSet(OnDriveChange); }
    void ShowNetwork(int mode) override { CallIfSet(OnShowNetwork, mode); }
};

class FakeTrees : public TreesPort {
public:
    explicit FakeTrees(App& app) : TreesPort(app) {}
    std::function<void()> OnShowTree;
    std::function<void(const std::string& path)> OnToggleNode;
    void ShowTree() override { CallIfSet(OnShowTree); }
    void ToggleExplorerTreeNode(const std::string& path) override { CallIfSet(OnToggleNode, path); }
};

// Only the side copy can be observed; closing the output list here does not change a
// FakeMainView's OutputShown.
class FakeMainControls : public MainControlsPort {
public:
    explicit FakeMainControls(App& app) : MainControlsPort(app) {}
    std::function<void()> OnSideCopy;
    void CommandSideCopy() override { CallIfSet(OnSideCopy); }
    void CloseOutputList() override {}
    void StartRowDrag(int /*labelIndex*/) override {}
};

}  // namespace zarvik::test

/*
 * Records visited paths and file filters, and lets the user go back to them through two windows.
 * AddToHistory feeds a history list and, unless that list opts out, the log window. The history
 * window answers through shared state: its handlers write the request text, the filter switch and
 * the filter pattern, and ShowPathHistory compares these with what it saved before opening the
 * window to decide whether the side must be shown again. A click in the log window moves the
 * active side directly.
 */
#include "dirwindows/path_history.h"

#include <utility>

#include "app/app.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "shared/form_placement.h"
#include "shared/option_changes.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "shared/window_options.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int16_t kRequestChangeFilter = 29;
constexpr int kHistoryLinesShown = 8;  // lines the history window's list shows at once

// Entries of a history, newest first.
template <class F>
void ForNewestFirst(const HistoryList& h, F&& f) {
    for (int i = h.Count - 1; i >= 0; --i) f(h.Items[static_cast<size_t>(i)]);
}

}  // namespace

FormAdditional::FormAdditional(ui::WindowSystem& ws) : ui::Form(ws, "FormAdditional") {
    SetControlBox(false);
    SetMinButton(false);
    SetMaxButton(false);
    SetShowInTaskbar(false);
    Move(0, 0, 4335, 2580);
    ListPathes.Move(0, 0, 4335, 1620);
    CommandClearList.Move(2880, 1660, 1455, 375);
    CommandClearList.SetCaption("Clear &List");
    CommandExit.Move(2880, 2190, 1455, 375);
    CommandExit.SetCaption("E&xit");
    // Escape leaves the window as Exit does, as in every other window of the program.
    CommandExit.SetCancel(true);
    Frame1.Move(0, 1580, 2775, 1005);
    // The three controls join the frame before they are placed, as their positions below are meant
    // within it.
    for (ui::Control* c : {static_cast<ui::Control*>(&ComboFilters), static_cast<ui::Control*>(&CheckFilters),
                           static_cast<ui::Control*>(&CommandClearFilter)})
        c->SetContainer(&Frame1);
    ComboFilters.Move(60, 160, 2650, 315);
    ComboFilters.SetText("*");
    CheckFilters.Move(60, 540, 1335, 375);
    CheckFilters.SetCaption("Activate Filter");
    // The box's width was set for a narrower system font than the ones found here.
    CheckFilters.SetFontSize(7);
    CommandClearFilter.Move(1440, 540, 1260, 375);
    CommandClearFilter.SetCaption("Clear &Filters");
}

FormLogPath::FormLogPath(ui::WindowSystem& ws) : ui::Form(ws, "FormLogPath") {
    SetBorderStyle(ui::BorderStyle::Sizable);
    SetShowInTaskbar(false);
    Move(0, 0, 4680, 3195);
    List1.Move(0, 0, 4695, 2790);
}

PathHistories::PathHistories(App& app) : app_(app) {}
PathHistories::~PathHistories() = default;

// The handlers are connected once, when the form is made, and keep a reference to it; they live in
// the form itself, so the reference holds. Windows must not be null here, which ShowPathHistory
// checks before calling.
FormAdditional& PathHistories::Additional() {
    if (!additional_) {
        additional_ = std::make_unique<FormAdditional>(*app_.Windows);
        ConnectAdditional(*additional_);
    }
    return *additional_;
}

FormLogPath& PathHistories::LogWindow() {
    if (!log_) {
        log_ = std::make_unique<FormLogPath>(*app_.Windows);
        ConnectLogWindow(*log_);
    }
    return *log_;
}

// The option stops the histories as well as the log, the filter history included: with it set to 1
// a new pattern still takes effect but is not remembered.
void PathHistories::AddToHistory(std::string_view text, HistoryList& history) {
    if (app_.Opt.DisablePathLogging == 1) return;
    AddToHistoryList(history, text);
    if (history.NoLog == 0) LogPath(text);
}

void PathHistories::LogPath(std::string_view text) {
    // Without a window system (a test of the listing alone) there is no log to keep.
    if (app_.Windows == nullptr) return;
    FormLogPath& f = LogWindow();
    f.LoadForm();  // made hidden, so the log fills whether or not it is shown
    ui::ListBox& list = f.List1;
    if (list.ListCount() > 0 && list.List(list.ListCount() - 1) == text) return;
    // Selecting the new last line can raise the list's Click, which would otherwise move the
    // active side to that path; the flag makes the handler ignore it.
    logListUpdating_ = true;
    // Runs backwards so that a removal does not shift lines still to be checked. With A, B, C in
    // the list, logging A leaves B, C, A. Unlike the histories, the comparison heeds case.
    for (int i = list.ListCount() - 1; i >= 0; --i)
        if (list.List(i) == text) list.RemoveItem(i);
    list.AddItem(text);
    list.SetListIndex(list.ListCount() - 1);
    logListUpdating_ = false;
}

// A pattern already in the history keeps its place there and is not moved to the newest end. The
// comparison heeds case, so *.TXT and *.txt are two patterns to it.
void PathHistories::SetFileFilter(std::string& pattern) {
    if (pattern.find_first_not_of(' ') == std::string::npos) pattern.assign(1, '*');
    SetFilterPattern(app_.Opt, pattern);
    const HistoryList& h = app_.Opt.FilterHistory;
    for (int i = 0; i < h.Count; ++i)
        if (h.Items[static_cast<size_t>(i)] == pattern) return;
    AddToHistory(pattern, app_.Opt.FilterHistory);
}

void PathHistories::EditFileFilter(int button) {
    if (button != ui::kRightButton) return;
    RequestReply reply = AskRequester(app_, kRequestChangeFilter, app_.Opt.FilterPattern);
    if (reply.Result != kRequestOk) return;
    SetFilterPattern(app_.Opt, std::move(reply.Text));
    // Takes the pattern from the options because reply.Text may have been moved from on the line
    // before.
    AddToHistory(app_.Opt.FilterPattern, app_.Opt.FilterHistory);
}

void PathHistories::ShowPathHistory(int side) {
    if (app_.CommandBusy != kFalse || app_.TetrisRunning != kFalse || app_.Main->OutputListVisible()) return;
    if (app_.Windows == nullptr) return;
    app_.ActiveSide = static_cast<int16_t>(side);
    app_.Main->ShowActualSide();
    // Saved before the window opens, since its handlers write straight into the options; an empty
    // request text afterwards means that no path was chosen.
    const bool filterWas = app_.Switches.Filter;
    const std::string patternWas = app_.Opt.FilterPattern;
    ClearRequestText(app_);
    int16_t placement = kPlaceOnMouseOverMain;
    ShowFormAt(app_, Additional(), 1, placement);
    app_.Windows->DoEvents();
    // Events handled while the window was open may have made the other side active, and the reads
    // below work on the active side.
    app_.ActiveSide = static_cast<int16_t>(side);
    if (!app_.RequestText.empty() || app_.Opt.FilterPattern != patternWas || app_.Switches.Filter != filterWas) {
        SideState& s = app_.Sides[static_cast<size_t>(side)];
        const std::string path = app_.RequestText.empty() ? s.CurrentPath : app_.RequestText;
        SetCurrentPath(app_, side, path);
        // The filter is applied while a directory is read, so an active one needs a new read from
        // disk.
        if (app_.Switches.Filter)
            ReadDirectory(app_, path);
        else
            DirBufferChange(app_);
    }
    app_.Main->FocusScrollBar(side);
}

void PathHistories::FillAdditional(FormAdditional& f) {
    f.CheckFilters.SetValue(app_.Switches.Filter ? 1 : 0);
    f.ListPathes.Clear();
    const int active = app_.ActiveSide;
    // The active side's paths come first: with side 1 active the order is 1, 0. A path visited on
    // both sides appears twice.
    for (int side : {active, 1 - active})
        ForNewestFirst(app_.Sides[static_cast<size_t>(side)].PathHistory,
                       [&](const std::string& item) { f.ListPathes.AddItem(item); });
    f.ComboFilters.SetVisible(false);
    f.ComboFilters.Clear();
    ForNewestFirst(app_.Opt.FilterHistory, [&](const std::string& item) { f.ComboFilters.AddItem(item); });
    f.ComboFilters.SetText(app_.Opt.FilterPattern);
    f.ComboFilters.SetVisible(true);
    f.ComboFilters.SetFocus();
}

void PathHistories::ConnectAdditional(FormAdditional& f) {
    f.Activate = [this, &f] { FillAdditional(f); };
    // The window's settings go back to the main window whenever it loses the focus, also
    // when it hides: a blank pattern stays blank here.
    auto takeBack = [this, &f] {
        SetSwitch(app_, MainSwitch::Filter, f.CheckFilters.Value() == 1);
        SetFilterPattern(app_.Opt, f.ComboFilters.Text());
    };
    f.Deactivate = takeBack;
    // Takes the settings once more after hiding, so that ShowPathHistory finds them in place
    // whether or not hiding raised Deactivate.
    auto leave = [&f, takeBack] {
        f.Hide();
        takeBack();
    };
    auto filterFromCombo = [this, &f] {
        std::string pattern = f.ComboFilters.Text();
        SetFileFilter(pattern);
    };
    // Enter requests the path already shown. That makes the request text non-empty, so the side is
    // shown again even when the filter has not changed. Clearing the key keeps the box from
    // handling it too.
    f.ComboFilters.KeyPress = [this, &f, filterFromCombo, leave](int& key) {
        if (key != 13) return;
        key = 0;
        filterFromCombo();
        SetRequestText(app_, app_.Sides[static_cast<size_t>(app_.ActiveSide)].CurrentPath);
        leave();
    };
    f.ListPathes.Click = [this, &f, filterFromCombo, leave] {
        if (f.ListPathes.ListIndex() < 0) return;
        SetRequestText(app_, f.ListPathes.Text());
        // An unticked filter is not added to the history, though leave still stores its pattern
        // for later.
        if (f.CheckFilters.Value() == 1) filterFromCombo();
        leave();
    };
    f.CommandExit.Click = [filterFromCombo, leave] {
        filterFromCombo();
        leave();
    };
    f.CommandClearList.Click = [this, &f] {
        HistoryList& h = app_.Sides[static_cast<size_t>(app_.ActiveSide)].PathHistory;
        if (h.Count > 1) h.Count = 1;
        f.ListPathes.Clear();
    };
    f.CommandClearFilter.Click = [this, &f] {
        ClearFilterHistory(app_.Opt);
        f.ComboFilters.Clear();
    };
    f.ListPathes.MouseMove = [&f](int, int, double, double y) {
        const ui::ListBox& list = f.ListPathes;
        if (list.ListCount() == 0 || list.Height() <= 0) return;
        const int k = static_cast<int>(y / list.Height() * kHistoryLinesShown);
        int line = list.TopIndex() + k;
        if (k > list.ListCount() || line >= list.ListCount() || line < 0) line = list.TopIndex();
        f.ListPathes.SetToolTipText(list.List(line));
    };
}

void PathHistories::ConnectLogWindow(FormLogPath& f) {
    f.Resize = [&f] {
        if (f.WindowState() == ui::WindowState::Minimized) return;
        // The limits lie just above the margins subtracted, so the list never gets a size of zero
        // or less. At the first width of 4680 it becomes 4575 wide.
        if (f.Height() > 425) f.List1.SetHeight(f.Height() - 420);
        if (f.Width() > 110) f.List1.SetWidth(f.Width() - 105);
    };
    f.List1.Click = [this, &f] {
        // A copy, since going to the path can log it and so rearrange the list.
        const std::string line = f.List1.Text();
        if (line.empty() || app_.CommandBusy != kFalse || logListUpdating_ || !app_.Main->MainWindowEnabled()) return;
        SetCurrentPath(app_, app_.ActiveSide, line);
        DirBufferChange(app_);
    };
    // Closing the window discards its list: the next logged path starts a new one.
    f.Unload = [&f] { f.List1.Clear(); };
}

// Hiding keeps the form and its lines, and LogPath goes on filling it; only unloading empties the
// list.
void PathHistories::ShowPathLogWindow(bool show) {
    if (app_.Windows == nullptr) return;
    FormLogPath& f = LogWindow();
    if (!show) {
        f.Hide();
        return;
    }
    int16_t placement = kPlaceNone;
    ShowFormAt(app_, f, 0, placement);
}

// Asks log_ directly instead of LogWindow(), so the question does not create the window. Being
// loaded is not enough, as LogPath loads the form hidden.
bool PathHistories::PathLogWindowVisible() const { return log_ && log_->IsLoaded() && log_->Visible(); }

}  // namespace zarvik

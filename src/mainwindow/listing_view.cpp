#include "mainwindow/listing_view.h"

#include <algorithm>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "mainwindow/active_side.h"
#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "mainwindow/row_input.h"
#include "shared/strings.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {


uint8_t Bit(ListingChange kind) { return static_cast<uint8_t>(1u << static_cast<unsigned>(kind)); }
bool Has(uint8_t kinds, ListingChange kind) { return (kinds & Bit(kind)) != 0; }

// While the window draws, the changes it makes itself (the recount, the bars) are not noted.
class Drawing {
public:
    explicit Drawing(ListingViewState& view) : view_(view), was_(view.Drawing) { view_.Drawing = true; }
    ~Drawing() { view_.Drawing = was_; }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

private:
    ListingViewState& view_;
    bool was_;
};

bool BoxShowsPlace(const App& app, int side) {
    const std::string& shown = app.MainWindow->TextCurDir[side].Text();
    return UpperCase(shown) == UpperCase(app.Sides[static_cast<size_t>(side)].PathShown);
}

void Note(App& app, const ListingChanged& change) {
    ListingViewState& view = app.ListingView;
    if (view.Drawing || app.MainWindow == nullptr || change.Side < 0 || change.Side > 1) return;
    // At once, as the change happens: a list shown after it in the same pass stays.
    HideBufferList(app);
    PendingSideDraw& due = view.Pending[static_cast<size_t>(change.Side)];
    // A command that points the side elsewhere for a while changes nothing its box shows.
    if (change.Kind == ListingChange::Path && !due.Due && BoxShowsPlace(app, change.Side)) return;
    due.Kinds |= Bit(change.Kind);
    due.Due = true;
    if (change.Kind == ListingChange::Counts && change.Side == app.ActiveSide) due.StatusLine = true;
    // The latest change decides where the side is shown from: a size count shows the row it
    // counts, the next change the side's own top line again.
    due.Top = change.Top;
    if (view.PassDeferred) return;
    view.PassDeferred = true;
    app.MainWindow->System().Defer([&app] { DrawChangedSides(app); });
}

PendingSideDraw TakeDue(App& app, int side) {
    PendingSideDraw due = app.ListingView.Pending[static_cast<size_t>(side)];
    app.ListingView.Pending[static_cast<size_t>(side)] = {};
    return due;
}

// The path box shows the place of the side's listing; a new place starts the rows at their
// left end and forgets the typed letters.
void DrawPathBox(App& app, FormMain& form, int side) {
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    ui::TextBox& box = form.TextCurDir[side];
    const bool moved = UpperCase(box.Text()) != UpperCase(s.PathShown);
    box.SetText(s.PathShown);
    box.SetSelStart(ui::CodePointCount(box.Text()));
    if (moved) {
        app.HScrollPos[static_cast<size_t>(side)] = 0;
        form.HorizontalScroll[side].SetValue(0);
    }
    ClearRowInput(app);
}

// The vertical bar reaches the last full page; the horizontal one the end of the first line,
// or the end of a longer line it reached before when the listing is still the same.
void SetBarRanges(App& app, FormMain& form, int side, bool sameListing) {
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    const int32_t entries = IsSet(s.SideEmpty) ? 0 : s.LastEntry + 1;
    form.VerticalScroll[side].SetMax(std::max(0, entries - app.VisibleRows));
    const int32_t lineChars = s.DirEntries.empty() ? 0 : ui::CodePointCount(EntryLine(s.DirEntries[0]));
    ui::HScrollBar& across = form.HorizontalScroll[side];
    int32_t max = std::max(0, lineChars - s.CharsPerRow);
    if (sameListing) max = std::max(max, across.Max());
    across.SetMax(max);
    app.HScrollPos[static_cast<size_t>(side)] = across.Value();
}

// Lines written longer than the first one (a checksum column) are reached too.
void WidenAcross(const App& app, FormMain& form, int side, int32_t widest) {
    ui::HScrollBar& across = form.HorizontalScroll[side];
    const int32_t max = widest - app.Sides[static_cast<size_t>(side)].CharsPerRow;
    if (max > across.Max()) across.SetMax(max);
}

void DrawSide(App& app, int side, int32_t top, uint8_t kinds, bool recount, bool refresh, bool statusLine = false) {
    FormMain& form = *app.MainWindow;
    ListingViewState& view = app.ListingView;
    Drawing drawing(view);
    const SideState& s = app.Sides[static_cast<size_t>(side)];
    if (Has(kinds, ListingChange::Path)) DrawPathBox(app, form, side);
    const bool rows = Has(kinds, ListingChange::Rows) || Has(kinds, ListingChange::Path);
    if (rows) SetBarRanges(app, form, side, !Has(kinds, ListingChange::Path));
    if (rows || Has(kinds, ListingChange::TopLine)) form.VerticalScroll[side].SetValue(s.TopLine);

    app.WatchChanged[static_cast<size_t>(side)] = 0;
    if (recount) {
        const int active = app.ActiveSide;
        SetActiveSide(app, side);
        MarkSelectionChanged(app);
        SetActiveSide(app, active);
    }
    const int32_t widest = DrawRows(app, side, top);
    if (rows) WidenAcross(app, form, side, widest);
    if (recount || Has(kinds, ListingChange::Counts)) {
        std::string& status = app.StatusText[static_cast<size_t>(side)];
        status = BuildStatusText(app, side);
        if (side == app.ActiveSide || statusLine) form.TextStatusbar.SetText(status);
    }
    ++view.Draws[static_cast<size_t>(side)];
    if (refresh && form.LRLine.Exists(kRowsPerSide * side)) form.LRLine[kRowsPerSide * side].Refresh();
}

}  // namespace

void WatchListings(App& app, FormMain& form) {
    app.ListingView = {};
    app.ListingView.Subscription = WatchListingChanges(app, [&app, &form](const ListingChanged& change) {
        if (app.MainWindow == &form) Note(app, change);
    });
}

void StopWatchingListings(App& app, FormMain& /*form*/) {
    StopWatchingListingChanges(app, app.ListingView.Subscription);
    app.ListingView.Pending = {};
}

bool PathChangePending(const App& app, int side) {
    return Has(app.ListingView.Pending[static_cast<size_t>(side)].Kinds, ListingChange::Path);
}

void DrawChangedSides(App& app) {
    ListingViewState& view = app.ListingView;
    view.PassDeferred = false;
    if (app.MainWindow == nullptr) {
        view.Pending = {};
        return;
    }
    bool drawn = false;
    // The active side last: its status line is the one the window shows.
    const int active = app.ActiveSide;
    for (int side : {1 - active, active}) {
        if (!view.Pending[static_cast<size_t>(side)].Due) continue;
        const PendingSideDraw due = TakeDue(app, side);
        const bool recount = side == app.ActiveSide && IsSet(app.SelectionChanged);
        DrawSide(app, side, due.Top.value_or(app.Sides[static_cast<size_t>(side)].TopLine), due.Kinds, recount, true,
                 due.StatusLine);
        drawn = true;
    }
    if (drawn) FocusActualSide(app);
}

void RedrawSide(App& app, int32_t top) {
    if (app.MainWindow == nullptr) return;
    const int side = app.ActiveSide;
    const PendingSideDraw due = TakeDue(app, side);
    DrawSide(app, side, top, due.Kinds, IsSet(app.SelectionChanged), true);
    ShowActualSide(app);
}

void RedrawBothSides(App& app, bool refreshRows) {
    if (app.MainWindow == nullptr) return;
    const int active = app.ActiveSide;
    for (int side : {1 - active, active}) {
        const PendingSideDraw due = TakeDue(app, side);
        DrawSide(app, side, app.Sides[static_cast<size_t>(side)].TopLine, due.Kinds, true, refreshRows);
    }
    // Drawing both sides leaves the focus in the active side's path box, wherever it was.
    const FormMain& form = *app.MainWindow;
    if (form.Visible() && form.Enabled()) app.LastFocusSide = -1;
    ShowActualSide(app);
}

}  // namespace zarvik

/*
 * Carries a computed arrangement over to the main window's controls. A layout call runs either the
 * minimised pass or the normal one, which measures the live window, has ComputeMainLayout work out
 * the places, and writes them to the controls and to the sizes kept in App. Order matters:
 * measuring comes before moving, scroll values change under the syncing flag, and the redraw comes
 * after the placing, or not at all during start-up. The divider's handlers store a percentage in
 * the options and run the same pass again.
 */
#include "mainwindow/main_layout.h"

#include <algorithm>
#include <cmath>

#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "shared/option_changes.h"
#include "ui/text_util.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

// The loop that uses this includes it, so the pass shows or hides 99 labels a side, 0 to 98 on the
// left and the same offsets from kRowsPerSide on the right.
constexpr int kLastShowableRow = 98;

// A field without a value leaves that edge or size of the control as it is, so the layout can move
// a control without knowing its size.
void Place(ui::Control& c, const PlacePx& p) {
    if (p.Left) c.SetLeft(*p.Left);
    if (p.Top) c.SetTop(*p.Top);
    if (p.Width) c.SetWidth(*p.Width);
    if (p.Height) c.SetHeight(*p.Height);
}

void Place(ui::LineControl& line, const VerticalLinePx& p) {
    line.SetX1(p.X);
    line.SetX2(p.X);
    line.SetY1(p.Y1);
    line.SetY2(p.Y2);
}

// The minimised pass: the floating windows go, the mouse is free, and the program moves to the
// tray when the option asks for it.
void MinimisedPass(App& app, FormMain& form) {
    ui::WindowSystem& ws = form.System();
    app.Tools->HideConverterWindow();
    // Setting the option to 1 records that the drive window was open; the next normal pass finds
    // it and shows the window again.
    if (app.Histories->DriveWindowIsVisible()) {
        app.Histories->UnloadDriveWindow();
        SetDriveWindowVisible(app.Opt, 1);
    }
    if (form.CheckHoldMouse.Value() == 1) ws.ClipCursor(std::nullopt);
    // InTray keeps a second minimised pass from adding another icon.
    if (IsSet(app.InTray) || app.Opt.UseTrayWhenMinimized != 1) return;
    // The hook carries the tray messages, so it must be in place before the icon that sends them.
    app.WindowOrder->HookWindow();
    // Without an icon the hidden window could not be reached again.
    if (!ws.TrayAdd(app.VersionCaption, form.Icon())) return;
    app.InTray = kTrue;
    form.Hide();
}

void PlaceRows(App& app, FormMain& form, const MainLayout& L) {
    for (int i = 0; i <= kLastShowableRow; ++i) {
        // With 30 visible rows, offsets 0 to 29 are shown on both sides and 30 to 98 are hidden.
        const bool shown = i < L.VisibleRows;
        for (int label : {i, i + kRowsPerSide})
            if (form.LRLine.Exists(label)) form.LRLine[label].SetVisible(shown);
    }
    if (form.CheckAlwaysOnTop.Value() == 1) form.SetTopMost(true);
    app.VisibleRows = L.VisibleRows;
    // Only the first label of each side gets its top here; ApplyRowFont stacks the others under
    // it.
    if (form.LRLine.Exists(0)) Place(form.LRLine[0], PlacePx{std::nullopt, L.LeftRows.Top, std::nullopt, std::nullopt});
    if (form.LRLine.Exists(kRowsPerSide))
        Place(form.LRLine[kRowsPerSide], PlacePx{std::nullopt, L.RightRows.Top, std::nullopt, std::nullopt});
    // With the bank on top the rows' top moves with the window height: stack them again, without
    // letting the row font show the window in the middle of the pass.
    if (app.Opt.ButtonsAtTop == 1 && !IsSet(app.StartingUp)) {
        // StartingUp is known to be clear here, so setting it back to false afterwards restores
        // the earlier state.
        app.StartingUp = kTrue;
        ApplyRowFont(app);
        app.StartingUp = kFalse;
    }
}

void PlaceBank(App& app, FormMain& form, const BankGeometry& g) {
    // Slider 1 is the left one and slider 0 the right one, the reverse of the row labels, where
    // the left side comes first.
    form.VSlider[1].SetVisible(g.LeftSliderShown);
    form.VSlider[0].SetVisible(g.RightSliderShown);
    for (size_t k = 0; k < g.Cells.size() && k < app.ButtonCells.size(); ++k) {
        const int index = static_cast<int>(k);
        // A cell whose label is not loaded keeps its old place.
        if (!form.LabelCommand.Exists(index)) continue;
        const ButtonCell& cell = g.Cells[k];
        ui::Label& label = form.LabelCommand[index];
        label.Move(cell.Left, cell.Top, cell.Width, cell.Height);
        if (form.ImageLabel.Exists(index)) form.ImageLabel[index].Move(cell.Left, cell.Top, cell.Width, cell.Height);
        ButtonCell& stored = app.ButtonCells[k];
        if (IsSet(app.CellHasRequester[k]))
            app.RequesterDialogs->PlaceEmbeddedRequester(index, cell.Left, cell.Top, cell.Width, cell.Height);
        // The rectangle is read back from the label instead of copied from the computed cell, so
        // ButtonCells holds what the control really took.
        stored.Left = label.Left();
        stored.Top = label.Top();
        stored.Width = label.Width();
        stored.Height = label.Height();
    }
    // Both sliders line up with the first cell, so this follows the moving of the cells and
    // replaces any top set earlier in the pass. Label 0 must be loaded.
    for (int s = 0; s < 2; ++s) form.VSlider[s].SetTop(form.LabelCommand[0].Top());
}

void NormalPass(App& app, FormMain& form) {
    ui::WindowSystem& ws = form.System();
    app.LastWindowState = static_cast<int16_t>(form.WindowState());
    // Refreshed before the input is gathered, because GatherLayoutInput takes the twips from App
    // and not from the window system.
    app.TwipsPerPixelX = ws.TwipsPerPixelX();
    app.TwipsPerPixelY = ws.TwipsPerPixelY();

    const MainLayoutInput in = GatherLayoutInput(app, form);
    const MainLayout L = ComputeMainLayout(in, app.Opt);

    // Scroll values set here raise the bars' change handlers, which must not redraw meanwhile
    // nor leave the side they belong to active.
    const int16_t active = app.ActiveSide;
    SetScrollSyncing(app, true);
    ClearFormBackground(app);
    PlaceRows(app, form, L);

    Place(form.CommandMenu, L.CommandMenu);
    for (int s = 0; s < 2; ++s) {
        Place(form.VerticalScroll[s], L.VerticalScroll[s]);
        Place(form.VSlider[s], L.VSlider[s]);
        Place(form.LabelParent[s], L.LabelParent[s]);
    }
    Place(form.List, L.List);
    Place(form.Line1, L.Line1);
    Place(form.Line2, L.Line2);
    const std::pair<ui::Control*, const PlacePx*> middleColumn[] = {
        {&form.CommandMiddle, &L.CommandMiddle},           {&form.CheckAlwaysOnTop, &L.CheckAlwaysOnTop},
        {&form.CheckAlwaysInBack, &L.CheckAlwaysInBack},   {&form.CommandShowMiddle, &L.CommandShowMiddle},
        {&form.CommandReviewList, &L.CommandReviewList},   {&form.CheckModal, &L.CheckModal},
        {&form.CheckHoldMouse, &L.CheckHoldMouse},         {&form.CheckTreeFiles, &L.CheckTreeFiles},
        {&form.CheckFilter, &L.CheckFilter},               {&form.CommandSideCopy, &L.CommandSideCopy},
        {&form.CommandClearBuffer, &L.CommandClearBuffer}, {&form.CommandDragAdd, &L.CommandDragAdd},
    };
    for (const auto& [control, place] : middleColumn) Place(*control, *place);
    for (int i = 0; i < 9; ++i) Place(form.CommandMenuLine[i], L.CommandMenuLine[i]);
    Place(form.TextStatusbar, L.TextStatusbar);

    for (int s = 0; s < 2; ++s) {
        ui::VScrollBar& bar = form.VerticalScroll[s];
        // Going back to 0 first keeps the value inside the range, however small the new maximum
        // is.
        bar.SetValue(0);
        bar.SetMax(L.VScrollMax[s]);
        bar.SetLargeChange(L.VScrollLargeChange);
        Place(form.HorizontalScroll[s], L.HorizontalScroll[s]);
        Place(form.CommandParentB[s], L.CommandParentB[s]);
        Place(form.CommandReRead[s], L.CommandReRead[s]);
        Place(form.CommandRoot[s], L.CommandRoot[s]);
        Place(form.CommandAdditional[s], L.CommandAdditional[s]);
        Place(form.CommandNextBuffer[s], L.CommandNextBuffer[s]);
        Place(form.CommandPreviousBuffer[s], L.CommandPreviousBuffer[s]);
        Place(form.TextCurDir[s], L.TextCurDir[s]);
    }

    PlaceBank(app, form, L.Bank);

    // Hidden rows are sized too. The dereferenced values must be filled in by ComputeMainLayout;
    // the left rows get no left edge, as theirs is an input of the layout (RowsLeft).
    for (int i = 0; i < kRowsPerSide; ++i) {
        if (form.LRLine.Exists(i)) form.LRLine[i].SetWidth(*L.LeftRows.Width);
        if (form.LRLine.Exists(i + kRowsPerSide)) {
            ui::Label& right = form.LRLine[i + kRowsPerSide];
            right.SetWidth(*L.RightRows.Width);
            right.SetLeft(*L.RightRows.Left);
        }
    }
    for (int s = 0; s < 2; ++s) SetRowWidths(app, s, L.CharsPerRow[s], L.DisplayWidth[s]);
    app.ListWidthChars = L.ListWidthChars;
    SetScrollSyncing(app, false);

    // During start-up the pass ends here: the horizontal ranges, the redraw, the bank buttons and
    // the drive window are left out, but the active side is still put back.
    if (IsSet(app.StartingUp)) {
        SetActiveSide(app, active);
        return;
    }
    SetScrollSyncing(app, true);
    for (int s = 0; s < 2; ++s) {
        ui::HScrollBar& bar = form.HorizontalScroll[s];
        bar.SetValue(0);
        bar.SetMax(L.HScrollMax[s]);
    }
    SetScrollSyncing(app, false);
    SetActiveSide(app, active);
    RedrawBothSides(app, false);
    app.Bank->SetButtons();
    // No synchronous repaint here: every control the pass changed asks the window system
    // for its own repaint, and those merge into one paint once the pass returns.

    if (app.Histories->DriveWindowIsVisible()) return;
    // The request is cleared before the window is shown, so a pass that runs meanwhile finds 0 and
    // does not show it a second time.
    if (app.Opt.DriveWindowVisible == 1) {
        SetDriveWindowVisible(app.Opt, 0);
        app.Histories->ShowDriveWindow();
    }
}

}  // namespace

// Row label 0 must be loaded, as it stands for all rows in height, left edge and font.
MainLayoutInput GatherLayoutInput(App& app, FormMain& form) {
    MainLayoutInput in;
    in.ClientWidth = form.ScaleWidth();
    in.ClientHeight = form.ScaleHeight();
    in.TwipsPerPixelX = app.TwipsPerPixelX;
    in.TwipsPerPixelY = app.TwipsPerPixelY;
    const ui::Label& row = form.LRLine[0];
    in.RowHeight = row.Height();
    in.RowsLeft = row.Left();
    in.StatusLeft = form.TextStatusbar.Left();
    in.StatusTop = form.TextStatusbar.Top();
    in.StatusHeight = form.TextStatusbar.Height();
    in.MenuHeight = form.CommandMenu.Height();
    in.HScrollHeight = form.HorizontalScroll[0].Height();
    in.ListLeft = form.List.Left();
    in.MenuLineLeft = form.CommandMenuLine[0].Left();
    for (int s = 0; s < 2; ++s) in.AdditionalWidth[s] = form.CommandAdditional[s].Width();
    in.RightRootWidth = form.CommandRoot[1].Width();
    in.SliderHeight = form.VSlider[0].Height();

    in.ProportionalFont = IsSet(app.ProportionalFont);
    in.RowFontSize = row.FontSize();
    // In a fixed-width font one blank gives the width of every character; for a proportional font
    // BlankWidth keeps its default.
    if (!in.ProportionalFont) {
        // The window's own font measures the rows.
        form.SetFont(row.GetFont());
        in.BlankWidth = form.System().TextWidthPx(row.GetFont(), " ");
    }
    for (int s = 0; s < 2; ++s) {
        const SideState& side = app.Sides[s];
        in.LastEntry[s] = side.LastEntry;
        // Counts characters, not bytes, so a letter stored in two bytes adds 1. An empty listing
        // gives 0.
        in.FirstLineLength[s] = side.DirEntries.empty() ? 0 : ui::CodePointCount(EntryLine(side.DirEntries[0]));
        in.DisplayWidth[s] = side.DisplayWidth;
        in.CharsPerRow[s] = side.CharsPerRow;
    }
    return in;
}

void LayoutMainWindow(App& app) {
    if (app.MainWindow == nullptr) return;
    // A call made while a command runs or a layout is loading is dropped, not queued; whoever
    // needs the result must call again afterwards.
    if (IsSet(app.CommandBusy) || IsSet(app.Opt.LoadingLayout)) return;
    FormMain& form = *app.MainWindow;
    if (form.WindowState() == ui::WindowState::Minimized) {
        MinimisedPass(app, form);
        return;
    }
    NormalPass(app, form);
}

// The handlers keep references to both arguments, so App and the form must live as long as the
// handlers can be called.
void ConnectLayout(App& app, FormMain& form) {
    // The divider follows the mouse while the left button is held; the layout runs on release.
    form.CommandMiddle.MouseMove = [&app, &form](int button, int, double x, double) {
        if ((button & ui::kLeftButton) == 0 || IsSet(app.CommandBusy) || IsSet(app.TetrisRunning)) return;
        ui::CommandButton& divider = form.CommandMiddle;
        // The mouse position is in twips from the divider's own left edge, while Left is in
        // pixels. At Left 400 with 15 twips a pixel, an x of 150 moves it to 410.
        divider.SetLeft(RoundHalfEven(divider.Left() + x / app.TwipsPerPixelX));
    };
    form.CommandMiddle.MouseUp = [&app, &form](int, int, double, double) {
        // When no percentage comes back the option keeps its value, and the pass below still runs
        // and places the divider from that.
        if (auto percent = DividerPercentAt(form.CommandMiddle.Left(), form.List.Width()))
            SetDividerPercent(app.Opt, *percent);
        LayoutMainWindow(app);
    };
    form.CommandShowMiddle.MouseDown = [&app](int button, int, double, double) {
        // CommandBusy is tested before the option is written, since LayoutMainWindow would drop
        // the pass and the window would not match the stored percentage.
        if (button != ui::kRightButton || IsSet(app.TetrisRunning) || IsSet(app.CommandBusy)) return;
        SetDividerPercent(app.Opt, 0);
        LayoutMainWindow(app);
    };
}

}  // namespace zarvik

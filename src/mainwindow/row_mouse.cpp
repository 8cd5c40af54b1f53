/*
 * Turns presses, moves and releases on the row labels into selecting, opening, dragging and the
 * pop-up menu. What one event leaves for the next is kept in app.Input: a press notes its button
 * and time, a move may paint a selection, and the release decides what the click was. A label
 * index is split into side and row, and the side's TopLine plus the row gives the entry. Double
 * clicks and the two-click kinds end in ActivateEntry, which reads the action set by
 * SetFileTypeAction, so that call has to come first.
 */
#include "mainwindow/row_mouse.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "archives/archive_view.h"
#include "commands/dispatcher.h"
#include "commands/file_types.h"
#include "dirwindows/buffer_ring.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/listing_view.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/active_side.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "requesters/requester_control.h"
#include "shared/mouse.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/requester_api.h"

namespace zarvik {

double InputTimeOfDay(const App& app) { return app.Clock->TimeOfDay(); }

// The selection anchors and the remembered last click are left as they are.
void ClearRowInput(App& app) {
    app.Input.TypeAheadText.clear();
    app.Input.LeftButtonDown = 0;
    app.Input.RightButtonDown = 0;
}

namespace {

// Times of day are compared as distances, so that a pair across midnight is not negative.
double Since(const App& app, double then) { return std::fabs(InputTimeOfDay(app) - then); }

bool SideEmpty(const App& app, int side) { return IsSet(app.Sides[side].SideEmpty); }

// Two releases lie far apart when their label indexes differ by more than 50.
bool FarApart(int a, int b) { return std::abs(a - b) > 50; }

// The cursor frame follows a clicked row, never past the last entry.
void MoveCursorFrameTo(App& app, int row) {
    const int side = app.ActiveSide;
    // Hidden first, while the cursor row still names the old place; after SetCursorRow that place
    // would be lost.
    HideCursorLine(app, side);
    SetCursorRow(app, side, std::min<int32_t>(row, app.Sides[side].LastEntry));
    ShowCursorLine(app, side);
}

// The dialog and argument channels start empty for what a row click runs.
void StartRowAction(App& app) { StartClickedCommand(app); }

// The chosen tag is either "+" with a bank button's number, its fraction giving the layer, or the
// plain number of a command. A tag without a number reads as 0.
void RunPopupMenu(App& app) {
    if (app.MainWindow == nullptr) return;
    int32_t mx = 0;
    int32_t my = 0;
    CursorPosTwips(app.MainWindow->System(), mx, my);
    const std::string tag = app.ConfigEditor->ShowPopupMenu(mx, my);
    if (!tag.empty() && tag[0] == '+') {
        const double t = std::strtod(tag.c_str() + 1, nullptr);
        const double whole = std::floor(t);
        // An entry keeps its number when the bank shrinks below it: it then runs nothing.
        if (!(whole >= 0 && whole <= app.Opt.ButtonCount)) return;
        // "+12.5" gives whole 12 and (12.5 - 12) * 2 = 1, so button 12 runs with layer 1; "+12"
        // runs it with layer 0.
        const int layer = static_cast<int>(std::nearbyint((t - whole) * 2));
        const int n = static_cast<int>(whole);
        ExecuteButton(app, n, layer);
        return;
    }
    const double value = std::strtod(tag.c_str(), nullptr);
    ExecuteCommand(app, static_cast<int16_t>(std::nearbyint(value)), 0);
}

// What entering means depends on the listing: a tree node is toggled, an archive folder changes
// the path inside the archive, and anything else is a directory or network place to be read. The
// entry must not refer into the listing, which is replaced on the way.
void EnterDirectory(App& app, int side, const DirEntry& entry, int32_t index) {
    SideState& s = app.Sides[side];
    if (s.DirType == kDirTypeExplorerTree) {
        app.Trees->ToggleExplorerTreeNode(entry.Name);
        return;
    }
    if (s.DirType == kDirTypeArchive) {
        const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
        // At the top of the archive the name alone is the path; below it, "docs" and "img" become
        // "docs/img". Since v is a reference, the lines below see the path as this call left it.
        SetArchivePath(app, side, v.ArchivePath.empty() ? entry.Name.str() : v.ArchivePath + "/" + entry.Name);
        if (IsDiscImage(v.ArchiveType))
            app.Archives->ReadIsoDirectory(v.ArchiveFile, ImageFolderOffset(app, side, entry.Name));
        app.Archives->DisplayArchiveInWindow(v.ArchivePath);
        return;
    }
    const std::string target = JoinPath(s.CurrentPath, EntryName(app, index));
    const bool network = s.DirType == kDirTypeNetworkList;
    // A place in the network list may fail the access check and is still tried; elsewhere a failed
    // check leaves the side as it was.
    if (!IsSet(CheckPathAccess(app, target, -1)) && !network) return;
    // Has to come before the path changes, while the side still holds the listing being left.
    StoreDirBuffer(app);
    // Only a network list with an empty path takes the other branch: there the entry's name is
    // itself the new path, and ShowNetwork lists what is below it.
    if (!s.CurrentPath.empty() || !network) {
        SetCurrentPath(app, side, target);
        ReadDirectory(app, s.CurrentPath);
    } else {
        SetCurrentPath(app, side, entry.Name);
        app.DriveTable->ShowNetwork(-1);
    }
    // The button may still be down from the double click. Disarmed, a left drag does nothing in
    // the new listing until a move without a button arms it again.
    app.Input.RangeDragArmed[side] = 0;
}

}  // namespace

// Gives the entries between anchor and row, both included, the flag the anchor took. With TopLine
// 10, row 3 and anchor 20 these are entries 13 to 20. The anchor must be set, as -1 would become
// the lower end of the range.
void SelectRange(App& app, int row) {
    const auto side = static_cast<size_t>(app.ActiveSide);
    RowInputState& in = app.Input;
    const int32_t target = app.Sides[side].TopLine + row;
    const int32_t from = std::min(target, in.SelectAnchor[side]);
    const int32_t to = std::max(target, in.SelectAnchor[side]);
    SetEntriesSelected(app, app.ActiveSide, from, to, in.SelectAnchorValue[side]);
    app.ShiftHeld = kFalse;
    // The anchor is used up: the next range needs a new click to start from.
    in.SelectAnchor[side] = -1;
    MarkSelectionChanged(app);
}

void ActivateEntry(App& app, int& row) {
    RowInputState& in = app.Input;
    const int side = app.ActiveSide;
    SideState& s = app.Sides[side];
    const int32_t index = s.TopLine + row;
    in.RightButtonDown = 0;
    in.LeftButtonDown = 0;
    // Past the last entry only a click kind acts (on the blank row's record); outside the
    // listing's storage nothing does.
    const bool skip = SideEmpty(app, side) || (index > s.LastEntry && app.FileTypeAction <= 0) || index < 0 ||
                      index >= static_cast<int32_t>(s.DirEntries.size());
    if (!skip) {
        if (app.Opt.KeyLineToClick == 1) MoveCursorFrameTo(app, row);
        const DirEntry& entry = s.DirEntries[static_cast<size_t>(index)];
        // The entry loses its selection before it is opened or entered.
        SetEntrySelected(app, side, index, 0);
        MarkSelectionChanged(app);
        if (!IsSet(app.ScrollSyncing)) RedrawSide(app, s.TopLine);
        // Only action 0 enters a directory. The two-click kinds, 1 to 4, go to the other branch
        // and open a directory's entry by type like a file.
        if (IsSet(entry.IsDir) && app.FileTypeAction == 0) {
            const DirEntry copy = entry;  // reading a directory replaces the listing
            EnterDirectory(app, side, copy, index);
        } else {
            SetOpenedEntry(app, index);
            if (s.DirType == kDirTypeArchive) {
                // Sets again the selection taken off above, so that an archive entry is selected
                // when OpenByFileType runs.
                SetEntrySelected(app, side, index, -1);
                MarkSelectionChanged(app);
            } else if (s.DirType == kDirTypeExplorerTree) {
                SetCurrentPath(app, side, ParentPath(entry.Name));
                ShowPath(app, side);
            }
            app.Bank->OpenByFileType();
        }
    }
    in.SelectAnchor[static_cast<size_t>(side)] = -1;
}

// One button alone only leaves a note for the release. Both held, in whichever order they went
// down, start a drag of the selected rows, provided the row under the mouse is selected itself.
void LRLineMouseDown(App& app, int index, int button, int /*shift*/, double /*x*/, double /*y*/) {
    if (IsSet(app.CommandBusy)) return;
    RowInputState& in = app.Input;
    in.RowMouseButton = static_cast<int16_t>(button);
    if (button == ui::kLeftButton) in.LeftButtonDown = -1;
    if (button == ui::kRightButton) {
        in.RightButtonDown = -1;
        in.RightDownTime = InputTimeOfDay(app);
        in.DragScrolled = 0;
    }
    if (!IsSet(in.LeftButtonDown) || !IsSet(in.RightButtonDown)) return;
    in.DragSourceRow = index;
    SetActiveSide(app, SideOfLabel(index));
    const SideState& s = app.Sides[app.ActiveSide];
    const int32_t entry = s.TopLine + RowOfLabel(index);
    if (FirstSelected(app, 0) == -1) return;
    if (entry < 0 || entry >= static_cast<int32_t>(s.DirEntries.size()) ||
        s.DirEntries[static_cast<size_t>(entry)].Selected != -1)
        return;
    app.MainControls->StartRowDrag(index);
    // The drag has used up both presses; the left release that follows must not toggle the row.
    in.LeftButtonDown = 0;
    in.RightButtonDown = 0;
}

void LRLineMouseMove(App& app, int index, int button, int shift, double x, double y) {
    if (IsSet(app.CommandBusy)) return;
    RowInputState& in = app.Input;
    requesters::ReleaseRequesterFocus(app);
    app.Bank->ClearHoveredButton();
    // No button is down, so any painting is over and the next left drag is armed.
    if (button == 0) {
        in.PaintSelecting[static_cast<size_t>(app.ActiveSide)] = -1;
        in.RangeDragArmed[static_cast<size_t>(app.ActiveSide)] = -1;
    }
    // For a second after an activation moves are ignored, so a hand still moving does not select
    // in the listing just opened.
    if (Since(app, in.LastRowClickTime) < 1) return;
    // A click that pairs rows far apart may have its second half on the other side. Within the
    // double click time a move there must not yet make that side active or paint on it.
    if (SideOfLabel(index) != in.LastClickSide && Since(app, in.LastClickTime) < app.Opt.DoubleClickTime) return;
    const int side = SideOfLabel(index);
    const int row = RowOfLabel(index);
    if (button == ui::kLeftButton && in.RangeDragArmed[static_cast<size_t>(app.ActiveSide)] == -1) {
        SetActiveSide(app, side);
        const SideState& s = app.Sides[side];
        if (SideEmpty(app, side)) return;
        const int32_t anchor = in.SelectAnchor[static_cast<size_t>(side)];
        if (app.Opt.UseShiftForMultiSelect == 1 && app.ShiftHeld == 1 && anchor >= 0 && s.TopLine + row != anchor) {
            SelectRange(app, row);
            RedrawSide(app, s.TopLine);
            return;
        }
    } else if (button == ui::kRightButton) {
        SetActiveSide(app, side);
        if (SideEmpty(app, side)) return;
    } else {
        return;
    }
    DragSelectScroll(app, row, button, shift, x, y);
}

// Sorts the release in order: middle button, quick right click, second half of a two-click kind,
// release off the row, pop-up menu, and last the plain click that toggles an entry. Each step that
// recognises its case returns or marks the menu as wanted, so the order decides which meaning
// wins.
void LRLineMouseUp(App& app, int& index, int& button, int shift, double x, double y) {
    RowInputState& in = app.Input;
    double pressTime = 0;
    if (button == ui::kRightButton) {
        // Kept here because the field is reset below for all buttons.
        pressTime = in.RightDownTime;
        // Whatever this release turns into, the right button is up: a later left press must
        // not count as both buttons held and start a drag.
        in.RightButtonDown = 0;
    }
    in.RightDownTime = 0;
    if (IsSet(app.CommandBusy)) return;
    StartRowAction(app);
    bool popup = false;
    const double dct = app.Opt.DoubleClickTime;

    if (button == ui::kMiddleButton) {
        SetActiveSide(app, SideOfLabel(index));
        ShowActualSide(app);
        // 1 stands for the pop-up menu and higher values for the command one below them: 5 runs
        // command 4. Values under 1 do nothing.
        const int action = app.Opt.ThirdButtonAction;
        if (action > 1 && action <= app.Language.CommandCount)
            ExecuteCommand(app, static_cast<int16_t>(action - 1), 0);
        if (action != 1) return;
        popup = true;
    }
    if (button == ui::kRightButton && app.Opt.RightButtonPopup == 1 && Since(app, pressTime) < dct) {
        button = ui::kMiddleButton;
        popup = true;
    }
    // With this option a quick click has already asked for the menu. Setting the time to now makes
    // the test for a long press further down fail, so a slow right click opens the menu only with
    // Shift.
    if (app.Opt.RightButtonPopup == 1) pressTime = InputTimeOfDay(app);

    if (!popup) {
        const double px = x / app.TwipsPerPixelX;
        const double py = y / app.TwipsPerPixelY;
        SetFileTypeAction(app, 99);
        if (x > 0 && y > 0) {
            int kind = -1;
            // The listing must have been on show for longer than the double click time, or a click
            // on the old listing would pair with one on the new.
            if (Since(app, in.LastClickTime) < dct && Since(app, app.DirShownTime) > dct) {
                const bool sameSide = in.LastClickSide == app.ActiveSide;
                if (index == in.LastClickIndex) {
                    // Same row: left then right is kind 1, right then left is kind 2.
                    if (button == ui::kRightButton && in.LastClickButton == 1 && sameSide) kind = 1;
                    if (button == ui::kLeftButton && in.LastClickButton == 2 && sameSide) kind = 2;
                }
                // Far apart, two left releases are kind 3 and left then right is kind 4. Labels 5
                // and 105 differ by 100 and count; 60 and 105 differ by 45 and do not, though they
                // lie on different sides.
                if (button == ui::kLeftButton && in.LastClickButton == 1 && FarApart(index, in.LastClickIndex)) kind = 3;
                if (button == ui::kRightButton && in.LastClickButton == 1 && FarApart(index, in.LastClickIndex)) kind = 4;
                // Only a second release on the same row ends a double click; one on another row
                // is a click of its own and toggles that row.
                if (button == ui::kLeftButton && index == in.LastClickIndex) in.LeftButtonDown = 0;
            }
            if (kind >= 0) {
                // The first of the two clicked rows is the one acted on.
                const int side = SideOfLabel(in.LastClickIndex);
                SetActiveSide(app, side);
                index = RowOfLabel(in.LastClickIndex);
                const int32_t entry = app.Sides[side].TopLine + index;
                if (entry > app.Sides[side].LastEntry) return;
                // Set before ActivateEntry, which lets a kind above 0 open the entry instead of
                // entering a directory.
                SetFileTypeAction(app, static_cast<int16_t>(kind));
                SetOpenedEntry(app, entry);
                ActivateEntry(app, index);
                in.LeftButtonDown = 0;
                in.RightButtonDown = 0;
                return;
            }
            in.LastClickTime = InputTimeOfDay(app);
            in.LastClickButton = static_cast<int16_t>(button);
            in.LastClickSide = static_cast<int16_t>(SideOfLabel(index));
            in.LastClickIndex = index;
        }
        // Released off the label, the click is dropped. At 15 twips per pixel an x of 4800 is 320
        // pixels, outside a label 300 wide.
        bool outside = px < 0 || py < 0;
        if (app.MainWindow != nullptr && app.MainWindow->LRLine.Exists(index)) {
            const ui::Label& label = app.MainWindow->LRLine[index];
            outside = outside || px > label.Width() || py > label.Height();
        }
        if (outside) {
            in.LeftButtonDown = 0;
            in.RightButtonDown = 0;
            return;
        }
    }

    if (popup || (button == ui::kRightButton && in.DragScrolled == 0)) {
        SetActiveSide(app, SideOfLabel(index));
        ShowActualSide(app);
        if (popup || shift == ui::kShiftMask || Since(app, pressTime) > dct) RunPopupMenu(app);
        return;
    }

    if (app.MainWindow != nullptr && app.MainWindow->List.Visible()) return;
    // The release that ends a double click comes after the activation and must not toggle a row as
    // well.
    if (Since(app, in.LastRowClickTime) < dct) return;
    if (!IsSet(in.LeftButtonDown)) return;
    if (button == ui::kLeftButton) in.LeftButtonDown = 0;
    // A drag has been painting the selection; toggling now would undo the last row it reached.
    if (in.PaintSelecting[static_cast<size_t>(app.ActiveSide)] != -1) return;
    const int side = SideOfLabel(index);
    SetActiveSide(app, side);
    index = RowOfLabel(index);
    const SideState& s = app.Sides[side];
    const int32_t entry = s.TopLine + index;
    int32_t& anchor = in.SelectAnchor[static_cast<size_t>(side)];
    if (!SideEmpty(app, side) && app.Opt.UseShiftForMultiSelect == 1 && app.ShiftHeld == 1 && anchor >= 0 &&
        anchor != entry) {
        SelectRange(app, index);
        RedrawSide(app, s.TopLine);
        return;
    }
    if (entry <= s.LastEntry && entry >= 0 && !SideEmpty(app, side) &&
        entry < static_cast<int32_t>(s.DirEntries.size())) {
        if (app.Opt.KeyLineToClick == 1) MoveCursorFrameTo(app, index);
        anchor = entry;
        const DirEntry& e = s.DirEntries[static_cast<size_t>(entry)];
        SetEntrySelected(app, side, entry, e.Selected == -1 ? 0 : -1);
        // Read after the toggle through a reference to the entry, so it is the new flag: a click
        // that deselects makes the following range deselect too.
        in.SelectAnchorValue[static_cast<size_t>(side)] = e.Selected;
    }
    MarkSelectionChanged(app);
    RedrawSide(app, s.TopLine);
}

void LRLineDblClick(App& app, int& index) {
    if (IsSet(app.CommandBusy)) return;
    RowInputState& in = app.Input;
    StartRowAction(app);
    // Noted before the action, so that the moves and the release that follow are recognised as
    // part of this double click.
    in.LastRowClickTime = InputTimeOfDay(app);
    SetActiveSide(app, SideOfLabel(index));
    index = RowOfLabel(index);
    // The event carries no button, so the one noted by the last press decides.
    if (in.RowMouseButton == ui::kRightButton) {
        app.DriveTable->DriveChange();
        return;
    }
    SetFileTypeAction(app, 0);
    ActivateEntry(app, index);
    in.LeftButtonDown = 0;
    in.RightButtonDown = 0;
}

// Index and button arrive by value, so what the handlers write to their reference parameters ends
// with the call.
void ConnectRowMouse(App& app, FormMain& form) {
    form.LRLine.MouseDown = [&app](int i, int b, int s, double x, double y) { LRLineMouseDown(app, i, b, s, x, y); };
    form.LRLine.MouseMove = [&app](int i, int b, int s, double x, double y) { LRLineMouseMove(app, i, b, s, x, y); };
    form.LRLine.MouseUp = [&app](int i, int b, int s, double x, double y) { LRLineMouseUp(app, i, b, s, x, y); };
    form.LRLine.DblClick = [&app](int i) { LRLineDblClick(app, i); };
    form.LRLine.DragOver = [&app](int i, double x, double y, int) { RowDragOver(app, i, x, y); };
    form.MouseWheel = [&app](bool up) { MouseWheelRolled(app, up); };
}

}  // namespace zarvik

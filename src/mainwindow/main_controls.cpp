/*
 * Handles mouse, click and focus events of the controls around the two listings and offers four of
 * the actions as commands too. ConnectMainControls ties the form's events to the handlers; the
 * command rows call the same handlers for the active side. A typical handler checks that no
 * command is running and makes its side active, because functions such as RedrawSide work on the
 * active side; some put the former side back at the end. Clicks in the output list go their own
 * way, from line number to a file's directory and name or to a stored buffer.
 */
#include "mainwindow/main_controls.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/app.h"
#include "archives/archive_view.h"
#include "commands/dispatcher.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "dirwindows/network_view.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/active_side.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/drag_drop.h"
#include "mainwindow/listing_view.h"
#include "mainwindow/form_main.h"
#include "mainwindow/row_input.h"
#include "shared/mouse.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "shared/window_services.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kGotoDirCommand = 55;
// The code of the FirstSelected row in main_commands.cpp; the two must change together.
constexpr int16_t kFirstSelectedCommand = 38;

// While a command runs, the game runs or the output list covers the rows, the side buttons
// do nothing.
bool ButtonsIdle(const App& app) {
    return app.MainWindow != nullptr && !IsSet(app.CommandBusy) && !IsSet(app.TetrisRunning) &&
           !app.MainWindow->List.Visible();
}

// Leaves the archive view of the active side for the directory that holds the archive, the
// cursor on the archive.
void LeaveArchive(App& app) {
    const int side = app.ActiveSide;
    // Taken as a copy before the type and buffer change, so the search below does not depend on
    // the archive listing still standing.
    const std::string archive = FileNamePart(app.ArchiveListings[static_cast<size_t>(side)].ArchiveFile);
    SetDirType(app, side, kDirTypeDirectory);
    DirBufferChange(app);
    const SideState& s = app.Sides[side];
    if (IsSet(s.SideEmpty)) return;
    const int32_t last = std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        // Either name may match; an empty short name is never compared. Without a match the cursor
        // stays where the buffer change left it.
        if (EqualsNoCase(e.Name, archive) || (!e.ShortName().empty() && EqualsNoCase(e.ShortName(), archive))) {
            PutCursorOnEntry(app, i);
            return;
        }
    }
}

// One level up inside an archive or image listing of the active side; at the archive's top
// the view is left when `leaveAtTop` says so or "Parent only in Archives" is off.
void ArchiveParent(App& app, int side, bool leaveAtTop) {
    const ArchiveListing& v = app.ArchiveListings[static_cast<size_t>(side)];
    // An image listing holds one folder of the image: the parent folder is read from it first.
    if (IsDiscImage(v.ArchiveType) && !v.ArchivePath.empty())
        app.Archives->ReadIsoDirectory(v.ArchiveFile, v.ImageParentOffset);
    // A path such as a/b has a folder above it inside the archive; a alone has none, so the next
    // branch sets the empty path, the top.
    if (v.ArchivePath.find('/') != std::string::npos) {
        SetArchivePath(app, side, BackslashToSlash(ParentPath(SlashToBackslash(v.ArchivePath))));
        app.Archives->DisplayArchiveInWindow(v.ArchivePath);
        return;
    }
    if (!v.ArchivePath.empty()) {
        SetArchivePath(app, side, "");
        app.Archives->DisplayArchiveInWindow(v.ArchivePath);
        return;
    }
    // At the archive's top: an inner archive goes back to the one it was opened from.
    if (!app.NestedArchives[app.ActiveSide].empty()) {
        // Works on the active side, so callers make `side` active first.
        app.Archives->CallArchiveNestingStack(app.ActiveSide, kNestPop, "", "", "", v.ArchiveType);
        return;
    }
    // The "P" button passes true and goes on; the label and the Parent command pass false and stop
    // here when the option is nonzero.
    if (!leaveAtTop && app.Opt.UseParentInArchives != 0) return;
    LeaveArchive(app);
}

// Makes the named entry the whole selection: the entries up to last are each set or cleared,
// ignoring case. The selection is marked as changed before RedrawSide, which recounts only when it
// finds that mark set.
void SelectByName(App& app, std::string_view name) {
    const SideState& s = app.Sides[app.ActiveSide];
    if (IsSet(s.SideEmpty)) return;
    const std::string wanted = UpperCase(name);
    const int32_t last = std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        const bool named = UpperCase(s.DirEntries[static_cast<size_t>(i)].Name) == wanted;
        SetEntrySelected(app, app.ActiveSide, i, named ? kTrue : kFalse);
    }
    MarkSelectionChanged(app);
    RedrawSide(app, s.TopLine);
}

// The file a result line names, in its directory: the directory goes to the command as its
// argument and the name straight into the selection, so that no text is parsed again.
void OfferResultLine(App& app, std::string_view line) {
    const OutputListTarget target = SplitOutputListLine(line);
    if (!IsSet(CheckPathAccess(app, target.Directory, kTrue))) return;
    const int answer =
        MessageBox(app, "Move to " + ui::ControlPictures(target.Name) + "\r\nin " + ui::ControlPictures(target.Directory), ui::mb::YesNo);
    if (answer == ui::mb::Yes) {
        ExecuteCommandWithArgument(app, kGotoDirCommand, target.Directory);
        // The command may have ended elsewhere, so the name is selected only when the active side
        // really shows the directory. The second command then goes to the selected entry.
        if (EqualsNoCase(app.Sides[app.ActiveSide].CurrentPath, ResolvePath(app, target.Directory))) {
            SelectByName(app, target.Name);
            ExecuteCommand(app, kFirstSelectedCommand, 0);
        }
    }
    ClearCommandArgument(app);
}

void ChooseBufferLine(App& app, int line) {
    const int16_t before = app.ActiveSide;
    if (line <= 1 || line >= app.Opt.BufferCount + 3) return;
    const auto slot = static_cast<int16_t>(line - 2);
    ChooseBuffer(app, slot);
    RedrawSide(app, app.Sides[app.ActiveSide].TopLine);
    app.Windows->DoEvents();
    SetActiveSide(app, before);
    ShowActualSide(app);
}

// The handlers of the commands: the same as the controls, for the active side.
void CopySideRow(App& app, int16_t /*index*/) { CommandSideCopyClick(app); }
void ReReadRow(App& app, int16_t /*index*/) { CommandReReadClick(app, app.ActiveSide); }
void ParentRow(App& app, int16_t /*index*/) { LabelParentMouseUp(app, app.ActiveSide, ui::kLeftButton); }
void RootRow(App& app, int16_t /*index*/) { CommandRootClick(app, app.ActiveSide); }

using G = CommandGuard;
using P = CommandProvider;

// Each of these handlers gives up while CommandBusy is set, so it has an effect only if that flag
// is clear when the dispatcher calls it.
constexpr std::array kMainControlCommands = {
    CommandRow{.Code = 20, .Name = "*!!CopySide", .Guard = G::NotInArchive, .NeedsSelection = false,
               .RunsFree = true, .Provider = P::MainControls, .Handler = CopySideRow},
    CommandRow{.Code = 21, .Name = "*!ReRead", .RunsFree = true, .Provider = P::MainControls, .Handler = ReReadRow},
    CommandRow{.Code = 22, .Name = "*!Parent", .NeedsSelection = false, .RunsFree = true,
               .Provider = P::MainControls, .Handler = ParentRow},
    CommandRow{.Code = 23, .Name = "*!Root", .NeedsSelection = false, .RunsFree = true,
               .Provider = P::MainControls, .Handler = RootRow},
};

}  // namespace

// Acts as a right click, which closes the list without using a line.
void MainControlsProvider::CloseOutputList() { OutputListMouseDown(app_, ui::kRightButton, 0); }
void MainControlsProvider::StartRowDrag(int labelIndex) { StartSelectionDrag(app_, labelIndex); }
void MainControlsProvider::CommandSideCopy() { CommandSideCopyClick(app_); }

// With the mouse held, a right press moves the pointer 300 twips outwards, 20 pixels at 15 twips
// per pixel. The hold is switched off before the pointer is set and on again afterwards, so that
// it does not keep the pointer back.
void LabelParentMouseDown(App& app, int side, int button) {
    if (app.MainWindow == nullptr || button != ui::kRightButton) return;
    FormMain& form = *app.MainWindow;
    if (form.CheckHoldMouse.Value() != 1) return;
    ui::WindowSystem& ws = form.System();
    int32_t x = 0;
    int32_t y = 0;
    CursorPosTwips(ws, x, y);
    x += side == kLeftSide ? -300 : 300;
    form.CheckHoldMouse.SetValue(0);
    app.WindowOrder->ConfineMouse(0);
    ws.SetCursorPos({static_cast<int>(std::lround(x / ws.TwipsPerPixelX())),
                     static_cast<int>(std::lround(y / ws.TwipsPerPixelY()))});
    form.CheckHoldMouse.SetValue(1);
}

// The left button goes one level up, another one to the root. The clicked side stays active,
// whereas CommandParentBClick puts the former side back after climbing in an archive.
void LabelParentMouseUp(App& app, int side, int button) {
    if (app.MainWindow == nullptr || IsSet(app.CommandBusy) || app.MainWindow->List.Visible()) return;
    if (button != ui::kLeftButton) {
        CommandRootClick(app, side);
        return;
    }
    MarkSelectionChanged(app);
    SetActiveSide(app, side);
    const SideState& s = app.Sides[side];
    if (s.DirType == kDirTypeArchive)
        ArchiveParent(app, side, false);
    else
        GoParent(app, s.CurrentPath);
    ShowActualSide(app);
}

void CommandParentBClick(App& app, int side) {
    if (app.Sides[side].DirType != kDirTypeArchive) {
        ReadParentOfSide(app, side);
        return;
    }
    // In an archive "P" climbs its folders and at its top goes to the directory holding it,
    // never to that directory's parent.
    if (!ButtonsIdle(app)) return;
    MarkSelectionChanged(app);
    const int16_t before = app.ActiveSide;
    SetActiveSide(app, side);
    ArchiveParent(app, side, true);
    SetActiveSide(app, before);
    ShowActualSide(app);
}

void CommandRootClick(App& app, int side) {
    if (!ButtonsIdle(app)) return;
    SetActiveSide(app, side);
    const SideState& s = app.Sides[side];
    // A network path has no drive letter to build a root from, so the network list is shown
    // instead.
    if (s.CurrentPath.starts_with("\\\\")) {
        app.DriveTable->ShowNetwork(0);
        return;
    }
    if (s.CurrentPath.empty()) return;
    SetCurrentPath(app, side, s.CurrentPath.substr(0, 1) + ":\\");
    ReadDirectory(app, s.CurrentPath);
    SyncOtherSideIfSame(app);
}

void CommandReReadClick(App& app, int side) {
    if (!ButtonsIdle(app)) return;
    SetActiveSide(app, side);
    if (app.Sides[side].DirType == kDirTypeNetworkList) {
        // A fresh scan instead of the stored list.
        RequestNetworkRescan(app);
        app.DriveTable->ShowNetwork(0);
        return;
    }
    ReReadCurrentWindow(app);
}

// Makes the other side a copy of the active one. Before it is overwritten, its history gets the
// new directory and its listing is stored, which needs that side active; an archive view is not
// stored. Then the order is fixed: scroll bar, CopyListing, cursor and drawing on the target side,
// and last the return to the first side.
void CommandSideCopyClick(App& app) {
    const int a = app.ActiveSide;
    const int o = OtherSide(a);
    if (!ButtonsIdle(app) || app.Sides[a].DirType == kDirTypeArchive) return;
    FormMain& form = *app.MainWindow;
    const SideState& from = app.Sides[a];
    const SideState& to = app.Sides[o];
    app.Histories->AddToHistory(o, from.CurrentPath);
    if (to.DirType != kDirTypeArchive) {
        SetActiveSide(app, o);
        StoreDirBuffer(app);
        SetActiveSide(app, a);
    }

    form.TextCurDir[o].SetText(form.TextCurDir[a].Text());
    SetScrollSyncing(app, true);
    // The maximum goes first: the target's old range may be too short for the value.
    form.VerticalScroll[o].SetMax(form.VerticalScroll[a].Max());
    form.VerticalScroll[o].SetValue(form.VerticalScroll[a].Value());
    SetScrollSyncing(app, false);

    // After the scroll bar, whose change handler takes the top line from the bar: the copied one stands.
    CopyListing(app, a, o);
    app.StatusText[static_cast<size_t>(o)] = app.StatusText[static_cast<size_t>(a)];

    SetActiveSide(app, o);
    HideCursorLine(app, o);
    SetCursorRow(app, o, from.CursorRow);
    ShowCursorLine(app, o);
    RedrawSide(app, to.TopLine);
    SetActiveSide(app, a);
    ShowActualSide(app);
}

// A scroll bar taking the focus forgets held buttons and the last click, so that a later click on
// a row is not paired with an earlier one. Setting LastFocusSide to -1 makes it match neither side
// before ShowActualSide runs.
void ScrollBarGotFocus(App& app, int side) {
    if (IsSet(app.CommandBusy)) return;
    RowInputState& in = app.Input;
    in.RightButtonDown = 0;
    in.LeftButtonDown = 0;
    in.LastClickTime = -1;
    in.LastClickIndex = -1;
    in.LastClickButton = 0;
    in.LastClickSide = -1;
    SetActiveSide(app, side);
    app.LastFocusSide = -1;
    ShowActualSide(app);
}

int OutputListLineAt(App& app, double y) {
    const ui::ListBox& list = app.MainWindow->List;
    const ui::WindowSystem& ws = app.MainWindow->System();
    const double lineTwips = ws.TextHeightPx(list.GetFont(), "Ag") * ws.TwipsPerPixelY();
    if (lineTwips <= 0 || y < 0) return -1;
    return list.TopIndex() + static_cast<int>(std::floor(y / lineTwips));
}

// "C:\docs\a.txt : 12" gives C:\docs and a.txt; C:\a.txt gives C:, which then gets its backslash
// back. Text without a backslash comes back as the directory, with an empty name.
OutputListTarget SplitOutputListLine(std::string_view line) {
    const std::string path = TextBefore(line, " : ");
    const size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return {path, {}};
    OutputListTarget target{path.substr(0, slash), FileNamePart(path)};
    // A file in a drive root: its directory is the root, not the bare drive.
    if (target.Directory.size() == 2 && target.Directory[1] == ':') target.Directory += '\\';
    return target;
}

// The line is worked out while the list still shows. Hiding it comes before any action, because
// ButtonsIdle refuses to act under a visible list. BufferListShown decides what the line means, so
// the buffer list is marked hidden only at the end.
void OutputListMouseDown(App& app, int button, double y) {
    if (app.MainWindow == nullptr) return;
    FormMain& form = *app.MainWindow;
    const int line = OutputListLineAt(app, y);
    form.List.SetVisible(false);
    form.TextCurDir[app.ActiveSide].SetFocus();
    app.Input.LastRowClickTime = InputTimeOfDay(app);
    if (button != ui::kRightButton) {
        if (IsSet(app.BufferListShown)) {
            ChooseBufferLine(app, line);
        } else if (line >= 0 && line < form.List.ListCount() && !form.List.List(line).empty()) {
            OfferResultLine(app, form.List.List(line));
        }
    }
    MarkBufferListHidden(app);
}

// The closures hold app and form by reference, so both must outlive the form's events.
void ConnectMainControls(App& app, FormMain& form) {
    form.LabelParent.MouseDown = [&app](int side, int button, int, double, double) {
        LabelParentMouseDown(app, side, button);
    };
    form.LabelParent.MouseUp = [&app](int side, int button, int, double, double) {
        LabelParentMouseUp(app, side, button);
    };
    form.CommandRoot.Click = [&app](int side) { CommandRootClick(app, side); };
    form.CommandReRead.Click = [&app](int side) { CommandReReadClick(app, side); };
    form.CommandSideCopy.Click = [&app] { CommandSideCopyClick(app); };
    form.CommandReviewList.Click = [&form] { form.List.SetVisible(true); };
    form.VerticalScroll.GotFocus = [&app](int side) { ScrollBarGotFocus(app, side); };
    form.HorizontalScroll.GotFocus = [&app](int side) { ScrollBarGotFocus(app, side); };
    // Dragging the thumb scrolls as a step does.
    form.VerticalScroll.Scroll = [&form](int side) {
        // Looked up at each event, so Change may be connected after this function has run.
        if (form.VerticalScroll.Change) form.VerticalScroll.Change(side);
    };
    form.HorizontalScroll.Scroll = [&form](int side) {
        if (form.HorizontalScroll.Change) form.HorizontalScroll.Change(side);
    };
    form.List.MouseDown = [&app](int button, int, double, double y) { OutputListMouseDown(app, button, y); };
}

bool RegisterMainControlsCommands(CommandRegistry& rows) { return rows.Register(kMainControlCommands); }

}  // namespace zarvik

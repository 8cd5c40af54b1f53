/*
 * Decides what a drop on the directory windows does. The handlers set by ConnectDragDrop go by the
 * flag RowDragRunning: while StartSelectionDrag has it set, the drop is the program's own
 * selection and leads to a question and a copy, move or archive command; otherwise a drop on a row
 * goes to ShellDrop, which shows the files' directory. The commands are given no file list, so the
 * side holding the selection is made active before they run.
 */
#include "mainwindow/drag_drop.h"

#include <string>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/active_side.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/form_main.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/row_mouse.h"
#include "platform/filesystem.h"
#include "shared/network.h"
#include "shared/paths.h"
#include "shared/window_services.h"
#include "ui/window_system.h"
#include "ui/text_util.h"

namespace zarvik {

namespace {

constexpr int16_t kCopyCommand = 6;
constexpr int16_t kMoveCommand = 7;
constexpr int16_t kArchiveAddCommand = 63;
constexpr int kTextCopyAllTo = 516;
constexpr int kTextMoveAllTo = 517;
constexpr int kTextAddAllToArchive = 518;

int Ask(App& app, int text, const std::string& path, int buttons) {
    return MessageBox(app, app.Language.Text(text) + "\r\n" + ui::ControlPictures(path), buttons);
}

// Runs the command with the path as its argument.
void RunWithArgument(App& app, int16_t code, const std::string& path) { ExecuteCommandWithArgument(app, code, path); }

// Gives null for an empty side or an index outside the listing, so callers can pass a computed row
// unchecked. The pointer leads into the side's own entry list and must not be kept once that list
// changes.
const DirEntry* EntryAt(const App& app, int side, int32_t entry) {
    const SideState& s = app.Sides[side];
    if (IsSet(s.SideEmpty) || entry < 0 || entry > s.LastEntry || entry >= static_cast<int32_t>(s.DirEntries.size()))
        return nullptr;
    return &s.DirEntries[static_cast<size_t>(entry)];
}

}  // namespace

void StartSelectionDrag(App& app, int labelIndex) {
    if (app.MainWindow == nullptr) return;
    const int side = SideOfLabel(labelIndex);
    const SideState& s = app.Sides[side];
    ui::FileList files;
    for (int32_t i = 0; i <= s.LastEntry; ++i) {
        const DirEntry* e = EntryAt(app, side, i);
        if (e != nullptr && e->Selected == kTrue) files.push_back(JoinPath(s.CurrentPath, e->Name));
    }
    if (files.empty()) return;
    // Both are set before the drag starts because the drop handlers read them: the row tells the
    // source side, the flag marks the drag as the program's own. With the flag cleared afterwards,
    // a later drop counts as one from outside.
    app.Input.DragSourceRow = labelIndex;
    app.Input.RowDragRunning = kTrue;
    app.MainWindow->System().StartFileDrag(files);
    app.Input.RowDragRunning = kFalse;
}

void RowDragDrop(App& app, int labelIndex) {
    const int target = SideOfLabel(labelIndex);
    const int source = SideOfLabel(app.Input.DragSourceRow);
    SideState& t = app.Sides[target];
    const int32_t entry = t.TopLine + RowOfLabel(labelIndex);
    const DirEntry* e = EntryAt(app, target, entry);

    // An unselected archive under the drop is offered first. Yes adds to it and ends here, Cancel
    // gives up the drop, and No goes on to the copy or move below.
    if (e != nullptr && e->Selected != kTrue) {
        const std::string archive = JoinPath(t.CurrentPath, e->Name);
        if (app.Companion->testArchive(archive) > 0) {
            const int answer = Ask(app, kTextAddAllToArchive, archive, ui::mb::YesNoCancel);
            if (answer == ui::mb::Cancel) return;
            if (answer == ui::mb::Yes) {
                SetActiveSide(app, source);
                RunWithArgument(app, kArchiveAddCommand, archive);
                return;
            }
        }
    }
    if (target != source) {
        if (t.CurrentPath == app.Sides[source].CurrentPath) return;
        SetActiveSide(app, source);
        if (Ask(app, kTextCopyAllTo, t.CurrentPath, ui::mb::OKCancel) == ui::mb::OK) ExecuteCommand(app, kCopyCommand, 0);
        return;
    }
    // Within one side the target must be an unselected directory; a selected one is itself part of
    // what is dragged.
    if (e == nullptr || e->IsDir == 0 || e->Selected == kTrue) return;
    const std::string name = e->Name;
    if (Ask(app, kTextMoveAllTo, name, ui::mb::OKCancel) != ui::mb::OK) return;
    RunWithArgument(app, kMoveCommand, JoinPath(t.CurrentPath, name));
    SetActiveSide(app, target);
    ShowActualSide(app);
}

void ParentBarDragDrop(App& app, int side) {
    if (side != SideOfLabel(app.Input.DragSourceRow)) return;
    const std::string parent = ParentPath(app.Sides[side].CurrentPath);
    if (Ask(app, kTextMoveAllTo, parent, ui::mb::OKCancel) != ui::mb::OK) return;
    SetActiveSide(app, side);
    RunWithArgument(app, kMoveCommand, parent);
    ShowActualSide(app);
}

void ShellDrop(App& app, int labelIndex, const ui::FileList& files, int shift) {
    if (IsSet(app.CommandBusy) || files.empty()) return;
    const int side = SideOfLabel(labelIndex);
    SetActiveSide(app, side);
    const std::string& first = files.front();
    std::string directory = first;
    std::string name;
    const bool directoryDrop = files.size() == 1 && platform::IsDirectory(first);
    if (!directoryDrop) {
        // A backslash at the third character or later: "C:\file" keeps its root's backslash.
        const size_t slash = first.rfind('\\');
        if (slash != std::string::npos && slash >= 2) {
            // For "C:\a\b.txt" the last backslash is at 4, which gives the directory "C:\a\" and
            // the name "b.txt".
            directory = first.substr(0, slash + 1);
            name = first.substr(slash + 1);
        }
    }
    StoreDirBuffer(app);
    // A directory that cannot be read leaves the old listing, whose entries are not the
    // dropped file's neighbours: nothing of it is opened.
    if (!IsSet(CheckPathAccess(app, directory, kTrue))) return;
    ReadDirectory(app, directory);
    // Going on to open the file takes the option at 1, no shift state and a name split off above.
    // Of several dropped files the first alone counts.
    if (shift != 0 || directoryDrop || name.empty() || app.Opt.DirectDragDrop != 1) return;
    const SideState& s = app.Sides[side];
    bool found = false;
    for (int32_t i = 0; i <= s.LastEntry && i < static_cast<int32_t>(s.DirEntries.size()); ++i) {
        if (!IsSet(s.SideEmpty) && s.DirEntries[static_cast<size_t>(i)].Name == name) {
            SetEntrySelected(app, side, i, kTrue);
            found = true;
        }
    }
    if (!found) return;
    MarkSelectionChanged(app);
    GotoFirstSelected(app);
    // The file is opened by sending Enter through the keyboard handler, which is why it was
    // selected and given the cursor first.
    int keyCode = key::Enter;
    int noShift = 0;
    MainFormKeyDown(app, keyCode, noShift);
}

void ConnectDragDrop(App& app, FormMain& form) {
    form.LRLine.OLEDragDrop = [&app](int index, const ui::FileList& files, int, int shift, double, double) {
        if (IsSet(app.Input.RowDragRunning))
            RowDragDrop(app, index);
        else
            ShellDrop(app, index, files, shift);
    };
    for (int s = 0; s < 2; ++s) form.LabelParent[s].SetOLEDropEnabled(true);
    form.LabelParent.OLEDragDrop = [&app](int side, const ui::FileList&, int, int, double, double) {
        if (IsSet(app.Input.RowDragRunning)) ParentBarDragDrop(app, side);
    };
}

}  // namespace zarvik

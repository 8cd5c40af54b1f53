#include "mainwindow/keyboard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "dirwindows/buffer_ring.h"
#include "mainwindow/cursor_row.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/form_main.h"
#include "mainwindow/row_mouse.h"
#include "app/app.h"
#include "shared/network.h"
#include "shared/run_flags.h"
#include "shared/strings.h"
#include "ui/window_system.h"

namespace zarvik {

namespace {

constexpr int kShift = 1;
constexpr int kAlt = 4;

// Listing keys belong to the main window only while the active path box is in browse mode.
bool Locked(const App& app) { return app.MainWindow->TextCurDir[app.ActiveSide].Locked(); }

bool CursorFrameShown(const App& app) {
    const int32_t row = app.Sides[app.ActiveSide].CursorRow;
    const int index = row + 100 * app.ActiveSide;
    if (row < 0 || row > 99 || !app.MainWindow->LRLine.Exists(index)) return false;
    return app.MainWindow->LRLine[index].BorderStyle() == 1;
}

ui::VScrollBar& VBar(App& app) { return app.MainWindow->VerticalScroll[app.ActiveSide]; }
ui::HScrollBar& HBar(App& app) { return app.MainWindow->HorizontalScroll[app.ActiveSide]; }

// The drive pop-up of one side, whichever side is active; the active side stays.
void DrivePopup(App& app, int side) {
    const int16_t remembered = app.ActiveSide;
    SetActiveSide(app, side);
    const FormMain& form = *app.MainWindow;
    const double width = form.Width();
    const double height = form.Height();
    const auto x = static_cast<int32_t>(form.Left() + std::floor(width / 4) + std::floor(width / 2) * side);
    const auto y = static_cast<int32_t>(form.Top() + std::floor(height / 4));
    app.DriveTable->ShowDrivePopup(x, y);
    app.Input.LastRowClickTime = InputTimeOfDay(app);
    const std::string choice = app.RequestText;
    if (!choice.empty()) {
        if (choice == app.Language.Text(82)) {
            ShowBuffers(app);
        } else if (choice == app.Language.Text(533)) {
            app.DriveTable->ShowNetwork(0);
        } else if (IsSet(CheckPathAccess(app, choice, -1))) {
            StoreDirBuffer(app);
            SetCurrentPath(app, side, choice);
            ReadDirectory(app, choice);
        }
    }
    SetActiveSide(app, remembered);
}

// The character a type-ahead key adds, or 0 for a key that is not one.
char TypeAheadChar(int keyCode) {
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9')) return static_cast<char>(keyCode);
    if (keyCode == key::Period) return '.';
    return 0;
}

// The first n characters (code points) of a UTF-8 text.
std::string_view FirstChars(std::string_view text, size_t n) {
    size_t pos = 0;
    for (size_t count = 0; pos < text.size() && count < n; ++count) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

// Moves the active side to the first entry at or after the typed letters. True on a hit.
bool TypeAheadSearch(App& app, int keyCode, int shift) {
    RowInputState& in = app.Input;
    const double now = InputTimeOfDay(app);
    if (keyCode == key::Backspace) {
        in.TypeAheadText.clear();
        in.TypeAheadTime = now;
        return false;
    }
    const char c = TypeAheadChar(keyCode);
    if (std::fabs(now - in.TypeAheadTime) < 1)
        in.TypeAheadText += c;
    else
        in.TypeAheadText = std::string(1, c);
    in.TypeAheadTime = now;

    const int side = app.ActiveSide;
    const SideState& s = app.Sides[side];
    const bool network = s.DirType == kDirTypeNetworkList;
    // Computer names in the network list begin with "\\"; one backslash in front of the
    // typed letters would sort before every such name and always stop on the first entry.
    const std::string search = (network ? "\\\\" : "") + in.TypeAheadText;
    const size_t n = search.size();  // the typed keys are all ASCII
    for (int32_t i = 0; i <= s.LastEntry && i < static_cast<int32_t>(s.DirEntries.size()); ++i) {
        const DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        const bool kindFits = network || (shift == 0 && e.IsDir == 0) || (shift == kShift && e.IsDir != 0);
        if (!kindFits) continue;
        const std::string upper = UpperCase(EntryName(app, i));
        if (FirstChars(upper, n) < std::string_view(search)) continue;
        ui::VScrollBar& bar = VBar(app);
        // The entry goes to the first row, or as high as the last full window lets it.
        ScrollListingTo(app, side, std::min(i, bar.Max()));
        SetCursorRow(app, side, i - s.TopLine);
        bar.SetValue(s.TopLine);
        return true;
    }
    return false;
}

}  // namespace

void MainFormKeyDown(App& app, int& keyCode, int& shift) {
    if (app.MainWindow == nullptr) return;
    RowInputState& in = app.Input;
    FormMain& form = *app.MainWindow;
    bool handled = false;

    if (IsSet(app.TetrisRunning)) {
        if (!IsSet(app.Tetris.TetrisKeyBusy)) app.Tools->TetrisKey(keyCode);
        if (keyCode == key::Esc) app.Tools->ToggleTetris();
        return;
    }
    if (IsSet(app.RequesterHasFocus)) return;
    if (shift == kShift && keyCode == key::Esc) SetUserAbort(app, kTrue);
    if (shift == kAlt && (keyCode == key::F1 || keyCode == key::F2)) {
        DrivePopup(app, keyCode == key::F1 ? 0 : 1);
        return;
    }
    if (shift == kShift) app.ShiftHeld = 1;

    const int side = app.ActiveSide;
    const bool frameShown = CursorFrameShown(app);
    HideCursorLine(app, side);

    if (keyCode == key::Enter && shift == 0 && Locked(app)) {
        handled = true;
        if (frameShown) {
            in.RowMouseButton = ui::kLeftButton;
            int index = app.Sides[side].CursorRow + 100 * side;
            LRLineDblClick(app, index);
        }
    }

    if (keyCode == key::Space && Locked(app) &&
        (shift == 0 || (shift == kShift && app.Opt.UseShiftForMultiSelect == 1))) {
        keyCode = key::Down;
        if (shift == 0) SetScrollSyncing(app, true);
        in.LastRowClickTime = 0;
        in.LeftButtonDown = -1;
        int index = app.Sides[app.ActiveSide].CursorRow + 100 * app.ActiveSide;
        int button = ui::kLeftButton;
        LRLineMouseUp(app, index, button, 0, 0, 0);
        HideCursorLine(app, app.ActiveSide);
        SetScrollSyncing(app, false);
    }

    // The listing keys below work on the side that is active now: Enter may have changed it.
    const int active = app.ActiveSide;
    const SideState& s = app.Sides[active];
    if (keyCode == key::Down && shift == 0 && Locked(app)) {
        if (s.CursorRow < s.LastEntry) {
            SetCursorRow(app, active, s.CursorRow + 1);
            if (s.CursorRow == app.VisibleRows) {
                SetCursorRow(app, active, app.VisibleRows - 1);
                ui::VScrollBar& bar = VBar(app);
                if (bar.Value() < bar.Max()) bar.SetValue(bar.Value() + 1);
            }
        }
        keyCode = 0;
        SetScrollSyncing(app, false);
        handled = true;
    }
    if (keyCode == key::Up && shift == 0 && Locked(app)) {
        if (s.TopLine + s.CursorRow > 0) {
            SetCursorRow(app, active, s.CursorRow - 1);
            if (s.CursorRow < 0) {
                SetCursorRow(app, active, 0);
                ui::VScrollBar& bar = VBar(app);
                if (bar.Value() > 0) bar.SetValue(bar.Value() - 1);
            }
        }
        keyCode = 0;
        handled = true;
    }
    if (keyCode == key::Left && shift == 0 && Locked(app)) {
        ui::HScrollBar& bar = HBar(app);
        bar.SetValue(bar.Value() < 3 ? 0 : bar.Value() - 3);
    }
    if (keyCode == key::Right && shift == 0 && Locked(app)) {
        ui::HScrollBar& bar = HBar(app);
        bar.SetValue(bar.Value() < bar.Max() - 2 ? bar.Value() + 3 : bar.Max());
    }
    if (keyCode == key::PageUp) {
        if (s.CursorRow > 0) {
            SetCursorRow(app, active, 0);
        } else {
            ui::VScrollBar& bar = VBar(app);
            bar.SetValue(s.TopLine > app.VisibleRows ? bar.Value() - app.VisibleRows : 0);
        }
        handled = true;
    }
    if (keyCode == key::PageDown) {
        if (s.CursorRow < app.VisibleRows - 1) {
            SetCursorRow(app, active, app.VisibleRows - 1);
        } else {
            ui::VScrollBar& bar = VBar(app);
            bar.SetValue(s.TopLine < bar.Max() - app.VisibleRows ? bar.Value() + app.VisibleRows - 1 : bar.Max());
        }
        if (s.CursorRow > s.LastEntry) SetCursorRow(app, active, s.LastEntry);
        handled = true;
    }
    if ((TypeAheadChar(keyCode) != 0 || keyCode == key::Backspace) && app.Opt.FollowKeypress == 1 && Locked(app)) {
        if (TypeAheadSearch(app, keyCode, shift)) {
            keyCode = 0;
            handled = true;
        }
    }

    // A key that does nothing of its own must not leave the user without a visible cursor
    // row either: the next Space or Enter acts on it.
    if (handled || frameShown) ShowCursorLine(app, app.ActiveSide);
    if (keyCode == key::Esc && form.List.Visible()) {
        app.MainControls->CloseOutputList();
        handled = false;
    }
    if (!handled && Locked(app)) app.Bank->ExecuteHotkey(shift, keyCode);
    if (keyCode >= key::End && keyCode <= key::Down && Locked(app)) keyCode = 0;
}

void MainFormKeyUp(App& app, int /*keyCode*/, int /*shift*/) { app.ShiftHeld = kFalse; }

void ConnectKeyboard(App& app, FormMain& form) {
    form.KeyDown = [&app](int& keyCode, int shift) { MainFormKeyDown(app, keyCode, shift); };
    form.KeyUp = [&app](int& keyCode, int shift) { MainFormKeyUp(app, keyCode, shift); };
    // The global cancel is heard in every window of the program: while a command waits for a
    // program or runs in a window of its own, that window has the focus. The main window's
    // own keys say when it counts there.
    form.System().KeyDownInAnyForm = [&app, &form](const ui::Form& f, int keyCode, int shift) {
        if (&f != &form && shift == kShift && keyCode == key::Esc && !IsSet(app.TetrisRunning))
            SetUserAbort(app, kTrue);
    };
}

void DisconnectKeyboard(FormMain& form) { form.System().KeyDownInAnyForm = nullptr; }

}  // namespace zarvik

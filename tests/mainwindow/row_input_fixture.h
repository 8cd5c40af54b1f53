#pragma once
// A main window on the headless window system with listings put into its sides, a clock the
// test moves, and the hooks of the pieces that input reaches recorded.
#include <string>
#include <utility>
#include <vector>

#include "mainwindow/cursor_row.h"
#include "mainwindow/draw_fixture.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/row_mouse.h"
#include "platform/filesystem.h"
#include "support/command_rows.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"

namespace zarvik::test {

class RowInputFixture : public DrawFixture {
protected:
    RowInputFixture() {
        app.DirShownTime = 0;
        for (int s : {0, 1}) form.TextCurDir[s].SetLocked(true);
        auto& bank = Install<ScriptedButtonBank>(app.Bank, app).On;
        bank.ExecuteHotkey = [this](int shift, int keyCode) { hotkeys.emplace_back(shift, keyCode); };
        bank.OpenByFileType = [this] { opened.emplace_back(app.OpenedEntry, app.FileTypeAction); };
        Install<ScriptedConfigEditor>(app.ConfigEditor, app).On.ShowPopupMenu = [this](int32_t, int32_t) {
            ++popups;
            return popupTag;
        };
        Install<ScriptedMainControls>(app.MainControls, app).On.StartRowDrag = [this](int index) {
            drags.push_back(index);
        };
    }

    ~RowInputFixture() override { platform::SetDriveMap(""); }

    // Drive T: holds data\sub\inner.txt and data\<file>; the left side lists T:\data as a
    // reader would, the directory first.
    void UseDataDrive(const std::string& file) {
        disk.write("data/sub/inner.txt", "x");
        disk.write("data/" + file, "y");
        platform::SetDriveMap("C=/;T=" + disk.str());
        FillNames(0, {"sub/", file}, "T:\\data");
    }

    // A listing of files (names ending in "/" are directories), with the scroll range a reader sets.
    void FillNames(int side, const std::vector<std::string>& names, std::string path = "C:\\data") {
        std::vector<RowSpec> rows;
        for (const std::string& n : names) {
            const bool dir = !n.empty() && n.back() == '/';
            rows.push_back({dir ? n.substr(0, n.size() - 1) : n, dir});
        }
        Fill(side, rows, std::move(path));
        form.VerticalScroll[side].SetMax(std::max(0, app.Sides[side].LastEntry - app.VisibleRows + 1));
        form.VerticalScroll[side].SetValue(0);
    }
    void FillCount(int side, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back("f" + std::to_string(100 + i));
        FillNames(side, names);
    }
    // Scrolls the side as its scroll bar does and puts the cursor frame on a row.
    void Place(int side, int top, int row) {
        form.VerticalScroll[side].SetValue(top);
        app.Sides[side].TopLine = top;
        HideCursorLine(app, side);
        app.Sides[side].CursorRow = row;
        ShowCursorLine(app, side);
        app.ActiveSide = static_cast<int16_t>(side);
    }

    // Presses a key; the result is the key code the focused control would see.
    int Key(int keyCode, int shift = 0) {
        MainFormKeyDown(app, keyCode, shift);
        return keyCode;
    }

    // A press and release inside the row label, in twips from its corner.
    void Click(int index, int button = ui::kLeftButton, int shift = 0, double x = 300, double y = 60) {
        LRLineMouseDown(app, index, button, shift, x, y);
        int i = index;
        int b = button;
        LRLineMouseUp(app, i, b, shift, x, y);
    }
    void DoubleClick(int index) {
        Click(index);
        int i = index;
        LRLineDblClick(app, i);
        Click(index);
    }

    bool Selected(int side, int entry) const { return app.Sides[side].DirEntries[entry].Selected == -1; }
    std::vector<int> SelectedEntries(int side) const {
        std::vector<int> out;
        for (int i = 0; i <= app.Sides[side].LastEntry; ++i)
            if (Selected(side, i)) out.push_back(i);
        return out;
    }

    TempDir disk;  // drive T: where a test needs real directories
    std::vector<std::pair<int, int>> hotkeys;  // shift, key
    std::vector<std::pair<int, int>> opened;   // entry, click kind
    std::vector<int> drags;
    int popups = 0;
    std::string popupTag;
};

}  // namespace zarvik::test

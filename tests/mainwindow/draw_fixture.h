#pragma once
// A main window on the headless window system with a listing put straight into a side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/draw_rows.h"
#include "mainwindow/form_main.h"
#include "app/app.h"
#include "support/scripted_ports.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik::test {

struct RowSpec {
    std::string Name;
    bool Dir = false;
    bool Selected = false;
    double Size = 0;
    std::string Attrib = "-----";
};

class DrawFixture : public ::testing::Test {
protected:
    DrawFixture() {
        CreateDirLines(form);
        app.VisibleRows = 5;
        for (int i = 0; i < 8; ++i) app.DriveTypeNames[static_cast<size_t>(i)] = "type" + std::to_string(i);
        SetDefaultTexts(app);
        // Drive figures are not what these tests look at: a fixed clock and root keep the
        // cached ones.
        app.Clock = std::make_unique<VariableClock>(now);
    }

    // Puts the rows into a side as a reader would leave them; no rows: an empty side.
    void Fill(int side, const std::vector<RowSpec>& rows, std::string path = "C:\\data") {
        SideState& s = app.Sides[side];
        s.CurrentPath = std::move(path);
        s.DirEntries.assign(rows.size() + 10, DirEntry{});
        for (size_t i = 0; i < rows.size(); ++i) {
            DirEntry& e = s.DirEntries[i];
            e.Name = rows[i].Name;
            e.SetShortName(rows[i].Name);
            e.IsDir = rows[i].Dir ? -1 : 0;
            e.Selected = rows[i].Selected ? -1 : 0;
            e.Size = rows[i].Size;
            e.SizeText() = rows[i].Dir ? "<DIR>" : std::to_string(static_cast<long long>(rows[i].Size));
            for (size_t k = 0; k < 5 && k < rows[i].Attrib.size(); ++k) e.Attrib[k] = rows[i].Attrib[k];
            e.Line() = e.Name + std::string(20 - std::min<size_t>(e.Name.size(), 19), ' ') + *e.SizeText();
        }
        s.SideEmpty = rows.empty() ? -1 : 0;
        s.LastEntry = rows.empty() ? 0 : static_cast<int32_t>(rows.size()) - 1;
        s.TopLine = 0;
        s.CursorRow = 0;
    }

    ui::Label& Row(int side, int r) { return form.LRLine[r + 100 * side]; }
    ui::Color Slot(int slot) const { return static_cast<ui::Color>(app.Opt.Colors[slot]); }

    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
    double now = 1000;
};

}  // namespace zarvik::test

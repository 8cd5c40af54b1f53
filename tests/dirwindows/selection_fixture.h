#pragma once
// Listings put straight into the sides (names, sizes, directory and selection flags), with
// the program's windows on the headless window system, for the selection commands.
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "dirwindows/display_line.h"
#include "navigation_fixture.h"
#include "shared/form_multi.h"
#include "shared/strings.h"

namespace zarvik::test {

struct Row {
    std::string Name;
    double Size = 0;
    bool Dir = false;
    bool Selected = false;
    std::string SizeText = {};  // "" : "<DIR>" for a directory, else the size
};

class SelectionTest : public NavigationTest {
protected:
    void SetListing(int side, std::initializer_list<Row> rows, const std::string& path = "C:\\list") {
        SideState& s = app.Sides[static_cast<size_t>(side)];
        s.CurrentPath = path;
        s.DirType = kDirTypeDirectory;
        s.DirEntries.assign(rows.size() + 10, DirEntry{});
        size_t i = 0;
        for (const Row& r : rows) {
            DirEntry& e = s.DirEntries[i++];
            e.Name = r.Name;
            e.SetShortName(e.Name);
            e.Size = r.Size;
            e.IsDir = r.Dir ? kTrue : kFalse;
            e.Selected = r.Selected ? kTrue : kFalse;
            e.SizeText() = !r.SizeText.empty() ? r.SizeText : r.Dir ? "<DIR>" : NumberText(static_cast<int64_t>(r.Size)).substr(1);
            BuildDisplayLine(app, e, s.DisplayWidth, e.Line().Edit());
        }
        s.LastEntry = rows.size() == 0 ? 0 : static_cast<int32_t>(rows.size()) - 1;
        s.SideEmpty = rows.size() == 0 ? kTrue : kFalse;
        s.TopLine = 0;
        s.CursorRow = 0;
    }

    std::set<std::string> Selected(int side = -1) {
        std::set<std::string> names;
        const SideState& s = Side(side);
        if (IsSet(s.SideEmpty)) return names;
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) names.insert(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    }

    // The standard requester answers with the text (OK), or Cancel; `offered` gets the
    // text it was shown with.
    void AnswerRequester(const std::string& text, bool ok = true, std::string* offered = nullptr) {
        ws.OnModal("FormMulti", [text, ok, offered](ui::Form& f) {
            auto& r = static_cast<FormMulti&>(f);
            if (offered != nullptr) *offered = r.TextMulti.Text();
            r.TextMulti.SetText(text);
            r.CommandMulti[ok ? kButtonOk : kButtonCancel].UserClick();
        });
    }
};

}  // namespace zarvik::test

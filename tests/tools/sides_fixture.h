#pragma once
// The running program with a directory "data" on the left (active) side and "other" on the
// right, both on the temporary drive "T:"; rows are found and selected by their names.
#include <string>
#include <vector>

#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/listing_view.h"
#include "program_fixture.h"

namespace zarvik {

class SidesFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        dir.mkdir("data");
        dir.mkdir("other");
    }
    // Both sides read anew, the active one on data.
    void ReadSides() {
        app.ActiveSide = 1;
        ReadDirectory(app, "T:\\other");
        app.ActiveSide = 0;
        ReadDirectory(app, "T:\\data");
        RedrawBothSides(app);
    }
    int32_t Row(const std::string& name) {
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        ADD_FAILURE() << name << " is not listed";
        return 0;
    }
    void Select(const std::vector<std::string>& names) {
        for (const std::string& name : names) SetEntrySelected(app, 0, Row(name), kTrue);
        MarkSelectionChanged(app);
    }
    bool Selected(const std::string& name) { return app.Sides[0].DirEntries[static_cast<size_t>(Row(name))].Selected != 0; }
};

}  // namespace zarvik

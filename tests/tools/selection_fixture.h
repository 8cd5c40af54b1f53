#pragma once
// The tools that work on the selection, started with files in T:\in on the active (left) side
// and T:\out on the other: the core providers, a headless window system and a main view that
// keeps the status line and the output list.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik::test {

class SelectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("in");
        dir.mkdir("out");
        platform::SetDriveMap("T=" + dir.str());
        SetDefaultTexts(app);
        InitListings(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        ws.OnModal("FormCopy", [](ui::Form&) {});
    }
    void TearDown() override {
        platform::SetDriveMap("");
    }
    // Both sides read, the files named selected on the left (T:\in, or `other` for the right
    // side's directory).
    void Select(std::initializer_list<std::string> names, const std::string& other = "T:\\out") {
        SetActiveSide(app, 1);
        app.Sides[1].CurrentPath = other;
        ReadDirectory(app, other);
        SetActiveSide(app, 0);
        app.Sides[0].CurrentPath = "T:\\in";
        ReadDirectory(app, "T:\\in");
        for (const std::string& name : names) SetEntrySelected(app, 0, Row(name), kTrue);
    }
    void Select(const std::string& name) { Select({name}); }
    // The left side's row of the name, -1 when it is not listed.
    int32_t Row(const std::string& name) const {
        for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i)
            if (app.Sides[0].DirEntries[static_cast<size_t>(i)].Name == name) return i;
        return -1;
    }
    bool Selected(const std::string& name) const {
        const int32_t row = Row(name);
        return row >= 0 && IsSet(app.Sides[0].DirEntries[static_cast<size_t>(row)].Selected);
    }

    TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FakeMainView& view = Install<FakeMainView>(app, app.Main);
};

}  // namespace zarvik::test

#pragma once
// The running program, headless and wired, on a temporary drive "T:" with its program
// directory and settings file there; message boxes are answered OK. The tools' tests build
// their files on it and run their commands as a user would.
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("program");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\program");
        test::TestApp defaults;
        defaults.Opt.ConfigFile = "T:\\program\\Zarvik.cfg";
        SaveConfiguration(defaults);
        ws.AnswerMessageBoxes(ui::mb::OK);
        form.Show();
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }
    // Selects the rows of the left side with this name.
    void Select(const std::string& name) {
        SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name == name) s.DirEntries[static_cast<size_t>(i)].Selected = kTrue;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    FormMain& form = app.Form;
};

}  // namespace zarvik

#pragma once
// A main window on the headless window system whose sides read real directories of drive
// T: (a temporary directory), with "C:" a small directory of its own.
#include <string>

#include "dirwindows/buffer_ring.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/draw_fixture.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "support/temp_dir.h"

namespace zarvik::test {

class ControlsFixture : public DrawFixture {
protected:
    ControlsFixture() {
        disk.write("data/sub/deep/inner.txt", "x");
        disk.write("data/file.txt", "y");
        disk.write("c/root.txt", "r");
        platform::SetDriveMap("C=" + disk.str() + "/c;T=" + disk.str());
        platform::SetProgramDirectory("T:\\data");
        InitDirectoryBuffers(app);
    }
    ~ControlsFixture() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    // Reads the directory into the side; the side stays active.
    // A read as a user's action gives it: the window shows it when the pass ends.
    void Read(int side, const std::string& path) {
        ui::InputPass pass(ws);
        app.ActiveSide = static_cast<int16_t>(side);
        ReadDirectory(app, path);
    }
    int32_t IndexOf(int side, const std::string& name) const {
        const SideState& s = app.Sides[side];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        return -1;
    }

    TempDir disk;
};

}  // namespace zarvik::test

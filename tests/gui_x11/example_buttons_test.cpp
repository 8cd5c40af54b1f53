// Every button of the example settings (docs/screenshot/Zarvik.cfg), with the left mouse button
// and the right, on a desktop that has only what scripts/setup.sh installs: no program of the
// desktop opens a text file, and its opener opens nothing. Each does its work: "View" shows the
// file in the program's own viewer, "Edit" opens it in the terminal's editor on the X server,
// where the person's keys change and save it. The program's windows answer as the test says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "dirwindows/read_directory.h"
#include "gui_x11/x_server.h"
#include "gui_x11/xlib/real_keyboard.h"
#include "gui_x11/xlib/top_windows.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/button_def.h"
#include "shared/form_multi.h"
#include "support/child_processes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ZARVIK_SOURCE_DIR).parent_path() / "docs" / "screenshot" / "Zarvik.cfg";

// An editor has the file open and waits for a key: a process whose arguments end with the file
// is in a read of its terminal. Keys that came earlier would meet the terminal still in its
// line mode, which takes Ctrl+O for itself.
bool EditorWaitsForKeys(const fs::path& file) {
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string command = test::ReadHostFile(e.path() / "cmdline");
        if (command.size() <= file.string().size() ||
            command.compare(command.size() - file.string().size() - 1, std::string::npos, file.string() + '\0') != 0)
            continue;
        if (test::ReadHostFile(e.path() / "syscall").starts_with("0 0x0 ")) return true;
    }
    return false;
}

void Type(test::RealKeyboard& keys, const std::vector<std::string>& keyNames) {
    for (const std::string& k : keyNames) {
        keys.Press(k);
        keys.Release(k);
    }
}

void Control(test::RealKeyboard& keys, const std::string& key) {
    keys.Press("Control_L");
    Type(keys, {key});
    keys.Release("Control_L");
}

class ExampleButtons : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::OwnXServerRuns()) GTEST_SKIP() << "no X server (Xvfb) could be started";
        dir.mkdir("prog");
        dir.mkdir("temp");
        dir.write("home/left/c.txt", "the text of c\n");
        dir.write("home/left/b.txt", "b\n");
        dir.mkdir("home/right");
        startedFrom = fs::current_path();
        fs::current_path(dir.path() / "home");
        platform::SetProgramDirectory(*platform::FromHostPath((dir.path() / "prog").string()));
        platform::SetDriveMap("");
        // A question is answered yes; a box that only tells is noted.
        ws.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            const int buttons = r.Flags & 0xF;
            if (buttons == ui::mb::YesNo || buttons == ui::mb::YesNoCancel) return static_cast<int>(ui::mb::Yes);
            if (buttons == ui::mb::OKCancel) return static_cast<int>(ui::mb::OK);
            messages.push_back(r.Prompt);
            return static_cast<int>(ui::mb::OK);
        });
        // The requester gets the answer typed and its first offer of going on.
        ws.OnModal("FormMulti", [this](ui::Form& f) {
            auto& multi = static_cast<FormMulti&>(f);
            if (multi.TextMulti.Visible() && !answer.empty()) multi.TextMulti.SetText(answer);
            for (const int b : {kButtonYes, kButtonOk, kButtonAll}) {
                if (multi.CommandMulti[static_cast<size_t>(b)].Visible()) {
                    multi.CommandMulti[static_cast<size_t>(b)].UserClick();
                    return;
                }
            }
        });
        ws.OnModal("FormCopy", [](ui::Form&) {});
        // Windows that are looked at and closed.
        ws.OnModal("FormSelect", [](ui::Form& f) { f.Hide(); });
        ws.OnModal("FormFileInfo", [](ui::Form& f) { f.Hide(); });
        app.CommandLine = kExample.string();
        app.Form.Show();
        app.Opt.TempDir = *platform::FromHostPath(dir.str() + "/temp");
        app.Opt.DOSDelay = 20;
        app.Opt.WINDelay = 20;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(startedFrom, ignored);
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    // The sides at their folders, the named entries of the left one selected, and the button
    // clicked with the mouse button of the layer.
    void Click(const std::string& caption, int layer, const std::vector<std::string>& selected) {
        app.Sides[1].CurrentPath = "H:\\right";
        ReadDirectory(app, "H:\\right");
        app.ActiveSide = 1;
        ReadDirectory(app, "H:\\right");
        app.ActiveSide = 0;
        app.Sides[0].CurrentPath = "H:\\left";
        ReadDirectory(app, "H:\\left");
        for (DirEntry& e : app.Sides[0].DirEntries)
            e.Selected = std::find(selected.begin(), selected.end(), e.Name) != selected.end() ? kTrue : kFalse;
        size_t button = 0;
        for (size_t b = 1; b <= static_cast<size_t>(app.Opt.ButtonCount); ++b)
            if (app.Opt.Buttons[b][0].Caption == caption) button = b;
        ASSERT_NE(button, 0u) << caption;
        messages.clear();
        showsBefore = ws.ModalShows().size();
        app.ExecBank = static_cast<int16_t>(layer);
        ExecuteCommand(app, app.Opt.Buttons[button][static_cast<size_t>(layer)].Command, static_cast<int16_t>(button));
    }
    fs::path Home(const std::string& relative) const { return dir.path() / "home" / relative; }
    // The window came up since the last click.
    bool Shows(const std::string& form) const {
        const auto since = ws.ModalShows().begin() + static_cast<std::ptrdiff_t>(showsBefore);
        return std::find(since, ws.ModalShows().end(), form) != ws.ModalShows().end();
    }

    test::TempDir dir;
    fs::path startedFrom;
    test::ScopedEnv home{"HOME", dir.str() + "/home"};
    test::ScopedEnv registry{"ZARVIK_REGISTRY", dir.str() + "/no-registry.txt"};
    // No program of the desktop for text, whatever this machine has; the editor the set-up
    // installs.
    test::ScopedEnv applications{"XDG_DATA_DIRS", dir.str() + "/temp"};
    test::ScopedEnv visual{"VISUAL", "nano"};
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    std::vector<std::string> messages;
    std::string answer;
    size_t showsBefore = 0;
};

TEST_F(ExampleButtons, EachDoesItsWorkWithTheSetUpsProgramsAlone) {
    struct Case {
        const char* Caption;
        int Layer;  // 0 the left mouse button, 1 the right
        std::vector<std::string> Selected;
        std::string Answer;
        std::function<void()> Check;
    };
    const std::vector<Case> cases = {
        {"Copy", 0, {"c.txt"}, "", [&] { EXPECT_TRUE(fs::exists(Home("right/c.txt"))); }},
        {"Copy", 1, {"c.txt"}, "e.txt", [&] { EXPECT_TRUE(fs::exists(Home("right/e.txt"))); }},
        {"Move", 0, {"b.txt"}, "", [&] {
             EXPECT_TRUE(fs::exists(Home("right/b.txt")));
             EXPECT_FALSE(fs::exists(Home("left/b.txt")));
         }},
        {"Move", 1, {"c.txt"}, "f.txt", [&] {
             EXPECT_TRUE(fs::exists(Home("right/f.txt")));
             EXPECT_FALSE(fs::exists(Home("left/c.txt")));
             dir.write("home/left/c.txt", "the text of c\n");
         }},
        {"MakeDir", 0, {}, "made", [&] { EXPECT_TRUE(fs::is_directory(Home("left/made"))); }},
        {"Rename", 0, {"c.txt"}, "d.txt", [&] {
             EXPECT_TRUE(fs::exists(Home("left/d.txt")));
             fs::rename(Home("left/d.txt"), Home("left/c.txt"));
         }},
        {"View", 0, {"c.txt"}, "", [&] {
             const std::vector<std::string> shown = app.Main->OutputListLines();
             ASSERT_FALSE(shown.empty());
             EXPECT_TRUE(shown.front().starts_with("the text of c")) << shown.front();
             app.Main->HideOutputList();
         }},
        // The desktop's viewer: on this desktop none, and it says so.
        {"View", 1, {"c.txt"}, "", [&] {
             ASSERT_EQ(messages.size(), 1u);
             EXPECT_TRUE(messages.front().starts_with("No program of this desktop opens \"c.txt\"")) << messages.front();
             messages.clear();
         }},
        {"Select", 0, {}, "", [&] { EXPECT_TRUE(Shows("FormSelect")); }},
        {"Select", 1, {}, "", [&] { EXPECT_TRUE(Shows("FormSelect")); }},
        {"Compare", 0, {"c.txt"}, "", [&] { EXPECT_TRUE(Shows("FormCopy")); }},
        {"Tree", 0, {}, "", [&] { EXPECT_NE(app.Sides[0].DirType, kDirTypeDirectory); }},
        {"Pack ZIP", 0, {}, "", [&] { EXPECT_TRUE(fs::exists(Home("right/pack.zip"))); }},
        {"Info", 0, {"c.txt"}, "", [&] { EXPECT_TRUE(Shows("FormFileInfo")); }},
        {"Delete", 0, {"c.txt"}, "", [&] {
             EXPECT_FALSE(fs::exists(Home("left/c.txt")));
             dir.write("home/left/c.txt", "the text of c\n");
         }},
        {"Delete", 1, {"c.txt"}, "", [&] {
             EXPECT_FALSE(fs::exists(Home("left/c.txt")));
             EXPECT_TRUE(fs::exists(Home(".local/share/Trash/files/c.txt")));
             dir.write("home/left/c.txt", "the text of c\n");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + (c.Layer == 0 ? ", left button" : ", right button"));
        answer = c.Answer;
        Click(c.Caption, c.Layer, c.Selected);
        // The desktop's opener is followed on the program's timer until it has ended.
        if (c.Layer == 1 && std::string(c.Caption) == "View")
            test::WaitUntil([&] {
                ws.AdvanceTime(100);
                return !messages.empty();
            });
        c.Check();
        EXPECT_TRUE(messages.empty()) << messages.front();
    }
}

// "Edit" and its right button's "New file" open the file in the terminal's editor, which the
// person's keys change and save.
TEST_F(ExampleButtons, EditOpensTheFileInTheTerminalsEditor) {
    for (const std::string program : {"x-terminal-emulator", "sensible-editor", "nano"})
        if (!platform::FindProgram(program)) GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)";
    const std::string display = std::getenv("DISPLAY");
    test::RealKeyboard keys;
    ASSERT_TRUE(keys.Connected());
    struct Case {
        int Layer;
        std::string File;
        std::string Before, After;
    };
    const Case cases[] = {{0, "c.txt", "the text of c\n", "edited the text of c\n"},
                          {1, "new.txt", "", "edited\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        answer = c.File;
        Click("Edit", c.Layer, {c.Layer == 0 ? c.File : std::string()});
        EXPECT_TRUE(messages.empty()) << messages.front();
        // The terminal's window is the only one on the X server (the program's are headless);
        // its name is the terminal's own choice.
        ASSERT_TRUE(test::WaitUntil([&] { return EditorWaitsForKeys(Home("left/" + c.File)); }));
        ASSERT_TRUE(test::FocusWindow(display, ""));
        EXPECT_EQ(test::ReadHostFile(Home("left/" + c.File)), c.Before);
        Type(keys, {"e", "d", "i", "t", "e", "d"});
        if (!c.Before.empty()) Type(keys, {"space"});
        // Saved under its name without the file-name prompt, whose opening may drop keys typed
        // ahead; the editor is left only once the file holds the change.
        Control(keys, "s");
        ASSERT_TRUE(test::WaitUntil([&] { return test::ReadHostFile(Home("left/" + c.File)) == c.After; }))
            << test::ReadHostFile(Home("left/" + c.File));
        Control(keys, "x");
        ASSERT_TRUE(test::WaitUntil([&] { return test::ShownWindowNames(display).empty(); }));
    }
}

}  // namespace
}  // namespace zarvik

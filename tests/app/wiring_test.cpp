// The program started headless through its one wiring place: every interface of a built
// provider holds the real provider, and the stand-ins still in use are exactly the parts
// not built yet. The list below shrinks as they are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "app/app.h"
#include "archives/archive_bytes.h"
#include "app/wiring.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/form_drives.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/row_mouse.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// The providers whose windows and commands are not built yet.
const std::set<std::string> kNotBuiltYet = {
    "Tools",
};

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/alpha.txt", "a");
        dir.write("prog/settings.cfg", "");
        dir.mkdir("prog/sub");
        dir.mkdir("e");
        platform::SetDriveMap("C=/;T=" + dir.str() + ";E=" + dir.str() + "/e");
        platform::SetProgramDirectory("T:\\prog");
        ws.AnswerMessageBoxes(ui::mb::OK);
        // "*!LoadConfig" has the configuration menu reload at once; it closes itself.
        ws.OnModal("FormMenue", [](ui::Form&) {});
    }
    void TearDown() override {
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }
    void Start() {
        ConnectProviders(app, form);
        form.Show();
        ASSERT_TRUE(form.Visible());
    }
    SideState& Active() { return app.Sides[static_cast<size_t>(app.ActiveSide)]; }
    // Shows sub on the right and prog on the left, with the named row selected.
    void SelectInProg(const std::string& name) {
        app.ActiveSide = 1;
        ReadDirectory(app, "T:\\prog\\sub");
        app.ActiveSide = 0;
        ReadDirectory(app, "T:\\prog");
        for (int32_t i = 0; i <= Active().LastEntry; ++i)
            if (Active().DirEntries[static_cast<size_t>(i)].Name == name) Active().DirEntries[static_cast<size_t>(i)].Selected = kTrue;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    App app;
    FormMain form{ws, app};
};

TEST_F(Program, EveryBuiltProviderIsConnectedAndOnlyUnbuiltOnesAreStandIns) {
    Start();
    std::set<std::string> standIns;
    for (const Port* port : ProviderInterfaces(app)) {
        ASSERT_NE(port, nullptr);
        if (port->IsNull()) standIns.insert(port->Provider());
    }
    EXPECT_EQ(standIns, kNotBuiltYet);

    // A command row without a handler belongs to a provider that is not built yet. The
    // progress window stands; the operations it runs come one at a time, each with its rows.
    EXPECT_TRUE(app.FileOps->ProgressWindowBuilt());
    for (const CommandRow& row : app.CommandRows.Rows()) {
        if (row.Handler != nullptr || row.Provider == CommandProvider::FileOperations) continue;
        EXPECT_FALSE(ProviderBuilt(app, row.Provider)) << row.Name << " is built but has no handler";
    }
}

// "*!LoadConfig" without an argument loads the first selected file of the active side.
TEST_F(Program, LoadConfigWithoutAnArgumentLoadsTheFirstSelectedFile) {
    App other;
    other.Opt.ConfigFile = "T:\\prog\\other.cfg";
    other.Opt.BufferCount = 17;
    SaveConfiguration(other);
    Start();
    ReadDirectory(app, "T:\\prog");
    int32_t row = -1;
    for (int32_t i = 0; i <= Active().LastEntry; ++i)
        if (Active().DirEntries[static_cast<size_t>(i)].Name == "other.cfg") row = i;
    ASSERT_GE(row, 0);
    Active().DirEntries[static_cast<size_t>(row)].Selected = kTrue;
    app.SelectionChanged = kTrue;

    ExecuteCommand(app, 91, 0);
    EXPECT_EQ(app.Opt.ConfigFile, "T:\\prog\\other.cfg");
    EXPECT_EQ(app.Opt.BufferCount, 17);
}

// Reloading the settings rebuilds the drive rows: the user paths stand once.
TEST_F(Program, ReloadingTheSettingsKeepsOneCopyOfTheUserPaths) {
    App other;
    other.Opt.ConfigFile = "T:\\prog\\paths.cfg";
    other.Opt.DriveList[0] = {"C:\\", "[]"};
    other.Opt.DriveList[1] = {"T:\\prog\\sub", "Sub"};
    other.Opt.DriveListCount = 2;
    SaveConfiguration(other);
    app.CommandLine = "T:\\prog\\paths.cfg";
    Start();
    auto userRows = [&] {
        int n = 0;
        for (int r = 0; r < app.Opt.DriveListCount; ++r)
            if (app.Opt.DriveList[static_cast<size_t>(r)].Root == "T:\\prog\\sub") ++n;
        return n;
    };
    ASSERT_EQ(userRows(), 1);
    const int16_t count = app.Opt.DriveListCount;
    app.CommandArgument = "T:\\prog\\paths.cfg";
    app.CommandHasArgument = kTrue;
    ExecuteCommand(app, 91, 0);
    EXPECT_EQ(userRows(), 1);
    EXPECT_EQ(app.Opt.DriveListCount, count);
}

// Alt+F1 and Alt+F2 open the drive list of their side, and "*!DriveChange" the active
// side's; the letter pressed on the list reads that drive there.
TEST_F(Program, TheDriveListReadsTheChosenDriveIntoItsSide) {
    app.Clock = std::make_unique<ManualClock>();  // the list's pauses pass at once
    Start();
    ReadDrives(app);
    ws.OnModal("FormDrives", [](ui::Form& f) { static_cast<FormDrives&>(f).CommandDriveList[0].UserKey('E'); });
    app.ActiveSide = 0;
    app.Sides[1].CurrentPath = "T:\\prog";
    int key = ui::vk::F(2);
    int shift = 4;
    MainFormKeyDown(app, key, shift);
    EXPECT_EQ(app.Sides[1].CurrentPath, "E:\\");
    EXPECT_EQ(app.ActiveSide, 0);

    app.Sides[0].CurrentPath = "T:\\prog";
    ExecuteCommand(app, 18, 0);
    EXPECT_EQ(app.Sides[0].CurrentPath, "E:\\");
    EXPECT_EQ(ws.ModalShows(), (std::vector<std::string>{"FormDrives", "FormDrives"}));
}

// "*!Set INCLUDEFILESINTREETOGGLE" ticks and unticks the main window's check box.
TEST_F(Program, SetTogglesTheTreeFilesBox) {
    Start();
    const int before = form.CheckTreeFiles.Value();
    ExecuteInternalCommand(app, "*!Set INCLUDEFILESINTREETOGGLE=1");
    EXPECT_NE(form.CheckTreeFiles.Value(), before);
    ExecuteInternalCommand(app, "*!Set INCLUDEFILESINTREETOGGLE=1");
    EXPECT_EQ(form.CheckTreeFiles.Value(), before);
}

// "*!Move" between two directories of one drive letter renames the selected rows.
TEST_F(Program, MoveOnOneDriveRenamesTheSelection) {
    Start();
    SelectInProg("alpha.txt");
    ExecuteCommand(app, 7, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prog" / "sub" / "alpha.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prog" / "alpha.txt"));
}

// "*!Copy" reaches the copy routine of the progress window: the file arrives, the source stays.
TEST_F(Program, CopyRunsInTheProgressWindow) {
    dir.write("prog/beta.txt", "beta");
    ws.OnModal("FormCopy", [](ui::Form&) {});
    Start();
    SelectInProg("beta.txt");
    ExecuteCommand(app, 6, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prog" / "sub" / "beta.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prog" / "beta.txt"));
    EXPECT_EQ(app.ErrorCount, 0);
}

// A double click on a row whose file type opens archives shows the archive's members.
TEST_F(Program, OpeningATarRowShowsItsMembers) {
    dir.write("prog/t.tar", test::TarMember("readme.txt", 3) + test::TarEnd());
    Start();
    FileTypeDef& tar = app.Opt.FileTypes[2];
    tar.Pattern = ".TAR";
    tar.Caption = ".TAR: Archives";
    tar.Actions[0] = "<Generic Archive>";
    app.Opt.FileTypeCount = 3;
    app.ActiveSide = 0;
    ReadDirectory(app, "T:\\prog");
    int row = -1;
    for (int32_t i = 0; i <= Active().LastEntry; ++i)
        if (Active().DirEntries[static_cast<size_t>(i)].Name == "t.tar") row = i - Active().TopLine;
    ASSERT_GE(row, 0);
    app.Input.RowMouseButton = ui::kLeftButton;
    LRLineDblClick(app, row);
    EXPECT_EQ(Active().DirType, kDirTypeArchive);
    EXPECT_EQ(Active().DirEntries[0].Name, "readme.txt");
}

// A requester over a bank cell answers through its host button: a key the requester claims
// presses its COMMAND button, and the host button's command lines take the answer.
TEST_F(Program, AnEmbeddedRequestersCommandButtonRunsItsHostButton) {
    dir.write("prog/cell.req", "ZARVIK REQUESTER\r\nBUTTON\r\nEND\r\nBUTTON\r\nTYPE COMMAND\r\nSHORTCUT F9\r\n"
                               "FUNCTION *TESTMODE*echo {T1}\r\nEND\r\nTEXT\r\nID 1\r\nTEXT x.txt\r\nEND\r\n");
    Start();
    ButtonDef& host = app.Opt.Buttons[1][0];
    host.Command = 255;
    host.Lines[0] = "*??*T:\\prog\\cell.req";
    app.Bank->SetButtons();
    ASSERT_TRUE(IsSet(app.CellHasRequester[0]));
    auto shown = [&] {
        const std::vector<std::string> lines = app.Main->OutputListLines();
        return std::count(lines.begin(), lines.end(), "echo x.txt");
    };
    int key = ui::vk::F(9);
    int shift = 0;
    MainFormKeyDown(app, key, shift);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(app.RequesterResult, "*TESTMODE*echo x.txt");
}

}  // namespace
}  // namespace zarvik

// The program started headless through its one wiring place: every interface holds its real
// provider, and the stand-ins still in use are exactly the parts not built yet. The list
// below shrinks as they are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/app.h"
#include "archives/archive_bytes.h"
#include "app/wiring.h"
#include "archives/readers/registry.h"
#include "fileops/form_copy.h"
#include "fileops/start_operation.h"
#include "shared/debuglog.h"
#include "shared/stand_ins.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/form_drives.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/cursor_row.h"
#include "mainwindow/keyboard.h"
#include "mainwindow/row_mouse.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "shared/settings_file.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// What is still to be built, by the names the stand-in ledger gives it. A part, once built,
// takes its row out of the ledger and its name out of this list.
const std::set<std::string> kNotBuiltYet = {};

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    test::TestApp app{ws};
    FormMain& form = app.Form;
};

TEST(StandInLedger, HoldsExactlyWhatIsStillToBeBuilt) {
    std::set<std::string> names;
    for (const StandIn& s : StandIns()) {
        EXPECT_TRUE(names.insert(std::string(s.Name)).second) << s.Name << " has two rows";
        EXPECT_FALSE(s.WaitsFor.empty()) << s.Name;
    }
    EXPECT_EQ(names, kNotBuiltYet);
}

// Nothing but the ledger says that a part is not available, and every call that does names a
// row of it.
TEST(StandInLedger, NoStandInLivesOutsideIt) {
    const std::regex call(R"re(NotBuiltYet\(\s*\w+\s*,\s*"((?:[^"\\]|\\.)*)"\s*\))re");
    std::set<std::string> called;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZARVIK_SOURCE_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || !(name.ends_with(".cpp") || name.ends_with(".h"))) continue;
        const std::string text = ReadWholeFile(entry.path());
        if (!name.starts_with("stand_ins.")) {
            EXPECT_EQ(text.find("not available in this version"), std::string::npos) << entry.path();
        }
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m) {
            const std::string key = std::regex_replace((*m)[1].str(), std::regex(R"(\\")"), "\"");
            EXPECT_NE(FindStandIn(key), nullptr) << entry.path() << " calls NotBuiltYet with \"" << key << "\"";
            called.insert(key);
        }
    }
    // A method, step or menu entry that no call names any more was built: its row goes.
    for (const StandIn& s : StandIns())
        if (s.Kind == StandInKind::Method || s.Kind == StandInKind::Step || s.Kind == StandInKind::MenuEntry) {
            EXPECT_TRUE(called.contains(std::string(s.Name))) << s.Name << " is called nowhere";
        }
}

// The program makes its main window, connects every provider and only then shows the window,
// whose start-up is the first to call them: a provider is never missing when it is called,
// and none is a stand-in of the ledger.
TEST_F(Program, TheWiringConnectsEveryProviderBeforeTheStartUpCallsOne) {
    ui::HeadlessWindowSystem windows;
    windows.AnswerMessageBoxes(ui::mb::OK);
    App program;
    FormMain main(windows, program);
    for (const Port* port : ProviderInterfaces(program)) EXPECT_EQ(port, nullptr);
    ConnectProviders(program, main);
    std::set<const Port*> connected;
    for (const Port* port : ProviderInterfaces(program)) {
        ASSERT_NE(port, nullptr);
        connected.insert(port);
    }
    EXPECT_EQ(connected.size(), ProviderInterfaces(program).size());
    EXPECT_TRUE(program.FileOps->ProgressWindowBuilt());
    for (const StandIn& s : StandIns()) EXPECT_NE(s.Kind, StandInKind::Provider) << s.Name;
    main.Show();
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(program.Sides[0].CurrentPath, "T:\\prog");
    program.Opt.ConfigChanged = 0;
    main.UnloadForm(ui::UnloadMode::FormCode);
}

// A command row without a handler, an operation without a routine and a reader row without
// a reader are exactly the ledger's rows of that kind.
TEST_F(Program, RowsWithoutTheirPartAreTheLedgersRows) {
    Start();
    std::set<std::string> ledger[3], found[3];
    for (const StandIn& s : StandIns()) {
        if (s.Kind == StandInKind::Command) ledger[0].insert(std::string(s.Name));
        if (s.Kind == StandInKind::Operation) ledger[1].insert(std::string(s.Name));
        if (s.Kind == StandInKind::Reader) ledger[2].insert(std::string(s.Name));
    }
    for (const CommandRow& row : app.CommandRows.Rows())
        if (row.Handler == nullptr) found[0].insert(std::string(row.Name));
    CopyFormWindow window(app);
    for (std::string_view op : OperationsWithoutRoutine(window.Routines)) found[1].insert(OperationStandInName(op));
    for (const ArchiveFormat* format : ArchiveFormats())
        if (format->Read == nullptr)
            for (std::string_view type : format->Types)
                if (!type.empty()) found[2].insert(ReaderStandInName(type));
    EXPECT_EQ(found[0], ledger[0]);
    EXPECT_EQ(found[1], ledger[1]);
    EXPECT_EQ(found[2], ledger[2]);
}

// Every method, step and menu entry of the ledger, reached in the running program, says that
// it is not available: one that was built would do its work instead.
TEST_F(Program, EveryStandInSaysSoWhereItIsReached) {
    Start();
    app.Opt.TestMode = 1;
    app.Opt.TempDir = "T:\\prog";
    const std::map<std::string, std::function<void()>> reach = {};
    const std::filesystem::path log = dir.path() / "prog" / std::string(kDebugLogName);
    for (const StandIn& s : StandIns()) {
        if (s.Kind != StandInKind::Method && s.Kind != StandInKind::Step && s.Kind != StandInKind::MenuEntry) continue;
        SCOPED_TRACE(s.Name);
        const auto it = reach.find(std::string(s.Name));
        ASSERT_NE(it, reach.end()) << "the test does not know how to reach it";
        std::filesystem::remove(log);
        it->second();
        EXPECT_NE(ReadWholeFile(log).find(std::string(s.Name) + " is not available in this version"), std::string::npos);
    }
}

// A game container in which no layout finds a member is entered empty when the option says
// so: the side shows the container, not an error, and not the directory's rows.
TEST_F(Program, AGameContainerWithoutMembersIsEnteredEmpty) {
    dir.write("prog/game.pak", std::string(4096, '\0'));
    app.Opt.EnterInvalidArchives = 1;
    Start();
    app.ActiveSide = 0;
    ReadDirectory(app, "T:\\prog");
    std::string file = "game.pak";
    app.Archives->ReadArchive(file);
    EXPECT_EQ(Active().DirType, kDirTypeArchive);
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "WAD");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveLast, 0);
    EXPECT_EQ(app.ArchiveEntries[0][0].Name, "");
}

// An operation the progress window has no routine for (every known one has one now) says so
// and touches nothing.
TEST_F(Program, AnOperationWithoutItsRoutineSaysSo) {
    ws.OnModal("FormCopy", [](ui::Form&) {});
    Start();
    SelectInProg("alpha.txt");
    const OperationOutcome outcome = RunFileOperation(app, NewOperation(app, "Frobnicate", {}));
    EXPECT_TRUE(outcome.Failed);
    EXPECT_EQ(form.TextStatusbar.Text(), "The operation \"Frobnicate\" is not available in this version");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "prog" / "alpha.txt"));
}

// "*!LoadConfig" without an argument loads the first selected file of the active side.
TEST_F(Program, LoadConfigWithoutAnArgumentLoadsTheFirstSelectedFile) {
    test::TestApp other;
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
    test::TestApp other;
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
    // No failure to offer.
    for (const ui::MessageBoxRequest& box : ws.MessageBoxes()) EXPECT_EQ(box.Prompt.find("items !"), std::string::npos);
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

// A file that no reader can read, of every road a type is read by (a lister program, the
// library, the program's own reader, a disc image), is never entered, however it is opened: a
// double click, Enter on its row, a command line's "*!SimulateDoubleClick" with its name, or
// its path typed in the path box. "Hard Error" names it, and the side shows its folder again,
// where a double click on a folder's row enters that folder.
TEST_F(Program, AFileThatIsNoArchiveShowsItsFolderAgainHoweverItIsOpened) {
    std::string noise;
    for (uint32_t x = 4096; noise.size() < 4096;) {
        x = x * 1103515245u + 12345u;
        noise += static_cast<char>(x >> 16);
    }
    const std::pair<const char*, const char*> types[] = {
        {"random.7z", "<Direct Archive>"}, {"random.zip", "<Generic Archive>"},
        {"random.tar", "<Generic Archive>"}, {"random.iso", "<ISO9660 Image>"}};
    for (const auto& [file, action] : types) dir.write(std::string("prog/") + file, noise);
    Start();
    app.Opt.EnterInvalidArchives = 1;
    app.Opt.FileTypes.assign(std::size(types) + 1, FileTypeDef{});
    for (size_t i = 0; i < std::size(types); ++i) {
        const std::string name = types[i].first;
        app.Opt.FileTypes[i].Pattern = name.substr(name.find('.'));
        app.Opt.FileTypes[i].Caption = app.Opt.FileTypes[i].Pattern + ": archives";
        app.Opt.FileTypes[i].Actions[0] = types[i].second;
    }
    app.Opt.FileTypeCount = static_cast<int32_t>(std::size(types));
    const auto rowOf = [&](std::string_view name) {
        for (int32_t i = 0; i <= Active().LastEntry; ++i)
            if (Active().DirEntries[static_cast<size_t>(i)].Name == name) return i - Active().TopLine;
        return -1;
    };
    enum class Way { DoubleClick, Enter, CommandLine, TypedPath };
    for (const auto& [file, action] : types) {
        for (const Way way : {Way::DoubleClick, Way::Enter, Way::CommandLine, Way::TypedPath}) {
            SCOPED_TRACE(testing::Message() << file << ", way " << static_cast<int>(way));
            app.ActiveSide = 0;
            ReadDirectory(app, "T:\\prog");
            int row = rowOf(file);
            ASSERT_GE(row, 0);
            const size_t boxes = ws.MessageBoxes().size();
            app.Input.RowMouseButton = ui::kLeftButton;
            switch (way) {
                case Way::DoubleClick: LRLineDblClick(app, row); break;
                case Way::Enter: {
                    form.TextCurDir[0].SetLocked(true);
                    app.Sides[0].CursorRow = row;
                    ShowCursorLine(app, 0);
                    int keyCode = key::Enter;
                    int shift = 0;
                    MainFormKeyDown(app, keyCode, shift);
                    break;
                }
                case Way::CommandLine: ExecuteInternalCommand(app, std::string("*!SimulateDoubleClick ") + file); break;
                case Way::TypedPath: {
                    form.TextCurDir[0].SetText(std::string("T:\\prog\\") + file);
                    int keyCode = key::Enter;
                    form.TextCurDir.KeyDown(0, keyCode, 0);
                    break;
                }
            }
            EXPECT_EQ(Active().DirType, kDirTypeDirectory);
            EXPECT_EQ(Active().CurrentPath, "T:\\prog");
            EXPECT_FALSE(IsSet(Active().SideEmpty));
            ASSERT_GE(rowOf(file), 0);
            if (way != Way::TypedPath) {
                ASSERT_EQ(ws.MessageBoxes().size(), boxes + 1);
                EXPECT_TRUE(ws.MessageBoxes().back().Prompt.starts_with(std::string("Hard Error\rT:\\prog\\") + file + "\r"))
                    << ws.MessageBoxes().back().Prompt;
            }
            int sub = rowOf("sub");
            LRLineDblClick(app, sub);
            EXPECT_EQ(Active().CurrentPath, "T:\\prog\\sub");
        }
    }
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

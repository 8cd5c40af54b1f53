#include "fileops/shell_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fileops/form_open_with.h"
#include "fileops/opener_watch.h"
#include "support/child_processes.h"
#include "support/scoped_env.h"
#include "fileops_fixture.h"
#include "operation_fixture.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kOverwriteQuestion = 21;

// The desktop of these tests lives in the temporary directory: its data, its configuration
// and the programs on the search path, which write the arguments they were given into a log.
class ShellCommandsTest : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        tree.mkdir("bin");
        tree.mkdir("logs");
    }
    std::string Host(const std::string& relative) const { return (tree.path() / relative).string(); }
    // The program's own form of a host path below the temporary directory (through C:).
    std::string OnC(const std::string& relative) const {
        std::string path = "C:" + Host(relative);
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }
    // A program that logs its arguments one a line, after a pause, and ends with the code.
    void Program(const std::string& name, int exitCode, const std::string& pause = "0") {
        const fs::path path = tree.path() / "bin" / name;
        std::ofstream(path) << "#!/bin/sh\nsleep " << pause << "\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > "
                            << Host("logs/" + name) << ".tmp\nmv " << Host("logs/" + name) << ".tmp "
                            << Host("logs/" + name) << "\nexit " << exitCode << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // The arguments the program was given, once it has written them.
    std::vector<std::string> Logged(const std::string& name) const {
        const fs::path log = tree.path() / "logs" / name;
        WaitForFile(log);
        std::vector<std::string> lines;
        std::istringstream in(ReadHostFile(log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // A desktop application for directories that runs the named program.
    void DirectoryApplication(const std::string& program) {
        tree.write("data/applications/dirs.desktop",
                   "[Desktop Entry]\nName=Directory tool\nExec=" + Host("bin/" + program) + " %f\nMimeType=inode/directory;\n");
    }
    void Argument(const std::string& text) {
        app.CommandArgument = text;
        app.CommandHasArgument = kTrue;
    }
    // An opener held until the test lets it go (`ReleaseOpener`): it writes its process id, then
    // ends with the code once it is let go.
    void HeldOpener(int exitCode) {
        const fs::path path = tree.path() / "bin" / "xdg-open";
        std::ofstream(path) << "#!/bin/sh\necho $$ > " << Host("logs/opener.tmp") << "\nmv " << Host("logs/opener.tmp") << " "
                            << Host("logs/opener.pid") << "\nwhile [ ! -e " << Host("release") << " ]; do sleep 0.01; done\nexit "
                            << exitCode << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // The held opener that wrote its id lets go; true once it has ended.
    bool ReleaseOpener() {
        tree.write("release", "");
        const fs::path pid = tree.path() / "logs" / "opener.pid";
        return fs::exists(pid) && WaitForEnd(std::stoi(ReadHostFile(pid)));
    }
    // The desktop's type of every file, whatever the machine's own database says.
    void FileTypeIs(const std::string& type) {
        const fs::path path = tree.path() / "bin" / "xdg-mime";
        std::ofstream(path) << "#!/bin/sh\necho " << type << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    // Lets the window system's timers run until every opener the program follows has ended and
    // been answered.
    bool AnswerOpeners() {
        return WaitUntil([this] {
            ws.AdvanceTime(1000);
            return app.Openers == nullptr || app.Openers->Following() == 0;
        });
    }
    void TearDown() override {
        ReleaseOpener();
        FileOpsTest::TearDown();
    }
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> names;
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry && !IsSet(s.SideEmpty); ++i) names.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    }

    ScopedEnv data_{"XDG_DATA_HOME", (tree.path() / "data").string()};
    ScopedEnv dataDirs_{"XDG_DATA_DIRS", (tree.path() / "nodata").string()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (tree.path() / "config").string()};
    ScopedEnv path_{"PATH", (tree.path() / "bin").string() + ":/usr/bin:/bin"};
};

// The opener gets the first selected entry, or the directory itself when nothing is
// selected, as one absolute argument: a name beginning with "-" is no option to it.
TEST_F(ShellCommandsTest, WinStandardHandsTheOpenerOnePath) {
    const struct {
        const char* Selected;
        const char* Opened;
    } cases[] = {{nullptr, "src"}, {"-n x.txt", "src/-n x.txt"}};
    Program("xdg-open", 0);
    tree.write("src/-n x.txt", "x");
    for (const auto& c : cases) {
        fs::remove(tree.path() / "logs" / "xdg-open");
        ShowBoth();
        if (c.Selected) Select({c.Selected});
        InternalWinStandard(app, 0, false, false);
        EXPECT_EQ(Logged("xdg-open"), std::vector<std::string>{Host(c.Opened)});
        EXPECT_LT(FirstSelected(app, kFalse), 0) << "the entry opened is unselected";
    }
    EXPECT_TRUE(ws.ModalShows().empty());
}

// An opener that finds no program leads to the chooser, which starts the application picked;
// "*!AssociateProgram" goes to the chooser at once.
TEST_F(ShellCommandsTest, TheChooserStartsThePickedApplication) {
    Program("xdg-open", 3);
    Program("tool", 0);
    DirectoryApplication("tool");
    ws.OnModal("FormOpenWith", [](ui::Form& form) {
        auto& chooser = static_cast<FormOpenWith&>(form);
        ASSERT_EQ(chooser.ListOpenWith.ListCount(), 1);
        EXPECT_EQ(chooser.ListOpenWith.List(0), "Directory tool");
        chooser.CommandOpenWithOk.UserClick();
    });
    for (const bool associate : {false, true}) {
        SCOPED_TRACE(associate);
        fs::remove(tree.path() / "logs" / "xdg-open");
        fs::remove(tree.path() / "logs" / "tool");
        ShowBoth();
        InternalWinStandard(app, 0, associate, false);
        ASSERT_TRUE(AnswerOpeners());
        EXPECT_EQ(Logged("tool"), std::vector<std::string>{Host("src")});
        EXPECT_EQ(fs::exists(tree.path() / "logs" / "xdg-open"), !associate);
    }
    EXPECT_EQ(ws.ModalShows().size(), 2U);
}

// The opener is followed to its end, however long it looks for a program, and the command does
// not wait for it: an opener that ends without one leads to the message that nothing opens the
// file (no program of this desktop takes its type), or to the editor's "cannot start" for a new
// file; one that ends well, or still looks, is no failure.
TEST_F(ShellCommandsTest, AnOpenerThatFailsLateIsAnsweredWhenItEnds) {
    FileTypeIs("application/x-zarvik-test");
    tree.write("src/blob.qqzz", std::string("\x8f\x00\xd3\x11random", 10));
    const std::string nothingOpens = "No program of this desktop opens \"blob.qqzz\" (application/x-zarvik-test)";
    const struct {
        const char* Road;
        std::function<void()> Run;
    } roads[] = {
        {"*!WinStandard",
         [this] {
             Select({"blob.qqzz"});
             InternalWinStandard(app, 0, false, false);
         }},
        {"a viewer or editor of none configured", [this] { OpenWithDesktop(app, Host("src/blob.qqzz"), false); }},
        {"*!NewFile",
         [this] {
             requester.Answers = {{kRequestOk, "blob.qqzz"}, {kRequestNo, ""}};
             InternalNewFile(app);
         }},
    };
    for (const auto& road : roads) {
        for (const int code : {4, 0}) {
            SCOPED_TRACE(std::string(road.Road) + ", the opener ends with " + std::to_string(code));
            fs::remove(tree.path() / "release");
            fs::remove(tree.path() / "logs" / "opener.pid");
            HeldOpener(code);
            const size_t before = ws.MessageBoxes().size();
            ShowBoth();
            road.Run();
            // The command has returned while the opener still looks; minutes later it still does.
            ASSERT_TRUE(WaitForFile(tree.path() / "logs" / "opener.pid"));
            ws.AdvanceTime(10 * 60 * 1000);
            EXPECT_EQ(ws.MessageBoxes().size(), before);
            ASSERT_TRUE(ReleaseOpener());
            ASSERT_TRUE(AnswerOpeners());
            std::vector<std::string> said;
            for (size_t i = before; i < ws.MessageBoxes().size(); ++i) said.push_back(ws.MessageBoxes()[i].Prompt);
            const std::string failure = std::string(road.Road) == "*!NewFile" ? app.Language.Text(6) : nothingOpens;
            EXPECT_EQ(said, code == 0 ? std::vector<std::string>{} : std::vector<std::string>{failure});
        }
    }
    EXPECT_TRUE(ws.ModalShows().empty());
}

// The waiting form runs the desktop's default application and returns when it has ended.
TEST_F(ShellCommandsTest, WaitWinStandardWaitsForTheProgram) {
    Program("slow", 0, "0.3");
    DirectoryApplication("slow");
    tree.mkdir("src/folder");
    ShowBoth();
    Select({"folder"});
    InternalWinStandard(app, 0, false, true);
    EXPECT_TRUE(fs::exists(tree.path() / "logs" / "slow")) << "the command returned before the program ended";
    EXPECT_EQ(Logged("slow"), std::vector<std::string>{Host("src/folder")});
}

// Waiting for the desktop's program of a type that none takes says so, as the opener does,
// with a control character of the name shown as its picture, as the rows show it.
TEST_F(ShellCommandsTest, WaitWinStandardOnATypeNoProgramTakesSaysSo) {
    FileTypeIs("application/x-zarvik-test");
    const std::pair<std::string, std::string> names[] = {{"blob.qqzz", "blob.qqzz"}, {"a\x03" "b.qqzz", "a\u2403b.qqzz"}};
    for (const auto& [name, shown] : names) {
        tree.write("src/" + name, "x");
        const size_t before = ws.MessageTexts().size();
        ShowBoth();
        Select({name});
        InternalWinStandard(app, 0, false, true);
        ASSERT_EQ(ws.MessageTexts().size(), before + 1);
        EXPECT_EQ(ws.MessageTexts().back(), "No program of this desktop opens \"" + shown + "\" (application/x-zarvik-test)");
    }
}

// The editor starts with the file: a new name is created empty; an existing one kept on No is
// opened as it is.
TEST_F(ShellCommandsTest, NewFileOpensTheEditor) {
    Program("editor", 0);
    app.Opt.CommandPaths[0] = OnC("bin/editor");
    tree.write("src/e.txt", "keep");
    const struct {
        const char* Name;
        std::vector<int16_t> Asked;
        const char* Content;
    } cases[] = {{"n.txt", {8}, ""}, {"e.txt", {8, kOverwriteQuestion}, "keep"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(tree.path() / "logs" / "editor");
        requester.Types.clear();
        requester.Answers = {{kRequestOk, c.Name}, {kRequestNo, ""}};
        ShowBoth();
        InternalNewFile(app);
        EXPECT_EQ(requester.Types, c.Asked);
        EXPECT_EQ(ReadHostFile(tree.path() / "src" / c.Name), c.Content);
        EXPECT_TRUE(fs::exists(tree.path() / "src" / c.Name));
        EXPECT_EQ(Logged("editor"), std::vector<std::string>{Host(std::string("src/") + c.Name)});
    }
}

// Without an editor configured the desktop's opener takes the new file; an opener that finds
// no program for it is reported.
TEST_F(ShellCommandsTest, NewFileWithoutAnEditorGoesToTheOpener) {
    for (const int code : {0, 3}) {
        SCOPED_TRACE(code);
        Program("xdg-open", code);
        fs::remove(tree.path() / "logs" / "xdg-open");
        requester.Answers = {{kRequestOk, "n.txt"}, {kRequestNo, ""}};
        const size_t before = ws.MessageBoxes().size();
        ShowBoth();
        InternalNewFile(app);
        EXPECT_EQ(Logged("xdg-open"), std::vector<std::string>{Host("src/n.txt")});
        ASSERT_TRUE(AnswerOpeners());
        EXPECT_EQ(ws.MessageBoxes().size(), before + (code == 0 ? 0 : 1));
    }
    EXPECT_EQ(ws.MessageBoxes().back().Prompt, app.Language.Text(6));
}

// Every level of the path is made. With an argument the window stays as it is; asked, it is
// read again. A path that cannot be made names itself.
TEST_F(ShellCommandsTest, MakeDirMakesEveryLevel) {
    ShowBoth();
    Argument("a\\b\\c");
    InternalMakeDir(app);
    EXPECT_TRUE(fs::is_directory(tree.path() / "src" / "a" / "b" / "c"));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a"}));  // the folder it went into changed

    app.CommandHasArgument = kFalse;
    requester.Answers = {{kRequestOk, "x\\y"}};
    InternalMakeDir(app);
    EXPECT_TRUE(fs::is_directory(tree.path() / "src" / "x" / "y"));
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"a", "x"}));

    tree.write("src/f", "a file");
    Argument("f\\g");
    InternalMakeDir(app);
    ASSERT_FALSE(ws.MessageBoxes().empty());
    EXPECT_EQ(ws.MessageBoxes().back().Prompt, app.Language.Text(24) + "S:\\f\\g");
}

// Only the selected entries whose paths fit into 32000 characters go to the trash together;
// the rest stay.
TEST_F(ShellCommandsTest, RecycleSendsWhatFitsIntoTheList) {
    const int count = 400;
    for (int i = 0; i < count; ++i) tree.write("src/" + std::string(100, 'x') + std::to_string(1000 + i), "");
    ShowBoth();
    for (auto& e : app.Sides[0].DirEntries) e.Selected = kTrue;
    const std::vector<std::string> list = RecycleList(app);
    size_t length = 0;
    for (const std::string& path : list) length += path.size() + 1;
    EXPECT_GE(length, 32000U);
    EXPECT_LT(length - list.back().size() - 1, 32000U);
    ASSERT_LT(list.size(), static_cast<size_t>(count));

    ws.AnswerMessageBoxes(ui::mb::No);
    InternalRecycle(app);
    EXPECT_EQ(static_cast<int>(std::distance(fs::directory_iterator(tree.path() / "src"), {})), count);

    ws.AnswerMessageBoxes(ui::mb::Yes);
    InternalRecycle(app);
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(tree.path() / "data" / "Trash" / "files"), {})),
              list.size());
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(tree.path() / "src"), {})), count - list.size());
    EXPECT_EQ(app.Sides[0].LastEntry + 1, static_cast<int32_t>(count - list.size())) << "the window is read again";
}

// A link to the first selected entry is made beside it; a second one of that name fails.
TEST_F(ShellCommandsTest, CreateLinkMakesALinkBesideTheEntry) {
    tree.write("src/a.txt", "a");
    for (const char* message : {"Link successful created !", "Failed !"}) {
        ShowBoth();
        Select({"a.txt"});
        InternalCreateLink(app);
        EXPECT_EQ(ws.MessageBoxes().back().Prompt, message);
        EXPECT_EQ(fs::read_symlink(tree.path() / "src" / "Link to a.txt"), "a.txt");
        EXPECT_LT(FirstSelected(app, kFalse), 0);
        // The side shows the new link at once, without a Re-Read by hand.
        const auto& rows = app.Sides[0].DirEntries;
        const auto last = static_cast<size_t>(app.Sides[0].LastEntry + 1);
        EXPECT_EQ(std::count_if(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(std::min(last, rows.size())),
                                [](const DirEntry& e) { return e.Name == "Link to a.txt"; }),
                  1);
    }
}

// Directories are made with every level, files copied over what is there.
TEST_F(ShellCommandsTest, CopyWithSystemcommandCopiesOverTheTargets) {
    tree.write("src/d/sub/x", "x");
    tree.write("src/f", "new");
    tree.write("dst/f", "old");
    ShowBoth();
    Select({"d", "f"});
    InternalCopyWithSystemcommand(app);
    EXPECT_EQ(ReadHostFile(tree.path() / "dst" / "d" / "sub" / "x"), "x");
    EXPECT_EQ(ReadHostFile(tree.path() / "dst" / "f"), "new");
    EXPECT_TRUE(ws.MessageBoxes().empty());
}

// A destination that holds a.txt and Dir takes A.TXT and DIR beside them, as cp -r does:
// neither is written over nor merged into.
TEST_F(ShellCommandsTest, CopyWithSystemcommandWritesBesideNamesThatDifferOnlyInCase) {
    tree.write("src/A.TXT", "UPPER");
    tree.write("src/DIR/x", "upper x");
    tree.write("dst/a.txt", "lower");
    tree.write("dst/Dir/y", "mixed y");
    ShowBoth();
    Select({"A.TXT", "DIR"});
    InternalCopyWithSystemcommand(app);
    const std::map<std::string, std::string> expected = {
        {"A.TXT", "UPPER"}, {"DIR", "/"}, {"DIR/x", "upper x"}, {"Dir", "/"}, {"Dir/y", "mixed y"}, {"a.txt", "lower"}};
    EXPECT_EQ(Holding(tree.path() / "dst"), expected);
    EXPECT_TRUE(ws.MessageBoxes().empty());
}

// A folder swapped for a link to a folder outside after the list was made is not followed:
// the file below it is named, and nothing outside is copied.
TEST_F(ShellCommandsTest, CopyWithSystemcommandNamesAFolderSwappedForALink) {
    namespace fs = std::filesystem;
    tree.write("src/d/a", "a");
    tree.write("src/d/sub/x", "x");
    tree.write("outside/x", "secret");
    ShowBoth();
    Select({"d"});
    bool swapped = false;
    view->On.SetStatusText = [&](std::string_view text) {
        if (swapped || !text.starts_with("Copying ")) return;
        swapped = true;
        fs::rename(tree.path() / "src/d/sub", tree.path() / "aside");
        fs::create_directory_symlink(tree.path() / "outside", tree.path() / "src/d/sub");
    };
    InternalCopyWithSystemcommand(app);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(ReadHostFile(tree.path() / "dst" / "d" / "a"), "a");
    EXPECT_FALSE(fs::exists(tree.path() / "dst" / "d" / "sub" / "x"));
    ASSERT_EQ(ws.MessageBoxes().size(), 1U);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt,
              "Error: S:\\d\\sub\\x: Changed since it was listed (another entry, a link or another kind now), not followed\r");
}

// The properties name the entry, its kind and its size.
TEST_F(ShellCommandsTest, PropertiesDescribeTheEntry) {
    tree.write("src/a.txt", "12345");
    ShowBoth();
    Select({"a.txt"});
    InternalProperty(app);
    ASSERT_EQ(ws.MessageBoxes().size(), 1U);
    const std::string& text = ws.MessageBoxes()[0].Prompt;
    EXPECT_NE(text.find("Name: a.txt\rLocation: S:\\\rType: File\rSize:  5 Bytes"), std::string::npos) << text;
    EXPECT_LT(FirstSelected(app, kFalse), 0);
}

}  // namespace
}  // namespace zarvik::test

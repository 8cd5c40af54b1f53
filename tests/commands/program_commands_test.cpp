#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "commands/program_commands.h"
#include "requesters/requester_control.h"
#include "requesters/requester_dialogs_provider.h"
#include "shared/option_changes.h"
#include "program_fixture.h"
#include "support/hang_guard.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class ProgramCommands : public ProgramFixture {
protected:
    void RunWith(int16_t code, const std::string& argument) {
        app.CommandArgument = argument;
        app.CommandHasArgument = kTrue;
        ExecuteCommand(app, code, 0);
    }
    std::string Lines(int count, const std::string& end = "\r\n") {
        std::string text;
        for (int i = count; i > 0; --i) text += "line" + std::to_string(i) + end;
        return text;
    }
};

TEST_F(ProgramCommands, TheViewerGetsTheSelectedFilesHostPath) {
    const std::string viewer = RecordingScript("viewer.sh", "args.txt");
    app.Opt.CommandPaths[1] = *platform::FromHostPath(viewer);
    Tmp.write("left/my file.txt", "x");
    SetListing(0, {{"sub", true, true}, {"my file.txt", true}});
    ExecuteCommand(app, 11, 0);  // a directory first: nothing

    SetListing(0, {{"my file.txt", true}});
    ExecuteCommand(app, 11, 0);
    ASSERT_TRUE(AppearsSoon(HostOf("args.txt")));
    EXPECT_EQ(Read(HostOf("args.txt")), HostOf("left/my file.txt") + "\n");  // one run only
    EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kFalse);
    EXPECT_TRUE(Host.Messages.empty());

    app.Opt.CommandPaths[1] = "no-such-viewer-here";
    SetListing(0, {{"my file.txt", true}});
    ExecuteCommand(app, 11, 0);
    EXPECT_EQ(Host.Messages, (std::vector<std::string>{app.Language.Text(6)}));
}

// The program's path is checked as the shell reads it: a folder whose name holds a quote or a
// backslash does not keep it from starting.
TEST_F(ProgramCommands, TheViewerStartsFromAFolderWhoseNameHoldsQuotes) {
    for (const std::string folder : {"it's", "say \"hi\"", "back\\slash"}) {
        Tmp.mkdir(folder);
        const std::string viewer = RecordingScript(folder + "/viewer.sh", "args.txt");
        app.Opt.CommandPaths[1] = *platform::FromHostPath(viewer);
        Tmp.write("left/a.txt", "x");
        SetListing(0, {{"a.txt", true}});
        ExecuteCommand(app, 11, 0);
        EXPECT_TRUE(AppearsSoon(HostOf("args.txt"))) << folder;
        fs::remove(HostOf("args.txt"));
        EXPECT_TRUE(Host.Messages.empty()) << folder;
        Host.Messages.clear();
    }
}

// With no viewer or editor set, the file opens as a double click opens it: with the desktop's
// opener, and where the desktop has no program for it, a message says so. The empty path names
// no program (the directory the program runs in least of all).
TEST_F(ProgramCommands, WithoutAViewerOrEditorTheDesktopOpensTheFile) {
    Tmp.mkdir("bin");
    Tmp.mkdir("no-applications");
    RecordingScript("bin/xdg-open", "opened.txt");
    ScopedEnv path("PATH", HostOf("bin"));
    ScopedEnv data("XDG_DATA_HOME", HostOf("no-applications"));
    ScopedEnv dirs("XDG_DATA_DIRS", HostOf("no-applications"));
    Tmp.write("left/notes.txt", "x");
    app.Opt.CommandPaths[0] = app.Opt.CommandPaths[1] = "";
    for (const int16_t code : {11, 12}) {  // "*!ASCIIView", "*!ASCIIEdit"
        SCOPED_TRACE(code);
        fs::remove(HostOf("opened.txt"));
        SetListing(0, {{"notes.txt", true}});
        ExecuteCommand(app, code, 0);
        EXPECT_TRUE(Host.Messages.empty()) << Host.Messages.front();
        ASSERT_TRUE(AppearsSoon(HostOf("opened.txt")));
        EXPECT_EQ(Read(HostOf("opened.txt")), HostOf("left/notes.txt") + "\n");
    }
    fs::remove(HostOf("bin/xdg-open"));  // no opener, and no program of the desktop for text
    SetListing(0, {{"notes.txt", true}});
    ExecuteCommand(app, 11, 0);
    ASSERT_EQ(Host.Messages.size(), 1u);
    EXPECT_TRUE(Host.Messages[0].starts_with("No program of this desktop opens \"notes.txt\"")) << Host.Messages[0];
}

TEST_F(ProgramCommands, EnterCommandlineRunsTheLineInTheActiveDirectoryWithFileWords) {
    const std::string tool = RecordingScript("tool.sh", "args.txt");
    Tmp.write("left/a b.txt", "x");
    app.CmdLinePause = 0;
    app.CmdLineWait = 1;
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    // "!" words name files of the active directory; blanks run as typed.
    RunWith(73, tool + " !a  pwd");
    EXPECT_EQ(Read(HostOf("args.txt")), HostOf("left/a") + "\npwd\n");  // waited for
    EXPECT_NE(std::find_if(Host.Status.begin(), Host.Status.end(),
                           [](const std::string& s) { return s.starts_with("No terminal program is installed"); }),
              Host.Status.end());
    EXPECT_EQ(RebuildCommandLine("cat !a  x", TempPath), "cat '" + HostOf("a") + "'  x ");
}

// The directory is the active side's exactly: a name that ends in a blank or holds shell
// syntax changes into it and into no other.
TEST_F(ProgramCommands, EnterCommandlineChangesIntoTheActiveDirectoryWhateverItsName) {
    const std::string tool = RecordingScript("tool.sh", "args.txt");
    app.CmdLinePause = 0;
    app.CmdLineWait = 1;
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    Tmp.mkdir("left/dir");
    std::string expected;
    for (const std::string name : {"dir ", "dir\t", "a;b $(x)"}) {
        Tmp.mkdir("left/" + name);
        SetPath(0, TempPath + "\\left\\" + name);
        RunWith(73, tool + " \"$(pwd)\"");
        expected += HostOf("left/" + name) + "\n";
    }
    EXPECT_EQ(Read(HostOf("args.txt")), expected);
}

TEST_F(ProgramCommands, MessageCancelStopsTheRestOfTheCommand) {
    Windows.OnMessageBox([this](const ui::MessageBoxRequest& r) {
        Host.Messages.push_back(r.Prompt);
        return ui::mb::Cancel;
    });
    ExecuteCommand(app, 77, 0);  // no argument: nothing
    EXPECT_TRUE(Host.Messages.empty());
    ExecuteInternalCommand(app, "*!Message ");
    EXPECT_EQ(Host.Messages, (std::vector<std::string>{"Proceed or Cancel !"}));
    EXPECT_EQ(app.UserAbort, kTrue);
    ExecuteInternalCommand(app, "*!Message Go on?");
    EXPECT_EQ(Host.Messages.back(), "Go on?");
}

// A requester's COMMAND button runs its answer as a bank button runs the same line: an internal
// command, a shell line, a program and a script, with the typed text and the ticked box in
// their places, whether "*!Requester" shows it or a requester line of a button.
TEST_F(ProgramCommands, ARequestersCommandButtonRunsItsAnswer) {
    const std::string tool = RecordingScript("tool.sh", "args.txt");
    Tmp.write("left/make.sh", "touch \"script-$1-$2.txt\"\n");
    struct Case {
        std::string function;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"*!Message Hello {T1} {C2}",
         [this] { EXPECT_EQ(Host.Messages, (std::vector<std::string>{"Hello world 1"})); }},
        {"touch req-{T1}-{C2}.txt", [this] { EXPECT_TRUE(AppearsSoon(HostOf("left/req-world-1.txt"))); }},
        {tool + " {T1} {C2}",
         [this] {
             ASSERT_TRUE(AppearsSoon(HostOf("args.txt")));
             EXPECT_EQ(Read(HostOf("args.txt")), "world\n1\n");
         }},
        {"sh make.sh {T1} {C2}", [this] { EXPECT_TRUE(AppearsSoon(HostOf("left/script-world-1.txt"))); }},
    };
    Windows.OnModal("FormRequester", [](ui::Form& f) {
        requesters::ControlRequester* control = static_cast<FormRequester&>(f).ControlRequester();
        ASSERT_NE(control, nullptr);
        control->Text(0).UserType("world");
        control->Command(1).UserClick();
    });
    for (const bool fromLine : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.function + (fromLine ? " (requester line)" : " (*!Requester)"));
            for (const char* made : {"args.txt", "left/req-world-1.txt", "left/script-world-1.txt"})
                fs::remove(HostOf(made));
            Host.Messages.clear();
            Tmp.write("left/ask.req", "ZARVIK REQUESTER\r\nBUTTON\r\nEND\r\nBUTTON\r\nCAPTION Go\r\nTYPE COMMAND\r\n"
                                      "FUNCTION " + c.function +
                                          "\r\nEND\r\nTEXT\r\nID 1\r\nEND\r\nCHECK\r\nID 2\r\nDEFAULT 1\r\nEND\r\n");
            if (fromLine) {
                ButtonDef button;
                button.Command = 255;
                button.Lines[0] = "*!Requester ask.req";
                SetButton(app.Opt, 1, 0, button);
                ExecuteCommand(app, 255, 1);
            } else {
                RunWith(78, "ask.req");
            }
            c.check();
        }
    }
}

TEST_F(ProgramCommands, LogCreatesAppendsAndIgnoresMalformedArguments) {
    struct Case {
        std::string Argument;
        std::string Content;  // of log.txt afterwards
    };
    const std::vector<Case> cases = {
        {"0*!*log.txt*!*first", "first\r\n"},
        {"1*!*log.txt*!*second *!* with separator", "first\r\nsecond *!* with separator\r\n"},
        {"1*!*log.txt", "first\r\nsecond *!* with separator\r\n"},
        {"log.txt", "first\r\nsecond *!* with separator\r\n"},
        {"0*!*log.txt*!*", "\r\n"},
    };
    for (const Case& c : cases) {
        RunWith(105, c.Argument);
        EXPECT_EQ(Read(HostOf("left/log.txt")), c.Content) << c.Argument;
    }
}

TEST_F(ProgramCommands, QuickViewStopsAfterAbout5000ListLines) {
    app.ListWidthChars = 75;
    Tmp.write("left/big.txt", Lines(6000));
    SetListing(0, {{"big.txt", true}});
    ExecuteCommand(app, 58, 0);
    EXPECT_EQ(ListLines.size(), 5002u);
    EXPECT_EQ(ListLines.front(), "line6000");
    EXPECT_EQ(Host.Status.back(), " 5001 lines read ...  Aborted !         ");
}

// A file without a line break (a binary file, a packed script) is one line: its pieces count
// towards the limit as they are cut, so the list stops at it instead of taking the file whole.
TEST_F(ProgramCommands, QuickViewStopsInsideALineThatWouldFillTheList) {
    app.ListWidthChars = 75;
    Tmp.write("left/packed.js", std::string(1 << 20, 'x'));
    SetListing(0, {{"packed.js", true}});
    ExecuteCommand(app, 58, 0);
    EXPECT_EQ(ListLines.size(), 5000u);
    EXPECT_EQ(ListLines.back(), std::string(74, 'x'));
    EXPECT_EQ(Host.Status.back(), " 5001 lines read ...  Aborted !         ");
}

// A disk image of 64 GiB without a carriage return is read only as far as the list goes: it
// was read into memory whole first.
TEST_F(ProgramCommands, QuickViewReadsALargeFileWithoutBreaksOnlyAsFarAsTheList) {
    HangGuard guard;
    app.ListWidthChars = 75;
    Tmp.write("left/disk.img", "");
    fs::resize_file(HostOf("left/disk.img"), std::uintmax_t{64} << 30);
    SetListing(0, {{"disk.img", true}});
    ExecuteCommand(app, 58, 0);
    ASSERT_GE(ListLines.size(), 5000u);
    EXPECT_LE(ListLines.size(), 5001u);
    EXPECT_EQ(ListLines.front(), std::string(74, '\0'));
    EXPECT_TRUE(Host.Status.back().ends_with(" lines read ...  Aborted !         ")) << Host.Status.back();
}

TEST_F(ProgramCommands, QuickViewBreaksLinesAtLineFeedsAndTheListsWidth) {
    app.ListWidthChars = 4;
    Tmp.write("left/t.txt", "abcdefghij\r\nx\ny\rlast");
    SetListing(0, {{"t.txt", true}});
    ExecuteCommand(app, 58, 0);
    EXPECT_EQ(ListLines, (std::vector<std::string>{"abc", "def", "ghij", "x ", "y", "last"}));
    EXPECT_EQ(Host.Status.back(), " 5 lines read ... " + std::string(10, ' '));

    SetListing(0, {{"sub", true, true}});
    ListLines.clear();
    Host.ListVisible = false;
    ExecuteCommand(app, 58, 0);
    EXPECT_TRUE(ListLines.empty());
}

// The list lines of one text and how much the counter grows: a line feed inside the width
// ends a line with a blank, a longer run is cut one character short of the width, and a
// width too small to make progress with is taken as 2.
TEST(WrappedText, BreaksAtLineFeedsAndCutsOneShortOfTheWidth) {
    const struct {
        std::string Text;
        int32_t Width;
        std::vector<std::string> Lines;
        int32_t Added;
    } cases[] = {
        {std::string(25, 'a'), 10, {std::string(9, 'a'), std::string(9, 'a'), std::string(7, 'a')}, 2},
        {"ab\ncd", 10, {"ab ", "cd"}, 1},
        {"ab\n", 10, {"ab ", ""}, 1},
        {std::string(10, 'a'), 10, {std::string(10, 'a')}, 0},
        {"", 10, {""}, 0},
        {"\nab", 10, {"\nab", ""}, 1},  // a line feed in the first place is no break point
        {"abcdefghijkl\nx", 10, {"abcdefghi", "jkl ", "x"}, 2},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", 3, {"\xC3\xA4\xC3\xB6", "\xC3\xBC\xC3\x9F"}, 1},
        {"abc", 1, {"a", "bc"}, 1},
        {"abc", 0, {"a", "bc"}, 1},
        {"ab", -5, {"ab"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text + " at " + std::to_string(c.Width));
        std::vector<std::string> list{"before"};
        int32_t count = 5;
        AddWrappedTextToList(list, c.Text, c.Width, count);
        std::vector<std::string> expected{"before"};
        expected.insert(expected.end(), c.Lines.begin(), c.Lines.end());
        EXPECT_EQ(list, expected);
        EXPECT_EQ(count, 5 + c.Added);
    }
}

// A file of one long line (a packed script, a Unix text without carriage returns) is cut
// in one pass: each piece is looked at, not the whole rest of the line again.
TEST(WrappedText, CutsALongLineInOnePass) {
    HangGuard guard;
    std::string text(std::string(16 << 20, 'a') + "\nb");
    std::vector<std::string> list;
    int32_t count = 0;
    AddWrappedTextToList(list, text, 80, count);
    ASSERT_EQ(list.size(), (16u << 20) / 79 + 2);
    EXPECT_EQ(list[0], std::string(79, 'a'));
    EXPECT_EQ(list[list.size() - 2], std::string((16 << 20) % 79, 'a') + " ");
    EXPECT_EQ(list.back(), "b");
    EXPECT_EQ(count, static_cast<int32_t>(list.size()) - 1);
}

TEST_F(ProgramCommands, AsciiSortKeeps30100LinesOfALargeFile) {
    Tmp.write("left/big.txt", Lines(40000));
    SetListing(0, {{"big.txt", true}});
    ExecuteCommand(app, 56, 0);
    ASSERT_EQ(ListLines.size(), 30100u);
    EXPECT_TRUE(std::is_sorted(ListLines.begin(), ListLines.end()));
    EXPECT_EQ(Host.Status.back(), "More than 30000 lines ... aborted !");

    Tmp.write("left/small.txt", "b\r\nA\r\nc\r\na\r\n");
    SetListing(0, {{"small.txt", true}});
    Host.ListVisible = false;
    ExecuteCommand(app, 56, 0);
    EXPECT_EQ(ListLines, (std::vector<std::string>{"A", "a", "b", "c"}));
}

TEST_F(ProgramCommands, SaveOutputListWritesExactlyTheLines) {
    ListLines = {"one", "", "two words"};
    RunWith(51, "out.txt");
    EXPECT_EQ(Read(HostOf("left/out.txt")), "one\r\n\r\ntwo words\r\n");

    ListLines = {"changed"};
    int16_t askedType = 0;
    Windows.OnModal("FormMulti", [&](ui::Form& f) {
        askedType = app.RequestType;
        f.Hide();
        app.RequestResult = kRequestNo;
    });
    RunWith(51, "out.txt");  // an existing file is written over only when the user agrees
    EXPECT_EQ(askedType, 21);
    EXPECT_EQ(Read(HostOf("left/out.txt")), "one\r\n\r\ntwo words\r\n");

    std::optional<ui::FileDialogRequest> asked;
    Windows.OnFileDialog([&](const ui::FileDialogRequest& r) {
        asked = r;
        return std::optional<std::string>(TempPath + "\\right\\chosen.txt");
    });
    app.CommandArgument.clear();
    app.CommandHasArgument = kFalse;
    ExecuteCommand(app, 51, 1);
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->FileName, "ListOut.txt");
    EXPECT_EQ(asked->Title, "Save Output List");
    EXPECT_EQ(Read(HostOf("right/chosen.txt")), "changed\r\n");
}

TEST_F(ProgramCommands, ReviewShowsTheListAgain) {
    ListLines = {"kept"};
    ExecuteCommand(app, 37, 0);
    EXPECT_TRUE(Host.ListVisible);
    EXPECT_EQ(ListLines, (std::vector<std::string>{"kept"}));
}

TEST_F(ProgramCommands, SimulateDoubleClickOpensTheNamedOrTheFirstSelectedEntry) {
    std::vector<std::pair<int16_t, Flag>> opened;  // entry, busy while opening
    Install<ScriptedButtonBank>(app.Bank, app).On.OpenByFileType = [&] {
        opened.emplace_back(app.OpenedEntry, app.CommandBusy);
    };
    SetListing(0, {{"Readme.TXT"}, {"sub", true, true}, {"b.txt", true}});
    RunWith(89, "readme.txt");
    RunWith(89, "missing.txt");
    app.CommandHasArgument = kFalse;
    ExecuteCommand(app, 89, 0);
    EXPECT_EQ(opened, (std::vector<std::pair<int16_t, Flag>>{{0, kFalse}, {1, kFalse}}));
    EXPECT_EQ(app.Sides[0].DirEntries[1].Selected, kFalse);
    EXPECT_EQ(app.FileTypeAction, 0);
}

}  // namespace
}  // namespace zarvik::test

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "commands/external_command.h"
#include "commands/placeholders.h"
#include "commands/shell_script.h"
#include "platform/process.h"
#include "platform/host_names.h"
#include "shared/form_multi.h"
#include "program_fixture.h"
#include "support/hang_guard.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kShortNames = 0x1, kWait = 0x2, kQuote = 0x80, kDoAll = 0x40, kRecursive = 0x100,
                  kInvisible = 0x200;

// The real runner, but a batch run is only counted.
class CountingRunner final : public ExternalCommandsProvider {
public:
    using ExternalCommandsProvider::ExternalCommandsProvider;
    int Runs = 0;
    void RunCommandBatch(int16_t, int16_t) override { ++Runs; }
};

// A requester file that answers with the next text of a list.
class AnsweringRequesters final : public NullRequesterDialogs {
public:
    explicit AnsweringRequesters(App& app) : NullRequesterDialogs(app) {}
    std::vector<std::string> Answers;
    int Asked = 0;
    void RunRequester(int16_t /*button*/) override {
        app_.RequestText = static_cast<size_t>(Asked) < Answers.size() ? Answers[static_cast<size_t>(Asked)] : "";
        ++Asked;
    }
};

class ExternalCommand : public ProgramFixture {
protected:
    CountingRunner* Counting = nullptr;
    AnsweringRequesters* Requesters = nullptr;

    void SetUp() override {
        ProgramFixture::SetUp();
        app.Opt.CounterDigits = 4;
        app.Opt.CounterIncrement = 1;
        auto runner = std::make_unique<CountingRunner>(app);
        Counting = runner.get();
        app.ExternalCommands = std::move(runner);
        auto requesters = std::make_unique<AnsweringRequesters>(app);
        Requesters = requesters.get();
        app.RequesterDialogs = std::move(requesters);
    }

    void SetButton(std::vector<std::string> lines, int32_t flags) {
        ButtonDef& def = app.Opt.Buttons[1][0];
        def = {};
        for (size_t i = 0; i < lines.size(); ++i) def.Lines[i] = lines[i];
        def.Flags = flags;
        def.Command = kExternalCommandCode;
    }
    // The expanded command lines, the header left out.
    std::vector<std::string> Commands() const {
        return ListLines.size() > 3 ? std::vector<std::string>(ListLines.begin() + 3, ListLines.end())
                                    : std::vector<std::string>{};
    }
    std::string Selected(int side) const {
        std::string names;
        for (const DirEntry& e : app.Sides[static_cast<size_t>(side)].DirEntries)
            if (IsSet(e.Selected)) names += (names.empty() ? "" : ",") + e.Name;
        return names;
    }
    std::string L(const std::string& name) const { return TempPath + "\\left\\" + name; }
};

TEST_F(ExternalCommand, ButtonLinesExpandPassByPassOverTheSelection) {
    struct Case {
        std::vector<std::string> Lines;
        std::vector<Row> Left;
        int32_t Flags;
        int32_t Counter;
        std::vector<std::string> Expected;  // after the header; "L:" stands for the left path
        std::string SelectedAfter;
    };
    const std::vector<Case> cases = {
        // No file placeholder: one pass, whatever Do all files says; nothing unselected.
        {{"echo hello"}, {{"a.txt", true}, {"b.txt", true}}, kDoAll, 1, {"echo hello"}, "a.txt,b.txt"},
        {{"copy {f} {d}"}, {{"a.txt", true}, {"b.txt", true}, {"c.txt"}}, kDoAll, 1,
         {"copy L:a.txt R:", "copy L:b.txt R:"}, ""},
        // Without Do all files one pass and one file.
        {{"copy {f} {d}"}, {{"a.txt", true}, {"b.txt", true}}, 0, 1, {"copy L:a.txt R:"}, "b.txt"},
        // The "u" forms leave the file selected during the pass; it goes at the pass end.
        {{"view {fu}", "again {fu}"}, {{"a.txt", true}, {"b.txt", true}}, kDoAll, 1,
         {"view L:a.txt", "again L:a.txt", "view L:b.txt", "again L:b.txt"}, ""},
        // "{F}" takes every name in the first pass; no second pass follows.
        {{"zip x {O}", "echo {f}"}, {{"a.txt", true}, {"b.txt", true}}, kDoAll, 1, {"zip x a.txt b.txt ", "echo "}, ""},
        {{"{ne}{fu}.bak {e}{f}", "[{e}{f}]"}, {{"report.txt", true}, {"noext", true}}, 0, 1,
         {"L:report.bak .txt", "[]"}, ""},
        {{"{ou}-{ne}{83}{ou}-{83}{ne}{o}"}, {{"a.b.txt", true}}, 0, 1, {"a.b.txt-a.b-a.b"}, ""},
        {{"cat {o} {dn}{sn}/{sl}"}, {{"a b.txt", true}}, kQuote, 1, {"cat \"a b.txt\" rightleft/" + TempPath.substr(0, 1)}, ""},
        {{"{c} {c+}{c+}{c-}"}, {}, 0, 7, {"0007 000700080009"}, ""},
        {{"{filesizeu}|{xou}|{filesize}"}, {{"a.txt", true}}, 0, 1, {"12|b.txt|12"}, ""},
        // A token that names nothing gives nothing; a brace without its closing one stays.
        {{"x {nothing} y {f", "a {{b} c", "{\\65}{\\9}{\\300}"}, {}, 0, 1, {"x  y {f", "a b} c", "A\t"}, ""},
    };
    for (const Case& c : cases) {
        SetListing(0, std::initializer_list<Row>{});
        auto& entries = app.Sides[0].DirEntries;
        for (const Row& r : c.Left) {
            DirEntry e;
            e.Name = r.Name;
            e.SetShortName(e.Name);
            e.Selected = r.Selected ? kTrue : kFalse;
            e.SizeText() = "12";
            entries.push_back(e);
        }
        app.Sides[0].LastEntry = std::max<int32_t>(0, static_cast<int32_t>(entries.size()) - 1);
        app.Sides[0].SideEmpty = entries.empty() ? kTrue : kFalse;
        SetListing(1, {{"b.txt", true}});
        app.Opt.Counter = c.Counter;
        SetButton(c.Lines, c.Flags);
        ListLines.clear();
        ExecuteExternalCommand(app, 1);

        std::vector<std::string> expected;
        for (std::string line : c.Expected) {
            for (size_t at = line.find("L:"); at != std::string::npos; at = line.find("L:"))
                line.replace(at, 2, TempPath + "\\left\\");
            for (size_t at = line.find("R:"); at != std::string::npos; at = line.find("R:"))
                line.replace(at, 2, TempPath + "\\right");
            expected.push_back(line);
        }
        EXPECT_EQ(Commands(), expected) << c.Lines[0];
        EXPECT_EQ(Selected(0), c.SelectedAfter) << c.Lines[0];
        EXPECT_EQ(Counting->Runs, 1);
        Counting->Runs = 0;
    }
    ASSERT_GE(ListLines.size(), 3u);
    EXPECT_EQ(ListLines[0], "echo off");
    EXPECT_EQ(ListLines[1], TempPath.substr(0, 1) + ":");
    EXPECT_EQ(ListLines[2], "CD " + TempPath + "\\left");
}

TEST_F(ExternalCommand, DirectoryTokensGiveADriveRootAsLetterAndColon) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"C:\\", "{d}|{dn}|{dl}", "C:||C"},
        {"C:\\a\\b", "{d}|{dn}|{dp}", "C:\\a\\b|b|C:\\a"},
        {"C:\\a", "{dp}|{dn}", "C:|a"},
    };
    for (const auto& [other, line, expected] : cases) {
        SetPath(1, other);
        SetButton({line}, kShortNames);
        ExecuteExternalCommand(app, 1);
        EXPECT_EQ(Commands(), std::vector<std::string>{expected}) << other << " " << line;
    }
}

TEST_F(ExternalCommand, RecursiveDirectoriesWalkTheFilesBelowTheSelection) {
    Tmp.mkdir("left/sub");
    Tmp.write("left/sub/inner.txt", "123");
    Tmp.write("left/top.txt", "1");
    SetListing(0, {{"sub", true, true}, {"top.txt", true}, {"other.txt"}});
    SetButton({"echo {ou} {filesize}"}, kDoAll | kRecursive);
    ExecuteExternalCommand(app, 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"echo sub\\inner.txt  3", "echo top.txt  0"}));
    EXPECT_EQ(Selected(0), "");
}

// Recursive Dirs goes as deep as the tree: a chain of 3,000 folders with a file in each gives
// the command every file once, the deepest last (the list begins with two folders, which the
// first pass passes over too).
TEST_F(ExternalCommand, RecursiveDirectoriesGoAsDeepAsTheTree) {
    MakeFolderChain(Tmp.path() / "left/chain", "n", 3000, "f");
    SetListing(0, {{"chain", true, true}});
    SetButton({"echo {ou}"}, kDoAll | kRecursive);
    ExecuteExternalCommand(app, 1);
    const std::vector<std::string> commands = Commands();
    std::string deepest = "echo chain";
    for (int i = 0; i < 3000; ++i) deepest += "\\n";
    ASSERT_EQ(commands.size(), 3000u);
    EXPECT_EQ(commands.front(), "echo chain\\n\\f");
    EXPECT_EQ(commands.back(), deepest + "\\f");
    RemoveFolderChain(Tmp.path() / "left/chain", "n");
}

TEST_F(ExternalCommand, LongNameListsBreakIntoLinesThatRepeatTheTextBeforeTheToken) {
    std::vector<std::string> names;
    SetListing(0, std::initializer_list<Row>{});
    for (int i = 0; i < 40; ++i) {
        names.push_back("name" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
        DirEntry e;
        e.Name = names.back();
        e.SetShortName(e.Name);
        e.Selected = kTrue;
        app.Sides[0].DirEntries.push_back(e);
    }
    app.Sides[0].LastEntry = 39;
    app.Sides[0].SideEmpty = kFalse;
    SetButton({"zip -r out.zip {O}"}, 0);
    ExecuteExternalCommand(app, 1);

    const std::vector<std::string> lines = Commands();
    ASSERT_GT(lines.size(), 1u);
    std::string all;
    for (const std::string& line : lines) {
        EXPECT_LT(line.size(), 126u) << line;
        ASSERT_TRUE(line.starts_with("zip -r out.zip ")) << line;
        all += line.substr(15);
    }
    std::string expected;
    for (const std::string& n : names) expected += n + " ";
    EXPECT_EQ(all, expected);
}

TEST_F(ExternalCommand, RequesterAnswersAreAskedOnceAndCarryTheirMarks) {
    SetListing(0, {{"a.txt", true}, {"b.txt", true}});
    struct Case {
        std::string Answer;
        int32_t Flags;
        std::vector<std::string> Expected;
        int Runs;
        std::string Status;
    };
    const std::vector<Case> cases = {
        // One answer, two command lines per pass; the second pass reuses it.
        {"echo {f}*!*echo done", 0 | kDoAll, {"echo L:a.txt", "echo done", "echo L:b.txt", "echo done"}, 1, ""},
        {"*DOALLFILES*echo {f}", 0, {"echo L:a.txt", "echo L:b.txt"}, 1, ""},
        // A dry run leaves the lines in the list and runs nothing.
        {"*TESTMODE*echo {f}", 0, {"echo L:a.txt"}, 0, ""},
        // An empty answer aborts: nothing runs, and the 8.3 option is back.
        {"*PAUSE*", kShortNames, {}, 0, "User aborted external command !"},
    };
    for (const Case& c : cases) {
        SetListing(0, {{"a.txt", true}, {"b.txt", true}});
        SetButton({"*!Requester choose.req"}, c.Flags);
        Requesters->Answers = {c.Answer};
        Requesters->Asked = 0;
        Host.Status.clear();
        ListLines.clear();
        Counting->Runs = 0;
        app.Opt.UseDOS83Names = 0;
        app.UserAbort = kFalse;
        ExecuteExternalCommand(app, 1);

        std::vector<std::string> expected;
        for (std::string line : c.Expected) {
            if (line.find("L:") != std::string::npos) line.replace(line.find("L:"), 2, TempPath + "\\left\\");
            expected.push_back(line);
        }
        EXPECT_EQ(Commands(), expected) << c.Answer;
        EXPECT_EQ(Requesters->Asked, 1) << c.Answer;
        EXPECT_EQ(app.CommandArgument, "choose.req") << c.Answer;
        EXPECT_EQ(Counting->Runs, c.Runs) << c.Answer;
        EXPECT_EQ(app.Opt.UseDOS83Names, 0) << c.Answer;
        EXPECT_EQ(Host.Status.empty() ? "" : Host.Status.back(), c.Status) << c.Answer;
    }
}

TEST_F(ExternalCommand, RequesterLinesNameTheirFileOrTakeTheBankRequestersAnswer) {
    struct Case {
        std::vector<std::string> Lines;
        std::string Argument;  // the requester file asked for
        int Asked;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {{"echo first", "*??*file.req"}, "file.req", 1, {"echo first", "echo asked"}},
        {{"echo first", "*!REQUESTER other.req"}, "other.req", 1, {"echo first", "echo asked"}},
        // A requester embedded in the bank has answered already.
        {{"*??*bank.req", "echo then"}, "bank.req", 0, {"echo pressed", "echo then"}},
    };
    for (const Case& c : cases) {
        SetButton(c.Lines, 0);
        Requesters->Answers = {"echo asked"};
        Requesters->Asked = 0;
        app.RequesterResult = "echo pressed";
        app.CommandArgument.clear();
        ExecuteExternalCommand(app, 1);
        EXPECT_EQ(app.CommandArgument, c.Argument) << c.Lines[1];
        EXPECT_EQ(Requesters->Asked, c.Asked) << c.Lines[1];
        EXPECT_EQ(Commands(), c.Expected) << c.Lines[1];
    }
}

TEST_F(ExternalCommand, AQuestionIsAskedOnceWithItsDefaultAndCancelRunsNothing) {
    for (const bool cancel : {false, true}) {
        SetListing(0, {{"a.txt", true}, {"b.txt", true}});
        SetButton({"mv {f} {a New name*!copy}", "echo {a NEW NAME*!copy}"}, kDoAll);
        std::vector<std::string> defaults;
        Windows.OnModal("FormMulti", [&](ui::Form& f) {
            auto& m = static_cast<FormMulti&>(f);
            defaults.push_back(m.TextMulti.Text());
            m.TextMulti.SetText("x");
            m.CommandMulti[cancel ? kButtonCancel : kButtonOk].UserClick();
        });
        Counting->Runs = 0;
        ExecuteExternalCommand(app, 1);
        EXPECT_EQ(defaults, std::vector<std::string>{"copy"});
        EXPECT_EQ(Counting->Runs, cancel ? 0 : 1);
        // A cancelled question still expands the remaining passes, without asking again.
        const std::vector<std::string> lines = Commands();
        ASSERT_EQ(lines.size(), 4u);
        const std::string answer = cancel ? "" : "x";
        EXPECT_EQ(lines[1], "echo " + answer);
        EXPECT_EQ(lines[2], "mv " + L("b.txt") + " " + answer);
        EXPECT_EQ(lines[3], "echo " + answer);
    }
}

TEST_F(ExternalCommand, TheWatchButtonRunByHandSkipsItsFilterLine) {
    SetButton({"***FILTER:*.txt", "echo run"}, 0);
    app.Opt.WatchButton = "1";
    ExecuteExternalCommand(app, 1);
    EXPECT_EQ(Commands(), std::vector<std::string>{"echo run"});
    app.Opt.WatchButton = "2.5";
    ExecuteExternalCommand(app, 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"***FILTER:*.txt", "echo run"}));
}

// File arguments reach the shell as the host names them, wherever they stand in the line.
TEST(FileArguments, ArriveAsTheHostNamesThem) {
    const std::string a = MarkArgument("it's $(x)");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"printf '<%s>' " + a + " \"" + a + "\" '" + a + "'", "<it's $(x)><it's $(x)><it's $(x)>"},
        {"printf '<%s>' \\\"" + a, "<\"it's $(x)>"},
        {"printf '<%s>' " + MarkArgument("-rf") + " " + MarkArgument("C:\\tmp\\d") + "/", "<./-rf></tmp/d/>"},
        {"printf '<%s>' " + MarkArgument("\"sub\\a b\""), "<sub/a b>"},
        // A Windows path going on after a directory argument stays one path.
        {"printf '<%s>' " + MarkArgument("C:\\tmp\\d") + "\\sub\\pack.zip x", "</tmp/d/sub/pack.zip><x>"},
        {"printf '<%s>' " + MarkArgument("C:\\tmp\\d") + "\\ " + MarkArgument("C:\\e"), "</tmp/d/></e>"},
        {"printf '<%s>' \"" + MarkArgument("C:\\tmp") + "\\a b\"", "</tmp/a b>"},
    };
    const TempDir tmp;
    for (const auto& [line, printed] : cases) {
        const fs::path script = tmp.path() / "args.sh";
        std::ofstream(script, std::ios::binary) << BatchScriptOf({line});
        EXPECT_EQ(platform::RunAndCapture({"/bin/sh", script.string()}), printed) << UnmarkedText(line);
    }
    EXPECT_EQ(UnmarkedText("x " + a + " y"), "x it's $(x) y");
    // A return inside a name is part of it; one in the line's own text ends the line.
    EXPECT_EQ(SplitMarkedLines("a" + MarkArgument("b\r\nc") + "d\r\ne"),
              (std::vector<std::string>{"a" + MarkArgument("b\r\nc") + "d", "e"}));
}

// Names that hold shell syntax are run for real through /bin/sh: each arrives as one
// argument, and none of them runs.
TEST_F(ExternalCommand, HostileNamesNeverRunAsShellCode) {
    const HangGuard guard;  // a quote opened by a name would swallow the batch's end marker
    app.ExternalCommands = std::make_unique<ExternalCommandsProvider>(app);
    const std::vector<std::string> hostNames = {
        "a;touch PWNED",    "$(touch PWNED)", "`touch PWNED`", "x' ; touch PWNED ; '", "q\" ; touch PWNED ; \"",
        "p | touch PWNED",  "b & touch PWNED", "c > PWNED",     "n\ntouch PWNED",        "-n",
        "d\\$(touch PWNED)",
    };
    std::vector<std::string> shown;
    std::string expected;
    for (const std::string& name : hostNames) {
        std::ofstream(HostOf("left/" + name)) << "x";
        shown.push_back(platform::HostNameToProgram(name));
    }
    const std::string log = HostOf("log");
    for (const std::string& line : {std::string("printf '%s\\n' {fu} >> '") + log + "'",
                                    std::string("printf '%s\\n' \"{ou}\" >> '") + log + "'",
                                    std::string("printf '%s\\n' '{ou}' >> '") + log + "'"}) {
        SetListing(0, std::initializer_list<Row>{});
        for (const std::string& name : shown) {
            DirEntry e;
            e.Name = name;
            e.SetShortName(e.Name);
            e.Selected = kTrue;
            app.Sides[0].DirEntries.push_back(e);
        }
        app.Sides[0].LastEntry = static_cast<int32_t>(shown.size()) - 1;
        app.Sides[0].SideEmpty = kFalse;
        SetButton({line}, kDoAll | kWait | kInvisible);
        ExecuteExternalCommand(app, 1);
        for (const std::string& name : hostNames)
            expected += (line.find("{fu}") != std::string::npos ? HostOf("left/" + name)
                         : name.starts_with('-')                 ? "./" + name
                                                                 : name) +
                        "\n";
    }
    EXPECT_EQ(Read(log), expected);
    EXPECT_FALSE(fs::exists(HostOf("left/PWNED")));
    EXPECT_FALSE(fs::exists(HostOf("PWNED")));
    // The list shows the names as the program does.
    ASSERT_FALSE(Commands().empty());
    EXPECT_EQ(Commands()[0], "printf '%s\\n' '" + shown[0] + "' >> '" + log + "'");
}

// Lists of 7, 50 and 500 hostile names in "{F}" and "{O}", broken into lines inside the
// user's quotes: each line closes its own quotes, every name arrives whole and none runs.
TEST_F(ExternalCommand, BrokenNameListsInsideQuotesRunNoName) {
    const std::vector<std::string> kinds = {"a;touch PWNED", "$(touch PWNED)", "`touch PWNED`", "x' ; touch PWNED ; '",
                                            "q\" ; touch PWNED ; \"", "n\ntouch PWNED", "p | touch PWNED", "a blank"};
    const std::string hostLeft = HostOf("left");
    for (const size_t count : {7u, 50u, 500u}) {
        SetListing(0, std::initializer_list<Row>{});
        std::string all;
        for (size_t i = 0; i < count; ++i) {
            DirEntry e;
            e.Name = platform::HostNameToProgram(kinds[i % kinds.size()] + "_" + std::to_string(100000 + i));
            e.SetShortName(e.Name);
            e.Selected = kTrue;
            app.Sides[0].DirEntries.push_back(e);
        }
        app.Sides[0].LastEntry = static_cast<int32_t>(count) - 1;
        app.Sides[0].SideEmpty = kFalse;
        for (const std::string& line : {std::string("printf '<%s>' \"{O}\""), std::string("printf '<%s>' '{O}'"),
                                        std::string("printf '<%s>' \"{F}\"")}) {
            for (DirEntry& e : app.Sides[0].DirEntries) e.Selected = kTrue;
            SetButton({line}, 0);
            ExecuteExternalCommand(app, 1);
            const std::vector<std::string> lines = Commands();
            ASSERT_GT(lines.size(), 1u) << count << " " << line;
            const char quote = line[14];
            std::string expected, names;
            for (size_t i = 0; i < lines.size(); ++i) {
                std::string inside = lines[i].substr(15);
                if (i + 1 == lines.size()) inside.pop_back();  // only the last line has its closing quote
                names += inside;
                for (size_t at = inside.find(L("")); at != std::string::npos; at = inside.find(L("")))
                    inside.replace(at, L("").size(), hostLeft + "/");
                expected += "<" + platform::ProgramNameToHost(inside) + ">";
                EXPECT_EQ(lines[i][14], quote);
            }
            std::string selected;
            for (const DirEntry& e : app.Sides[0].DirEntries) selected += (line.find("{F}") != std::string::npos ? L(e.Name) : e.Name.str()) + " ";
            EXPECT_EQ(names, selected) << count << " " << line;

            std::ofstream(HostOf("temp/list.sh"), std::ios::binary) << BatchScriptOf(app.ListArguments);
            EXPECT_EQ(platform::RunAndCapture({"/bin/sh", HostOf("temp/list.sh")}), expected) << count << " " << line;
            EXPECT_FALSE(fs::exists(HostOf("left/PWNED"))) << count << " " << line;
        }
    }
}

// A carriage return and line feed inside the name of the active folder or of a file is part
// of that name: it ends no line of the output list or of the batch.
TEST_F(ExternalCommand, ReturnsInsideNamesEndNoLine) {
    const HangGuard guard;
    app.ExternalCommands = std::make_unique<ExternalCommandsProvider>(app);
    const std::string folder = "a\r\ntouch PWNED #";
    const std::string file = "f\r\ntouch PWNED";
    Tmp.mkdir("left/" + folder);
    Tmp.write("left/" + folder + "/" + file, "x");
    SetPath(0, L(folder));
    SetListing(0, {{file, true}});
    SetButton({"echo {ou} PWNED > out.txt", "# {ou}", "echo {f} >> out.txt"}, kDoAll | kWait | kInvisible);
    ExecuteExternalCommand(app, 1);

    ASSERT_EQ(ListLines.size(), 6u);
    EXPECT_EQ(ListLines[2], "CD \"" + L(folder) + "\"");
    EXPECT_EQ(Commands()[0], "echo " + file + " PWNED > out.txt");
    EXPECT_EQ(Commands()[1], "# " + file);
    EXPECT_EQ(Read(HostOf("left/" + folder + "/out.txt")),
              file + " PWNED\n" + HostOf("left/" + folder + "/" + file) + "\n");
    for (const std::string& where : {std::string("left/PWNED"), "left/" + folder + "/PWNED", std::string("temp/PWNED")})
        EXPECT_FALSE(fs::exists(HostOf(where))) << where;
}

// Recursive Dirs walks the work list of the file operations: a link is a file of its own and
// never walked into, so "rm -f {f}" takes the link and leaves what it points at.
TEST_F(ExternalCommand, RecursiveDirectoriesTakeLinksAsLinksAndNothingOutside) {
    const HangGuard guard;
    app.ExternalCommands = std::make_unique<ExternalCommandsProvider>(app);
    Tmp.write("outside/victim.txt", "keep");
    Tmp.write("left/sel/file.txt", "x");
    fs::create_directory_symlink(Tmp.path() / "outside", Tmp.path() / "left/sel/out");
    fs::create_directory_symlink(".", Tmp.path() / "left/sel/loop");
    fs::create_directory_symlink(Tmp.path() / "outside", Tmp.path() / "left/toplink");
    SetListing(0, {{"sel", true, true}, {"toplink", true, true}});
    SetButton({"rm -f {f}"}, kDoAll | kRecursive | kWait | kInvisible);
    ExecuteExternalCommand(app, 1);

    EXPECT_EQ(Commands().size(), 4u);
    EXPECT_EQ(Read(HostOf("outside/victim.txt")), "keep");
    for (const char* gone : {"left/sel/file.txt", "left/sel/out", "left/sel/loop", "left/toplink"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(HostOf(gone)))) << gone;
    EXPECT_TRUE(fs::is_directory(HostOf("left/sel")));
}

// Recursive Dirs hands the command only what the list saw: a folder swapped for a link to a
// folder outside once the first file was given is named, and nothing behind the link reaches
// the command.
TEST_F(ExternalCommand, RecursiveDirectoriesNameAFolderSwappedForALink) {
    Tmp.write("left/sel/a.txt", "1");
    Tmp.write("left/sel/sub/b.txt", "2");
    Tmp.write("outside/b.txt", "secret");
    SetListing(0, {{"sel", true, true}});
    SetButton({"echo {f}"}, kDoAll | kRecursive);
    bool swapped = false;
    Windows.OnDoEvents([&] {
        if (swapped || app.CopyListCursor == 0) return;  // the files are given from the list
        swapped = true;
        fs::rename(Tmp.path() / "left/sel/sub", Tmp.path() / "aside");
        fs::create_directory_symlink(Tmp.path() / "outside", Tmp.path() / "left/sel/sub");
    });
    ExecuteExternalCommand(app, 1);
    Windows.OnDoEvents(nullptr);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(Commands(), std::vector<std::string>{"echo " + L("sel\\a.txt")});
    EXPECT_EQ(Host.Messages, std::vector<std::string>{"Left out:\r" + L("sel\\sub\\b.txt") +
                                                      ": Changed since it was listed (another entry, a link or another kind now), "
                                                      "not followed"});
}

// With short names, the selected rows of the walk are named by their short names, which
// find their files as the paths do, the case the row was typed in aside.
TEST_F(ExternalCommand, RecursiveDirectoriesFindRowsByTheirShortNames) {
    Tmp.write("left/Long File Name.txt", "1");
    Tmp.write("left/Long Folder Name/inner.txt", "2");
    std::vector<platform::FindData> found;
    ASSERT_TRUE(platform::FindFiles(TempPath + "\\left", "*.*", found));
    std::string file, folder;
    for (const platform::FindData& f : found) (f.Name == "Long File Name.txt" ? file : folder) = f.ShortName;
    ASSERT_FALSE(file.empty() || folder.empty());
    SetListing(0, {{"Long File Name.txt", true, false, file}, {"Long Folder Name", true, true, folder}});
    SetButton({"echo {o}"}, kDoAll | kRecursive | kShortNames);
    ExecuteExternalCommand(app, 1);
    EXPECT_EQ(Commands().size(), 2u);
    EXPECT_TRUE(Host.Messages.empty()) << Host.Messages[0];
}

TEST_F(ExternalCommand, RecursiveDirectoriesKeepToTheTickedFilter) {
    Tmp.write("left/sel/a.txt", "1");
    Tmp.write("left/sel/b.log", "2");
    Tmp.write("left/sel/sub/c.txt", "3");
    SetListing(0, {{"sel", true, true}, {"top.log", true}});
    Tmp.write("left/top.log", "4");
    app.Switches.Filter = true;
    app.Opt.FilterPattern = "*.txt";
    SetButton({"echo {o}"}, kDoAll | kRecursive);
    ExecuteExternalCommand(app, 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"echo sel\\a.txt", "echo sel\\sub\\c.txt"}));
}

}  // namespace
}  // namespace zarvik::test

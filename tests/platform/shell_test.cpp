#include "platform/shell.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform_fixture.h"
#include "support/child_processes.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class TrashTest : public MappedTempDir {
protected:
    fs::path Trash() const { return dir.path() / "data" / "Trash"; }
};

// The entry goes into the home trash's "files", and its info file says where it came from
// (escaped as a URI path) and when, as a desktop's trash view reads it. A second entry of the
// same name gets a name of its own there.
TEST_F(TrashTest, EntriesGoToTheHomeTrashWithTheirInfoFiles) {
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    const fs::path real = fs::canonical(dir.path());
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        dir.write("a b%.txt", "round " + std::to_string(round));
        ASSERT_TRUE(platform::MoveToTrash(T("a b%.txt")));
        EXPECT_FALSE(fs::exists(dir.path() / "a b%.txt"));
        const std::string name = round == 1 ? "a b%.txt" : "a b%.txt.2";
        EXPECT_EQ(ReadHostFile(Trash() / "files" / name), "round " + std::to_string(round));
        const std::string info = ReadHostFile(Trash() / "info" / (name + ".trashinfo"));
        const std::string path = (real / "a%20b%25.txt").string();
        const std::string head = "[Trash Info]\nPath=" + path + "\nDeletionDate=";
        ASSERT_TRUE(info.starts_with(head)) << info;
        EXPECT_TRUE(std::regex_match(info.substr(head.size()), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n)"))) << info;
    }
}

// A directory goes whole, and a link goes as a link: what it names stays.
TEST_F(TrashTest, DirectoriesGoWholeAndLinksAsLinks) {
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    dir.write("d/inner", "x");
    dir.write("target", "kept");
    fs::create_symlink(dir.path() / "target", dir.path() / "link");
    ASSERT_TRUE(platform::MoveToTrash(T("d")));
    ASSERT_TRUE(platform::MoveToTrash(T("link")));
    EXPECT_EQ(ReadHostFile(Trash() / "files" / "d" / "inner"), "x");
    EXPECT_TRUE(fs::is_symlink(Trash() / "files" / "link"));
    EXPECT_EQ(ReadHostFile(dir.path() / "target"), "kept");
    EXPECT_FALSE(platform::MoveToTrash(T("missing")));
}

// The Exec line of a desktop file splits into the program and its arguments; the file is one
// argument of its own wherever its field code stands, whatever characters it holds.
TEST(DesktopApplications, ExecLinesBecomeArgumentVectors) {
    const std::string file = "/tmp/-n my \"file\";$x.txt";
    const struct {
        const char* Exec;
        std::vector<std::string> Argv;
    } cases[] = {
        {"editor %f", {"editor", file}},
        {"\"/opt/my app/bin\" --new %U", {"/opt/my app/bin", "--new", file}},
        {"viewer", {"viewer", file}},
        {"app --file=%f %i %c", {"app", "--file=" + file}},
        {"calc 100%% %F", {"calc", "100%", file}},
        {"sh \"say \\\"hi\\\"\" %u", {"sh", "say \"hi\"", file}},
    };
    for (const auto& c : cases) {
        const platform::DesktopApplication app{"x.desktop", "X", c.Exec};
        EXPECT_EQ(platform::ApplicationCommand(app, file), c.Argv) << c.Exec;
    }
}

// The default of mimeapps.list comes first, then the other applications that name the type;
// hidden ones and those of other types are left out.
TEST_F(MappedTempDir, ApplicationsForATypeDefaultFirst) {
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    ScopedEnv dirs("XDG_DATA_DIRS", (dir.path() / "system").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    const auto desktop = [&](const std::string& where, const std::string& id, const std::string& extra) {
        dir.write(where + "/applications/" + id, "[Desktop Entry]\nName=" + id + "\nExec=" + id + " %f\n" + extra);
    };
    desktop("system", "a.desktop", "MimeType=text/plain;\n");
    desktop("system", "b.desktop", "MimeType=text/x-c;text/plain;\n");
    desktop("system", "c.desktop", "MimeType=image/png;\n");
    desktop("data", "d.desktop", "MimeType=text/plain;\nNoDisplay=true\n");
    dir.write("config/mimeapps.list", "[Default Applications]\ntext/plain=b.desktop;\n");
    std::vector<std::string> ids;
    for (const auto& a : platform::ApplicationsFor("text/plain")) ids.push_back(a.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b.desktop", "a.desktop"}));
    EXPECT_TRUE(platform::ApplicationsFor("").empty());
    EXPECT_EQ(platform::MimeTypeOf(dir.str()), "inode/directory");
}

// An application that needs a terminal runs inside the configured one, or is no choice at all
// when there is none: started bare it would show nothing and wait for a keyboard it lacks.
TEST_F(MappedTempDir, TerminalApplicationsRunInTheTerminalOrAreLeftOut) {
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "data").string());
    ScopedEnv dirs("XDG_DATA_DIRS", (dir.path() / "system").string());
    ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
    dir.write("system/applications/vim.desktop",
              "[Desktop Entry]\nName=Vim\nExec=vim %f\nTerminal=true\nMimeType=text/plain;\n");
    dir.write("system/applications/gui.desktop", "[Desktop Entry]\nName=Gui\nExec=gui %f\nMimeType=text/plain;\n");
    dir.write("config/mimeapps.list", "[Default Applications]\ntext/plain=vim.desktop;\n");
    dir.write("bin/myterm", "#!/bin/sh\n");
    ::chmod((dir.path() / "bin" / "myterm").c_str(), 0755);
    const std::string terminal = (dir.path() / "bin" / "myterm").string();
    const auto ids = [] {
        std::vector<std::string> found;
        for (const auto& a : platform::ApplicationsFor("text/plain")) found.push_back(a.Id);
        return found;
    };
    {
        ScopedEnv none("ZARVIK_TERMINAL", (dir.path() / "bin" / "no-such-terminal").string());
        EXPECT_EQ(ids(), (std::vector<std::string>{"gui.desktop"}));
    }
    ScopedEnv term("ZARVIK_TERMINAL", terminal);
    EXPECT_EQ(ids(), (std::vector<std::string>{"vim.desktop", "gui.desktop"}));
    const auto apps = platform::ApplicationsFor("text/plain");
    ASSERT_FALSE(apps.empty());
    EXPECT_EQ(platform::ApplicationCommand(apps.front(), "/tmp/notes.txt"),
              (std::vector<std::string>{terminal, "-e", "vim", "/tmp/notes.txt"}));
    EXPECT_EQ(platform::ApplicationCommand(apps.back(), "/tmp/notes.txt"),
              (std::vector<std::string>{"gui", "/tmp/notes.txt"}));
}

// A program nobody follows any more is reaped once it ends, and one followed to its end is
// reaped by the call that sees it end: no zombie stays behind.
TEST(Processes, AChildIsReapedWhenItEndsWhoeverFollowsIt) {
    // Ended, and then reaped by whoever follows it (a zombie still answers a signal).
    const auto gone = [](int pid) { return test::WaitForEnd(pid) && test::WaitUntil([pid] { return ::kill(pid, 0) != 0; }); };
    int left = 0;
    {
        auto child = platform::StartProcess({{"sh", "-c", "sleep 0.2"}, {}, true});
        ASSERT_TRUE(child);
        left = child->Pid();
        EXPECT_FALSE(child->ExitCode());
    }
    EXPECT_TRUE(gone(left));
    auto followed = platform::StartProcess({{"sh", "-c", "exit 3"}, {}, true});
    ASSERT_TRUE(followed);
    ASSERT_TRUE(test::WaitForEnd(followed->Pid()));
    EXPECT_EQ(followed->ExitCode(), 3);
    EXPECT_TRUE(gone(followed->Pid()));
    EXPECT_EQ(followed->ExitCode(), 3);  // kept once known
}

// A child over outside input ends as its bounds say, and says how it ended: its own exit
// with what it printed, a signal, memory refused past its bound, time past its bound.
TEST(Processes, BoundedChildrenEndAsTheirBoundsSay) {
    using platform::BoundedEnd;
    const platform::WorkBounds small{uint64_t{128} << 20, 600000};
    const platform::WorkBounds brief{uint64_t{256} << 20, 200};
    const auto program = [](std::vector<std::string> argv, platform::WorkBounds bounds) {
        return [argv = std::move(argv), bounds] { return platform::RunBoundedProgram(argv, bounds); };
    };
    const auto work = [](std::optional<std::string> (*f)(), platform::WorkBounds bounds) {
        return [f, bounds] { return platform::RunBoundedWork(f, bounds); };
    };
    struct Case {
        const char* what;
        std::function<platform::BoundedRun()> run;
        BoundedEnd end;
        int code;  // the exit status, or the signal
        const char* output;
        const char* errors;
    };
    const Case cases[] = {
        {"exits", program({"sh", "-c", "echo out; echo err >&2; exit 3"}, small), BoundedEnd::Exited, 3, "out\n", "err\n"},
        {"crashes", program({"sh", "-c", "echo part; kill -SEGV $$"}, small), BoundedEnd::Signalled, SIGSEGV, "part\n", ""},
        {"gives nothing", work([]() -> std::optional<std::string> { return std::nullopt; }, small), BoundedEnd::Exited, 1, "", ""},
        {"gives", work([]() -> std::optional<std::string> { return "names"; }, small), BoundedEnd::Exited, 0, "names", ""},
        {"grows", work([]() -> std::optional<std::string> {
             std::vector<std::unique_ptr<char[]>> held;
             for (;;) {
                 held.push_back(std::make_unique<char[]>(size_t{1} << 20));
                 std::fill_n(held.back().get(), size_t{1} << 20, 'x');
             }
         }, small), BoundedEnd::PastMemory, -1, "", ""},
        {"never ends", work([]() -> std::optional<std::string> {
             for (;;) ::pause();
         }, brief), BoundedEnd::PastTime, -1, "", ""},
        {"stopped", program({"sh", "-c", "kill -STOP $$"}, brief), BoundedEnd::PastTime, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const platform::BoundedRun run = c.run();
        EXPECT_EQ(run.End, c.end);
        if (c.end == BoundedEnd::Exited) {
            EXPECT_EQ(run.ExitStatus, c.code);
        }
        if (c.end == BoundedEnd::Signalled) {
            EXPECT_EQ(run.Signal, c.code);
        }
        EXPECT_EQ(run.Output, c.output);
        EXPECT_EQ(run.Errors, c.errors);
    }
    EXPECT_EQ(platform::RunBoundedProgram({"no-such-program-here"}, brief).End, BoundedEnd::NotStarted);
}

// A plain copy replaces the target only once it is complete, and never copies a file onto
// itself; a link is copied as a link over what stands there, and what it names is not read.
TEST_F(MappedTempDir, ACopyReplacesTheTargetWhole) {
    dir.write("src", std::string(200000, 's'));
    dir.write("dst", "old");
    fs::create_symlink("src", dir.path() / "link");
    platform::HeldDirectory held;
    ASSERT_TRUE(held.OpenBelow(T(""), T("")));
    platform::HeldDirectory into;
    ASSERT_TRUE(into.Open(T(""), true));
    platform::File source;
    ASSERT_TRUE(source.OpenIn(held, "src", platform::File::Mode::Read));
    ASSERT_TRUE(source.CopyReplacing(into, "dst"));
    EXPECT_EQ(ReadHostFile(dir.path() / "dst"), std::string(200000, 's'));
    EXPECT_FALSE(source.CopyReplacing(into, "SRC"));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(ReadHostFile(dir.path() / "src").size(), 200000U);
    EXPECT_FALSE(held.CopyLinkReplacing("missing", into, "dst"));
    EXPECT_EQ(ReadHostFile(dir.path() / "dst").size(), 200000U);
    ASSERT_TRUE(held.CopyLinkReplacing("link", into, "dst"));
    EXPECT_EQ(fs::read_symlink(dir.path() / "dst"), "src");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left.size(), 3U) << "no temporary copy stays behind";
}

// A link names its target as written, relative to its own directory.
TEST_F(MappedTempDir, LinksNameTheirTargetAsWritten) {
    dir.write("a.txt", "a");
    ASSERT_TRUE(platform::CreateSymbolicLink(T("Link to a.txt"), "a.txt"));
    EXPECT_EQ(fs::read_symlink(dir.path() / "Link to a.txt"), "a.txt");
    EXPECT_FALSE(platform::CreateSymbolicLink(T("Link to a.txt"), "a.txt"));
}

}  // namespace
}  // namespace zarvik::test

// The program file itself, run on an X server: when it must end without being asked, its error
// output says why, and where a display is up a box says it too.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gui_x11/x_server.h"
#include "gui_x11/xlib/top_windows.h"
#include "support/child_processes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

const fs::path kTheExample = fs::path(ZARVIK_SOURCE_DIR).parent_path() / "docs" / "screenshot" / "Zarvik.cfg";

bool MainWindowShown(const std::string& display) {
    const std::vector<std::string> names = test::ShownWindowNames(display);
    return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("Zarvik 2"); });
}

bool BoxShown(const std::string& display) {
    const std::vector<std::string> names = test::ShownWindowNames(display);
    return std::find(names.begin(), names.end(), "Zarvik") != names.end();
}

class UnaskedEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::OwnXServerRuns()) GTEST_SKIP() << "no X server (Xvfb) could be started";
        dir.mkdir("home");
    }
    // The program with the example settings on the display; its window is up when it returns.
    void Start(const std::string& display) {
        program.emplace(std::vector<std::string>{ZARVIK_PROGRAM_FILE, kTheExample.string()}, dir.path(),
                        dir.path() / "program.txt",
                        std::vector<std::pair<std::string, std::optional<std::string>>>{
                            {"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"HOME", dir.str() + "/home"}});
        ASSERT_TRUE(test::WaitUntil([&] { return MainWindowShown(display) || !Runs(); }));
        ASSERT_TRUE(Runs()) << test::ReadHostFile(dir.path() / "program.txt");
    }
    // Not ended, nor a zombie.
    bool Runs() const {
        const std::string stat = test::ReadHostFile("/proc/" + std::to_string(program->Pid()) + "/stat");
        const size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    }
    std::string Output() const { return test::ReadHostFile(dir.path() / "program.txt"); }

    test::TempDir dir;
    std::optional<test::ProcessGroup> program;
};

// Qt's X11 plugin ends the program with exit() when its connection to the display breaks. The
// server of the test's own is told not to reset when its last client goes (the test's look at
// it), since it refuses the clients that come while it resets.
TEST_F(UnaskedEnd, TheDisplayGoneItSaysWhy) {
    test::ProcessGroup server({"Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                              dir.path(), dir.path() / "xvfb.txt");
    std::string display;
    ASSERT_TRUE(test::WaitInFolder(dir.path(), [&] {
        std::istringstream lines(test::ReadHostFile(dir.path() / "xvfb.txt"));
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) display = ":" + line;
        return !display.empty();
    }));
    ASSERT_TRUE(test::WaitUntil([&] { return test::ServerAnswers(display); }));
    Start(display);
    ::kill(server.Pid(), SIGKILL);
    const int status = program->Wait();
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(Output().find("zarvik: ends, though nobody asked it to: a library called exit() (the last word of a "
                            "library: The X11 connection broke"),
              std::string::npos)
        << Output();
}

// A crash on a display that stays: the line, the crash's own end, and a box on the display.
TEST_F(UnaskedEnd, ACrashSaysWhyAndABoxShowsIt) {
    const std::string display = std::getenv("DISPLAY");
    Start(display);
    ::kill(program->Pid(), SIGSEGV);
    const int status = program->Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << status;
    EXPECT_NE(Output().find("zarvik: ends on a fatal signal: SIGSEGV"), std::string::npos) << Output();
    // What Qt warned of at the start (no runtime folder here) is not given as the crash's reason.
    EXPECT_EQ(Output().find("the last word of a library"), std::string::npos) << Output();
    EXPECT_TRUE(test::WaitUntil([&] { return BoxShown(display); }));
    EXPECT_TRUE(test::KillClientOfWindow(display, "Zarvik"));
    EXPECT_TRUE(test::WaitUntil([&] { return !BoxShown(display); }));
}

// Without a display Qt says why in a warning and ends the program with an abort: the
// program's own line names the signal and that reason.
TEST(UnaskedEndWithoutADisplay, TheLineSaysWhy) {
    test::TempDir dir;
    dir.mkdir("home");
    test::ProcessGroup program({ZARVIK_PROGRAM_FILE}, dir.path(), dir.path() / "program.txt",
                               {{"DISPLAY", std::nullopt},
                                {"WAYLAND_DISPLAY", std::nullopt},
                                {"QT_QPA_PLATFORM", "xcb"},
                                {"HOME", dir.str() + "/home"}});
    const int status = program.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::istringstream lines(test::ReadHostFile(dir.path() / "program.txt"));
    std::string own;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("zarvik: ")) own = line;
    EXPECT_TRUE(own.starts_with("zarvik: ends on a fatal signal: SIGABRT, an abort (the last word of a library: "))
        << own;
    EXPECT_NE(own.find("could not connect to display"), std::string::npos) << own;
}

}  // namespace
}  // namespace zarvik

// Replacing the program's own executable: the refusals, the questions, and the script run for
// real on copies in a temporary directory.
#include "mainwindow/self_replace.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/program_file.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

// Two groups of tests share the helpers below. The first builds the script text with
// SelfReplaceScript, runs it through /bin/sh and compares file contents and exit status. The
// second calls CopyMainExe or the dispatcher against a headless window system and looks at the
// message boxes, the files left in the temporary directory and the count of end requests; it reads
// the script but does not run it. The platform settings used there are process-wide, so the
// fixture sets them before each test and resets them after.
extern char** environ;

namespace zarvik {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string instead of an error, so a missing file fails
// the comparison with the expected text. Binary mode keeps the bytes as they are, which the
// comparison with /bin/true needs.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id of a program that has ended: the script need not wait for anything.
long EndedPid() {
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) return 0;
    int status = 0;
    // Until it is waited for, an ended child remains as a zombie and its id still looks alive to a
    // signal probe.
    waitpid(pid, &status, 0);
    return pid;
}

int RunScript(const fs::path& script) {
    // The single quotes stop the shell from expanding the path, which must itself hold no single
    // quote. The result is a wait status, not a plain exit code, so callers compare it with 0.
    return std::system(("/bin/sh '" + script.string() + "' >/dev/null 2>&1").c_str());
}

TEST(SelfReplaceScript, ReplacesTheProgramUnderAwkwardNamesAndKeepsItWhenACopyFails) {
    struct Case {
        const char* what;
        bool newCompanionThere;
        bool replaced;
    } cases[] = {
        {"both files there", true, true},
        {"the companion library missing in the new directory", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        // The names carry spaces, quotes, $ and % so that a path left unquoted in the script would
        // be split or expanded and miss its file.
        const fs::path oldDir = dir.mkdir("old dir $HOME %PATH%");
        const fs::path newDir = dir.mkdir("new 'dir\" x");
        const std::string exe = "my prog$1 %x%";
        fs::copy_file("/bin/true", newDir / exe);
        dir.write("old dir $HOME %PATH%/" + exe, "old program");
        dir.write("old dir $HOME %PATH%/zarvik.dll", "old library");
        if (c.newCompanionThere) dir.write("new 'dir\" x/zarvik.dll", "new library");

        // Nothing in the job tells that the library is absent in the second row.
        SelfReplaceJob job{oldDir.string(), newDir.string(), exe, true, EndedPid()};
        const fs::path script = dir.write("ZRV0.bat", SelfReplaceScript(job));
        const int rc = RunScript(script);
        EXPECT_EQ(rc == 0, c.replaced);
        if (c.replaced) {
            EXPECT_EQ(Slurp(oldDir / exe), Slurp("/bin/true"));
            EXPECT_EQ(Slurp(oldDir / "zarvik.dll"), "new library");
            EXPECT_EQ(::access((oldDir / exe).c_str(), X_OK), 0);
        } else {
            // The new program itself could be copied here, yet it must not be installed beside the
            // old library: either both files change or neither does.
            EXPECT_EQ(Slurp(oldDir / exe), "old program");
            EXPECT_EQ(Slurp(oldDir / "zarvik.dll"), "old library");
        }
        // The new files are copied, not moved.
        EXPECT_TRUE(fs::exists(newDir / exe));
        // Neither a half copy nor the script stays behind, whichever way the run ended.
        for (const auto& e : fs::directory_iterator(oldDir))
            EXPECT_FALSE(e.path().filename().string().ends_with(".new")) << e.path();
        EXPECT_FALSE(fs::exists(script));
    }
}

// The program in T:\prog, a newer copy in T:\new, answers scripted.
class CopyMainExeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("prog/zarvik-test", "old");
        dir.write("new/zarvik-test", "new");
        dir.mkdir("other");
        dir.mkdir("tmp");
        platform::SetDriveMap("C=/;T=" + dir.str());
        platform::SetProgramDirectory("T:\\prog");
        platform::SetExecutableName("zarvik-test");
        app.Opt.TempDir = "T:\\tmp";
        // Marked as changed so that the Yes test can see the command clear it.
        app.Opt.ConfigChanged = 1;
        app.Sides[0].DirType = kDirTypeDirectory;
        // Must be replaced before ui::Load, which would otherwise run it.
        form.Load = [] {};  // the window alone, without the program's start-up
        ui::Load(form);
    }
    void TearDown() override {
        platform::SetExecutableName("");
        platform::SetProgramDirectory("");
        platform::SetDriveMap("");
    }
    void RunIn(const std::string& path) {
        app.ActiveSide = 0;
        app.Sides[0].CurrentPath = path;
        CopyMainExe(app);
    }
    // Returns whatever lies in tmp, under any name, so a stray file also upsets the expected
    // counts.
    std::vector<fs::path> Scripts() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir.path() / "tmp")) found.push_back(e.path());
        return found;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    // Declared after ws, which it refers to, and before form, which is an alias into it; members
    // are built in this order and destroyed in reverse.
    test::TestApp app{ws};
    FormMain& form = app.Form;
};

TEST_F(CopyMainExeCommand, RefusesSilentlyWhereThereIsNothingToReplace) {
    // With Yes waiting, a question asked by mistake would go on to write a script.
    ws.AnswerMessageBoxes(ui::mb::Yes);
    // In turn: the program's own directory, the same in other case with a trailing backslash, a
    // network share, and a directory without a copy of the program.
    for (const char* path : {"T:\\prog", "t:\\PROG\\", "\\\\server\\share\\new", "T:\\other"}) {
        SCOPED_TRACE(path);
        RunIn(path);
        EXPECT_TRUE(ws.MessageBoxes().empty());
    }
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ws.EndRequests(), 0);
}

TEST_F(CopyMainExeCommand, NoToTheQuestionWritesNothingAndTheProgramRunsOn) {
    ws.AnswerMessageBoxes(ui::mb::No);
    RunIn("T:\\new");
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, app.Language.Text(462));
    EXPECT_TRUE(Scripts().empty());
    EXPECT_EQ(ws.EndRequests(), 0);
}

TEST_F(CopyMainExeCommand, YesWritesTheScriptAndQuitsWithoutTheSaveQuestion) {
    dir.write("new/zarvik.dll", "lib");
    int asked = 0;
    // The first box gets Yes and later ones No, so the program is replaced but the library is left
    // alone.
    ws.OnMessageBox([&](const ui::MessageBoxRequest&) { return ++asked == 1 ? ui::mb::Yes : ui::mb::No; });
    RunIn("T:\\new");
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt, app.Language.Text(465));
    const auto scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].filename(), "ZRV0.bat");
    const std::string script = Slurp(scripts[0]);
    EXPECT_NE(script.find("zarvik-test.new"), std::string::npos);
    EXPECT_EQ(script.find("zarvik.dll"), std::string::npos);  // the library question was answered No
    EXPECT_EQ(app.Opt.ExitAtOnce, 1);
    EXPECT_EQ(app.Opt.ConfigChanged, 0);
    EXPECT_EQ(ws.EndRequests(), 1);
}

// A link planted under the script's name is not written through: the script gets the next
// free name, and the file the link names stays as it was.
TEST_F(CopyMainExeCommand, TheScriptIsNeverWrittenThroughALinkAtItsName) {
    const fs::path victim = dir.write("victim.txt", "keep me");
    fs::create_symlink(victim, dir.path() / "tmp/ZRV0.bat");
    // This link dangles: an existence check that follows links would take the name as free, and
    // writing there would create the target.
    fs::create_symlink(dir.path() / "nowhere", dir.path() / "tmp/ZRV1.bat");
    ws.OnMessageBox([](const ui::MessageBoxRequest&) { return ui::mb::Yes; });
    RunIn("T:\\new");
    EXPECT_EQ(Slurp(victim), "keep me");
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    // symlink_status looks at the entry itself, so a link to a regular file would not pass.
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "tmp/ZRV2.bat")));
    EXPECT_NE(Slurp(dir.path() / "tmp/ZRV2.bat").find("zarvik-test.new"), std::string::npos);
    EXPECT_EQ(ws.EndRequests(), 1);
}

TEST_F(CopyMainExeCommand, IsNotRunOnAnArchiveListing) {
    ws.AnswerMessageBoxes(ui::mb::Yes);
    app.Sides[0].CurrentPath = "T:\\new";
    app.Sides[0].DirType = kDirTypeArchive;
    app.ActiveSide = 0;
    // Goes through the dispatcher, unlike RunIn. The path is the one the other tests get a
    // question for, so the archive type is what must stop it.
    ExecuteCommand(app, 102, 0);
    EXPECT_TRUE(ws.MessageBoxes().empty());
    EXPECT_TRUE(Scripts().empty());
}

}  // namespace
}  // namespace zarvik

// Every reader of a named file takes only a regular file of its size: a named pipe, a
// terminal that never sends a byte or a device that never ends must give the reader's
// "cannot be read" at once, and a regular file beside them is read as usual.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "requesters/requester_reader.h"
#include "shared/language.h"
#include "shared/settings_file.h"
#include "support/hang_guard.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// Drive C: is a temporary directory whose folder "App" holds one file of each kind; drive R:
// is the host's root, so that the links to devices are followed as the default map does.
class UnreadableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.mkdir("App");
        platform::SetDriveMap("C=" + dir_.str() + ";R=/");
        platform::SetProgramDirectory("C:\\App");
        ASSERT_EQ(::mkfifo(Host("fifo").c_str(), 0600), 0);
        std::filesystem::create_symlink("/dev/zero", Host("zero"));
        // The terminal's other end stays open and silent: a read from it waits for ever.
        terminal_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal_ >= 0 && ::grantpt(terminal_) == 0 && ::unlockpt(terminal_) == 0)
            std::filesystem::create_symlink(::ptsname(terminal_), Host("terminal"));
    }
    void TearDown() override {
        if (terminal_ >= 0) ::close(terminal_);
        platform::SetRegistryFile("");
        platform::SetDriveMap("");
    }

    std::string Host(const std::string& name) const { return (dir_.path() / "App" / name).string(); }
    // The special files the fixture could make, each as "C:\App\<name>".
    std::vector<std::string> Specials() const {
        std::vector<std::string> names = {"fifo", "zero"};
        if (std::filesystem::exists(std::filesystem::symlink_status(Host("terminal")))) names.push_back("terminal");
        else ADD_FAILURE() << "no pseudo-terminal here: that case is not run";
        return names;
    }

    test::TempDir dir_;
    int terminal_ = -1;
};

TEST_F(UnreadableFiles, SettingsFile) {
    dir_.write("App/good.cfg", WriteSettings(test::TestApp{}));
    auto load = [this](const std::string& name) {
        ui::HeadlessWindowSystem ws;
        ws.AnswerMessageBoxes(ui::mb::OK);
        test::TestApp app{ws};
        SetDefaultTexts(app);
        app.Opt.TempDir = "C:\\";
        app.Opt.ConfigFile = name;
        app.Opt.BufferCount = 77;  // any file read through sets it
        {
            test::HangGuard guard;
            LoadConfiguration(app);
        }
        std::ifstream log(dir_.path() / "Zarvik_Debug.log", std::ios::binary);
        std::stringstream text;
        text << log.rdbuf();
        return std::make_pair(app.Opt.BufferCount, text.str());
    };
    EXPECT_EQ(load("good.cfg").first, 10);
    for (const std::string& name : Specials()) {
        const auto [buffers, log] = load(name);
        EXPECT_EQ(buffers, 77) << name;
        EXPECT_NE(log.find("App\\" + name + ": the file cannot be read"), std::string::npos) << name << ": " << log;
    }
}

TEST_F(UnreadableFiles, LanguageFile) {
    dir_.write("App/good.zlf", "ZARVIK LANGUAGE FILE\r\n8:Fehler\r\n");
    test::TestApp app;
    SetDefaultTexts(app);
    const std::string builtIn = app.Language.Text(8);
    for (const std::string& name : Specials()) {
        LoadLanguageText(app, "ZARVIK LANGUAGE FILE\r\n8:Fehler\r\n");
        app.OperationFailed = kFalse;
        {
            test::HangGuard guard;
            LoadLanguageFile(app, "C:\\App\\" + name);
        }
        EXPECT_EQ(app.OperationFailed, kTrue) << name;
        EXPECT_EQ(app.Language.Text(8), builtIn) << name;
    }
    LoadLanguageFile(app, "C:\\App\\good.zlf");
    EXPECT_EQ(app.OperationFailed, kFalse);
    EXPECT_EQ(app.Language.Text(8), "Fehler");
}

TEST_F(UnreadableFiles, RequesterFile) {
    dir_.write("App/good.req", "ZARVIK REQUESTER\r\nline\r\n");
    for (const std::string& name : Specials()) {
        test::HangGuard guard;
        EXPECT_EQ(requesters::ReadRequesterFileLines("C:\\App\\" + name), std::nullopt) << name;
    }
    EXPECT_EQ(requesters::ReadRequesterFileLines("C:\\App\\good.req"),
              (std::vector<std::string>{"ZARVIK REQUESTER", "line"}));
}

TEST_F(UnreadableFiles, RegistryFile) {
    dir_.write("App/good.txt", "[HKEY_CURRENT_USER\\Software\\Test]\n\"Value\"=\"here\"\n");
    for (const std::string& name : Specials()) {
        platform::SetRegistryFile(Host(name));
        test::HangGuard guard;
        EXPECT_EQ(platform::RegistryRead(platform::kHKeyCurrentUser, "Software\\Test", "Value"), std::nullopt) << name;
    }
    platform::SetRegistryFile(Host("good.txt"));
    EXPECT_EQ(platform::RegistryRead(platform::kHKeyCurrentUser, "Software\\Test", "Value"), "here");
}

// The limit a reader gives is the size it takes; one byte more is refused, also when the
// file grows past it while it is read (a device that never ends stands for that).
TEST_F(UnreadableFiles, WholeFileLimit) {
    dir_.write("App/ten", "0123456789");
    EXPECT_EQ(platform::ReadWholeFile("C:\\App\\ten", 10), "0123456789");
    EXPECT_EQ(platform::ReadWholeFile("C:\\App\\ten", 9), std::nullopt);
    EXPECT_EQ(platform::ReadWholeFile("C:\\App\\ten"), "0123456789");
    EXPECT_EQ(platform::ReadWholeFile("C:\\App"), std::nullopt);  // a directory
    dir_.write("App/empty");
    EXPECT_EQ(platform::ReadWholeFile("C:\\App\\empty", 0), "");
}

}  // namespace
}  // namespace zarvik

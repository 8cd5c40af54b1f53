// The debug log file and version texts of program files on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/filesystem.h"
#include "app/app.h"
#include "support/scripted_ports.h"
#include "shared/debuglog.h"
#include "shared/fileinfo.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// The drive map is global to the process, so SetUp installs it and TearDown clears it again for
// whatever test runs next. T: stands for this test's own temporary directory and C: for the root,
// so drive paths reach real files.
class OnDisk : public ::testing::Test {
protected:
    void SetUp() override { platform::SetDriveMap("C=/;T=" + tmp_.str()); }
    void TearDown() override { platform::SetDriveMap(""); }
    std::string LogText() { return platform::ReadWholeFile("T:\\Zarvik_Debug.log").value_or("<none>"); }
    test::TempDir tmp_;
};

TEST_F(OnDisk, DebugLogAppendsLinesWithCrLf) {
    test::TestApp app;
    app.Opt.TempDir = "T:\\";
    app.Sides[0].CurrentPath = "C:\\";
    app.Sides[0].LastEntry = 9;
    app.Sides[1].CurrentPath = "T:\\";
    DebugLog(app, "Executing command: Copy", 0);
    DebugLog(app, "", 3);
    test::Install<test::ScriptedMainView>(app.Main, app).On.OutputListLines = [] {
        return std::vector<std::string>{"a", "b", "c"};
    };
    // Kind 1 writes the output list's lines in place of its text, and kind 7 writes nothing, so
    // "ignored" must not appear in the log.
    DebugLog(app, "ignored", 1);
    DebugLog(app, "ignored", 7);
    std::string expected = "Executing command: Copy\r\n\r\nCurrent Status: \r\n";
    // The left value fills 13 columns so that the right labels line up: "C:\" is followed by ten
    // blanks, "9" by twelve.
    expected += "Left Path:     C:\\          Right Path: T:\\\r\n";
    expected += "Left Items:    9            Right Items:  0\r\n";
    expected += "Left Buffer:   0            Right Buffer:  0\r\n";
    expected += "Left Dir-Type: 0            Right Dir-Type:  0\r\n";
    expected += "a\r\nb\r\nc\r\n";
    EXPECT_EQ(LogText(), expected);
}

TEST_F(OnDisk, DebugLogPassesOverMissingDirectory) {
    DebugLog("T:\\no\\such\\dir", DebugLogSources{}, "line", 0);
    EXPECT_FALSE(platform::PathExists("T:\\no\\such\\dir\\Zarvik_Debug.log"));
    DebugLog("T:\\", DebugLogSources{}, "line", 1);  // an empty output list writes nothing
    EXPECT_EQ(LogText(), "<none>");
}

TEST_F(OnDisk, DebugLogWritesNothingThroughALinkPlantedAtItsName) {
    const auto outside = tmp_.write("outside.txt", "outside");
    // The second target does not exist, because opening a dangling link for writing could create
    // the file it points to.
    for (const auto& target : {outside, tmp_.path() / "not-yet.txt"}) {
        std::filesystem::create_symlink(target, tmp_.path() / "Zarvik_Debug.log");
        DebugLog("T:\\", DebugLogSources{}, "line", 0);
        EXPECT_TRUE(std::filesystem::is_symlink(tmp_.path() / "Zarvik_Debug.log")) << target;
        // The name must be free again, since create_symlink throws when the link already exists.
        std::filesystem::remove(tmp_.path() / "Zarvik_Debug.log");
    }
    EXPECT_EQ(platform::ReadWholeFile("T:\\outside.txt").value_or(""), "outside");
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "not-yet.txt"));
}

}  // namespace
}  // namespace zarvik

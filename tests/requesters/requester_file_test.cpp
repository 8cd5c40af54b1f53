// Requester files on a drive mapped to a temporary directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/filesystem.h"
#include "recording_hooks.h"
#include "requesters/requester_reader.h"
#include "app/app.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::requesters {
namespace {

// Requester files are written to a temporary directory mapped as drive T: and read back the way a
// load does it: the file becomes lines, the lines fill a model, and the status tells whether the
// header was accepted. The tests cover text encoding and line ends, the place of the state file,
// files that cannot be read, and the making of directories. The drive map and the environment
// variable are shared by the whole process, so TearDown clears both.
class RequesterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=/;T=" + tmp_.str());
        app_.Opt.TempDir = "T:\\tmp";
    }
    void TearDown() override {
        platform::SetDriveMap("");
        unsetenv("ZRV_REQ");
    }
    // Reads the file at `path` as a load does.
    RequesterModel Load(const std::string& path, RequesterReadStatus expected = RequesterReadStatus::Ok) {
        RequesterModel m;
        // The path has to be in the model before the lines are read, since a FILE line is compared
        // with it to refuse the requester's own file.
        m.LoadedPath = path;
        m.ResetForLoad();
        const auto lines = ReadRequesterFileLines(path);
        EXPECT_TRUE(lines.has_value()) << path;
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and an unfilled model returned.
        if (!lines) return m;
        test::RecordingHooks hooks;
        EXPECT_EQ(ReadRequesterLines(m, *lines, hooks, StandardRequesterPaths(app_)).Status, expected);
        return m;
    }

    zarvik::test::TempDir tmp_;
    zarvik::test::TestApp app_;
};

TEST_F(RequesterFiles, WindowsFileWithCrLfAndAnsiText) {
    // The bytes F6, DF and 80 are Windows-1252 and come out as UTF-8. The second label ends its
    // lines with CR alone.
    tmp_.write("req/win.req",
               "zarvik requester\r\nLABEL\r\nCAPTION Gr\xF6\xDF" "e \x80\r\nEND\r\nLABEL\rCAPTION cr\rEND\r");
    const auto m = Load("T:\\REQ\\WIN.REQ");  // names are found in any case
    ASSERT_EQ(m.NumLabels, 2);
    EXPECT_EQ(m.LabelElements[0].Caption, "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");
    EXPECT_EQ(m.LabelElements[1].Caption, "cr");
}

TEST_F(RequesterFiles, StateFileGoesIntoTheStateFolderWhichIsMade) {
    tmp_.write("req/a.req", "ZARVIK REQUESTER\nFILE a.state\n");
    const auto m = Load("T:\\req\\a.req");
    EXPECT_EQ(m.StateFile, "T:\\tmp\\000Zarvik\\a.state");
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.path() / "tmp" / "000Zarvik"));
}

TEST_F(RequesterFiles, StateFileNamingTheRequesterItselfIsRefused) {
    setenv("ZRV_REQ", "T:\\req", 1);
    // The three FILE lines reach the same file by other case, by the environment variable, and by
    // going up from the state folder: T:\tmp\000Zarvik\..\..\req\tool.req.
    tmp_.write("req/Tool.req",
               "ZARVIK REQUESTER\nFILE t:\\REQ\\tool.REQ\nFILE *ENV_ZRV_REQ:\\Tool.req\nFILE ..\\..\\req\\tool.req\n"
               "VARIABLE\nASSIGN *ENV_ZRV_REQ:\\x.txt\nEND\n");
    const auto m = Load("T:\\req\\Tool.req");
    EXPECT_EQ(m.StateFile, "") << "every FILE line named the requester file";
    EXPECT_EQ(m.VariableElements[0].Caption, "T:\\req\\x.txt");

    // With the requester inside the state folder, a bare name can reach it too.
    tmp_.write("tmp/000Zarvik/in.req", "ZARVIK REQUESTER\nFILE IN.REQ\nFILE other.txt\n");
    // The first name resolves to the requester itself and is refused, which does not stop the
    // second from being taken.
    EXPECT_EQ(Load("T:\\tmp\\000Zarvik\\in.req").StateFile, "T:\\tmp\\000Zarvik\\other.txt");
}

TEST_F(RequesterFiles, UnreadableFilesGiveNoLines) {
    tmp_.mkdir("req/dir.req");
    EXPECT_FALSE(ReadRequesterFileLines("T:\\req\\missing.req").has_value());
    EXPECT_FALSE(ReadRequesterFileLines("T:\\req\\dir.req").has_value());
    EXPECT_FALSE(ReadRequesterFileLines("").has_value());

    const auto big = tmp_.write("req/big.req", "ZARVIK REQUESTER\n");
    // One byte over the limit is enough to be refused.
    std::filesystem::resize_file(big, kMaxRequesterFileSize + 1);
    EXPECT_FALSE(ReadRequesterFileLines("T:\\req\\big.req").has_value());

    const auto empty = tmp_.write("req/empty.req", "");
    const auto lines = ReadRequesterFileLines("T:\\req\\empty.req");
    // An empty file can be read; it is the missing header that is refused.
    ASSERT_TRUE(lines.has_value());
    RequesterModel m;
    m.ResetForLoad();
    test::RecordingHooks hooks;
    EXPECT_EQ(ReadRequesterLines(m, *lines, hooks, StandardRequesterPaths(app_)).Status,
              RequesterReadStatus::HeaderRefused);
}

TEST_F(RequesterFiles, MakeSureDirectoryPathExistsMakesParentsButNotTheLastName) {
    // Without a closing backslash the last part counts as a file name and is not made.
    EXPECT_TRUE(MakeSureDirectoryPathExists("T:\\a\\b\\c\\name"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.path() / "a" / "b" / "c"));
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "a" / "b" / "c" / "name"));
    EXPECT_TRUE(MakeSureDirectoryPathExists("T:\\a\\b\\"));
    EXPECT_TRUE(MakeSureDirectoryPathExists("T:\\"));
    tmp_.write("file", "x");
    EXPECT_FALSE(MakeSureDirectoryPathExists("T:\\file\\sub\\"));
}

}  // namespace
}  // namespace zarvik::requesters

// The drive table: the drive rows of a drive map over temporary directories, the user rows
// kept across a refresh, appending the active path, relabelling and clearing a drive cache.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "dirwindows/drive_table.h"
#include "dirwindows/drive_table_provider.h"
#include "platform/filesystem.h"
#include "shared/command_row.h"
#include "shared/companion/companion.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

// Answers every request as the test says.
struct AnsweringRequester : Requester {
    // Must be set before a request is shown, since Show calls it unchecked and an empty
    // std::function throws.
    std::function<void(App&)> Answer;
    std::vector<int16_t> Types;
    void Show(App& app) override {
        // The type is noted before the answer runs, because the answer may change app.
        Types.push_back(app.RequestType);
        Answer(app);
    }
    void ClearBoxes() override {}
};

// A companion whose drive cache can fail, recording the paths it was given.
struct CacheCompanion : companion::Companion {
    // Handed back by each call. The tests use 1 for success and -1 for failure.
    int16_t Result = 1;
    // Mutable because ClearDriveCache is const but has to record its argument. The paths are kept
    // as strings of their own, as a view need not outlive the call.
    mutable std::vector<std::string> Paths;
    int16_t ClearDriveCache(std::string_view path) const override {
        Paths.emplace_back(path);
        return Result;
    }
};

// Drives A:, C:, D: over temporary directories and Z:, a share connected below the
// network mount directory.
class DriveTable : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* d : {"a", "c", "d", "net/server/share"}) dir.mkdir(d);
        platform::SetNetworkMountDir(dir.str() + "/net");
        platform::SetDriveMap("A=" + dir.str() + "/a;C=" + dir.str() + "/c;D=" + dir.str() + "/d;Z=" + dir.str() +
                              "/net/server/share");
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        app.StandardRequester = &requester;
    }
    void TearDown() override {
        // The drive map and the mount directory belong to the process and not to app, so they
        // would otherwise carry over into the next test.
        platform::SetDriveMap("");
        platform::SetNetworkMountDir("");
    }
    std::vector<DriveEntry> Rows() const {
        // Only the first DriveListCount rows are in use. What stands after them is left out of
        // comparisons.
        return {app.Opt.DriveList.begin(), app.Opt.DriveList.begin() + app.Opt.DriveListCount};
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : ws.MessageBoxes()) texts.push_back(m.Prompt);
        return texts;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    AnsweringRequester requester;
    // Declared last and so destroyed first, while the window system and the requester it was given
    // still exist.
    test::TestApp app{ws};
};

TEST_F(DriveTable, DriveRowsLabelEveryDriveButTheFloppyAndAnUnshownShare) {
    // A user row that ReadDrives is expected to drop: afterwards the table holds the four drives
    // and nothing else. Keeping user rows is the work of RefreshDriveDir.
    app.Opt.DriveList[0] = {"D:\\Work", "Work"};
    app.Opt.DriveListCount = 1;
    ReadDrives(app);
    const std::vector<DriveEntry> expected = {
        {"A:\\", ""}, {"C:\\", GetDriveName("C:\\")}, {"D:\\", GetDriveName("D:\\")}, {"Z:\\", "~Remote~"}};
    EXPECT_EQ(Rows(), expected);
    // The expected labels come from GetDriveName itself, so its result is checked here to be a
    // bracketed text.
    EXPECT_EQ(GetDriveName("C:\\").front(), '[');

    // A share that one of the windows shows has its label read.
    app.Sides[1].CurrentPath = "z:\\docs";
    ReadDrives(app);
    EXPECT_EQ(app.Opt.DriveList[3].Name, GetDriveName("Z:\\"));
}

TEST_F(DriveTable, RefreshKeepsTheUserRowsInOrderAsFarAsTheTableHoldsThem) {
    struct Case {
        int userRows;
        int expectedCount;
    };
    // Three user rows after four drives make 7. With 88 there would be 92 rows, but the table ends
    // at 90, so the first 86 user rows stay and the last two are lost.
    for (const Case c : {Case{3, 7}, Case{88, 90}}) {
        // An old drive row, which gives way to the freshly read one and does not count among the
        // user rows.
        app.Opt.DriveList[0] = {"C:\\", "[old]"};
        app.Opt.DriveList[1] = {"", ""};  // an empty row is not kept
        for (int i = 0; i < c.userRows; ++i)
            app.Opt.DriveList[static_cast<size_t>(i + 2)] = {"C:\\user" + std::to_string(i), "U" + std::to_string(i)};
        app.Opt.DriveListCount = static_cast<int16_t>(c.userRows + 2);

        RefreshDriveDir(app);
        ASSERT_EQ(app.Opt.DriveListCount, c.expectedCount) << c.userRows;
        EXPECT_EQ(app.Opt.DriveList[3].Root, "Z:\\");
        // The drives take rows 0 to 3, so user row i must stand at row i + 4.
        for (int row = 4; row < c.expectedCount; ++row)
            EXPECT_EQ(app.Opt.DriveList[static_cast<size_t>(row)].Root, "C:\\user" + std::to_string(row - 4));
    }
}

TEST_F(DriveTable, TheActivePathBecomesAUserRowAndAFullTableReplacesItsLastRow) {
    app.Sides[0].CurrentPath = "C:\\games";
    app.CommandHasArgument = kTrue;
    app.CommandArgument = "Games";
    struct Case {
        int16_t count;
        int16_t row;
        bool full;
    };
    // With 4 rows in use the path goes into row 4 and the count becomes 5. With 90 the table is
    // full: row 89 is overwritten, the count stays at 90 and a message says so.
    for (const Case c : {Case{4, 4, false}, Case{90, 89, true}}) {
        // The boxes add up over the cases, so each case compares with the number shown before it.
        const size_t before = ws.MessageBoxes().size();
        app.Opt.DriveListCount = c.count;
        PathToDrivelist(app);
        EXPECT_EQ(app.Opt.DriveListCount, c.row + 1);
        EXPECT_EQ(app.Opt.DriveList[static_cast<size_t>(c.row)], (DriveEntry{"C:\\games", "Games"}));
        ASSERT_EQ(ws.MessageBoxes().size(), before + (c.full ? 1 : 0));
        if (c.full) {
            EXPECT_EQ(Messages().back(), app.Language.Text(461));
        }
    }
    // The argument text is still "Games", but without the flag it is ignored and the name stays
    // empty. The table is still full, so row 89 is replaced once more.
    app.CommandHasArgument = kFalse;
    PathToDrivelist(app);
    EXPECT_EQ(app.Opt.DriveList[89], (DriveEntry{"C:\\games", ""}));
}

TEST_F(DriveTable, RelabellingSetsElevenCharactersOrSaysItFailed) {
    ReadDrives(app);
    struct Case {
        std::string path;
        int16_t answer;
        std::string typed;
        std::string label;  // GetDriveName of D: afterwards
        bool failed;
    };
    // The fifteen characters typed are cut to the first eleven, FIFTEEN-LET. Cancelling leaves
    // that label alone, and so does the share path, which ends in a failure message.
    const std::vector<Case> cases = {
        {"D:\\work", kRequestOk, "FIFTEEN-LETTERS", "[FIFTEEN-LET]", false},
        {"D:\\work", kRequestCancel, "Other", "[FIFTEEN-LET]", false},
        {"\\\\server\\share", kRequestOk, "Share", "[FIFTEEN-LET]", true},
    };
    for (const Case& c : cases) {
        app.Sides[0].CurrentPath = c.path;
        // The answer refers to the case of this round, so it must be set anew for each case and
        // again after the loop.
        requester.Answer = [&](App& a) {
            a.RequestText = c.typed;
            a.RequestResult = c.answer;
        };
        const size_t before = ws.MessageBoxes().size();
        RelabelDrive(app);
        EXPECT_EQ(requester.Types.back(), 16);
        EXPECT_EQ(GetDriveName("D:\\"), c.label) << c.typed;
        ASSERT_EQ(ws.MessageBoxes().size(), before + (c.failed ? 1 : 0)) << c.typed;
        if (c.failed) {
            EXPECT_EQ(Messages().back(), app.Language.Text(15));
        }
    }
    // The table shows the new label, and the next request offers it without brackets.
    EXPECT_EQ(app.Opt.DriveList[2].Name, "[FIFTEEN-LET]");
    app.Sides[0].CurrentPath = "D:\\";
    std::string offered;
    requester.Answer = [&](App& a) {
        // Read while the request is being shown, when RequestText still holds what the user is
        // offered.
        offered = a.RequestText;
        a.RequestResult = kRequestCancel;
    };
    RelabelDrive(app);
    EXPECT_EQ(offered, "FIFTEEN-LET");
}

TEST_F(DriveTable, ClearingADriveCacheSkipsNetworkPathsAndReportsAFailureUnlessQuiet) {
    auto companion = std::make_shared<CacheCompanion>();
    app.Companion = companion;
    app.Sides[0].CurrentPath = "c:\\dir";
    struct Case {
        std::string path;
        int16_t result;
        int16_t quiet;
        std::vector<std::string> called;
        size_t messages;
    };
    // An empty path means the one of the active side, c:\dir, and paths reach the companion in
    // upper case. The share path never reaches it, so the -1 set there brings no message; a quiet
    // of -1 holds the message back after a real failure.
    const std::vector<Case> cases = {
        {"", 1, 0, {"C:\\DIR"}, 0},
        {"d:\\x", -1, 0, {"D:\\X"}, 1},
        {"d:\\x", -1, -1, {"D:\\X"}, 0},
        {"\\\\server\\share", -1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        companion->Paths.clear();
        companion->Result = c.result;
        const size_t before = ws.MessageBoxes().size();
        ClearDriveCacheOfPath(app, c.path, c.quiet);
        EXPECT_EQ(companion->Paths, c.called) << c.path;
        ASSERT_EQ(ws.MessageBoxes().size(), before + c.messages) << c.path;
        if (c.messages != 0) {
            EXPECT_EQ(Messages().back(), "Clear drive cache failed");
        }
    }
}

// Connecting gives a mounted share the highest free letter; disconnecting takes it away.
TEST_F(DriveTable, ConnectingAndDisconnectingAShareChangesTheDriveRows) {
    CommandRegistry rows;
    ASSERT_TRUE(RegisterDriveTableCommands(rows));
    // Runs a command row as if the user had typed the text and confirmed it. The text is captured
    // by copy, so the stored answer stays valid after run returns. The code must be registered, as
    // the result of Find is used unchecked.
    auto run = [&](int code, const std::string& typed) {
        requester.Answer = [typed](App& a) {
            a.RequestText = typed;
            a.RequestResult = kRequestOk;
        };
        rows.Find(code)->Handler(app, 0);
    };
    auto roots = [&] {
        std::vector<std::string> r;
        for (const DriveEntry& row : Rows()) r.push_back(row.Root);
        return r;
    };
    ReadDrives(app);
    run(48, "\\\\server\\share");
    // Z: is already taken, so the share gets Y: as a second letter. The rows stay in letter order,
    // which puts the new one at index 3, before Z:.
    EXPECT_EQ(roots(), (std::vector<std::string>{"A:\\", "C:\\", "D:\\", "Y:\\", "Z:\\"}));
    EXPECT_EQ(app.Opt.DriveList[3].Name, "~Remote~");
    run(48, "\\\\server\\missing");  // not mounted: no drive
    EXPECT_EQ(Rows().size(), 5u);
    // The letter is accepted in lower case and without a colon.
    run(49, "y");
    EXPECT_EQ(roots(), (std::vector<std::string>{"A:\\", "C:\\", "D:\\", "Z:\\"}));
    run(49, "c");  // a local drive is no connection
    EXPECT_EQ(Rows().size(), 4u);
}

}  // namespace
}  // namespace zarvik

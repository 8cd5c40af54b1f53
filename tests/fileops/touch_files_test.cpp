#include "fileops/touch_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dirwindows/display_line.h"
#include "fileops/operation_results.h"
#include "operation_fixture.h"
#include "platform/filesystem.h"
#include "shared/fileinfo.h"
#include "support/faulty_file.h"

namespace zarvik::test {
namespace {

// The date requester's type and the recursion question's.
constexpr int16_t kDate = 20;
constexpr int16_t kRecursive = 7;

class TouchTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<CopyFormWindow>(app));
    }
    static platform::FileTime Time(const std::string& text) { return DateToFileTime(*ParseDateText(text)); }
    static platform::FileTime WriteTime(const std::string& path) {
        return platform::GetFileInfo(path).value_or(platform::FindData{}).LastWriteTime;
    }
    static platform::FileTime AccessTime(const std::string& path) {
        return platform::GetFileInfo(path).value_or(platform::FindData{}).LastAccessTime;
    }
    // Gives every path the same old time, so that a change shows.
    static void Age(std::initializer_list<const char*> paths) {
        for (const char* p : paths) ASSERT_TRUE(platform::SetFileTimes(p, std::nullopt, kOld, kOld)) << p;
    }
    static constexpr platform::FileTime kOld = 125000000000000000;  // 1997
};

// All answers the date requester once, and every selected file gets that time as its last
// write and last access, seconds and all. The requester offers the time of now.
TEST_F(TouchTest, AllGivesEveryFileTheTypedTime) {
    for (const char* name : {"a", "b", "c"}) tree.write(std::string("src/") + name, name);
    ShowBoth();
    Select({"a", "b", "c"});
    requester.Answers = {{kRequestAll, "2021-06-01 12:34:56"}};
    InternalTouch(app);
    EXPECT_EQ(requester.Types, std::vector<int16_t>{kDate});
    EXPECT_EQ(requester.Asked, std::vector<std::string>{DateTimeText(app.Clock->LocalNow())});
    for (const char* path : {"S:\\a", "S:\\b", "S:\\c"}) {
        EXPECT_EQ(WriteTime(path), Time("2021-06-01 12:34:56")) << path;
        EXPECT_EQ(AccessTime(path), Time("2021-06-01 12:34:56")) << path;
    }
}

// OK answers for one file; the next one is asked again and may get another time.
TEST_F(TouchTest, OkAsksForEveryFile) {
    tree.write("src/a", "a");
    tree.write("src/b", "b");
    ShowBoth();
    Select({"a", "b"});
    requester.Answers = {{kRequestOk, "2020-01-01 00:00:01"}, {kRequestOk, "2020-01-02"}};
    InternalTouch(app);
    EXPECT_EQ(requester.Types, (std::vector<int16_t>{kDate, kDate}));
    EXPECT_EQ(WriteTime("S:\\a"), Time("2020-01-01 00:00:01"));
    EXPECT_EQ(WriteTime("S:\\b"), Time("2020-01-02"));
}

// Cancel in the first requester changes nothing and the window is not read again.
TEST_F(TouchTest, CancelChangesNothing) {
    tree.write("src/a", "a");
    Age({"S:\\a"});
    ShowBoth();
    Select({"a"});
    tree.write("src/new", "made meanwhile");
    requester.Answers = {{kRequestCancel, ""}};
    InternalTouch(app);
    EXPECT_EQ(WriteTime("S:\\a"), kOld);
    EXPECT_EQ(app.Sides[0].LastEntry, 0);
    EXPECT_EQ(app.CancelAll, kTrue);
}

// A text that is no date, or a date no file can have, is refused and offered again for
// correcting; no file gets a time from it.
TEST_F(TouchTest, WhatIsNoDateIsAskedAgain) {
    tree.write("src/a", "a");
    Age({"S:\\a"});
    ShowBoth();
    Select({"a"});
    requester.Answers = {{kRequestAll, "tomorrow"}, {kRequestOk, "1600-01-01"}, {kRequestOk, "2022-02-02 02:02:02"}};
    InternalTouch(app);
    EXPECT_EQ(requester.Asked[1], "tomorrow");
    EXPECT_EQ(requester.Asked[2], "1600-01-01");
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "\"tomorrow\" is no date and time: type it as YYYY-MM-DD hh:mm:ss.");
    EXPECT_EQ(WriteTime("S:\\a"), Time("2022-02-02 02:02:02"));
}

// A first selected row that is a directory asks once whether to recurse: Yes touches every
// file below each selected directory in an operation of its own, No the selected files
// only. Directories keep their times either way.
TEST_F(TouchTest, ADirectoryFirstAsksOnceWhetherToRecurse) {
    for (const int16_t answer : {kRequestYes, kRequestNo}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove_all(tree.path() / "src");
        tree.write("src/d1/x", "x");
        tree.write("src/d1/sub/y", "y");
        tree.write("src/d2/z", "z");
        tree.write("src/f", "f");
        Age({"S:\\d1\\x", "S:\\d1\\sub\\y", "S:\\d2\\z", "S:\\f", "S:\\d1\\sub", "S:\\d1", "S:\\d2"});
        ShowBoth();
        Select({"d1", "d2", "f"});
        requester.Types.clear();
        requester.Answers = {{kRequestAll, "2019-09-09 09:09:09"}, {answer, ""}};
        InternalTouch(app);
        EXPECT_EQ(requester.Types, (std::vector<int16_t>{kDate, kRecursive}));
        const platform::FileTime touched = Time("2019-09-09 09:09:09");
        EXPECT_EQ(WriteTime("S:\\f"), touched);
        for (const char* path : {"S:\\d1\\x", "S:\\d1\\sub\\y", "S:\\d2\\z"}) {
            EXPECT_EQ(WriteTime(path), answer == kRequestYes ? touched : kOld) << path;
        }
        for (const char* path : {"S:\\d1", "S:\\d1\\sub", "S:\\d2"}) EXPECT_EQ(WriteTime(path), kOld) << path;
    }
}

// A first selected row that is a file never asks; a selected directory keeps its times and
// nothing below it is touched.
TEST_F(TouchTest, AFileFirstNeverRecurses) {
    tree.write("src/a", "a");
    tree.write("src/b/x", "x");
    Age({"S:\\a", "S:\\b\\x", "S:\\b"});
    app.Sides[0].SortOrder = kFilesFirst;
    ShowBoth();
    Select({"a", "b"});
    requester.Answers = {{kRequestAll, "2018-08-08 08:08:08"}};
    InternalTouch(app);
    EXPECT_EQ(requester.Types, std::vector<int16_t>{kDate});
    EXPECT_EQ(WriteTime("S:\\a"), Time("2018-08-08 08:08:08"));
    EXPECT_EQ(WriteTime("S:\\b"), kOld);
    EXPECT_EQ(WriteTime("S:\\b\\x"), kOld);
}

// On a CD-ROM no date is asked for and nothing changes, unless writing there is allowed.
TEST_F(TouchTest, ACdRomIsRefusedUnlessWritingIsAllowed) {
    tree.write("src/a", "a");
    Age({"S:\\a"});
    ShowBoth();
    Select({"a"});
    app.Sides[0].DriveType = 5;
    requester.Answers = {{kRequestOk, "2017-07-07"}};
    InternalTouch(app);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "Unable to set date on CD-Rom !");
    EXPECT_TRUE(requester.Types.empty());
    app.Opt.AllowWriteAccessOnCD = 1;
    InternalTouch(app);
    EXPECT_EQ(WriteTime("S:\\a"), Time("2017-07-07"));
}

// The read test over a tree: a file that cannot be opened and one that cannot be read to
// its end get their states, are listed, and stay selected, with the selected directory that
// holds one; every other row is unselected. Empty files and directories are passed over.
TEST_F(TouchTest, TheReadTestLeavesWhatCannotBeReadSelected) {
    tree.write("src/good", std::string(100000, 'g'));
    tree.write("src/empty", "");
    tree.write("src/bad", std::string(70000, 'b'));
    tree.write("src/d/fine", "fine");
    tree.write("src/d/shut", "shut");
    tree.mkdir("src/d/sub");
    auto w = std::make_unique<CopyFormWindow>(app);
    std::vector<std::string> opened;
    w->Form().OpenFile = FaultyOpener([&](std::string_view path) {
        opened.emplace_back(path);
        Faults f;
        if (path == "S:\\bad") f = Faults::UnreadableAt(65536, 65537);
        if (path == "S:\\d\\shut") f.DenyOpen = true;
        return f;
    });
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(w));
    std::vector<std::string> listed;
    view->On.ShowOutputList = [&](const std::vector<std::string>& lines) { listed = lines; };
    ShowBoth();
    Select({"good", "empty", "bad", "d"});
    InternalReadFiles(app);

    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, (std::vector<std::string>{"S:\\bad", "S:\\d\\fine", "S:\\d\\shut", "S:\\good"}));
    std::vector<std::string> selected;
    const SideState& side = app.Sides[0];
    for (int32_t i = 0; i <= side.LastEntry; ++i) {
        if (IsSet(side.DirEntries[static_cast<size_t>(i)].Selected)) selected.push_back(side.DirEntries[static_cast<size_t>(i)].Name);
    }
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"bad", "d"}));
    const auto lists = [&](const std::string& line) { return std::find(listed.begin(), listed.end(), line) != listed.end(); };
    EXPECT_TRUE(lists("S:\\bad: Could not read from source file"));
    EXPECT_TRUE(lists("S:\\d\\shut: Could not open source file"));
    ASSERT_FALSE(ws.MessageBoxes().empty());
    EXPECT_TRUE(ws.MessageBoxes().back().Prompt.ends_with("(2 items !)")) << ws.MessageBoxes().back().Prompt;
}

}  // namespace
}  // namespace zarvik::test

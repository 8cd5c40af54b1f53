// Members of containers read by offset, copied out by the progress window and cleared in
// place: real containers below S:, extracted into D:.
#include "archives/container_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archives/game_container_bytes.h"
#include "archives/image_commands.h"
#include "archives/image_bytes.h"
#include "archives/open_listing.h"
#include "fileops/operation_fixture.h"
#include "support/extracted_tree.h"
#include "support/faulty_file.h"
#include "support/ordinary_user.h"
#include "support/scoped_env.h"
#include "platform/filesystem.h"
#include "shared/paths.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvik::test {
namespace {

const std::string kOne = Pattern(5000, 'a');
const std::string kTwo = Pattern(777, 'k');

class ContainerExtractionTest : public OperationTest {
protected:
    void SetUp() override {
        OperationTest::SetUp();
        auto w = std::make_unique<CopyFormWindow>(app);
        copyWindow = w.get();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(w));
    }
    CopyFormWindow* copyWindow = nullptr;

    // Opens the container (below S:) on the left side at its root, ready to be extracted
    // into D: as the extraction before a command points the side there.
    void Open(const std::string& name, const std::string& bytes, const std::string& folder = "") {
        tree.write("src/" + name, bytes);
        OpenOnLeft(app, name, folder);
        app.Sides[0].CurrentPath = "D:\\";
    }
    std::string Container(const std::string& name) const { return Read("src/" + name); }
    // The container (below S:) on the right side at its root, as "*!!CopyToISO" writes into it.
    void ShowOnRight(const std::string& name, const std::string& bytes) {
        tree.write("src/" + name, bytes);
        app.ActiveSide = 1;
        app.Sides[1].CurrentPath = "S:\\";
        std::string file = name;
        ReadArchive(app, file);
        SetArchiveFile(app, 1, file);
        DisplayArchiveInWindow(app, "");
    }
    // The file (below D:) selected on the left side and copied onto its member.
    void CopyOnto(const std::string& name, const std::string& bytes) {
        tree.write("dst/" + name, bytes);
        Show(0, "D:\\");
        Select({name});
        CopyToISOCommand(app);
    }
};

const std::vector<StoredMember> kMembers = {
    {"ONE.TXT", kOne}, {"SUB\\TWO.DAT", kTwo}, {"SUB\\DEEP\\THREE", "3"}, {"<A>.TXT", "angle"}, {"EMPTY", ""}};

// Files and a folder row come out byte for byte, inner folders as subdirectories, "<" and
// ">" as "(" and ")", an empty member as an empty file; both ways of file access.
TEST_F(ContainerExtractionTest, MembersComeOutByteForByte) {
    for (int16_t plain : {kFalse, kTrue}) {
        SCOPED_TRACE(plain);
        app.Opt.DoNotUseDllToAccessFiles = plain;
        std::filesystem::remove_all(tree.path() / "dst");
        tree.mkdir("dst");
        Open("game.big", Big4File(kMembers));
        Select({"ONE.TXT", "SUB", "<A>.TXT", "EMPTY"});
        ExtractContainerEntries(app, false);
        EXPECT_EQ(Read("dst/ONE.TXT"), kOne);
        EXPECT_EQ(Read("dst/SUB/TWO.DAT"), kTwo);
        EXPECT_EQ(Read("dst/SUB/DEEP/THREE"), "3");
        EXPECT_EQ(Read("dst/(A).TXT"), "angle");
        EXPECT_TRUE(Exists("dst/EMPTY"));
        EXPECT_EQ(Read("dst/EMPTY"), "");
        EXPECT_EQ(app.Sides[0].CurrentPath, "D:\\");
        EXPECT_EQ(Container("game.big"), Big4File(kMembers));
    }
}

// For an ordinary user, a container's folders are filled whatever the umask, and end with
// what the umask leaves of all bits (a container gives its folders no mode of their own).
TEST_F(ContainerExtractionTest, AnOrdinaryUserFillsEveryFolderUnderEveryUmask) {
    const OrdinaryUserRun run = RunAsOrdinaryUser({tree.path()}, [&] {
        for (const unsigned mask : kUmasks) {
            SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
            Unlock(tree.path() / "dst");
            std::filesystem::remove_all(tree.path() / "dst");
            tree.mkdir("dst");
            Open("game.big", Big4File(kMembers));
            Select({"ONE.TXT", "SUB"});
            const mode_t before = ::umask(mask);
            ExtractContainerEntries(app, false);
            ::umask(before);
            const Tree made = TreeBelow(tree.path() / "dst", 0);
            for (const char* folder : {"SUB", "SUB/DEEP"}) {
                ASSERT_TRUE(made.contains(folder)) << folder;
                EXPECT_EQ(made.at(folder).Mode, 0777 & ~mask) << folder;
            }
            ASSERT_TRUE(made.contains("SUB/DEEP/THREE"));
            EXPECT_EQ(made.at("SUB/DEEP/THREE").Data, "3");
            EXPECT_EQ(made.at("SUB/TWO.DAT").Data, kTwo);
            EXPECT_EQ(made.at("ONE.TXT").Data, kOne);
        }
        Unlock(tree.path());
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// At every event of a container's extraction, and after a kill at each, the folders it makes
// are their owner's alone (a container gives them no mode, so none is kept out); once it is
// done they have what the umask leaves.
TEST_F(ContainerExtractionTest, AFolderBeingFilledIsItsOwnersAloneUntilTheEnd) {
    // Kept by the hook, which outlives the test's own variables.
    struct Hook {
        int Events = 0;
        std::function<void(int)> At;
    };
    const auto hook = std::make_shared<Hook>();
    ws.OnDoEvents([hook] {
        ++hook->Events;
        if (hook->At) hook->At(hook->Events);
    });
    int& events = hook->Events;
    std::function<void(int)>& at = hook->At;
    for (const mode_t mask : {022, 000}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        const ScopedUmask umask(mask);
        const auto fresh = [&] {
            std::filesystem::remove_all(tree.path() / "dst");
            tree.mkdir("dst");
            Open("game.big", Big4File(kMembers));
            Select({"ONE.TXT", "SUB"});
            events = 0;
        };
        fresh();
        std::string open;
        at = [&](int) { open += FoldersWiderThan(tree.path() / "dst", 0700); };
        ExtractContainerEntries(app, false);
        at = nullptr;
        const int count = events;
        EXPECT_GE(count, 2);
        EXPECT_EQ(open, "");
        for (const char* folder : {"dst/SUB", "dst/SUB/DEEP"}) {
            struct stat st {};
            ASSERT_EQ(::lstat((tree.path() / folder).c_str(), &st), 0) << folder;
            EXPECT_EQ(st.st_mode & 07777, 0777 & ~mask) << folder;
        }
        EXPECT_EQ(Read("dst/SUB/DEEP/THREE"), "3");
        for (int kill = 1; kill <= count; ++kill) {
            fresh();
            at = [kill](int n) {
                if (n == kill) ::raise(SIGKILL);
            };
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ExtractContainerEntries(app, false);
                ::_exit(0);
            }
            at = nullptr;
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status)) << "killed at event " << kill;
            EXPECT_EQ(FoldersWiderThan(tree.path() / "dst", 0700), "") << "killed at event " << kill;
        }
    }
}

// A member written under another name than its row shows ("<" and ">" as "(" and ")") is
// found by the command that follows: the row takes the name that was written, in a folder of
// the listing too.
TEST_F(ContainerExtractionTest, TheCommandAfterFindsEachRowUnderItsWrittenName) {
    const std::vector<StoredMember> members = {{"<A>.TXT", "angle"}, {"<F>\\<B>", "inner"}, {"PLAIN", "p"}};
    const auto expectRowsFound = [this](int selected) {
        const SideState& s = app.Sides[0];
        int found = 0;
        for (int32_t i = 0; i <= s.LastEntry; ++i) {
            const DirEntry& row = s.DirEntries[static_cast<size_t>(i)];
            if (!IsSet(row.Selected)) continue;
            EXPECT_TRUE(platform::PathExists(JoinPath(s.CurrentPath, row.Name))) << row.Name;
            ++found;
        }
        EXPECT_EQ(found, selected);
    };
    Open("game.big", Big4File(members));
    Select({"<A>.TXT", "<F>", "PLAIN"});
    ExtractContainerEntries(app, false);
    expectRowsFound(3);
    EXPECT_EQ(Read("dst/(F)/(B)"), "inner");
    std::filesystem::remove_all(tree.path() / "dst");
    tree.mkdir("dst");
    Open("game.big", Big4File(members), "<F>");
    Select({"<B>"});
    ExtractContainerEntries(app, false);
    expectRowsFound(1);
    EXPECT_EQ(Read("dst/(F)/(B)"), "inner");
}

// Inside a folder of the listing the rows name members below it, and the side's path moves
// into that folder so that the command after it finds them.
TEST_F(ContainerExtractionTest, FromAFolderOfTheListing) {
    Open("game.big", Big4File(kMembers), "SUB");
    Select({"TWO.DAT"});
    ExtractContainerEntries(app, false);
    EXPECT_EQ(Read("dst/SUB/TWO.DAT"), kTwo);
    EXPECT_FALSE(Exists("dst/ONE.TXT"));
    EXPECT_EQ(app.Sides[0].CurrentPath, "D:\\SUB");
}

// Names that climb out, start at a root or name a drive stay inside the destination.
TEST_F(ContainerExtractionTest, NamesNeverLeaveTheDestination) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"A/B.TXT", "D:\\A\\B.TXT"},       {"../../x", "D:\\x"},       {"/abs/y", "D:\\abs\\y"},
        {"C:\\z", "D:\\z"},                {"\\\\srv\\share\\f", "D:\\f"},
        {"a<b>\x01.t", "D:\\a(b)_.t"},     {"..", "D:\\_"},            {"./a/./b", "D:\\a\\b"},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(ContainerDestination("D:\\", name), want) << name;

    Open("evil.dta", DtaFile({{"..\\..\\ESCAPE.TXT", "out"}, {"OK.TXT", "in"}}));
    for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i) app.Sides[0].DirEntries[static_cast<size_t>(i)].Selected = kTrue;
    ExtractContainerEntries(app, false);
    EXPECT_EQ(Read("dst/ESCAPE.TXT"), "out");
    EXPECT_EQ(Read("dst/OK.TXT"), "in");
    EXPECT_FALSE(std::filesystem::exists(tree.path().parent_path() / "ESCAPE.TXT"));
    EXPECT_FALSE(Exists("ESCAPE.TXT"));
}

// A link in the destination, to a folder elsewhere or in a member's own place, is never
// written through: members below a folder link are left out and named in the extraction's
// report, a link at a member's place gives way to the member.
TEST_F(ContainerExtractionTest, NothingIsWrittenThroughALinkInTheDestination) {
    tree.mkdir("dst");
    tree.mkdir("elsewhere");
    tree.write("elsewhere/ONE.TXT", "theirs");
    std::filesystem::create_directory_symlink(tree.path() / "elsewhere", tree.path() / "dst" / "SUB");
    std::filesystem::create_symlink(tree.path() / "elsewhere" / "ONE.TXT", tree.path() / "dst" / "ONE.TXT");
    Open("game.big", Big4File(kMembers));
    Select({"ONE.TXT", "SUB"});
    ExtractContainerEntries(app, false);
    EXPECT_EQ(Read("elsewhere/ONE.TXT"), "theirs");
    EXPECT_FALSE(Exists("elsewhere/TWO.DAT"));
    EXPECT_FALSE(Exists("elsewhere/DEEP"));
    EXPECT_FALSE(std::filesystem::is_symlink(tree.path() / "dst" / "ONE.TXT"));
    EXPECT_EQ(Read("dst/ONE.TXT"), kOne);
    EXPECT_TRUE(std::filesystem::is_symlink(tree.path() / "dst" / "SUB"));
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    const std::string& report = ws.MessageBoxes()[0].Prompt;
    EXPECT_TRUE(report.starts_with("There were errors when extracting files !")) << report;
    // By their places in the container.
    const std::string& container = app.ArchiveListings[0].ArchiveFile;
    EXPECT_NE(report.find("\r  " + container + "\\SUB\\TWO.DAT\r  " + container + "\\SUB\\DEEP\\THREE\r"), std::string::npos)
        << report;
}

// A member whose name two links of the destination have, but for their case, takes the
// place of its own link unasked, as of any link at its place: the other link, and what both
// point at, stay as they were.
TEST_F(ContainerExtractionTest, AMemberLeavesANameThatDiffersFromItsOwnOnlyInCase) {
    namespace fs = std::filesystem;
    tree.mkdir("dst");
    tree.write("elsewhere/one", "one");
    tree.write("elsewhere/two", "two");
    fs::create_symlink(tree.path() / "elsewhere/one", tree.path() / "dst/ONE.TXT");
    fs::create_symlink(tree.path() / "elsewhere/two", tree.path() / "dst/one.txt");
    Open("game.big", Big4File(kMembers));
    Select({"ONE.TXT"});
    ExtractContainerEntries(app, false);
    EXPECT_TRUE(ws.MessageBoxes().empty());
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(tree.path() / "dst/ONE.TXT")));
    EXPECT_EQ(Read("dst/ONE.TXT"), kOne);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tree.path() / "dst/one.txt")));
    EXPECT_EQ(Read("dst/one.txt"), "two");
    EXPECT_EQ(Read("elsewhere/one"), "one");
}

// A folder of the destination that becomes a link to elsewhere while a member waits for its
// answer is not written through: the member is left out, and what lies elsewhere stays.
TEST_F(ContainerExtractionTest, AFolderTurnedIntoALinkMeanwhileIsNotWrittenThrough) {
    tree.write("dst/SUB/TWO.DAT", "old");
    tree.write("elsewhere/TWO.DAT", "theirs");
    Open("game.big", Big4File(kMembers));
    Select({"SUB"});
    bool swapped = false;
    ws.OnMessageBox([this, &swapped](const ui::MessageBoxRequest&) {
        if (!std::exchange(swapped, true)) {
            std::filesystem::remove_all(tree.path() / "dst" / "SUB");
            std::filesystem::create_directory_symlink(tree.path() / "elsewhere", tree.path() / "dst" / "SUB");
        }
        return ui::mb::OK;
    });
    ExtractContainerEntries(app, false);
    EXPECT_TRUE(swapped);
    EXPECT_EQ(Read("elsewhere/TWO.DAT"), "theirs");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.path() / "elsewhere"),
                            std::filesystem::directory_iterator()),
              1);
}

// An existing destination: Cancel keeps it and extracts nothing; OK replaces it. An empty
// member leaves an existing file as it is.
TEST_F(ContainerExtractionTest, AnExistingDestinationIsAskedAbout) {
    tree.write("dst/ONE.TXT", "old");
    tree.write("dst/EMPTY", "kept");
    Open("game.big", Big4File(kMembers));
    Select({"ONE.TXT", "EMPTY"});
    ws.AnswerMessageBoxes(ui::mb::Cancel);
    ExtractContainerEntries(app, false);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "D:\\ONE.TXT exists ! Overwrite ?");
    EXPECT_EQ(Read("dst/ONE.TXT"), "old");
    EXPECT_EQ(Read("dst/EMPTY"), "kept");
    ws.AnswerMessageBoxes(ui::mb::OK);
    Select({"ONE.TXT"});
    ExtractContainerEntries(app, false);
    EXPECT_EQ(Read("dst/ONE.TXT"), kOne);
}

// A member said to run past the container's end is cut there.
TEST_F(ContainerExtractionTest, AMemberIsCutAtTheContainersEnd) {
    std::string pack = PackFile({{"LONG", "0123456789"}});
    Bytes b{pack};
    b.Set32(static_cast<size_t>(pack.size()) - 4, 1000000);  // the directory's last field: the size
    Open("cut.pak", b.b);
    Select({"LONG"});
    ExtractContainerEntries(app, false);
    // The data run from 12 to the end of the file, the directory after them included.
    EXPECT_EQ(Read("dst/LONG"), b.b.substr(12));
}

// A tape program comes out with its load address in front: n + 2 bytes.
TEST_F(ContainerExtractionTest, TapeProgramsGetTheirLoadAddress) {
    std::string tape = T64Image({{1, 0x0801, 0x0801 + 10, 100, "GAME"}}, 1, 120);
    tape.replace(100, 10, "ABCDEFGHIJ");
    Open("tape.t64", tape);
    Select({"GAME            "});
    ExtractContainerEntries(app, false);
    EXPECT_EQ(Read("dst/GAME            "), std::string("\x01\x08") + "ABCDEFGHIJ");
}

// Clearing writes zeros over the member's bytes only, after the question; No changes nothing.
TEST_F(ContainerExtractionTest, ClearingZeroesTheMemberInPlace) {
    const std::string big = Big4File(kMembers);
    Open("game.big", big);
    Select({"ONE.TXT"});
    ws.AnswerMessageBoxes(ui::mb::No);
    ExtractContainerEntries(app, true);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, app.Language.Text(538));
    EXPECT_EQ(Container("game.big"), big);

    ws.AnswerMessageBoxes(ui::mb::Yes);
    Select({"ONE.TXT"});
    ExtractContainerEntries(app, true);
    const size_t at = big.find(kOne);
    std::string expected = big;
    expected.replace(at, kOne.size(), std::string(kOne.size(), '\0'));
    EXPECT_EQ(Container("game.big"), expected);
    EXPECT_FALSE(Exists("dst/ONE.TXT"));
}

// Extracting reads the container and nothing else: it is opened for reading only.
TEST_F(ContainerExtractionTest, TheContainerIsOpenedForReading) {
    std::vector<std::pair<std::string, platform::File::Mode>> opened;
    copyWindow->Form().OpenFile = [&](std::string_view path, platform::File::Mode mode) {
        opened.emplace_back(std::string(path), mode);
        return OpenPlatformFile(path, mode);
    };
    Open("game.big", Big4File(kMembers));
    Select({"ONE.TXT"});
    ExtractContainerEntries(app, false);
    EXPECT_EQ(Read("dst/ONE.TXT"), kOne);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0].first, "S:\\game.big");
    EXPECT_EQ(opened[0].second, platform::File::Mode::Read);
}

// A member of 2 GiB to 4 GiB keeps its whole length in the work list (its low half read as
// signed would make it an empty file), and its data offset goes along in full.
TEST_F(ContainerExtractionTest, LargeMembersKeepTheirLength) {
    auto w = std::make_unique<RecordingWindow>();
    RecordingWindow* recorder = w.get();
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(w));
    std::string pack = PackFile({{"HUGE", "x"}});
    Bytes b{pack};
    b.Set32(pack.size() - 4, 0xC0000000u);
    Open("huge.pak", b.b);
    Select({"HUGE"});
    ExtractContainerEntries(app, false);
    ASSERT_EQ(recorder->Shown.size(), 1u);
    const FileOperation& op = *recorder->Shown[0];
    EXPECT_EQ(op.CopyCommand, "Extract");
    EXPECT_EQ(op.RunningCopyListLast, 1);
    EXPECT_EQ(op.RunningCopyList[0].Source, "S:\\huge.pak");
    EXPECT_EQ(op.RunningCopyList[0].Target, "D:\\HUGE");
    EXPECT_EQ(op.RunningCopyList[0].Size, 3221225472.0);
    EXPECT_EQ(op.RunningCopyList[1].Size, 12);
    EXPECT_FALSE(Exists("dst/HUGE"));
}

// A file copied onto a member of a container shown on the other side is written over that
// member's bytes only: the members after it keep theirs, and a file longer than the member
// is refused.
TEST_F(ContainerExtractionTest, CopyOntoAMemberStaysInsideIt) {
    ShowOnRight("game.big", Big4File(kMembers));
    const std::string before = Container("game.big");
    ws.AnswerMessageBoxes(ui::mb::Yes);

    CopyOnto("ONE.TXT", std::string(kOne.size() + 1, 'z'));
    EXPECT_TRUE(Container("game.big") == before) << "the container was changed";
    EXPECT_EQ(ws.MessageTexts().front(), "ONE.TXT" + app.Language.Text(490) + " " + std::to_string(kOne.size()));

    CopyOnto("ONE.TXT", std::string(kOne.size(), 'z'));
    std::string expected = before;
    const size_t at = expected.find(kOne);
    expected.replace(at, kOne.size(), std::string(kOne.size(), 'z'));
    EXPECT_TRUE(Container("game.big") == expected) << "more than the member was written";
}

// A file shorter than the member cannot make the member its own length: the user is asked,
// with the bytes of the old member that stay; No leaves the container as it was, Yes writes
// the file over the member's first bytes and keeps the rest.
TEST_F(ContainerExtractionTest, AShorterFileIsAskedAboutFirst) {
    ShowOnRight("game.big", Big4File(kMembers));
    const std::string before = Container("game.big");
    const std::string question = "ONE.TXT is shorter than the member: the member keeps its length, and its last " +
                                 std::to_string(kOne.size() - 100) + " bytes stay as they are\rCopy it all the same ?";
    ws.AnswerMessageBoxes(ui::mb::No);
    CopyOnto("ONE.TXT", std::string(100, 's'));
    EXPECT_TRUE(Container("game.big") == before) << "the container was changed";
    ASSERT_EQ(ws.MessageTexts(), std::vector<std::string>{question});

    ws.AnswerMessageBoxes(ui::mb::Yes);
    CopyOnto("ONE.TXT", std::string(100, 's'));
    std::string expected = before;
    expected.replace(before.find(kOne), 100, std::string(100, 's'));
    EXPECT_TRUE(Container("game.big") == expected) << "not the file over the member's first bytes";
    EXPECT_EQ(ws.MessageTexts()[1], question);
}

// A member written in place is read back before the command says nothing more: where the
// disk stored a byte of it otherwise without a word, the copy onto it and its clearing each
// name the member.
TEST_F(ContainerExtractionTest, AMemberIsReadBackAfterItIsWritten) {
    const std::string big = Big4File(kMembers);
    copyWindow->Form().OpenFile = FaultyOpener([&big](std::string_view path) {
        Faults f;
        if (path == "S:\\game.big") f.ChangedAt = static_cast<int64_t>(big.find(kOne)) + 10;
        return f;
    });
    const std::string named =
        "Read back from S:\\game.big, not as written:\rONE.TXT: its bytes read back other than they were written";
    ws.AnswerMessageBoxes(ui::mb::Yes);
    ShowOnRight("game.big", big);
    CopyOnto("ONE.TXT", std::string(kOne.size(), 'z'));
    EXPECT_EQ(ws.MessageTexts().back(), named);

    Open("game.big", big);
    Select({"ONE.TXT"});
    ExtractContainerEntries(app, true);
    EXPECT_EQ(ws.MessageTexts().back(), named);
}

// A damaged container whose member's bytes are the member's own directory entry: the copy
// writes over the entry, and read back through the reader the member is no longer there;
// the message says so, and the listing shows what the container holds now.
TEST_F(ContainerExtractionTest, AMemberNoLongerListedAfterTheWriteIsNamed) {
    Bytes pack{PackFile({{"A", std::string(64, 'a')}, {"B", "b"}})};
    const uint32_t directory = 12 + 64 + 1;
    pack.Set32(directory + 56, directory);
    ws.AnswerMessageBoxes(ui::mb::Yes);
    ShowOnRight("game.pak", pack.b);
    CopyOnto("A", std::string(64, 'z'));
    EXPECT_EQ(ws.MessageTexts().back(), "Read back from S:\\game.pak, not as written:\rA is no longer listed at its place");
    std::vector<std::string> listed;
    for (int32_t i = 0; i <= app.Sides[1].LastEntry; ++i) listed.push_back(app.Sides[1].DirEntries[static_cast<size_t>(i)].Name);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "A"), 0);
}

// A write onto a member that fails or stops part-way leaves the member's old bytes and says
// so in the results, as every operation shows them; where the old bytes cannot be written
// back either, the member is named as damaged at once. The faults are real where the machine
// makes them: an immutable container (root passes every permission) and a file-size limit
// that cuts the write off; a disk that goes away and a skip stand in through the opener.
TEST_F(ContainerExtractionTest, AFailedWriteOntoAMemberLeavesItsOldBytesOrSaysItIsDamaged) {
    const std::string old = Pattern(300000, 'a');
    const std::string fresh = Pattern(300000, 'n');
    const std::string big = Big4File({{"BIG.DAT", old}, {"NEXT.DAT", kTwo}});
    const auto at = static_cast<int64_t>(big.find(old));
    const std::string hostFile = tree.str() + "/src/game.big";
    const auto locked = [&](bool on) {
        return std::system(("chattr " + std::string(on ? "+i" : "-i") + " '" + hostFile + "' 2>/dev/null").c_str()) == 0;
    };
    struct Case {
        const char* What;
        std::function<bool()> Arrange;  // false: the machine cannot make the fault
        std::function<void()> During;   // around the command, with its undoing after
        Faults Container, Source;
        std::string Line;     // the result line of the write
        std::string Damaged;  // the message that names the member; "" its old bytes kept
        int64_t NewBytes = 0; // what the container holds of the file afterwards
    };
    const std::string copy = "D:\\BIG.DAT: ";
    Faults goneAway;
    goneAway.StoringWrites = 2;
    Faults skipped;
    skipped.OnRead = [this](int64_t position) {
        if (position >= 131072) app.SkipCurrent = kTrue;
    };
    rlimit unlimited{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    const std::vector<Case> cases = {
        {"immutable", [&] { return ::geteuid() == 0 && locked(true); }, nullptr, {}, {},
         copy + "Could not open destination file S:\\game.big", "", 0},
        {"a file-size limit half-way", [] { return true; },
         [&] {
             rlimit limit = unlimited;
             limit.rlim_cur = static_cast<rlim_t>(at + 144673);
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         {}, {}, copy + "Could not write to destination file S:\\game.big (BIG.DAT keeps its old bytes)", "", 0},
        {"skipped half-way", [] { return true; }, nullptr, {}, skipped, "D:\\BIG.DAT" + app.Language.Text(52), "", 0},
        {"a disk gone away", [] { return true; }, nullptr, goneAway, {},
         copy + "Could not write to destination file S:\\game.big",
         "BIG.DAT inside S:\\game.big is damaged: the write of D:\\BIG.DAT ended part-way, and the member's old bytes "
         "could not be written back: part of it is new, the rest old",
         131072},
    };
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    app.Opt.Chunk = 65536;
    app.ListWidthChars = 1000;
    std::vector<std::string> listed;
    view->On.ShowOutputList = [&listed](const std::vector<std::string>& lines) { listed = lines; };
    ws.OnMessageBox([](const ui::MessageBoxRequest& box) {
        return (box.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ShowOnRight("game.big", big);
        const Faults container = c.Container, source = c.Source;
        copyWindow->Form().OpenFile = FaultyOpener([&](std::string_view path) {
            return path == "S:\\game.big" ? container : path == "D:\\BIG.DAT" ? source : Faults{};
        });
        if (!c.Arrange()) {
            std::cout << "[  SKIPPED ] " << c.What << ": the machine cannot make the fault here\n";
            continue;
        }
        const size_t told = ws.MessageTexts().size();
        listed.clear();
        tree.write("dst/BIG.DAT", fresh);
        Show(0, "D:\\");
        Select({"BIG.DAT"});
        if (c.During) c.During();
        CopyToISOCommand(app);
        ::setrlimit(RLIMIT_FSIZE, &unlimited);
        locked(false);
        std::string expected = big;
        expected.replace(static_cast<size_t>(at), static_cast<size_t>(c.NewBytes), fresh.substr(0, static_cast<size_t>(c.NewBytes)));
        EXPECT_TRUE(Container("game.big") == expected) << "the member holds other bytes than it should";
        std::vector<std::string> messages = ws.MessageTexts();
        messages.erase(messages.begin(), messages.begin() + static_cast<std::ptrdiff_t>(told));
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), app.Language.Text(491) + "S:\\game.big");
        EXPECT_EQ(std::count(messages.begin(), messages.end(), c.Damaged), c.Damaged.empty() ? 0 : 1);
        EXPECT_TRUE(messages.back().ends_with("(1 items !)")) << messages.back();
        EXPECT_NE(std::find(listed.begin(), listed.end(), c.Line), listed.end()) << ::testing::PrintToString(listed);
    }
    std::signal(SIGXFSZ, signal);
}

}  // namespace
}  // namespace zarvik::test

// The walks of copy and move: a folder is known by its identity, whatever path reaches it, so
// that a copy or move into itself is refused before anything is made, also where a folder of
// the tree is mounted elsewhere (mounts are made in a child process with a mount namespace of
// its own); what the walk listed is opened through its parent, never through a link that has
// taken its place since.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fileops/start_operation.h"
#include "operation_fixture.h"
#include "shared/into_itself.h"
#include "support/hang_guard.h"
#include "support/mount_namespace.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class WalkTest : public CommandTest {
protected:
    // In a mount namespace of the test's own: a tmpfs of `size` on t/dst, one drive letter S:
    // over t and both, the rows of `left` selected and S:\dst on the other side.
    void OnTwoFileSystems(const fs::path& t, const char* size, const std::string& left,
                          std::initializer_list<std::string> rows) {
        ASSERT_EQ(::mount("tmpfs", (t / "dst").c_str(), "tmpfs", 0, size), 0) << std::strerror(errno);
        platform::SetDriveMap("C=/;S=" + t.string());
        ShowBoth(left, "S:\\dst");
        Select(rows);
    }
};

// A folder moved or copied into itself: into a bind mount of its own subfolder (on one drive
// the rename fails there and the move would copy; to another drive letter the copy runs in
// the progress window), and into its own subfolder on one file system, where the rename
// itself refuses. Each is refused with the program's message, and the source stays whole.
TEST_F(WalkTest, AFolderIsNeverCopiedOrMovedIntoItself) {
    struct Case {
        const char* Name;
        bool Move;
        bool Bind;            // t/b is a bind mount of t/src/sub
        const char* Drives;   // the drive map, "@" for the test's folder
        const char* Other;    // the other side's folder
    };
    const Case cases[] = {
        {"copy into a bind mount of its subfolder", false, true, "S=@/t", "S:\\b"},
        {"move on one drive into a bind mount of its subfolder", true, true, "S=@/t", "S:\\b"},
        {"move to another drive letter over a bind mount of its subfolder", true, true, "S=@/t;D=@/t/b", "D:\\"},
        {"move on one drive into its subfolder", true, false, "S=@/t", "S:\\src\\sub"},
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(tree.path() / "t");
        tree.write("t/src/f", "data");
        tree.write("t/src/sub/g", "more");
        tree.mkdir("t/b");
        const auto before = Holding(tree.path() / "t/src");
        std::string drives = std::string("C=/;") + c.Drives;
        for (size_t at = drives.find('@'); at != std::string::npos; at = drives.find('@')) drives.replace(at, 1, tree.str());
        const auto run = [&] {
            HangGuard guard;
            if (c.Bind) {
                ASSERT_EQ(::mount((tree.path() / "t/src/sub").c_str(), (tree.path() / "t/b").c_str(), nullptr, MS_BIND,
                                  nullptr),
                          0)
                    << std::strerror(errno);
            }
            platform::SetDriveMap(drives);
            const size_t shown = ws.MessageBoxes().size();
            requester.Asked.clear();
            ShowBoth("S:\\", c.Other);
            Select({"src"});
            if (c.Move) {
                InternalMove(app);
            } else {
                InternalCopy(app);
            }
            ASSERT_GT(ws.MessageBoxes().size(), shown);
            EXPECT_EQ(ws.MessageBoxes()[shown].Prompt, kTextIntoItself);
            EXPECT_TRUE(requester.Asked.empty()) << requester.Asked[0];  // no error question
            EXPECT_EQ(Holding(tree.path() / "t/src"), before);
        };
        // A run that goes wrong ends only its child; one without a mount needs none.
        const auto status = c.Bind ? InOwnMountNamespace(run) : (run(), std::optional(0));
        if (!status) {
            skipped.push_back(c.Name);
            continue;
        }
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(Holding(tree.path() / "t/src"), before);
        EXPECT_TRUE(fs::is_empty(tree.path() / "t/b"));
    }
    if (!skipped.empty()) GTEST_SKIP() << "no mount namespace of its own here: " << skipped.size() << " cases not tried";
}

// A folder of the selection swapped for a link to a folder outside it after the list was
// made, at the copy's first event or as the walk enters it: a copy and a move across drive
// letters never follow it. The folder (or the first entry the walk meets below the link) is
// named in the report; nothing outside the selection lands in the target, what lies outside
// stays as it was, and every entry of the source is where it was, or copied whole.
TEST_F(WalkTest, AFolderSwappedForALinkIsNamedAndNeverFollowed) {
    enum class Moment { FirstEvent, EnteringSub };
    struct Case {
        const char* Name;
        bool Move;
        Moment When;
        const char* Named;  // the entry named as changed
    };
    const Case cases[] = {
        {"copy, swapped at its first event", false, Moment::FirstEvent, "S:\\src\\sub"},
        {"copy, swapped as the walk enters src\\sub", false, Moment::EnteringSub, "S:\\src\\sub\\deeper"},
        {"move, swapped at its first event", true, Moment::FirstEvent, "S:\\src\\sub"},
        {"move, swapped as the walk enters src\\sub", true, Moment::EnteringSub, "S:\\src\\sub\\deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(tree.path() / "t");
        tree.write("t/src/f", "data");
        tree.write("t/src/sub/g", "more");
        tree.write("t/src/sub/deeper/h", "deep");
        // Behind the link stand the tree's names: following it would pass for a copy.
        tree.write("t/outside/g", "secret");
        tree.write("t/outside/deeper/h", "secret");
        tree.mkdir("t/dst");
        const auto before = Holding(tree.path() / "t/src");
        const auto outside = Holding(tree.path() / "t/outside");
        platform::SetDriveMap("C=/;S=" + tree.str() + "/t;D=" + tree.str() + "/t/dst");
        ShowBoth("S:\\", "D:\\");
        Select({"src"});
        bool swapped = false;
        ws.OnDoEvents([&] {
            if (swapped || app.RunningOperation == nullptr) return;
            if (c.When == Moment::EnteringSub && !progress->Form().LabelCopy[0].Caption().starts_with("S:\\src\\sub\\"))
                return;
            swapped = true;
            fs::rename(tree.path() / "t/src/sub", tree.path() / "t/aside");
            fs::create_directory_symlink(tree.path() / "t/outside", tree.path() / "t/src/sub");
        });
        if (c.Move) {
            InternalMove(app);
        } else {
            InternalCopy(app);
        }
        ws.OnDoEvents(nullptr);
        ASSERT_TRUE(swapped);
        EXPECT_EQ(StateOf(c.Named), kStateChangedKind);
        EXPECT_EQ(Holding(tree.path() / "t/outside"), outside);
        const auto copied = Holding(tree.path() / "t/dst/src");
        for (const auto& [name, held] : copied) {
            EXPECT_TRUE(before.contains(name) && before.at(name) == held) << name << " holds " << held;
        }
        // The swap undone (a move may have taken the link, and the folder it left empty).
        fs::remove(tree.path() / "t/src/sub");
        fs::create_directories(tree.path() / "t/src");
        fs::rename(tree.path() / "t/aside", tree.path() / "t/src/sub");
        auto held = Holding(tree.path() / "t/src");
        if (c.Move) held.insert(copied.begin(), copied.end());
        EXPECT_EQ(held, before);
    }
}

// A tree that grows while it is counted (each folder the count is about to enter gets a folder
// below it meanwhile, 300 in all, each below where the walk stands) is walked as each folder
// was when it was read: the count ends, and the copy and the move take the whole tree it
// listed, the grown chain with it.
TEST_F(WalkTest, ATreeThatGrowsWhileItIsCountedIsTakenAsItWasRead) {
    const fs::path t = tree.path() / "t";
    constexpr size_t kGrown = 300;
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        tree.write("t/src/f", "data");
        tree.write("t/src/sub/g", "more");
        tree.mkdir("t/dst");
        platform::SetDriveMap("C=/;S=" + t.string() + ";D=" + (t / "dst").string());
        ShowBoth("S:\\", "D:\\");
        Select({"src"});
        std::string grown = (t / "src/sub").string();
        size_t chain = 0;
        ws.OnDoEvents([&] {
            if (app.RunningOperation != nullptr || chain == kGrown) return;
            grown += "/n";
            ASSERT_EQ(::mkdir(grown.c_str(), 0777), 0) << std::strerror(errno);
            ++chain;
        });
        {
            HangGuard guard;
            if (move) {
                InternalMove(app);
            } else {
                InternalCopy(app);
            }
        }
        ws.OnDoEvents(nullptr);
        EXPECT_EQ(chain, kGrown);
        EXPECT_TRUE(Results().empty()) << ::testing::PrintToString(listed);
        EXPECT_EQ(FolderChainDepth(t / "dst/src/sub", "n"), kGrown);
        EXPECT_EQ(FileText(t / "dst/src/f"), "data");
        EXPECT_EQ(FileText(t / "dst/src/sub/g"), "more");
        EXPECT_EQ(FolderChainDepth(t / "src/sub", "n"), move ? 0 : kGrown);
        EXPECT_EQ(fs::exists(t / "src"), !move);
        fs::remove_all(t);
    }
}

// A move on one drive letter that spans two file systems copies the folder as the walk reads
// it and then removes it. A tree that grows while it is copied (each folder the copy is about
// to enter gets a folder below it meanwhile, 300 in all) is taken as each folder was when it
// was read: the move ends with the grown chain moved too. An abort asked for in the middle of
// the chain stops the move of the row, which stays where it was, nothing of it at the target.
// The other file system is mounted in a mount namespace of the test's own.
TEST_F(WalkTest, AMoveAcrossFileSystemsTakesATreeThatGrowsAsItWasRead) {
    const fs::path t = tree.path() / "t";
    constexpr size_t kGrown = 300;
    constexpr size_t kAbortAt = 100;
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted in the middle" : "grown to its end");
        fs::remove_all(t);
        tree.write("t/src/f", "data");
        tree.write("t/src/sub/g", "more");
        tree.mkdir("t/dst");
        const auto status = InOwnMountNamespace([&] {
            HangGuard guard;
            OnTwoFileSystems(t, "size=4m", "S:\\", {"src"});
            std::string grown = (t / "src/sub").string();
            size_t chain = 0;
            ws.OnDoEvents([&] {
                if (!fs::exists(t / "dst/src") || chain == kGrown) return;
                if (abort && chain == kAbortAt) {
                    app.UserAbort = kTrue;
                    return;
                }
                grown += "/n";
                ASSERT_EQ(::mkdir(grown.c_str(), 0777), 0) << std::strerror(errno);
                ++chain;
            });
            InternalMove(app);
            ws.OnDoEvents(nullptr);
            if (abort) {
                EXPECT_EQ(chain, kAbortAt);
                EXPECT_TRUE(fs::is_empty(t / "dst"));
                EXPECT_EQ(FileText(t / "src/f"), "data");
                EXPECT_EQ(FileText(t / "src/sub/g"), "more");
                EXPECT_EQ(FolderChainDepth(t / "src/sub", "n"), kAbortAt);
            } else {
                EXPECT_EQ(chain, kGrown);
                EXPECT_TRUE(Results().empty()) << ::testing::PrintToString(listed);
                EXPECT_FALSE(fs::exists(t / "src"));
                EXPECT_EQ(FileText(t / "dst/src/f"), "data");
                EXPECT_EQ(FileText(t / "dst/src/sub/g"), "more");
                EXPECT_EQ(FolderChainDepth(t / "dst/src/sub", "n"), kGrown);
            }
        });
        if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
        EXPECT_EQ(*status, 0);
    }
}

// A chain 3,000 folders deep, a file in each, moved on one drive letter that spans two file
// systems: copied whole as the walk reads it and removed from the source, nothing named.
TEST_F(WalkTest, AMoveAcrossFileSystemsMovesAChainThreeThousandDeepWhole) {
    constexpr size_t kChainDepth = 3000;
    const fs::path t = tree.path() / "t";
    MakeFolderChain(t / "src/chain", "n", kChainDepth, "f");
    tree.mkdir("t/dst");
    const auto status = InOwnMountNamespace([&] {
        HangGuard guard;
        OnTwoFileSystems(t, "size=64m", "S:\\src", {"chain"});
        InternalMove(app);
        EXPECT_TRUE(Results().empty()) << ::testing::PrintToString(listed);
        EXPECT_FALSE(fs::exists(t / "src/chain"));
        EXPECT_EQ(FilesInChain(t / "dst/chain", "n", "f"), kChainDepth);
        RemoveFolderChain(t / "dst/chain", "n");
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: no second file system to move to";
    EXPECT_EQ(*status, 0);
    if (fs::exists(t / "src/chain")) RemoveFolderChain(t / "src/chain", "n");
}

// With short names on, the selected rows are named by their short names: these find their
// entries through the folder the rows lie in, as the paths do.
TEST_F(WalkTest, RowsNamedByTheirShortNamesAreFound) {
    tree.write("src/Long File Name.txt", "file");
    tree.mkdir("src/Long Folder Name");
    fs::create_symlink("Long File Name.txt", tree.path() / "src/Long Link Name");
    app.Opt.UseDOS83Names = 1;
    ShowBoth();
    Select({"Long File Name.txt", "Long Folder Name", "Long Link Name"});
    InternalCopy(app);
    EXPECT_EQ(LastRun().RunningCopyListLast, 2);
    for (int32_t i = 0; i <= LastRun().RunningCopyListLast; ++i) {
        const CopyListEntry& e = LastRun().RunningCopyList[static_cast<size_t>(i)];
        EXPECT_EQ(e.State, 0) << e.Source;
    }
    EXPECT_EQ(Holding(tree.path() / "dst").size(), 3u);
}

}  // namespace
}  // namespace zarvik::test

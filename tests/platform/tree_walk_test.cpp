#include "platform/tree_walk.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_state.h"
#include "platform_fixture.h"
#include "support/mount_namespace.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"

namespace zarvik::platform {
namespace {

namespace fs = std::filesystem;
using test::MappedTempDir;
using test::OpenDescriptors;

constexpr size_t kDeepChain = 3000;

// Records what a walk shows, and lets a test act at each folder.
struct Recorder : TreeVisitor {
    std::vector<std::string> In;
    std::vector<std::string> Out;
    std::vector<std::string> Files;
    std::vector<WalkMiss> Misses;
    size_t MostDescriptors = 0;
    std::function<void(const WalkFolder&)> AtFolder;
    std::function<void(const WalkFolder&, const WalkFolder&, const WalkEntry&)> OnLeft;

    WalkStep Entered(const WalkFolder& folder, std::vector<WalkEntry>& entries) override {
        In.emplace_back(folder.Path);
        for (const WalkEntry& e : entries) {
            if (!e.IsDirectory) Files.push_back(std::string(folder.Path) + "\\" + e.Name);
        }
        MostDescriptors = std::max(MostDescriptors, OpenDescriptors());
        if (AtFolder) AtFolder(folder);
        return WalkStep::Below;
    }
    void Left(const WalkFolder& folder, const WalkFolder& parent, const WalkEntry& entry) override {
        Out.emplace_back(folder.Path);
        if (OnLeft) OnLeft(folder, parent, entry);
    }
    void Missed(const WalkMiss& miss, const WalkFolder&, const WalkEntry&) override { Misses.push_back(miss); }
};

class TreeWalkTest : public MappedTempDir {};

// A chain 3,000 folders deep, a file in each: walked whole, each folder entered and left once
// in walk order, with a few descriptors open at most; a visitor that removes each file
// and each folder as it is left (its parent open again, found by ".." where it was let go)
// leaves nothing of the chain.
TEST_F(TreeWalkTest, AChainOfThreeThousandFoldersIsWalkedWholeWithFewDescriptors) {
    test::MakeFolderChain(dir.path() / "top", "n", kDeepChain, "f");
    const size_t before = OpenDescriptors();
    Recorder seen;
    seen.OnLeft = [](const WalkFolder& folder, const WalkFolder& parent, const WalkEntry& entry) {
        ASSERT_EQ(::unlinkat(folder.Fd, "f", 0), 0) << folder.Path;
        ASSERT_EQ(::unlinkat(parent.Fd, entry.Host.c_str(), AT_REMOVEDIR), 0) << folder.Path << std::strerror(errno);
    };
    TreeWalk walk(seen);
    const std::string top = T("top\\n");
    ASSERT_TRUE(walk.Run({.Path = top}));
    EXPECT_FALSE(walk.Ended());
    EXPECT_TRUE(walk.Missed().empty());
    ASSERT_EQ(seen.In.size(), kDeepChain);
    ASSERT_EQ(seen.Files.size(), kDeepChain);
    std::string deepest = top;
    for (size_t i = 1; i < kDeepChain; ++i) deepest += "\\n";
    EXPECT_EQ(seen.In.back(), deepest);
    EXPECT_EQ(seen.Out.front(), deepest);
    EXPECT_EQ(seen.Out.back(), top);
    EXPECT_LE(seen.MostDescriptors, before + kHeldFolders + 4);
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_TRUE(fs::is_empty(dir.path() / "top"));
}

// A visitor that leaves folders without their descriptors: the walk climbs back only to the
// folders let go on a deep way down that still have subfolders to enter, and every branch is
// walked whole, with no descriptor left open.
TEST_F(TreeWalkTest, AVisitorThatLeavesWithoutFoldersHasEveryBranchWalked) {
    struct Counting : Recorder {
        bool LeftUsesFolders() const override { return false; }
    };
    constexpr size_t kBranch = 3 * kHeldFolders;
    const fs::path top = dir.path() / "top";
    // Branches at the top, just below it, and deep down the first chain: each is left behind
    // while the walk is far below it, whichever the system lists first.
    const fs::path deep = test::MakeFolderChain(top / "a", "n", kBranch, "f");
    test::MakeFolderChain(top / "a", "s", kBranch, "f");
    test::MakeFolderChain(top / "b", "n", kBranch, "f");
    fs::path middle = top / "a";
    for (size_t i = 0; i < kBranch / 2; ++i) middle /= "n";
    test::MakeFolderChain(middle, "t", kBranch, "f");
    ASSERT_TRUE(fs::is_directory(deep));
    const size_t before = OpenDescriptors();
    Counting seen;
    TreeWalk walk(seen);
    ASSERT_TRUE(walk.Run({.Path = T("top")}));
    EXPECT_FALSE(walk.Ended());
    EXPECT_TRUE(walk.Missed().empty());
    const size_t folders = 1 + 2 + 4 * kBranch;
    EXPECT_EQ(seen.In.size(), folders);
    EXPECT_EQ(seen.Out.size(), folders);
    EXPECT_EQ(seen.Files.size(), 4 * kBranch);
    EXPECT_LE(seen.MostDescriptors, before + kHeldFolders + 4);
    EXPECT_EQ(OpenDescriptors(), before);
}

// A bind mount that shows the top again inside the tree: the folder that leads back up is named
// as a loop and not entered, the walk ends, and the rest of the tree is walked. The mount is
// made by a child in a mount namespace of its own.
TEST_F(TreeWalkTest, AFolderTheWalkIsAlreadyInIsALoopNamedAndNotEntered) {
    dir.write("top/a/file", "x");
    dir.mkdir("top/a/loop");
    dir.write("top/b/file", "y");
    const auto status = test::InOwnMountNamespace([&] {
        ASSERT_EQ(::mount((dir.path() / "top").c_str(), (dir.path() / "top/a/loop").c_str(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
        Recorder seen;
        TreeWalk walk(seen);
        ASSERT_TRUE(walk.Run({.Path = T("top")}));
        EXPECT_FALSE(walk.Ended());
        ASSERT_EQ(walk.Missed().size(), 1u);
        EXPECT_EQ(walk.Missed()[0].Path, T("top\\a\\loop"));
        EXPECT_EQ(walk.Missed()[0].Why, WalkMissReason::Loop);
        ASSERT_EQ(seen.Misses.size(), 1u);
        EXPECT_EQ(seen.In.size(), 3u);  // top, a, b
        EXPECT_EQ(seen.Files.size(), 2u);
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here";
    EXPECT_EQ(*status, 0);
}

// A tree that grows while it is walked: a hook adds 300 folders below a folder not read yet
// (seen, as they stand when it is read) and one beside the folder being read (not seen: its
// folder was read before). The walk ends, and a stop asked for ends it at once.
TEST_F(TreeWalkTest, ATreeThatGrowsUnderTheWalkIsWalkedAsEachFolderWasRead) {
    dir.mkdir("top/grow/later");
    dir.mkdir("top/z");
    Recorder seen;
    seen.AtFolder = [&](const WalkFolder& folder) {
        if (!folder.Path.ends_with("\\grow")) return;
        test::MakeFolderChain(dir.path() / "top/grow/later", "g", 300);
        ASSERT_EQ(::mkdirat(folder.Fd, "beside", 0755), 0);
    };
    TreeWalk walk(seen);
    ASSERT_TRUE(walk.Run({.Path = T("top")}));
    EXPECT_FALSE(walk.Ended());
    EXPECT_EQ(seen.In.size(), 4u + 300u);  // top, grow, later, z and the chain
    EXPECT_EQ(std::count_if(seen.In.begin(), seen.In.end(), [](const std::string& p) { return p.ends_with("\\beside"); }), 0);

    struct Stopper : Recorder {
        size_t AskedAt = 0;
        bool Stop(std::string_view) override { return ++AskedAt > 50; }
    } stopped;
    TreeWalk again(stopped);
    ASSERT_TRUE(again.Run({.Path = T("top")}));
    EXPECT_TRUE(again.Ended());
    EXPECT_EQ(stopped.In.size(), 50u);
}

// What the walk does not enter is named once, with why: a folder swapped for a link after its
// folder was read. A link to a folder is an entry of its own, never followed, and a top that
// is a link is refused where the walk takes its top as an entry of a list.
TEST_F(TreeWalkTest, FoldersNotEnteredAreNamedWithWhy) {
    dir.write("top/sub/file", "x");
    dir.write("elsewhere/secret", "s");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "top/link");
    dir.mkdir("top/swapped");
    Recorder seen;
    seen.AtFolder = [&](const WalkFolder& folder) {
        if (folder.Depth != 0) return;
        fs::remove(dir.path() / "top/swapped");
        fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "top/swapped");
    };
    TreeWalk walk(seen);
    ASSERT_TRUE(walk.Run({.Path = T("top")}));
    ASSERT_EQ(walk.Missed().size(), 1u);
    EXPECT_EQ(walk.Missed()[0].Path, T("top\\swapped"));
    EXPECT_EQ(walk.Missed()[0].Why, WalkMissReason::ChangedKind);
    EXPECT_EQ(seen.Files, std::vector<std::string>({T("top\\link"), T("top\\sub\\file")}))
        << "the link is a file of the walk, never entered";

    // A top that is a link is refused where the walk takes it as an entry.
    Recorder none;
    TreeWalk refused(none);
    errno = 0;
    EXPECT_FALSE(refused.Run({.Path = T("top\\link"), .RefuseLink = true}));
    EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << std::strerror(errno);
    EXPECT_TRUE(none.In.empty());
}

// A folder of many entries (its looks shared out among threads) is read as a look at each in
// turn reads it: every entry in the order the system lists them, each with its own kind, size,
// permission and identity; a folder of a few entries beside it the same.
TEST_F(TreeWalkTest, TheEntriesOfALargeFolderAreReadAsALookAtEachGivesThem) {
    for (const size_t count : {size_t{5}, size_t{300}}) {
        SCOPED_TRACE(count);
        const fs::path folder = dir.path() / ("top" + std::to_string(count));
        for (size_t i = 0; i < count; ++i) {
            const std::string name = "e" + std::to_string(i);
            if (i % 11 == 3) {
                fs::create_symlink("e0", folder / name);
            } else if (i % 13 == 5) {
                fs::create_directories(folder / name);
            } else if (i % 17 == 6) {
                ASSERT_EQ(::mkfifo((folder / name).c_str(), 0644), 0);
            } else {
                dir.write(fs::relative(folder / name, dir.path()).string(), std::string(i, 'x'));
                if (i % 7 == 1) {
                    ASSERT_EQ(::chmod((folder / name).c_str(), 0444), 0);
                }
            }
        }
        struct Keeper : TreeVisitor {
            std::vector<WalkEntry> Top;
            WalkStep Entered(const WalkFolder& f, std::vector<WalkEntry>& entries) override {
                if (f.Depth == 0) Top = entries;
                return WalkStep::NotBelow;
            }
        } kept;
        TreeWalk walk(kept);
        ASSERT_TRUE(walk.Run({.Path = T("top" + std::to_string(count))}));
        std::vector<std::string> listed;
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EachNameIn(fd, [&](const char* name, unsigned char) { listed.emplace_back(name); });
        ::close(fd);
        ASSERT_EQ(kept.Top.size(), listed.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            const WalkEntry& e = kept.Top[i];
            SCOPED_TRACE(listed[i]);
            ASSERT_EQ(e.Host, listed[i]);
            struct stat st;
            ASSERT_EQ(::lstat((folder / listed[i]).c_str(), &st), 0);
            EXPECT_EQ(e.IsDirectory, S_ISDIR(st.st_mode));
            if (e.IsDirectory) {
                continue;  // a folder is taken by its kind, not looked at
            }
            EXPECT_EQ(e.Link, S_ISLNK(st.st_mode));
            EXPECT_EQ(e.Special, S_ISFIFO(st.st_mode));
            EXPECT_EQ(e.ReadOnly, !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0);
            EXPECT_EQ(e.Size, static_cast<uint64_t>(st.st_size));
            EXPECT_EQ(e.Id, IdFromStat(st));
            EXPECT_EQ(e.Mode, static_cast<uint32_t>(st.st_mode));
        }
    }
}

// A folder its owner may read but not search lists names that cannot be looked at: the walk
// names the folder with why instead of passing over what it holds, and a visitor that opens
// such a folder to its owner (as a delete does) walks it whole.
TEST_F(TreeWalkTest, AFolderWhoseEntriesCannotBeLookedAtIsNamedNotPassedOver) {
    dir.write("top/closed/f", "x");
    // Many entries besides it, so that their looks are shared out: none is passed over.
    std::vector<std::string> everyFile = {T("top\\closed\\f"), T("top\\open\\g")};
    for (int i = 0; i < 200; ++i) {
        dir.write("top/closed/m" + std::to_string(i), "m");
        everyFile.push_back(T("top\\closed\\m" + std::to_string(i)));
    }
    std::sort(everyFile.begin(), everyFile.end());
    dir.write("top/open/g", "y");
    struct Opener : Recorder {
        bool Refused(const WalkFolder& parent, const WalkEntry& entry, int) override {
            return OpenFolderToOwner(parent.Fd, entry.Host.c_str()).has_value();
        }
    };
    const auto run = test::RunAsOrdinaryUser({dir.path()}, [&] {
        for (const unsigned mode : {0644u, 0444u}) {
            SCOPED_TRACE(testing::Message() << "folder mode " << std::oct << mode);
            ASSERT_EQ(::chmod((dir.path() / "top/closed").c_str(), mode), 0);
            Recorder seen;
            TreeWalk walk(seen);
            ASSERT_TRUE(walk.Run({.Path = T("top")}));
            ASSERT_EQ(walk.Missed().size(), 1u);
            EXPECT_EQ(walk.Missed()[0].Path, T("top\\closed"));
            EXPECT_EQ(walk.Missed()[0].Why, WalkMissReason::NotOpened);
            EXPECT_EQ(walk.Missed()[0].Error, EACCES);
            EXPECT_EQ(seen.Files, std::vector<std::string>({T("top\\open\\g")}));

            Opener opener;
            TreeWalk whole(opener);
            ASSERT_TRUE(whole.Run({.Path = T("top")}));
            EXPECT_TRUE(whole.Missed().empty());
            std::sort(opener.Files.begin(), opener.Files.end());
            EXPECT_EQ(opener.Files, everyFile);
        }
        ::chmod((dir.path() / "top/closed").c_str(), 0755);
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// The way down to the folders of a list: going from the deepest folder of a 3,000-deep chain
// up to the top one folder at a time (as a delete goes through its list) opens each once, keeps
// a few descriptors, and a folder let go that was swapped meanwhile is not taken.
TEST_F(TreeWalkTest, AFolderWayKeepsFewDescriptorsAndTakesNoSwappedFolder) {
    test::MakeFolderChain(dir.path() / "top", "n", kDeepChain, "f");
    const size_t before = OpenDescriptors();
    std::vector<std::string> folders{T("top")};
    for (size_t i = 0; i < kDeepChain; ++i) folders.push_back(folders.back() + "\\n");
    {
        FolderWay way;
        ASSERT_TRUE(way.Start(T("top")));
        size_t most = 0;
        for (size_t i = folders.size(); i-- > 0;) {
            const int fd = way.Reach(folders[i]);
            ASSERT_GE(fd, 0) << i << std::strerror(errno);
            struct stat st;
            ASSERT_EQ(::fstatat(fd, "f", &st, AT_SYMLINK_NOFOLLOW), i == 0 ? -1 : 0) << i;
            if (i % 500 == 0) most = std::max(most, OpenDescriptors());
        }
        EXPECT_LE(most, before + kHeldFolders + 3);
        // The other way, and a spelling in another case; the host path follows as the host
        // names each folder.
        const auto hostOf = [&](size_t depth) {
            std::string host = dir.str() + "/top";
            for (size_t i = 0; i < depth; ++i) host += "/n";
            return host;
        };
        ASSERT_GE(way.Reach(folders[2000]), 0);
        EXPECT_EQ(way.Host(), hostOf(2000));
        std::string upper = folders[10];
        upper.back() = 'N';
        ASSERT_GE(way.Reach(upper), 0);
        EXPECT_EQ(way.Host(), hostOf(10));

        // Down again, then an ancestor that was let go is swapped for another folder: the way
        // back up does not take it.
        ASSERT_GE(way.Reach(folders[200]), 0);
        fs::rename(dir.path() / "top/n/n", dir.path() / "top/moved");
        fs::create_directory(dir.path() / "top/n/n");
        errno = 0;
        EXPECT_EQ(way.Reach(folders[1]), -1);
        EXPECT_EQ(errno, ESTALE);
        EXPECT_GE(way.Reach(folders[1]), 0) << "taken afresh from the top";
        EXPECT_EQ(way.Host(), hostOf(1));
        EXPECT_EQ(way.Reach(folders[300]), -1);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_EQ(way.Reach(T("elsewhere")), -1);
        EXPECT_EQ(errno, EINVAL);
    }
    EXPECT_EQ(OpenDescriptors(), before);
    fs::remove(dir.path() / "top/n/n");
    fs::rename(dir.path() / "top/moved", dir.path() / "top/n/n");
    test::RemoveFolderChain(dir.path() / "top", "n");
}

// A name holding the host's separator is no folder of the way: it would open through a link
// (as "ln/inner" does) and leave the way's host path with a part it cannot take back.
TEST_F(TreeWalkTest, AFolderWayTakesNoNameWithTheHostSeparator) {
    fs::create_directories(dir.path() / "top/real/inner");
    fs::create_directory_symlink("real", dir.path() / "top/ln");
    FolderWay way;
    ASSERT_TRUE(way.Start(T("top")));
    ASSERT_GE(way.Reach(T("top\\real")), 0);
    EXPECT_EQ(way.Reach(T("top\\ln/inner")), -1);
    EXPECT_EQ(errno, EINVAL);
    ASSERT_GE(way.Reach(T("top\\real\\inner")), 0);
    EXPECT_EQ(way.Host(), dir.str() + "/top/real/inner");
}

// A way from one folder to the next keeps only the folders the two truly share: a sibling
// whose name begins with the last folder's name, or is the beginning of it, is another folder.
TEST_F(TreeWalkTest, AFolderWayTellsSiblingsWhoseNamesBeginAlike) {
    for (const char* folder : {"top/a/ab/x", "top/a/abc", "top/a/a", "top/ab"}) fs::create_directories(dir.path() / folder);
    for (const char* file : {"top/a/ab/x/in_x", "top/a/ab/in_ab", "top/a/abc/in_abc", "top/a/a/in_a", "top/ab/in_top_ab"}) {
        std::ofstream(dir.path() / file) << "x";
    }
    const std::vector<std::pair<std::string, std::string>> steps{
        {"top\\a\\abc", "in_abc"}, {"top\\a\\ab", "in_ab"},      {"top\\a\\ab\\x", "in_x"}, {"top\\a\\abc", "in_abc"},
        {"top\\a\\a", "in_a"},     {"top\\a\\ab\\x", "in_x"}, {"top\\ab", "in_top_ab"},     {"top\\a\\ab", "in_ab"},
        {"top\\a", "abc"},          {"top\\a\\abc", "in_abc"}};
    FolderWay way;
    ASSERT_TRUE(way.Start(T("top")));
    for (const auto& [folder, holds] : steps) {
        const int fd = way.Reach(T(folder));
        ASSERT_GE(fd, 0) << folder << std::strerror(errno);
        struct stat st;
        EXPECT_EQ(::fstatat(fd, holds.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << folder << " should hold " << holds;
    }
}

}  // namespace
}  // namespace zarvik::platform

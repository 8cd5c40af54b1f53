// Members written below an extraction folder land in the folder their path names, whatever
// came before them: members of several folders in turn, folders moved away by an archiver's
// output being moved up, and whatever lies at a member's place already.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/extraction_target.h"
#include "platform_fixture.h"
#include "support/extracted_tree.h"
#include "support/ordinary_user.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

class ExtractionFolders : public MappedTempDir {
protected:
    // Writes the text as the member at the path below the target.
    static bool Write(platform::ExtractionTarget& target, const std::string& relative, const std::string& text) {
        const int fd = target.CreateFile(relative, 0644);
        if (fd < 0) return false;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return target.FinishFile(fd, static_cast<int64_t>(text.size()), std::nullopt) && written;
    }
};

TEST_F(ExtractionFolders, MembersOfFoldersInTurnLandInTheirOwnFolders) {
    dir.mkdir("out");
    platform::ExtractionTarget target(T("out"));
    ASSERT_TRUE(target.IsOpen());
    // Into a subfolder and back, to a sibling, to a folder whose name begins another's.
    const std::pair<std::string, std::string> members[] = {
        {"a/1", "one"},      {"a/b/2", "two"},      {"a/3", "three"},    {"c/4", "four"},       {"a/5", "five"},
        {"6", "six"},        {"a/b/7", "seven"},    {"a/b/c/8", "eight"}, {"a/b/d/9", "nine"},  {"a/b/10", "ten"},
        {"ab/c/11", "eleven"}, {"a/c/12", "twelve"}, {"a/b/c/13", "thirteen"}, {"a/14", "fourteen"},
    };
    for (const auto& [path, text] : members) ASSERT_TRUE(Write(target, path, text)) << path;
    for (const auto& [path, text] : members) EXPECT_EQ(ReadHostFile(dir.path() / "out" / path), text) << path;
}

// Members hundreds of folders deep, and then in folders above and beside them, come out with
// few descriptors to spare: the folders above a member are not all held open.
TEST_F(ExtractionFolders, DeepMembersNeedNoDescriptorForEachFolder) {
    constexpr int kDepth = 300;
    std::string deep;
    for (int i = 0; i < kDepth; ++i) deep += "d" + std::to_string(i % 10) + "/";
    const std::string above = deep.substr(0, deep.size() / 2);
    const std::pair<std::string, std::string> members[] = {
        {deep + "bottom", "1"}, {above + "middle", "2"}, {above + "x/side", "3"}, {deep + "again", "4"}, {"top", "5"},
    };
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 200);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    dir.mkdir("out");
    {
        platform::ExtractionTarget target(T("out"));
        for (const auto& [path, text] : members) EXPECT_TRUE(Write(target, path, text)) << path.size();
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    for (const auto& [path, text] : members) EXPECT_EQ(ReadHostFile(dir.path() / "out" / path), text) << path.size();
}

// A folder an archiver wrote is moved up and gone; a member named below it again gets a new
// folder at that path, not the one that was moved.
TEST_F(ExtractionFolders, AFolderMovedUpIsNotWrittenThroughItsOldPath) {
    dir.mkdir("out");
    platform::ExtractionTarget target(T("out"));
    ASSERT_TRUE(Write(target, "stage/d/first", "1"));
    ASSERT_TRUE(target.MoveTreeUp("stage"));
    ASSERT_TRUE(Write(target, "stage/d/second", "2"));
    EXPECT_EQ(ReadHostFile(dir.path() / "out/d/first"), "1");
    EXPECT_FALSE(fs::exists(dir.path() / "out/d/second"));
    EXPECT_EQ(ReadHostFile(dir.path() / "out/stage/d/second"), "2");
}

// An archiver's tree 3,000 folders deep, a file in each, moved up into a folder that holds the
// first folders of it already: it arrives whole, the folders that were there take its
// contents, the folders made for it take its folders' modes, nothing stays staged, and 200
// descriptors are enough.
TEST_F(ExtractionFolders, AStagedTreeOfAnyDepthIsMovedUpWhole) {
    test::MakeFolderChain(dir.path() / "out/stage", "n", 3000, "f");
    test::MakeFolderChain(dir.path() / "out", "n", 10);
    dir.write("out/n/n/kept", "kept");
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "/n";
    fs::permissions(dir.path() / ("out/stage" + twenty), fs::perms(0750));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 200);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    bool moved = false;
    {
        platform::ExtractionTarget target(T("out"));
        moved = target.MoveTreeUp("stage");
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_TRUE(moved);
    EXPECT_EQ(test::FilesInChain(dir.path() / "out", "n", "f"), 3000u);
    EXPECT_EQ(ReadHostFile(dir.path() / "out/n/n/kept"), "kept");
    EXPECT_EQ(fs::status(dir.path() / ("out" + twenty)).permissions(), fs::perms(0750));
    EXPECT_FALSE(fs::exists(dir.path() / "out/stage"));
    test::RemoveFolderChain(dir.path() / "out", "n");
}

// For an ordinary user, what an archiver program left in its staging folder is moved up
// whatever mode it gave the folders (one its owner may not write, search or read) and
// whatever the umask: every file arrives, each folder made for a staged one ends with that
// one's mode, and nothing stays staged.
TEST_F(ExtractionFolders, AnOrdinaryUserMovesUpStagedFoldersOfEveryMode) {
    const test::OrdinaryUserRun run = test::RunAsOrdinaryUser({dir.path()}, [&] {
        for (const unsigned mode : test::kClosedFolderModes) {
            for (const unsigned mask : test::kUmasks) {
                SCOPED_TRACE(testing::Message() << "folders " << std::oct << mode << ", umask " << mask);
                test::Unlock(dir.path() / "out");
                fs::remove_all(dir.path() / "out");
                dir.write("out/stage/d/f", "f");
                dir.write("out/stage/d/e/g", "g");
                ASSERT_EQ(::chmod((dir.path() / "out/stage/d/e").c_str(), mode), 0);
                ASSERT_EQ(::chmod((dir.path() / "out/stage/d").c_str(), mode), 0);
                const mode_t before = ::umask(mask);
                bool moved = false;
                {
                    platform::ExtractionTarget target(T("out"));
                    moved = target.MoveTreeUp("stage");
                }
                ::umask(before);
                EXPECT_TRUE(moved);
                const test::Tree out = test::TreeBelow(dir.path() / "out", 0);
                EXPECT_FALSE(out.contains("stage"));
                ASSERT_TRUE(out.contains("d/e/g"));
                EXPECT_EQ(out.at("d").Mode, mode);
                EXPECT_EQ(out.at("d/e").Mode, mode);
                EXPECT_EQ(out.at("d/f").Data, "f");
                EXPECT_EQ(out.at("d/e/g").Data, "g");
            }
        }
        test::Unlock(dir.path() / "out");
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// The folders an extraction fills, for each mode its folder members have and each umask,
// looked at after every step the target takes (as a library extraction takes them: folders
// made on the way to the files, then the folders' modes deepest first) and after a kill at
// each step: never open to a user the member's mode keeps out, since each is its owner's
// alone until the target is left; then each has the member's mode through the umask.
TEST_F(ExtractionFolders, AFolderBeingFilledIsNeverWiderThanItsMemberAndEndsWithItsMode) {
    const char* const folders[] = {"d", "d/sub", "d/sub/deeper"};
    const fs::path out = dir.path() / "out";
    for (const mode_t mode : {0700, 0500, 0755}) {
        for (const mode_t mask : {022, 000}) {
            SCOPED_TRACE(testing::Message() << "members " << std::oct << mode << ", umask " << mask);
            const test::ScopedUmask umask(mask);
            const std::vector<std::function<void(platform::ExtractionTarget&)>> steps = {
                [](platform::ExtractionTarget& t) { EXPECT_TRUE(t.MakeDirectory("d")); },
                [](platform::ExtractionTarget& t) { EXPECT_TRUE(Write(t, "d/a", "a")); },
                [](platform::ExtractionTarget& t) { EXPECT_TRUE(Write(t, "d/sub/b", "b")); },
                [](platform::ExtractionTarget& t) { EXPECT_TRUE(Write(t, "d/sub/deeper/e", "e")); },
                [](platform::ExtractionTarget& t) { EXPECT_TRUE(Write(t, "d/z", "z")); },
                [&](platform::ExtractionTarget& t) { EXPECT_TRUE(t.SetFolderOrLink("d/sub/deeper", mode, 1000000000)); },
                [&](platform::ExtractionTarget& t) { EXPECT_TRUE(t.SetFolderOrLink("d/sub", mode, 1000000000)); },
                [&](platform::ExtractionTarget& t) { EXPECT_TRUE(t.SetFolderOrLink("d", mode, 1000000000)); },
            };
            const auto fresh = [&] {
                test::Unlock(out);
                fs::remove_all(out);
                fs::create_directory(out);
            };
            fresh();
            std::string wider;
            {
                platform::ExtractionTarget target(T("out"));
                for (const auto& step : steps) {
                    step(target);
                    wider += test::FoldersWiderThan(out, mode);
                }
            }
            EXPECT_EQ(wider, "");
            for (const char* folder : folders) {
                struct stat st {};
                ASSERT_EQ(::lstat((out / folder).c_str(), &st), 0) << folder;
                EXPECT_EQ(st.st_mode & 07777, mode & ~mask) << folder;
            }
            EXPECT_EQ(ReadHostFile(out / "d/sub/deeper/e"), "e");
            // Killed after each step, the target never left.
            for (size_t kill = 1; kill <= steps.size(); ++kill) {
                fresh();
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    platform::ExtractionTarget target(T("out"));
                    for (size_t i = 0; i < kill; ++i) steps[i](target);
                    ::raise(SIGKILL);
                    ::_exit(0);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                EXPECT_TRUE(WIFSIGNALED(status)) << "killed after step " << kill;
                EXPECT_EQ(test::FoldersWiderThan(out, mode), "") << "killed after step " << kill;
            }
            test::Unlock(out);
        }
    }
}

// Folder members whose modes and times come with them: each folder takes them when the target
// goes on to another folder, and one the target comes back to (a member that returns to it, a
// link made in it last) is its owner's alone again while it is filled, then takes them again,
// its time as stored whatever was made in it later. A mode that keeps its owner out comes
// last, after the folders below it.
TEST_F(ExtractionFolders, FolderMembersTakeTheirModesAsTheyAreLeftAndAgainWhenFilledAgain) {
    const test::ScopedUmask umask(022);
    const fs::path out = dir.path() / "out";
    dir.mkdir("out");
    constexpr int64_t kStored = 1000000000;
    const auto modeOf = [&](const char* folder) {
        struct stat st {};
        return ::lstat((out / folder).c_str(), &st) == 0 ? st.st_mode & 07777 : 01000u;
    };
    {
        platform::ExtractionTarget target(T("out"));
        ASSERT_TRUE(target.MakeFolderMember("a", 0755, kStored));
        ASSERT_TRUE(Write(target, "a/1", "1"));
        ASSERT_TRUE(target.MakeFolderMember("a/closed", 0555, kStored));
        ASSERT_TRUE(Write(target, "a/closed/2", "2"));
        EXPECT_EQ(modeOf("a"), 0700u);
        EXPECT_EQ(modeOf("a/closed"), 0700u);
        ASSERT_TRUE(target.MakeFolderMember("b", 0750, kStored));
        // "a" was left, "a/closed" waits for the end, as it would keep its owner out of it.
        EXPECT_EQ(modeOf("a"), 0755u);
        EXPECT_EQ(modeOf("a/closed"), 0700u);
        ASSERT_TRUE(Write(target, "b/3", "3"));
        ASSERT_TRUE(Write(target, "a/late", "4"));
        EXPECT_EQ(modeOf("a"), 0700u);
        EXPECT_EQ(modeOf("b"), 0750u);
        ASSERT_TRUE(target.MakeLink("b/link", "3"));
        EXPECT_EQ(modeOf("b"), 0700u);
        EXPECT_EQ(modeOf("a"), 0755u);
    }
    const std::pair<const char*, unsigned> expected[] = {{"a", 0755}, {"a/closed", 0555}, {"b", 0750}};
    for (const auto& [folder, mode] : expected) {
        EXPECT_EQ(modeOf(folder), mode) << folder;
        struct stat st {};
        ASSERT_EQ(::lstat((out / folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mtime, kStored) << folder;
    }
    EXPECT_EQ(ReadHostFile(out / "a/late"), "4");
    EXPECT_EQ(ReadHostFile(out / "a/closed/2"), "2");
    ::chmod((out / "a/closed").c_str(), 0755);
}

// A member 3,000 folders deep and one halfway down: every folder made for them has what the
// umask leaves once the target is left, reached with 64 open files; a folder made and then
// put aside for another one at its place gives that one nothing.
TEST_F(ExtractionFolders, MadeFoldersOfAnyDepthTakeTheirModesAndOneReplacedGetsNothing) {
    constexpr size_t kDepth = 3000;
    const test::ScopedUmask umask(022);
    std::string deep;
    for (size_t i = 0; i < kDepth; ++i) deep += "n/";
    dir.mkdir("out");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit few = before;
    few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 64);
    {
        platform::ExtractionTarget target(T("out"));
        ASSERT_TRUE(Write(target, "r/x", "x"));
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
        EXPECT_TRUE(Write(target, deep + "f", "3000"));
        EXPECT_TRUE(Write(target, deep.substr(0, kDepth) + "f", "1500"));
        fs::rename(dir.path() / "out/r", dir.path() / "aside");
        fs::create_directory(dir.path() / "out/r");
        ::chmod((dir.path() / "out/r").c_str(), 0751);
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(fs::status(dir.path() / "out/r").permissions(), fs::perms(0751));
    EXPECT_EQ(fs::status(dir.path() / "aside").permissions(), fs::perms(0700));
    // Down the chain from each folder's descriptor: its path is longer than a path may be.
    size_t depth = 0;
    size_t given = 0;
    std::string found;
    int at = ::open((dir.path() / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (at >= 0) {
        struct stat st {};
        if (::fstatat(at, "f", &st, AT_SYMLINK_NOFOLLOW) == 0) found += std::to_string(depth) + " ";
        const int next = ::openat(at, "n", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        at = next;
        if (at < 0) break;
        ++depth;
        if (::fstat(at, &st) == 0 && (st.st_mode & 07777) == 0755) ++given;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(given, kDepth);
    EXPECT_EQ(found, "1500 3000 ");
    test::RemoveFolderChain(dir.path() / "out", "n");
}

// What lies at a member's place: a file or a link is replaced (the link's target untouched),
// a folder stays and the member is not written; asked not to replace, nothing is touched.
TEST_F(ExtractionFolders, WhatLiesAtTheMembersPlace) {
    dir.mkdir("out/d/folder");
    dir.write("out/d/file", "old");
    dir.write("victim", "keep");
    fs::create_symlink(dir.path() / "victim", dir.path() / "out/d/link");
    platform::ExtractionTarget target(T("out"));
    for (const char* taken : {"d/file", "d/link", "d/folder"}) {
        errno = 0;
        EXPECT_EQ(target.CreateFile(taken, 0644, false), -1) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(ReadHostFile(dir.path() / "out/d/file"), "old");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "out/d/link")));
    EXPECT_TRUE(Write(target, "d/new", "n"));
    EXPECT_TRUE(Write(target, "d/file", "f"));
    EXPECT_TRUE(Write(target, "d/link", "l"));
    EXPECT_FALSE(Write(target, "d/folder", "x"));
    EXPECT_EQ(ReadHostFile(dir.path() / "out/d/new"), "n");
    EXPECT_EQ(ReadHostFile(dir.path() / "out/d/file"), "f");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / "out/d/link")));
    EXPECT_EQ(ReadHostFile(dir.path() / "out/d/link"), "l");
    EXPECT_EQ(ReadHostFile(dir.path() / "victim"), "keep");
    EXPECT_TRUE(fs::is_directory(dir.path() / "out/d/folder"));
}

// A link made at a folder's place after members went into the folder next to it is never
// taken for a folder: a member below it is refused, nothing lands at the link's target.
TEST_F(ExtractionFolders, ALinkMadeAfterwardsIsNoFolder) {
    dir.mkdir("out");
    dir.mkdir("elsewhere");
    platform::ExtractionTarget target(T("out"));
    ASSERT_TRUE(Write(target, "a/first", "1"));
    ASSERT_TRUE(target.MakeLink("a/b", (dir.path() / "elsewhere").string()));
    EXPECT_FALSE(Write(target, "a/b/second", "2"));
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

}  // namespace
}  // namespace zarvik::test

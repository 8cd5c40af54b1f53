#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "platform/mounts.h"
#include "platform/move_set.h"
#include "platform_fixture.h"
#include "support/extracted_tree.h"
#include "support/mount_namespace.h"
#include "support/ordinary_user.h"
#include "support/scoped_env.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;
using test::kClosedFolderModes;
using test::kUmasks;
using test::OrdinaryUserRun;
using test::RunAsOrdinaryUser;
using test::Tree;

class FileTest : public MappedTempDir {};

TEST_F(FileTest, SixtyFourBitAccess) {
    File f;
    ASSERT_FALSE(f.Open(T("new.bin"), File::Mode::Read));
    ASSERT_FALSE(f.Open(T("new.bin"), File::Mode::ReadWrite));
    ASSERT_TRUE(f.Open(T("new.bin"), File::Mode::CreateAlways));
    EXPECT_EQ(f.Write("hello", 5), 5);
    const int64_t far = (int64_t{5} << 30) + 7;  // beyond 4 GiB, sparse
    ASSERT_TRUE(f.Seek(far));
    EXPECT_EQ(f.Write("!", 1), 1);
    EXPECT_EQ(f.Position(), far + 1);
    EXPECT_EQ(f.Size(), far + 1);
    ASSERT_TRUE(f.Seek(far));
    char c = 0;
    EXPECT_EQ(f.Read(&c, 1), 1);
    EXPECT_EQ(c, '!');
    EXPECT_EQ(f.Read(&c, 1), 0);  // end of file
    // A read at a place beyond 4 GiB leaves the position where it was, and is short where
    // the file ends.
    ASSERT_TRUE(f.Seek(2));
    char two[2] = {};
    EXPECT_EQ(f.ReadAt(far - 1, two, 2), 2);
    EXPECT_EQ(std::string(two, 2), std::string("\0!", 2));
    EXPECT_EQ(f.ReadAt(far, two, 2), 1);
    EXPECT_EQ(f.ReadAt(far + 1, two, 2), 0);
    EXPECT_EQ(f.ReadAt(-1, two, 2), -1);
    EXPECT_EQ(f.Position(), 2);
    EXPECT_FALSE(f.Seek(-1));
    ASSERT_TRUE(f.Truncate(3));
    EXPECT_EQ(f.Size(), 3);

    File moved = std::move(f);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(f.Read(&c, 1), -1);
    EXPECT_EQ(f.ReadAt(0, &c, 1), -1);
    moved.Close();
    EXPECT_EQ(ReadWholeFile(T("new.bin")).value_or(""), "hel");

    ASSERT_TRUE(f.Open(T("NEW.BIN"), File::Mode::OpenOrCreate));
    EXPECT_EQ(f.Size(), 3);  // the existing file, found without case
    dir.mkdir("adir");
    EXPECT_FALSE(f.Open(T("adir"), File::Mode::Read));
    EXPECT_FALSE(f.IsOpen());
    // A named pipe without a writer must not block the open.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
    EXPECT_FALSE(f.Open(T("pipe"), File::Mode::Read));
    EXPECT_FALSE(ReadWholeFile(T("pipe")));
}

TEST_F(FileTest, WholeFileWriteReplacesAtomically) {
    ASSERT_TRUE(WriteWholeFile(T("cfg.txt"), "one\r\n"));
    EXPECT_EQ(ReadWholeFile(T("cfg.txt")).value_or(""), "one\r\n");
    std::filesystem::permissions(dir.path() / "cfg.txt", std::filesystem::perms(0640));
    ASSERT_TRUE(WriteWholeFile(T("CFG.TXT"), "two"));
    EXPECT_EQ(ReadWholeFile(T("cfg.txt")).value_or(""), "two");
    EXPECT_EQ(std::filesystem::status(dir.path() / "cfg.txt").permissions(), std::filesystem::perms(0640));
    // No temporary file is left beside the target.
    size_t count = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++count;
    EXPECT_EQ(count, 1u);
    // Through a link the target it names is replaced and the link kept.
    std::filesystem::create_symlink(dir.path() / "cfg.txt", dir.path() / "link");
    ASSERT_TRUE(WriteWholeFile(T("link"), "three"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link"));
    EXPECT_EQ(ReadWholeFile(T("cfg.txt")).value_or(""), "three");

    EXPECT_FALSE(WriteWholeFile(T("nodir\\x.txt"), "x"));
    EXPECT_FALSE(ReadWholeFile(T("nothing")));
    dir.mkdir("sub");
    EXPECT_FALSE(WriteWholeFile(T("sub"), "x"));
    std::filesystem::permissions(dir.path() / "cfg.txt", std::filesystem::perms(0440));
    EXPECT_FALSE(WriteWholeFile(T("cfg.txt"), "four"));
    File f;
    EXPECT_FALSE(f.Open(T("cfg.txt"), File::Mode::ReadWrite));
    EXPECT_FALSE(f.Open(T("cfg.txt"), File::Mode::CreateAlways));
    EXPECT_TRUE(f.Open(T("cfg.txt"), File::Mode::Read));
    EXPECT_EQ(ReadWholeFile(T("cfg.txt")).value_or(""), "three");
    const std::string longName(255, 'n');
    ASSERT_TRUE(WriteWholeFile(T(longName), "long"));
    EXPECT_EQ(ReadWholeFile(T(longName)).value_or(""), "long");
    ASSERT_TRUE(WriteWholeFile(T("empty"), ""));
    EXPECT_EQ(ReadWholeFile(T("empty")).value_or("x"), "");
}

TEST_F(FileTest, WholeFileWriteThroughADanglingLinkMakesItsTarget) {
    namespace fs = std::filesystem;
    dir.mkdir("sub");
    fs::create_symlink(dir.path() / "made.txt", dir.path() / "absolute");
    fs::create_symlink("sub/rel.txt", dir.path() / "relative");
    fs::create_symlink("absolute2", dir.path() / "chain");
    fs::create_symlink(dir.path() / "sub" / "end.txt", dir.path() / "absolute2");
    fs::create_symlink(dir.path() / "nodir" / "x.txt", dir.path() / "nowhere");
    const struct {
        const char* link;
        const char* target;
    } cases[] = {{"absolute", "made.txt"}, {"relative", "sub/rel.txt"}, {"chain", "sub/end.txt"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteWholeFile(T(c.link), c.link)) << c.link;
        EXPECT_TRUE(fs::is_symlink(dir.path() / c.link)) << c.link;
        EXPECT_EQ(ReadWholeFile(T(c.link)).value_or(""), c.link);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / c.target))) << c.target;
    }
    EXPECT_FALSE(WriteWholeFile(T("nowhere"), "x"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "nowhere"));
}

TEST_F(FileTest, DirectoriesAndMoves) {
    EXPECT_TRUE(CreateDirectory(T("d")));
    EXPECT_FALSE(CreateDirectory(T("D")));  // exists, in another case
    EXPECT_TRUE(IsDirectory(T("D")));
    dir.write("d/a.txt", "a");
    EXPECT_FALSE(RemoveDirectory(T("d")));  // not empty
    EXPECT_FALSE(DeleteFile(T("d")));

    EXPECT_TRUE(MoveFile(T("d\\a.txt"), T("b.txt")));
    EXPECT_FALSE(PathExists(T("d\\a.txt")));
    dir.write("c.txt", "c");
    EXPECT_FALSE(MoveFile(T("b.txt"), T("c.txt")));  // never over another file
    EXPECT_EQ(ReadWholeFile(T("c.txt")).value_or(""), "c");
    EXPECT_TRUE(MoveFile(T("b.txt"), T("B.TXT")));  // a change of case only
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "B.TXT"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.txt"));
    EXPECT_FALSE(MoveFile(T("missing"), T("x")));
    // A second link of the same file is still another name: nothing is moved over it.
    std::filesystem::create_hard_link(dir.path() / "c.txt", dir.path() / "c2.txt");
    EXPECT_FALSE(MoveFile(T("c.txt"), T("c2.txt")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "c.txt"));

    EXPECT_TRUE(RemoveDirectory(T("d")));
    EXPECT_FALSE(PathExists(T("d")));
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    EXPECT_TRUE(PathExists(T("dangling")));
    EXPECT_FALSE(IsDirectory(T("dangling")));
    EXPECT_TRUE(DeleteFile(T("dangling")));
}

TEST_F(FileTest, MoveAcrossFileSystemsCopiesThenRemoves) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    struct stat a, b;
    ::stat(dir.str().c_str(), &a);
    if (::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is on the same file system";
    const std::string shm = "/dev/shm/zarvik-move-" + std::to_string(::getpid());
    SetDriveMap("C=/;T=" + dir.str() + ";S=/dev/shm");
    const auto allocated = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_blocks) * 512 : 0;
    };
    // A full file, and a sparse one whose holes (one at the end) must stay holes.
    struct Case {
        uint64_t Size;
        bool Sparse;
    };
    for (const Case c : {Case{3u << 20, false}, Case{64u << 20, true}}) {
        SCOPED_TRACE(c.Sparse ? "sparse" : "full");
        const auto file = dir.write("big.bin", c.Sparse ? "" : std::string(c.Size, 'z'));
        if (c.Sparse) {
            std::filesystem::resize_file(file, c.Size);
            const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(::pwrite(fd, std::string(4096, 'd').data(), 4096, 1 << 20), 4096);
            ::close(fd);
        }
        const uint64_t had = allocated(file.string());
        if (c.Sparse && had > 65536) GTEST_SKIP() << "no holes on " << dir.str();
        ASSERT_TRUE(MoveFile(T("big.bin"), "S:\\zarvik-move-" + std::to_string(::getpid())));
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(std::filesystem::file_size(shm), c.Size);
        if (c.Sparse) {
            EXPECT_LE(allocated(shm), had + 4096);
            const auto moved = ReadWholeHostFile(shm);
            ASSERT_TRUE(moved);
            std::string expected(c.Size, '\0');
            expected.replace(1 << 20, 4096, std::string(4096, 'd'));
            EXPECT_TRUE(*moved == expected);
        }
        std::filesystem::remove(shm);
    }
}

// For an ordinary user, a folder moved to another file system has each folder made there
// filled under every umask and left with its source's mode, and leaves behind what `mv`
// leaves: a folder its owner may not write keeps what it holds, one he may not search
// keeps it from being read.
TEST_F(FileTest, AnOrdinaryUsersMoveAcrossFileSystemsLeavesWhatMvLeaves) {
    struct stat a {}, b {};
    ::stat(dir.str().c_str(), &a);
    if (::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is no second file system";
    const std::string shm = "/dev/shm/zarvik-modes-" + std::to_string(::getpid());
    const OrdinaryUserRun run = RunAsOrdinaryUser({dir.path()}, [&] {
        ASSERT_EQ(::mkdir(shm.c_str(), 0700), 0);
        SetDriveMap("C=/;T=" + dir.str() + ";S=" + shm);
        for (const unsigned mode : kClosedFolderModes) {
            for (const unsigned mask : kUmasks) {
                SCOPED_TRACE(testing::Message() << "folders " << std::oct << mode << ", umask " << mask);
                for (const char* who : {"program", "mv"}) {
                    for (const std::filesystem::path& top : {dir.path() / who, std::filesystem::path(shm) / who}) {
                        test::Unlock(top);
                        std::filesystem::remove_all(top);
                        std::filesystem::create_directory(top);
                    }
                    dir.write(std::string(who) + "/t/f", "f");
                    dir.write(std::string(who) + "/t/u/g", "g");
                    ASSERT_EQ(::chmod((dir.path() / who / "t/u").c_str(), mode), 0);
                    ASSERT_EQ(::chmod((dir.path() / who / "t").c_str(), mode), 0);
                }
                const mode_t before = ::umask(mask);
                const bool moved = MoveFile(T("program\\t"), "S:\\program\\t");
                const bool byMv = test::Shell("mv '" + dir.str() + "/mv/t' '" + shm + "/mv/' 2>/dev/null");
                ::umask(before);
                // A read-only folder keeps its entries and its mode, as with mv (the move is
                // done, its copy whole, and what stayed is named); a folder that could not be
                // read stays where it was, as with mv, and no half copy of it is left (mv
                // leaves the empty folder).
                EXPECT_EQ(moved, (mode & S_IXUSR) != 0);
                const Tree there = test::TreeBelow(std::filesystem::path(shm) / "program", 0);
                const Tree left = test::TreeBelow(dir.path() / "program", 0);
                if (moved) {
                    EXPECT_EQ(test::Differences(there, test::TreeBelow(std::filesystem::path(shm) / "mv", 0), "mv"), "");
                    EXPECT_EQ(test::Differences(left, test::TreeBelow(dir.path() / "mv", 0), "mv"), "");
                    EXPECT_EQ(left.at("t/u/g").Data, "g");
                    EXPECT_EQ(there.at("t").Mode, mode);
                    EXPECT_EQ(there.at("t/u").Mode, mode);
                    EXPECT_EQ(there.at("t/u/g").Data, "g");
                } else {
                    EXPECT_FALSE(byMv);
                    EXPECT_EQ(there, Tree{});
                    EXPECT_EQ(test::Differences(left, test::TreeBelow(dir.path() / "mv", 0), "mv"), "");
                }
            }
        }
        test::Unlock(shm);
        std::filesystem::remove_all(shm);
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

TEST_F(FileTest, MoveAcrossFileSystemsKeepsExtendedAttributes) {
    struct stat a, b;
    ::stat(dir.str().c_str(), &a);
    if (::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) GTEST_SKIP() << "/dev/shm is no second file system";
    const std::string name = "zarvik-xattr-" + std::to_string(::getpid());
    const std::string shm = "/dev/shm/" + name;
    const auto probe = dir.write("probe", "");
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0 ||
        ::close(::open(shm.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) != 0 ||
        ::setxattr(shm.c_str(), "user.probe", "1", 1, 0) != 0) {
        ::unlink(shm.c_str());
        GTEST_SKIP() << "no user extended attributes on both " << dir.str() << " and /dev/shm";
    }
    ::unlink(shm.c_str());
    SetDriveMap("C=/;T=" + dir.str() + ";S=/dev/shm");
    const auto file = dir.write("marked.txt", "data");
    // Before it is read-only: only root may set an attribute on a file it may not write.
    ASSERT_EQ(::setxattr(file.c_str(), "user.comment", "kept", 4, 0), 0);
    ASSERT_TRUE(SetFileAttributes(T("marked.txt"), kAttrHidden | kAttrSystem | kAttrReadOnly));

    ASSERT_TRUE(MoveFile(T("marked.txt"), "S:\\" + name));
    EXPECT_EQ(GetFileAttributes("S:\\" + name).value_or(0), kAttrHidden | kAttrSystem | kAttrReadOnly);
    char value[16] = {};
    EXPECT_EQ(::getxattr(shm.c_str(), "user.comment", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_FALSE(std::filesystem::exists(file));
    ::unlink(shm.c_str());
}

// A folder moved into a folder of its own where another file system, or another folder of
// its own tree, is mounted: the rename there fails as any move across file systems does, and
// copying the folder would copy its own copy again and again. It is refused, as within one
// file system, and both stay as they were. A child process mounts in a namespace of its own.
TEST_F(FileTest, AFolderIsNeverMovedIntoItsOwnMountedSubfolder) {
    namespace fs = std::filesystem;
    dir.write("d/a.txt", "a");
    dir.mkdir("d/sub");
    dir.mkdir("d/mnt");
    dir.mkdir("b");
    for (const bool bind : {false, true}) {
        SCOPED_TRACE(bind ? "b a bind mount of d/sub" : "a tmpfs on d/mnt");
        const fs::path mounted = dir.path() / (bind ? "b" : "d/mnt");
        const auto status = test::InOwnMountNamespace([&] {
            const int made = bind ? ::mount((dir.path() / "d/sub").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr)
                                  : ::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=1m");
            ASSERT_EQ(made, 0) << std::strerror(errno);
            errno = 0;
            EXPECT_FALSE(MoveFile(T("d"), T(bind ? "b\\d" : "d\\mnt\\d")));
            EXPECT_EQ(errno, EINVAL);
            EXPECT_TRUE(fs::is_empty(mounted));
        });
        if (!status) GTEST_SKIP() << "no mount namespace of its own here";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(ReadWholeHostFile((dir.path() / "d/a.txt").string()), std::optional<std::string>("a"));
        EXPECT_TRUE(fs::is_empty(mounted));
        EXPECT_TRUE(fs::is_empty(dir.path() / "d/sub"));
    }
}

// A move to another file system copies the folder as the walk reads it and then removes it.
// Asked before each folder it enters: a folder added below as the copy enters d\sub is read
// with d\sub and moved with it; a d\sub swapped for a link as the copy enters it is named and
// not followed; a stop ends the move. Where the move fails no copy is left and the folder
// holds what it held; untouched, or grown, it moves.
TEST_F(FileTest, AMoveAcrossFileSystemsCopiesTheTreeAsItReadsIt) {
    namespace fs = std::filesystem;
    enum class Asked { Nothing, AddDeeper, SwapForLink, Stop };
    const struct {
        const char* Name;
        Asked What;
        int Error;                 // errno of a move that fails, 0 for one that works
        const char* NotEntered;    // the folder named, "" for none
        std::vector<std::string> Folders;  // the folders asked about
    } cases[] = {
        {"a folder added below as the copy enters d\\sub", Asked::AddDeeper, 0, "",
         {T("d\\sub"), T("d\\sub\\new"), T("d\\sub\\new\\deeper")}},
        {"d\\sub swapped for a link as the copy enters it", Asked::SwapForLink, ENOTDIR, "d\\sub", {T("d\\sub")}},
        {"stopped as it enters d\\sub", Asked::Stop, ECANCELED, "", {T("d\\sub")}},
        {"nothing changed", Asked::Nothing, 0, "", {T("d\\sub")}},
    };
    dir.mkdir("m");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir.path() / "d");
        fs::remove_all(dir.path() / "aside");
        dir.write("d/a.txt", "a");
        dir.write("d/sub/b.txt", "b");
        dir.write("outside/b.txt", "secret");
        const bool moves = c.What == Asked::Nothing || c.What == Asked::AddDeeper;
        const auto status = test::InOwnMountNamespace([&] {
            ASSERT_EQ(::mount("tmpfs", (dir.path() / "m").c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
            std::vector<std::string> asked;
            MoveSet moveSet([&](const std::string& folder) {
                asked.push_back(folder);
                if (c.What == Asked::AddDeeper) fs::create_directories(dir.path() / "d/sub/new/deeper");
                if (c.What == Asked::SwapForLink && !fs::exists(dir.path() / "aside")) {
                    fs::rename(dir.path() / "d/sub", dir.path() / "aside");
                    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "d/sub");
                }
                return c.What == Asked::Stop;
            });
            EXPECT_EQ(moveSet.Move(T("d"), T("m\\d")), moves);
            if (c.Error != 0) {
                EXPECT_EQ(errno, c.Error);
            }
            EXPECT_EQ(asked, c.Folders);
            EXPECT_EQ(moveSet.NotEntered() ? moveSet.NotEntered()->Path : "", *c.NotEntered != 0 ? T(c.NotEntered) : "");
            if (moves) {
                EXPECT_FALSE(fs::exists(dir.path() / "d"));
                EXPECT_EQ(ReadWholeHostFile((dir.path() / "m/d/sub/b.txt").string()), std::optional<std::string>("b"));
                EXPECT_EQ(fs::is_directory(dir.path() / "m/d/sub/new/deeper"), c.What == Asked::AddDeeper);
            } else {
                EXPECT_TRUE(fs::is_empty(dir.path() / "m"));
            }
        });
        if (!status) GTEST_SKIP() << "no mount namespace of its own here";
        EXPECT_EQ(*status, 0);
        if (moves) continue;
        if (c.What == Asked::SwapForLink) {
            EXPECT_TRUE(fs::is_symlink(dir.path() / "d/sub"));
            fs::remove(dir.path() / "d/sub");
            fs::rename(dir.path() / "aside", dir.path() / "d/sub");
        }
        EXPECT_EQ(ReadWholeHostFile((dir.path() / "d/a.txt").string()), std::optional<std::string>("a"));
        EXPECT_EQ(ReadWholeHostFile((dir.path() / "d/sub/b.txt").string()), std::optional<std::string>("b"));
        EXPECT_EQ(ReadWholeHostFile((dir.path() / "outside/b.txt").string()), std::optional<std::string>("secret"));
    }
}

// A folder is known by its device and inode: a path lies in its tree however it gets there,
// through a link, or through a bind mount elsewhere of one of the tree's folders.
TEST_F(FileTest, APathLiesWithinAFolderHoweverItIsReached) {
    namespace fs = std::filesystem;
    dir.write("t/src/f", "d");
    dir.mkdir("t/src/sub/deeper");
    dir.mkdir("t/b");
    dir.mkdir("t/other");
    fs::create_directory_symlink(dir.path() / "t/src/sub", dir.path() / "t/link");
    const auto check = [&](bool bound) {
        const struct {
            const char* Path;
            bool Within;
        } cases[] = {{"t\\src", true},           {"t\\src\\sub\\new", true}, {"t\\link\\new", true},
                     {"t\\other\\new", false}, {"t", false},                   {"t\\b\\src", bound},
                     {"t\\b\\deeper\\src", bound}};
        for (const auto& c : cases) {
            EXPECT_EQ(IsWithin(T("t\\src"), T(c.Path)), c.Within) << c.Path << (bound ? ", t\\b bound" : "");
        }
    };
    check(false);
    const auto status = test::InOwnMountNamespace([&] {
        ASSERT_EQ(::mount((dir.path() / "t/src/sub").c_str(), (dir.path() / "t/b").c_str(), nullptr, MS_BIND, nullptr), 0);
        check(true);
    });
    if (!status) GTEST_SKIP() << "no mount namespace of its own here: a bind mount not tried";
    EXPECT_EQ(*status, 0);
    // Another file system on the way to the path: once, it leads nowhere into the tree; mounted
    // in the tree as well, the path passes the tree's folder there.
    dir.mkdir("t/src/m");
    const auto mounted = test::InOwnMountNamespace([&] {
        ASSERT_EQ(::mount("tmpfs", (dir.path() / "t/other").c_str(), "tmpfs", 0, "size=1m"), 0);
        EXPECT_FALSE(IsWithin(T("t\\src"), T("t\\other\\new")));
        ASSERT_EQ(::mount((dir.path() / "t/other").c_str(), (dir.path() / "t/src/m").c_str(), nullptr, MS_BIND, nullptr), 0);
        EXPECT_TRUE(IsWithin(T("t\\src"), T("t\\other\\new")));
    });
    ASSERT_TRUE(mounted.has_value());
    EXPECT_EQ(*mounted, 0);
}

// What a copy carries on its open files is what the calls by path carry: permission bits
// (set-user and set-group left out), user extended attributes with the DOS bits among them,
// times, and the attributes shown; a source without stored DOS bits gives the copy none.
TEST_F(FileTest, OpenFilesCarryWhatThePathsCarry) {
    const auto probe = dir.write("probe", "");
    const bool xattrs = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
    struct Case {
        const char* Name;
        mode_t Mode;
        uint32_t Dos;           // 0: no stored DOS bits
        const char* Comment;    // a user attribute of the source; nullptr for none
    };
    const auto modeOf = [](const std::filesystem::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    const auto attribute = [](const std::filesystem::path& p, const char* name) -> std::optional<std::string> {
        char value[64];
        const ssize_t n = ::getxattr(p.c_str(), name, value, sizeof value);
        if (n < 0) return std::nullopt;
        return std::string(value, static_cast<size_t>(n));
    };
    dir.mkdir("path");
    dir.mkdir("open");
    dir.mkdir("held");
    HeldDirectory sources, held;
    for (const Case& c : {Case{"plain.txt", 0640, 0, nullptr}, Case{"marked.txt", 0644, kAttrHidden | kAttrSystem, "kept"},
                          Case{".dotted", 0600, 0, nullptr}, Case{"locked.txt", 0444, kAttrArchive, "note"},
                          Case{"setuid.bin", 04755, 0, nullptr}}) {
        SCOPED_TRACE(c.Name);
        if (!xattrs && (c.Dos != 0 || c.Comment != nullptr)) continue;
        const std::string name = c.Name;
        const auto source = dir.write("src/" + name, "data");
        if (c.Dos != 0) {
            ASSERT_TRUE(SetFileAttributes(T("src\\" + name), c.Dos));
        }
        if (c.Comment != nullptr) {
            ASSERT_EQ(::setxattr(source.c_str(), "user.comment", c.Comment, std::strlen(c.Comment), 0), 0);
        }
        ASSERT_EQ(::chmod(source.c_str(), c.Mode), 0);
        const auto info = GetFileInfo(T("src\\" + name));
        ASSERT_TRUE(info);
        // The same copy with both files opened by name in their held directories: what the
        // files are known to be stands in for asking again, and must be what asking says.
        ASSERT_TRUE(sources.IsOpen() || sources.Open(T("src"), false));
        ASSERT_TRUE(held.IsOpen() || held.Open(T("held"), true));
        File heldIn, heldOut;
        ASSERT_TRUE(heldIn.OpenIn(sources, name, File::Mode::Read));
        ASSERT_TRUE(heldOut.OpenIn(held, name, File::Mode::CreateNew));
        ASSERT_TRUE(heldOut.TakePermissionsOf(heldIn));
        ASSERT_TRUE(heldOut.SetTimes(info->LastAccessTime, info->LastWriteTime));
        EXPECT_EQ(heldIn.Attributes(name), info->Attributes);
        const auto heldShown = heldOut.Attributes(name);
        heldOut.Close();

        File in, byPath, open;
        ASSERT_TRUE(in.Open(T("src\\" + name), File::Mode::Read));
        ASSERT_TRUE(byPath.Open(T("path\\" + name), File::Mode::CreateAlways));
        ASSERT_TRUE(open.Open(T("open\\" + name), File::Mode::CreateAlways));
        byPath.Close();
        ASSERT_TRUE(CopyPermissions(T("src\\" + name), T("path\\" + name)));
        ASSERT_TRUE(SetFileTimes(T("path\\" + name), std::nullopt, info->LastAccessTime, info->LastWriteTime));
        ASSERT_TRUE(open.TakePermissionsOf(in));
        ASSERT_TRUE(open.SetTimes(info->LastAccessTime, info->LastWriteTime));
        const auto shown = open.Attributes(name);
        open.Close();

        const auto viaPath = dir.path() / "path" / name;
        const auto viaOpen = dir.path() / "open" / name;
        EXPECT_EQ(modeOf(viaOpen), c.Mode & 01777);
        EXPECT_EQ(modeOf(viaOpen), modeOf(viaPath));
        EXPECT_EQ(attribute(viaOpen, "user.comment"), attribute(viaPath, "user.comment"));
        EXPECT_EQ(attribute(viaOpen, "user.DOSATTRIB"), attribute(viaPath, "user.DOSATTRIB"));
        EXPECT_EQ(attribute(viaOpen, "user.DOSATTRIB").has_value(), c.Dos != 0);
        EXPECT_EQ(GetFileInfo(T("open\\" + name))->LastWriteTime, info->LastWriteTime);
        EXPECT_EQ(shown, GetFileAttributes(T("path\\" + name)));
        EXPECT_EQ(shown, info->Attributes);
        const auto viaHeld = dir.path() / "held" / name;
        EXPECT_EQ(modeOf(viaHeld), modeOf(viaPath));
        EXPECT_EQ(attribute(viaHeld, "user.comment"), attribute(viaPath, "user.comment"));
        EXPECT_EQ(attribute(viaHeld, "user.DOSATTRIB"), attribute(viaPath, "user.DOSATTRIB"));
        EXPECT_EQ(GetFileInfo(T("held\\" + name))->LastWriteTime, info->LastWriteTime);
        EXPECT_EQ(heldShown, GetFileAttributes(T("held\\" + name)));
        EXPECT_EQ(heldShown, info->Attributes);
    }
}

// A file written over in place keeps the DOS bits it stored before: taking the permissions
// of a source without any leaves them, and the attributes it shows say so.
TEST_F(FileTest, AFileWrittenOverShowsTheBitsItKept) {
    const auto probe = dir.write("probe", "");
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) GTEST_SKIP() << "no extended attributes here";
    dir.write("d/source", "new");
    dir.write("d/old", "old text");
    ASSERT_TRUE(SetFileAttributes(T("d\\old"), kAttrHidden | kAttrSystem));
    HeldDirectory d;
    ASSERT_TRUE(d.Open(T("d"), true));
    File in, out;
    ASSERT_TRUE(in.OpenIn(d, "source", File::Mode::Read));
    ASSERT_TRUE(out.Open(T("d\\old"), File::Mode::CreateAlways));
    ASSERT_TRUE(out.TakePermissionsOf(in));
    const auto shown = out.Attributes("old");
    out.Close();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, GetFileAttributes(T("d\\old")));
    EXPECT_NE(*shown & kAttrSystem, 0u);
}

// A file opened by its name in a held directory is the one its whole path opens: found
// without case, through a link, never a directory or a pipe; and a file made as new there is
// refused where a name equal to it without case stands, as the path would find that one.
TEST_F(FileTest, OpeningInAHeldDirectoryFindsWhatThePathFinds) {
    dir.write("d/a", "first");
    dir.write("d/b", "second");
    dir.mkdir("d/sub");
    std::filesystem::create_symlink(dir.path() / "d/a", dir.path() / "d/link");
    ASSERT_EQ(::mkfifo((dir.path() / "d/pipe").c_str(), 0644), 0);
    HeldDirectory d;
    ASSERT_TRUE(d.Open(T("D"), true));  // the directory itself found without case
    EXPECT_EQ(d.Path(), T("D"));
    struct Case {
        const char* Name;
        File::Mode Mode;
        bool Opens;
        const char* Reads;  // what the file opened holds
    };
    const Case cases[] = {
        {"a", File::Mode::Read, true, "first"},
        {"A", File::Mode::Read, true, "first"},
        {"link", File::Mode::Read, true, "first"},
        {"sub", File::Mode::Read, false, nullptr},
        {"pipe", File::Mode::Read, false, nullptr},
        {"absent", File::Mode::Read, false, nullptr},
        {"new", File::Mode::CreateNew, true, ""},
        {"b", File::Mode::CreateNew, false, nullptr},
        {"B", File::Mode::CreateNew, false, nullptr},
        {"sub\\a", File::Mode::CreateNew, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        File byPath;
        const bool pathOpens = byPath.Open(T(std::string("d\\") + c.Name), c.Mode);
        byPath.Close();
        if (c.Mode == File::Mode::CreateNew && pathOpens) {
            ASSERT_TRUE(DeleteFile(T(std::string("d\\") + c.Name)));
        }
        EXPECT_EQ(pathOpens, c.Opens);
        File held;
        ASSERT_EQ(held.OpenIn(d, c.Name, c.Mode), c.Opens);
        if (!c.Opens) continue;
        std::string text(16, '\0');
        const int64_t n = held.Read(text.data(), text.size());
        ASSERT_GE(n, 0);
        text.resize(static_cast<size_t>(n));
        EXPECT_EQ(text, c.Reads);
    }
    // Nothing was made beside the names that were there.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "d/B"));
    EXPECT_EQ(ReadWholeFile(T("d\\b")).value_or(""), "second");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "d/new"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "d/sub/a"));
}

// The one look at a copy's source answers as the questions asked one by one do.
TEST_F(FileTest, TheLookAtASourceAnswersAsEachQuestionDoes) {
    dir.write("file.txt", "abc");
    dir.write(".hidden", "h");
    dir.mkdir("folder");
    std::filesystem::create_symlink(dir.path() / "file.txt", dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "dangling");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0644), 0);
    HeldDirectory directory;
    ASSERT_TRUE(directory.Open("T:\\", false));
    for (const char* name : {"file.txt", ".hidden", "folder", "link", "dangling", "pipe", "absent", "FILE.TXT"}) {
        SCOPED_TRACE(name);
        const std::string path = T(name);
        const SourceFacts facts = LookAtSource(path);
        EXPECT_EQ(facts.Link, IsSymbolicLink(path));
        EXPECT_EQ(facts.Special, IsSpecialFile(path));
        // A link is described as itself, as the listing shows it.
        std::vector<FindData> listed;
        ASSERT_TRUE(FindFiles("T:\\", name, listed, false));
        auto info = facts.Link ? std::optional<FindData>(listed.at(0)) : GetFileInfo(path);
        ASSERT_EQ(facts.Info.has_value(), info.has_value());
        if (!info) continue;
        EXPECT_EQ(facts.Info->Name, info->Name);
        EXPECT_EQ(facts.Info->Size, info->Size);
        EXPECT_EQ(facts.Info->Attributes, info->Attributes);
        EXPECT_EQ(facts.Info->LastWriteTime, info->LastWriteTime);
        EXPECT_EQ(facts.Info->CreationTime, info->CreationTime);
        // Looked at in its held directory: the same answers (no DOS bits are stored here).
        const SourceFacts held = directory.Look(name);
        EXPECT_EQ(held.Link, facts.Link);
        EXPECT_EQ(held.Special, facts.Special);
        ASSERT_TRUE(held.Info);
        EXPECT_EQ(held.Info->Name, info->Name);
        EXPECT_EQ(held.Info->Size, info->Size);
        EXPECT_EQ(held.Info->Attributes, info->Attributes);
        EXPECT_EQ(held.Info->LastWriteTime, info->LastWriteTime);
    }
}

TEST(DrivesTest, MountTableAndDriveFacts) {
    const auto table = ParseMountTable(
        "/dev/sda1 / ext4 rw 0 0\n"
        "//nas/music /mnt/my\\040music cifs rw 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "/dev/sdb1 /media/usb vfat rw 0 0\n"
        "garbage\n");
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[1].MountPoint, "/mnt/my music");
    EXPECT_EQ(MountOf(table, "/mnt/my music/a")->Type, "cifs");
    EXPECT_EQ(MountOf(table, "/mnt/my musicx")->Type, "ext4");
    EXPECT_EQ(MountOf(table, "/tmp")->Type, "tmpfs");
    EXPECT_TRUE(IsNetworkFileSystem("cifs"));
    EXPECT_TRUE(IsNetworkFileSystem("fuse.sshfs"));
    EXPECT_TRUE(IsNetworkFileSystem("NFS4"));
    EXPECT_FALSE(IsNetworkFileSystem("ext4"));

    SetDriveMap("C=/;Y=/nonexistent-zarvik-dir");
    EXPECT_EQ(GetDriveType("C:\\"), DriveType::Fixed);
    EXPECT_EQ(GetDriveType("Y:\\"), DriveType::NoRootDir);
    EXPECT_EQ(GetDriveType("K:\\"), DriveType::NoRootDir);
    const auto vol = GetVolumeInformation("C:\\");
    ASSERT_TRUE(vol);
    EXPECT_FALSE(vol->FileSystem.empty());
    EXPECT_FALSE(GetVolumeInformation("K:\\"));
    const auto space = GetDiskFreeSpace("C:\\");
    ASSERT_TRUE(space);
    EXPECT_GT(space->Total, 0u);
    EXPECT_LE(space->Free, space->Total);
    EXPECT_LE(space->FreeToCaller, space->Free);
    EXPECT_GT(space->ClusterSize, 0u);
    EXPECT_FALSE(GetDiskFreeSpace("Y:\\"));
    const auto shm = MountOf(ReadMountTable(), "/dev/shm");
    if (shm && shm->MountPoint == "/dev/shm" && shm->Type == "tmpfs") {
        SetDriveMap("C=/;S=/dev/shm");
        EXPECT_EQ(GetDriveType("S:\\"), DriveType::RamDisk);
    }
    SetDriveMap("");
}

}  // namespace
}  // namespace zarvik::platform

/*
 * Checks directory listings, DOS attributes, file times and free space against real files in a
 * temporary directory. The tests create entries through `dir` with plain POSIX or standard library
 * calls, then reach the same entries through the platform functions by the paths `T(...)` builds,
 * so the two views can be compared. Listings are checked by two routes, `FindFiles` filling a
 * vector and `EachFile` handing over entries one by one, and both must agree with what the
 * directory holds. Checks that depend on permissions are skipped for root, and those on stored
 * attribute bits depend on a probe for user extended attributes.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "platform/dos_attributes.h"
#include "platform/file_time.h"
#include "platform/filesystem.h"
#include "platform_fixture.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;

// Returns a pointer into the vector, so it holds only as long as that vector is not changed. An
// absent name gives null, which is why the tests assert on the pointer before using it several
// times.
const FindData* Find(const std::vector<FindData>& v, const std::string& name) {
    for (const auto& f : v) {
        if (f.Name == name) return &f;
    }
    return nullptr;
}

// Tries a real write, since support depends on the file system holding the path. The probe is
// removed again so that later checks do not find an extra attribute.
bool UserXattrsWork(const std::string& path) {
    if (::setxattr(path.c_str(), "user.zarvik-probe", "1", 1, 0) != 0) return false;
    ::removexattr(path.c_str(), "user.zarvik-probe");
    return true;
}

class EnumerateTest : public MappedTempDir {};

TEST_F(EnumerateTest, ListsFactsOfEveryKind) {
    dir.write("file.txt", "12345");
    dir.write(".hidden", "");
    dir.mkdir("Sub");
    auto ro = dir.write("locked.dat", "ab");
    // Removing the owner's write bit is enough to make the file count as read-only.
    std::filesystem::permissions(ro, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    std::filesystem::create_symlink(dir.path() / "file.txt", dir.path() / "link.txt");
    std::filesystem::create_symlink(dir.path() / "missing", dir.path() / "broken");
    // The first element is the access time and the second the modification time. The 500
    // nanoseconds are there to show that fractions survive: file times count in units of 100 ns,
    // so they must appear as 5 extra units below.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 500}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "file.txt").c_str(), times, 0), 0);

    // The vector starts with a leftover entry to prove that `FindFiles` replaces the contents
    // instead of appending to them.
    std::vector<FindData> list(1);
    list[0].Name = "stale";
    ASSERT_TRUE(FindFiles(T(""), "*.*", list));
    // The six are file.txt, .hidden, Sub, locked.dat, link.txt and broken. Sub and broken have no
    // dot, so "*.*" has to match every name, as it does on Windows.
    EXPECT_EQ(list.size(), 6u);
    EXPECT_FALSE(Find(list, "stale"));
    EXPECT_FALSE(Find(list, "."));
    EXPECT_FALSE(Find(list, ".."));

    const FindData* f = Find(list, "file.txt");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Size, 5u);
    EXPECT_EQ(f->Attributes & (kAttrDirectory | kAttrReadOnly | kAttrHidden), 0u);
    EXPECT_EQ(f->LastWriteTime, UnixToFileTime(1234567890) + 5);
    EXPECT_EQ(f->LastAccessTime, UnixToFileTime(1000000000));
    EXPECT_EQ(f->ShortName, "");

    EXPECT_TRUE(Find(list, ".hidden")->Attributes & kAttrHidden);
    EXPECT_EQ(Find(list, "Sub")->Attributes & kAttrDirectory, kAttrDirectory);
    EXPECT_EQ(Find(list, "Sub")->Size, 0u);
    if (::geteuid() != 0) {
        EXPECT_TRUE(Find(list, "locked.dat")->Attributes & kAttrReadOnly);
    }
    // A link is listed as itself, as `ls -l` shows it, whether or not it names anything.
    const FindData* link = Find(list, "link.txt");
    ASSERT_TRUE(link);
    // The size of a symbolic link is the length of the target path stored in it, here the full
    // path of file.txt, not the 5 bytes of the file.
    EXPECT_EQ(link->Size, (dir.path() / "file.txt").string().size());
    // The times set above went to file.txt itself, while the link keeps the time of its own
    // creation.
    EXPECT_NE(link->LastWriteTime, f->LastWriteTime);
    ASSERT_TRUE(Find(list, "broken"));
    EXPECT_EQ(Find(list, "broken")->Size, (dir.path() / "missing").string().size());
    // A separate vector is used for each further search because `f` and `link` point into `list`
    // and are still needed.
    std::vector<FindData> named;
    ASSERT_TRUE(FindFiles(T(""), "LINK.TXT", named));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].Size, link->Size);
    EXPECT_EQ(named[0].LastWriteTime, link->LastWriteTime);
    EXPECT_EQ(named[0].Attributes, link->Attributes);

    std::vector<FindData> txt;
    ASSERT_TRUE(FindFiles(T(""), "*.TXT", txt));
    // The two are file.txt and link.txt, matched despite the upper-case pattern.
    EXPECT_EQ(txt.size(), 2u);

    // A pattern without wildcards finds that one name, in any case.
    std::vector<FindData> one;
    ASSERT_TRUE(FindFiles(T(""), "FILE.TXT", one));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Name, "file.txt");
    EXPECT_EQ(one[0].Size, 5u);
    EXPECT_EQ(one[0].Attributes, f->Attributes);
    EXPECT_EQ(one[0].LastWriteTime, f->LastWriteTime);
    // Finding nothing in a readable directory is success with an empty list; only a directory that
    // cannot be listed gives false, as the last check shows. Reusing `one`, which held an entry,
    // also proves that it is cleared.
    ASSERT_TRUE(FindFiles(T(""), "absent.txt", one));
    EXPECT_TRUE(one.empty());
    ASSERT_TRUE(FindFiles(T(""), "..", one));
    EXPECT_TRUE(one.empty());
    EXPECT_FALSE(FindFiles(T("nodir"), "file.txt", one));
}

TEST_F(EnumerateTest, ErrorsGiveFalseOrEmpty) {
    std::vector<FindData> list;
    EXPECT_FALSE(FindFiles(T("missing"), "*", list));
    EXPECT_FALSE(FindFiles("Q:\\", "*", list));
    dir.write("plain", "x");
    EXPECT_FALSE(FindFiles(T("plain"), "*", list));
    dir.mkdir("empty");
    EXPECT_TRUE(FindFiles(T("empty"), "*", list));
    EXPECT_TRUE(list.empty());
    // Root passes permission checks regardless of the mode bits, so these refusals can be seen
    // only as another user.
    if (::geteuid() != 0) {
        auto closed = dir.mkdir("closed");
        dir.write("closed/inside", "x");
        std::filesystem::permissions(closed, std::filesystem::perms::none);
        EXPECT_FALSE(FindFiles(T("closed"), "*", list));
        // Looking up a name needs search permission on its directory, so the file's facts are out
        // of reach even though it exists.
        EXPECT_FALSE(GetFileInfo(T("closed\\inside")));
    }
    EXPECT_FALSE(GetFileInfo(T("nothing")));
    EXPECT_FALSE(GetFileAttributes(T("nothing")));
}

TEST_F(EnumerateTest, LargeDirectoryGivesEveryNameOnceInDirectoryOrder) {
    // Enough names that their facts are looked up in several batches by several threads.
    constexpr int kFiles = 2600;
    for (int i = 0; i < kFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%04d.dat", i);
        // The size follows from the number in the name, so facts attached to the wrong name show
        // up: n1234.dat must have 1234 % 7 = 2 bytes.
        dir.write(name, std::string(static_cast<size_t>(i % 7), 'x'));
    }
    dir.mkdir("sub");
    const bool xattrs = UserXattrsWork(dir.str());
    if (xattrs) {
        // One file among thousands gets different attributes, to show that stored bits stay with
        // their own entry.
        ASSERT_TRUE(SetFileAttributes(T("n1234.dat"), kAttrHidden | kAttrArchive));
    }
    // The raw `readdir` order is the reference. It is read after the last change to the directory,
    // since adding entries could alter the order.
    std::vector<std::string> order;
    DIR* d = ::opendir(dir.str().c_str());
    ASSERT_TRUE(d);
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) order.push_back(e->d_name);
    }
    ::closedir(d);

    // Recomputes the expected facts from the name alone. For "n0123.dat", `atoi` starts after the
    // "n", reads 0123 as decimal 123 and stops at the dot. The directory is handled first because
    // its name holds no number.
    auto check = [&](const FindData& fd) {
        if (fd.Name == "sub") return fd.Attributes == kAttrDirectory;
        const int i = std::atoi(fd.Name.c_str() + 1);
        const uint32_t attributes = xattrs && i == 1234 ? kAttrHidden | kAttrArchive : kAttrArchive;
        return fd.Size == static_cast<uint64_t>(i % 7) && fd.Attributes == attributes;
    };
    std::vector<std::string> each;
    size_t expected = 0;
    int meanwhile = 0;
    ASSERT_TRUE(EachFile(
        T(""), [&](size_t n) { expected = n; },
        [&](FindData&& fd) {
            EXPECT_TRUE(check(fd)) << fd.Name;
            each.push_back(fd.Name);
        },
        [&] { ++meanwhile; }));
    EXPECT_EQ(each, order);
    EXPECT_GE(meanwhile, 2);  // while the names are counted, at least
    // With 2600 files and one directory, `order` has 2601 names and the announced count is 2603.
    // The count is therefore an upper bound for reserving room, not the number of entries
    // delivered.
    EXPECT_EQ(expected, order.size() + 2);  // "." and ".." are among the names counted

    std::vector<FindData> fives;
    ASSERT_TRUE(FindFiles(T(""), "*5.DAT", fives, false));
    std::vector<std::string> fiveNames, fiveOrder;
    for (const FindData& fd : fives) {
        EXPECT_TRUE(check(fd)) << fd.Name;
        fiveNames.push_back(fd.Name);
    }
    for (const std::string& n : order) {
        if (n.ends_with("5.dat")) fiveOrder.push_back(n);
    }
    EXPECT_EQ(fiveNames, fiveOrder);
    // One number in ten ends in 5, which makes 260 of the 2600 files.
    EXPECT_EQ(fiveNames.size(), static_cast<size_t>(kFiles / 10));
}

// A listing keeps one name per file: each comes made to its length, not with the room an
// assignment into a short string would leave (twice the 15 bytes it held in itself).
TEST_F(EnumerateTest, NamesComeMadeToTheirLength) {
    for (const char* name : {"sixteen_bytes.tx", "twenty_bytes_long.ab", "twenty-nine_bytes_long_name.c", "a.txt"})
        dir.write(name, "");
    size_t seen = 0;
    ASSERT_TRUE(EachFile(T(""), nullptr, [&](FindData&& fd) {
        ++seen;
        // Shorter names are kept inside the string object, whose capacity stays 15 whatever their
        // length, so a.txt can't be held to this. The other names have 16, 20 and 29 bytes, all
        // below the 30 that a doubled buffer would show.
        if (fd.Name.size() > 15) {
            EXPECT_EQ(fd.Name.capacity(), fd.Name.size()) << fd.Name;
        }
    }));
    EXPECT_EQ(seen, 4u);
}

TEST_F(EnumerateTest, CanListDirectoryAgreesWithFindFiles) {
    dir.write("plain", "x");
    dir.mkdir("empty");
    dir.write("full/a", "x");
    std::vector<FindData> list;
    for (const char* name : {"missing", "plain", "empty", "full", "FULL"}) {
        EXPECT_EQ(CanListDirectory(T(name)), FindFiles(T(name), "*.*", list)) << name;
    }
    // Agreement alone would also hold if both functions always failed, so one definite success is
    // demanded, again with the name in another case.
    EXPECT_TRUE(CanListDirectory(T("FULL")));
    EXPECT_FALSE(CanListDirectory("Q:\\"));
    if (::geteuid() != 0) {
        auto closed = dir.mkdir("closed");
        std::filesystem::permissions(closed, std::filesystem::perms::none);
        EXPECT_FALSE(CanListDirectory(T("closed")));
    }
}

TEST_F(EnumerateTest, RootsAndFileInfo) {
    const auto root = GetFileInfo("C:\\");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->Attributes & kAttrDirectory);
    EXPECT_TRUE(IsDirectory("C:\\"));
    EXPECT_TRUE(IsDirectory("/"));  // the root of the current drive
    dir.write("Some Long Name.txt", "abc");
    const auto info = GetFileInfo(T("SOME LONG NAME.TXT"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name, "Some Long Name.txt");  // the name as it is on disk
    // The short form drops the spaces, takes upper case, and keeps six characters before "~1" plus
    // the extension.
    EXPECT_EQ(info->ShortName, "SOMELO~1.TXT");
    EXPECT_EQ(info->Size, 3u);
}

TEST(AttributeRulesTest, ComposedFromModeNameAndStoredBits) {
    struct Case {
        bool dir;
        uint32_t mode;
        const char* name;
        // Empty means that no bits are stored, which is different from a stored 0: for a.txt the
        // former gives archive by default, the latter normal.
        std::optional<uint32_t> dos;
        uint32_t expect;
    };
    const Case cases[] = {
        // Without stored bits (no extended attribute, or a file system without them).
        {false, 0644, "a.txt", std::nullopt, kAttrArchive},
        {false, 0444, "a.txt", std::nullopt, kAttrArchive | kAttrReadOnly},
        {false, 0644, ".rc", std::nullopt, kAttrArchive | kAttrHidden},
        {true, 0755, "dir", std::nullopt, kAttrDirectory},
        {true, 0555, ".git", std::nullopt, kAttrDirectory | kAttrReadOnly | kAttrHidden},
        // With stored bits: hidden, system, archive and compressed come from them; the
        // stored read-only bit gives way to the permission.
        {false, 0644, "a.txt", 0u, kAttrNormal},
        {false, 0644, "a.txt", 0x27u, kAttrHidden | kAttrSystem | kAttrArchive},
        {false, 0444, "a.txt", 0x800u, kAttrCompressed | kAttrReadOnly},
        {true, 0755, "dir", 0x10u, kAttrDirectory},
    };
    for (const auto& c : cases) {
        // For 0x27 the stored bits are read-only, hidden, system and archive (1 + 2 + 4 + 0x20),
        // yet read-only is missing from the result because mode 0644 lets the owner write.
        EXPECT_EQ(ComposeAttributes(c.dir, c.mode, c.name, c.dos), c.expect) << c.name << " " << std::oct << c.mode;
    }
    EXPECT_EQ(ParseDosAttribute("0x20"), 0x20u);
    // The length is given explicitly because a view made from the bare literal would end at the
    // first null. The 12 bytes are 4 of text, the null, 6 of "binary" and the closing null.
    EXPECT_EQ(ParseDosAttribute(std::string_view("0x2f\0binary", 12)), 0x2Fu);
    EXPECT_FALSE(ParseDosAttribute("32"));
    EXPECT_FALSE(ParseDosAttribute("0x"));
    EXPECT_FALSE(ParseDosAttribute(""));
}

class AttributeTest : public MappedTempDir {};

TEST_F(AttributeTest, ReadOnlyFollowsOwnerWriteBit) {
    auto p = dir.write("f.txt", "x");
    ASSERT_TRUE(SetFileAttributes(T("f.txt"), kAttrReadOnly | kAttrArchive));
    struct stat st;
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // Setting read-only takes the write permission from owner, group and others alike, though the
    // owner's bit is what counts when reading it back.
    EXPECT_EQ(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH), 0u);
    EXPECT_TRUE(*GetFileAttributes(T("f.txt")) & kAttrReadOnly);
    if (::geteuid() != 0) {
        // Unix itself would allow this, since unlinking depends on the directory's permissions and
        // not the file's, so `DeleteFile` has to refuse on its own.
        EXPECT_FALSE(DeleteFile(T("f.txt")));  // as on Windows
    }
    ASSERT_TRUE(SetFileAttributes(T("f.txt"), kAttrArchive));
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_FALSE(*GetFileAttributes(T("f.txt")) & kAttrReadOnly);
    EXPECT_TRUE(DeleteFile(T("f.txt")));
    EXPECT_FALSE(SetFileAttributes(T("f.txt"), kAttrArchive));
}

TEST_F(AttributeTest, DosBitsInExtendedAttribute) {
    auto p = dir.write("f.txt", "x");
    if (!UserXattrsWork(p.string())) GTEST_SKIP() << "user extended attributes not supported on " << dir.str();
    ASSERT_TRUE(SetFileAttributes(T("f.txt"), kAttrHidden | kAttrSystem | kAttrReadOnly));
    EXPECT_EQ(*GetFileAttributes(T("f.txt")), kAttrHidden | kAttrSystem | kAttrReadOnly);
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(T(""), "*", list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Attributes, kAttrHidden | kAttrSystem | kAttrReadOnly);
    // Clearing everything also gives back the write permission, which the direct `setxattr` below
    // needs when not run as root.
    ASSERT_TRUE(SetFileAttributes(T("f.txt"), 0));
    EXPECT_EQ(*GetFileAttributes(T("f.txt")), kAttrNormal);
    // Samba's value: "0x" and hex digits, possibly followed by a binary block.
    const char samba[] = "0x22\0\x03\x00";
    // Subtracting 1 drops only the null the compiler adds; the 7 bytes written still include the
    // two nulls spelled out in the literal. The digits 0x22 are 0x20 for archive and 0x02 for
    // hidden.
    ASSERT_EQ(::setxattr(p.c_str(), "user.DOSATTRIB", samba, sizeof samba - 1, 0), 0);
    EXPECT_EQ(*GetFileAttributes(T("f.txt")), kAttrHidden | kAttrArchive);
    dir.mkdir("d");
    ASSERT_TRUE(SetFileAttributes(T("d"), kAttrDirectory | kAttrSystem));
    EXPECT_EQ(*GetFileAttributes(T("d")), kAttrDirectory | kAttrSystem);
    // Listings read the same stored bits, whether they gather the records or take them one by one.
    const std::map<std::string, uint32_t> expected{{"f.txt", kAttrHidden | kAttrArchive},
                                                   {"d", kAttrDirectory | kAttrSystem}};
    // Maps keyed by name make the comparison independent of the order in which the directory gives
    // its entries.
    std::map<std::string, uint32_t> found, each;
    ASSERT_TRUE(FindFiles(T(""), "*", list));
    for (const FindData& fd : list) found[fd.Name] = fd.Attributes;
    ASSERT_TRUE(EachFile(T(""), nullptr, [&](FindData&& fd) { each[fd.Name] = fd.Attributes; }));
    EXPECT_EQ(found, expected);
    EXPECT_EQ(each, expected);
}

TEST_F(AttributeTest, WithoutExtendedAttributes) {
    // /dev/shm or /proc-like places may refuse user attributes; find one that does.
    auto p = dir.write("f.txt", "x");
    if (UserXattrsWork(p.string())) {
        // Only the defaults can be checked here: a file without stored bits is archived.
        EXPECT_EQ(*GetFileAttributes(T("f.txt")), kAttrArchive);
        dir.mkdir("d");
        EXPECT_EQ(*GetFileAttributes(T("d")), kAttrDirectory);
        GTEST_SKIP() << dir.str() << " supports user extended attributes; defaults checked only";
    }
    EXPECT_EQ(*GetFileAttributes(T("f.txt")), kAttrArchive);
    // This works without stored bits because read-only goes into the mode and archive is the
    // default for a file.
    EXPECT_TRUE(SetFileAttributes(T("f.txt"), kAttrArchive | kAttrReadOnly));
    EXPECT_FALSE(SetFileAttributes(T("f.txt"), kAttrHidden));  // nowhere to keep it
    dir.write(".dot", "");
    // The leading dot already makes the file hidden, so the request matches what would be read
    // back and nothing has to be stored.
    EXPECT_TRUE(SetFileAttributes(T(".dot"), kAttrHidden | kAttrArchive));
}

TEST_F(AttributeTest, SetTimes) {
    dir.write("t.txt", "x");
    // The fraction is a whole multiple of 100 ns, so it converts without loss and can be compared
    // exactly.
    const FileTime write = UnixToFileTime(1600000000, 123456700);
    const FileTime access = UnixToFileTime(1500000000);
    ASSERT_TRUE(SetFileTimes(T("t.txt"), std::nullopt, access, write));
    auto info = GetFileInfo(T("t.txt"));
    EXPECT_EQ(info->LastWriteTime, write);
    EXPECT_EQ(info->LastAccessTime, access);
    // An empty optional leaves that time alone, so the access time must still be the one set
    // before. A write time of Unix second 0 is a real value and must not be taken as "not given".
    ASSERT_TRUE(SetFileTimes(T("t.txt"), UnixToFileTime(1), std::nullopt, UnixToFileTime(0)));
    info = GetFileInfo(T("t.txt"));
    EXPECT_EQ(info->LastWriteTime, kUnixEpochFileTime);
    EXPECT_EQ(info->LastAccessTime, access);
    EXPECT_FALSE(SetFileTimes(T("none"), std::nullopt, access, write));
    // Before 1970 and back.
    EXPECT_EQ(FileTimeToTimespec(UnixToFileTime(-86400, 500)).tv_sec, -86400);
    EXPECT_EQ(FileTimeToTimespec(UnixToFileTime(-86400, 500)).tv_nsec, 500);
}

// The free space the program reckons with is what the user can write, as `df` shows it: the
// blocks kept for the superuser are not free for a copy.
class DiskSpaceTest : public MappedTempDir {};

TEST_F(DiskSpaceTest, FreeSpaceLeavesOutTheSuperusersReserve) {
    struct statvfs vfs;
    ASSERT_EQ(::statvfs(dir.str().c_str(), &vfs), 0);
    // `statvfs` counts blocks in units of `f_frsize`; the block size stands in where a file system
    // reports 0 there.
    const double unit = static_cast<double>(vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize);
    const double available = static_cast<double>(vfs.f_bavail) * unit;
    const double reserved = static_cast<double>(vfs.f_bfree - vfs.f_bavail) * unit;
    const auto space = GetDiskFreeSpace("T:\\");
    ASSERT_TRUE(space.has_value());
    // Other programs write meanwhile: near the available space, far from the reserve's.
    const double slack = std::max(reserved / 2, 64.0 * 1024 * 1024);
    // With a reserve of 10 GiB the slack is 5 GiB, so a result that included the reserve would be
    // 10 GiB off and fail. With a reserve of 64 MiB or less the floor covers the difference, and
    // the two cannot be told apart.
    EXPECT_NEAR(static_cast<double>(space->Free), available, slack);
    EXPECT_NEAR(static_cast<double>(space->FreeToCaller), available, slack);
    if (reserved == 0) std::cout << "this file system keeps no reserve: the test cannot tell\n";
}

}  // namespace
}  // namespace zarvik::platform

/*
 * Tests the translation between drive-letter or UNC paths and host paths, and the file calls built
 * on it. The drive map and the network mount directory are process-wide settings: a test sets what
 * it needs, and the lookups that follow use it. The early tests check parsing and plain
 * conversion; the fixture tests then work on real files to check links that lead off the mapped
 * drives, names matched without case, and short names. A recurring rule is that reading may pick
 * one of two case twins, while a change must refuse to guess.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>

#include "platform/filesystem.h"
#include "platform_fixture.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;

TEST(DriveMapTest, ParsesSpecSortedAndNormalized) {
    // Of six entries three survive: "bad" has no equals sign, "relative" is not an absolute path,
    // and the second C entry replaces the first. Spaces, doubled slashes and closing slashes are
    // dropped, and the lower-case m becomes M.
    SetDriveMap("m=/media/usb/; C=/ ;H=/home/me//x;bad;Q=relative;C:=/srv");
    const auto& map = DriveMap();
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[0].Letter, 'C');
    EXPECT_EQ(map[0].HostRoot, "/srv");  // a later entry replaces an earlier one
    EXPECT_EQ(map[1].Letter, 'H');
    EXPECT_EQ(map[1].HostRoot, "/home/me/x");
    EXPECT_EQ(map[2].Letter, 'M');
    EXPECT_EQ(map[2].HostRoot, "/media/usb");
    EXPECT_EQ(LogicalDrives(), (std::vector<std::string>{"C:\\", "H:\\", "M:\\"}));
    SetDriveMap("");
}

TEST(DriveMapTest, DefaultIsRootAndHome) {
    const char* saved = std::getenv("ZARVIK_DRIVES");
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // environment is changed.
    std::string keep = saved ? saved : "";
    ::unsetenv("ZARVIK_DRIVES");
    // An empty spec takes the map from ZARVIK_DRIVES, or from the default when that is unset, so
    // the variable has to be changed before this call.
    SetDriveMap("");
    const auto& map = DriveMap();
    ASSERT_GE(map.size(), 1u);
    EXPECT_EQ(map[0].Letter, 'C');
    EXPECT_EQ(map[0].HostRoot, "/");
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        ASSERT_EQ(map.size(), 2u);
        EXPECT_EQ(map[1].Letter, 'H');
    }
    ::setenv("ZARVIK_DRIVES", "C=/;X=/tmp", 1);
    SetDriveMap("");
    EXPECT_EQ(DriveMap().back().Letter, 'X');
    if (saved) ::setenv("ZARVIK_DRIVES", keep.c_str(), 1);
    else ::unsetenv("ZARVIK_DRIVES");
    // Comes after the variable is restored, so later tests get the map of the real environment.
    SetDriveMap("");
}

TEST(DriveMapTest, ConversionTable) {
    SetDriveMap("C=/;H=/home/me;M=/home/me/media");
    struct Case {
        const char* windows;
        const char* host;
    };
    // Dots and doubled slashes are resolved, and ".." at a drive's root stays there, so C:\..\..
    // is still "/".
    const Case toHost[] = {
        {"C:\\", "/"},
        {"c:", "/"},
        {"C:\\etc\\..\\usr\\.\\lib", "/usr/lib"},
        {"C:/usr//lib/", "/usr/lib"},
        {"H:\\", "/home/me"},
        {"h:\\doc\\a.txt", "/home/me/doc/a.txt"},
        {"C:\\..\\..", "/"},
    };
    for (const auto& c : toHost) {
        const auto host = ToHostPath(c.windows);
        ASSERT_TRUE(host) << c.windows;
        EXPECT_EQ(*host, c.host) << c.windows;
    }
    EXPECT_FALSE(ToHostPath("Z:\\x"));

    // The same struct read the other way: host is the input and windows the expected answer. The
    // roots lie inside one another, /home/me/media in /home/me and that in /, so several drives
    // can fit one path.
    const Case fromHost[] = {
        {"C:\\", "/"},
        {"C:\\usr\\lib", "/usr/lib/"},
        {"H:\\", "/home/me"},
        {"H:\\doc", "/home/me/doc"},
        {"M:\\song.ogg", "/home/me/media/song.ogg"},  // the deepest drive wins
        {"C:\\home\\mex", "/home/mex"},               // a root matches whole components only
    };
    for (const auto& c : fromHost) {
        const auto win = FromHostPath(c.host);
        ASSERT_TRUE(win) << c.host;
        EXPECT_EQ(*win, c.windows) << c.host;
    }
    EXPECT_FALSE(FromHostPath("relative/path"));
    SetDriveMap("");
}

TEST(DriveMapTest, HostPathOutsideEveryDriveIsUnreachable) {
    // Without a C entry nothing maps the host root, so paths outside /home/me have no drive form
    // in either direction.
    SetDriveMap("H=/home/me");
    EXPECT_FALSE(FromHostPath("/etc/passwd"));
    EXPECT_FALSE(ToHostPath("C:\\etc"));
    EXPECT_EQ(FromHostPath("/home/me/x").value_or(""), "H:\\x");
    SetDriveMap("");
}

class RestrictedMapTest : public MappedTempDir {};

TEST_F(RestrictedMapTest, LinksLeadingOutOfEveryDriveAreNotReachable) {
    namespace fs = std::filesystem;
    const auto inside = dir.mkdir("inside");
    const auto secret = dir.write("outside/secret.txt", "secret");
    dir.mkdir("outside/dir");
    dir.write("inside/own.txt", "own");
    fs::create_symlink(secret, inside / "filelink");
    fs::create_symlink("../outside/secret.txt", inside / "uplink");
    fs::create_directory_symlink(dir.path() / "outside" / "dir", inside / "dirlink");
    // The target does not exist, so an open that creates would make outside/new.txt if it followed
    // the link.
    fs::create_symlink(dir.path() / "outside" / "new.txt", inside / "dangling");
    fs::create_symlink("own.txt", inside / "innerlink");
    SetDriveMap("T=" + inside.string());

    EXPECT_EQ(ReadWholeFile("T:\\innerlink").value_or(""), "own");  // a link that stays inside
    // UPLINK is spelled in upper case to show that a link found without case is held to the same
    // rule.
    for (const char* link : {"T:\\filelink", "T:\\UPLINK", "T:\\dangling"}) {
        EXPECT_FALSE(ReadWholeFile(link)) << link;
        EXPECT_FALSE(WriteWholeFile(link, "changed")) << link;
        File f;
        EXPECT_FALSE(f.Open(link, File::Mode::OpenOrCreate)) << link;
    }
    std::vector<FindData> list;
    EXPECT_FALSE(FindFiles("T:\\dirlink", "*", list));
    EXPECT_FALSE(CanListDirectory("T:\\dirlink"));
    EXPECT_FALSE(CreateDirectory("T:\\dirlink\\made"));
    EXPECT_FALSE(WriteWholeFile("T:\\dirlink\\made.txt", "x"));
    EXPECT_FALSE(MoveFile("T:\\own.txt", "T:\\dirlink\\own.txt"));
    // ".." stops at the drive root, so this names outside\secret.txt below the mapped folder,
    // where there is none.
    EXPECT_FALSE(PathExists("T:\\..\\outside\\secret.txt"));

    // Maps the parent folder so that the places outside can be looked at: the refused calls must
    // have left the secret unchanged and created or moved nothing there.
    SetDriveMap("C=/;T=" + dir.str());
    EXPECT_EQ(ReadWholeFile(T("outside\\secret.txt")).value_or(""), "secret");
    EXPECT_FALSE(PathExists(T("outside\\new.txt")));
    EXPECT_TRUE(IsDirectory(T("outside\\dir")));
    EXPECT_FALSE(PathExists(T("outside\\dir\\made")));
    EXPECT_FALSE(PathExists(T("outside\\dir\\own.txt")));

    // The links themselves are inside: they can still be deleted, as links.
    SetDriveMap("T=" + inside.string());
    EXPECT_TRUE(DeleteFile("T:\\filelink"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(inside / "filelink")));
    SetDriveMap("C=/;T=" + dir.str());
    EXPECT_EQ(ReadWholeFile(T("outside\\secret.txt")).value_or(""), "secret");
    // With the default map (C: is the host root) links are followed wherever they lead.
    EXPECT_EQ(ReadWholeFile(T("inside\\uplink")).value_or(""), "secret");
}

class UncTest : public MappedTempDir {};

TEST_F(UncTest, UncPathsNeedTheMountDirectory) {
    SetNetworkMountDir("");
    EXPECT_FALSE(ToHostPath("\\\\server\\share\\file.txt"));
    EXPECT_EQ(GetDriveType("\\\\server\\share\\"), DriveType::NoRootDir);

    dir.write("net/server/share/file.txt", "x");
    // The closing slash is trimmed. Server and share become the first two folders below this
    // directory, and they are matched without case like other names.
    SetNetworkMountDir(dir.str() + "/net/");
    EXPECT_EQ(NetworkMountDir(), dir.str() + "/net");
    EXPECT_EQ(ToHostPath("\\\\server\\share\\file.txt").value_or(""), dir.str() + "/net/server/share/file.txt");
    EXPECT_EQ(ToHostPath("\\\\SERVER\\Share\\FILE.TXT").value_or(""), dir.str() + "/net/server/share/file.txt");
    EXPECT_EQ(FromHostPath(dir.str() + "/net/server/share/file.txt").value_or(""), "\\\\server\\share\\file.txt");
    EXPECT_FALSE(ToHostPath("\\\\"));
    EXPECT_EQ(ReadWholeFile("\\\\server\\share\\file.txt").value_or(""), "x");
    EXPECT_EQ(GetDriveType("\\\\server\\share\\"), DriveType::Remote);
}

class CaseLookupTest : public MappedTempDir {};

TEST_F(CaseLookupTest, FindsComponentsWithoutCase) {
    dir.write("Docs/Report Final.TXT", "r");
    dir.write("Docs/sub/deep.bin", "d");
    EXPECT_EQ(ToHostPath(T("DOCS\\REPORT FINAL.txt")).value_or(""), dir.str() + "/Docs/Report Final.TXT");
    EXPECT_EQ(ToHostPath(T("docs\\SUB\\Deep.Bin")).value_or(""), dir.str() + "/Docs/sub/deep.bin");
    // The part that does not exist is kept as written, below the part that was found.
    EXPECT_EQ(ToHostPath(T("DOCS\\New Folder\\x.txt")).value_or(""), dir.str() + "/Docs/New Folder/x.txt");
    EXPECT_TRUE(PathExists(T("docs\\report final.txt")));
    EXPECT_FALSE(PathExists(T("docs\\report.txt")));
}

// Upper-case letters sort before lower-case ones in byte order, so README is the smaller of the
// two names and ReadMe reads "upper".
TEST_F(CaseLookupTest, PrefersExactNameAndIsStableBetweenCaseTwins) {
    dir.write("a/readme", "lower");
    dir.write("a/README", "upper");
    EXPECT_EQ(ReadWholeFile(T("a\\readme")).value_or(""), "lower");
    EXPECT_EQ(ReadWholeFile(T("a\\README")).value_or(""), "upper");
    // Neither spelling: the smallest host name wins, every time.
    EXPECT_EQ(ReadWholeFile(T("a\\ReadMe")).value_or(""), "upper");
}

TEST_F(CaseLookupTest, ChangesRefuseASpellingThatFitsTwoCaseTwins) {
    dir.write("d/Readme.txt", "mixed");
    dir.write("d/README.TXT", "upper");
    dir.write("x/Sub/f.txt", "one");
    dir.write("x/SUB/f.txt", "two");
    // Exact names reach their own file, also below a folder found without case.
    EXPECT_EQ(ReadWholeFile(T("D\\Readme.txt")).value_or(""), "mixed");
    EXPECT_EQ(ReadWholeFile(T("D\\README.TXT")).value_or(""), "upper");
    EXPECT_EQ(ToHostPath(T("D\\Readme.txt")).value_or(""), dir.str() + "/d/Readme.txt");
    // Reading by a third spelling takes one of the twins.
    EXPECT_TRUE(ReadWholeFile(T("d\\readme.TXT")));
    EXPECT_TRUE(ReadWholeFile(T("x\\sub\\f.txt")));

    File f;
    // Opening with write access counts as a change even before a byte is written, and CreateAlways
    // would already empty the file.
    const struct {
        const char* what;
        std::function<bool(const std::string&)> change;
    } changes[] = {
        {"delete", [](const std::string& p) { return DeleteFile(p); }},
        {"move away", [&](const std::string& p) { return MoveFile(p, T("moved.txt")); }},
        {"overwrite", [](const std::string& p) { return WriteWholeFile(p, "new"); }},
        {"open to write", [&](const std::string& p) { return f.Open(p, File::Mode::ReadWrite); }},
        {"open to truncate", [&](const std::string& p) { return f.Open(p, File::Mode::CreateAlways); }},
        {"attributes", [](const std::string& p) { return SetFileAttributes(p, kAttrArchive); }},
        {"times", [](const std::string& p) { return SetFileTimes(p, std::nullopt, 0, 0); }},
    };
    for (const auto& c : changes) {
        // The first path is ambiguous in its file name, the second in its folder: f.txt is exact,
        // but sub fits both Sub and SUB.
        for (const char* path : {"d\\readme.TXT", "x\\sub\\f.txt"}) {
            EXPECT_FALSE(c.change(T(path))) << c.what << " " << path;
            f.Close();
        }
    }
    // Returning false is not enough: an open that truncated the file before it failed would show
    // here as empty contents.
    EXPECT_EQ(ReadWholeFile(T("d\\Readme.txt")).value_or(""), "mixed");
    EXPECT_EQ(ReadWholeFile(T("d\\README.TXT")).value_or(""), "upper");
    EXPECT_EQ(ReadWholeFile(T("x\\Sub\\f.txt")).value_or(""), "one");
    EXPECT_EQ(ReadWholeFile(T("x\\SUB\\f.txt")).value_or(""), "two");
    EXPECT_FALSE(PathExists(T("moved.txt")));

    // The exact name is no guess; once one twin is gone the other is the only match.
    EXPECT_TRUE(DeleteFile(T("d\\README.TXT")));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "d" / "Readme.txt"));
    EXPECT_TRUE(WriteWholeFile(T("d\\readme.TXT"), "changed"));
    EXPECT_EQ(ReadWholeFile(T("d\\Readme.txt")).value_or(""), "changed");
}

TEST_F(CaseLookupTest, LookupsSeeEveryChangeOfAQuietDirectory) {
    // The names of a directory that has not changed for a while are kept between lookups;
    // a change of it must still be seen at once.
    const auto sub = dir.mkdir("quiet");
    dir.write("quiet/file.txt", "f");
    dir.write("quiet/Long name one.txt", "l");
    struct stat st;
    // Waits until the directory's last status change lies three seconds back, counted in whole
    // seconds. Fractions are ignored, so a change at 10.9 s passes at 13.0 s, an age of only 2.1
    // s.
    for (;;) {
        ASSERT_EQ(::stat(sub.c_str(), &st), 0);
        timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (now.tv_sec - st.st_ctim.tv_sec >= 3) break;
        ::usleep(200000);
    }
    EXPECT_EQ(ReadWholeFile(T("QUIET\\FILE.TXT")).value_or(""), "f");
    // The short name is the first six letters with the spaces left out, LONGNA, then ~1 and the
    // extension.
    EXPECT_EQ(ReadWholeFile(T("quiet\\LONGNA~1.TXT")).value_or(""), "l");

    dir.write("quiet/File.TXT", "twin");
    EXPECT_FALSE(DeleteFile(T("quiet\\FILE.TXT")));  // one of two now
    std::filesystem::rename(sub / "Long name one.txt", sub / "renamed.txt");
    EXPECT_FALSE(PathExists(T("quiet\\LONGNA~1.TXT")));
    EXPECT_EQ(ReadWholeFile(T("quiet\\RENAMED.TXT")).value_or(""), "l");
    // Setting the directory's time back does not hide a change either.
    const timespec back[2] = {st.st_atim, st.st_mtim};
    // This call itself gives the directory a new status-change time, which utimensat cannot set to
    // a chosen value. A check of the modification time alone would miss the changes above.
    ASSERT_EQ(::utimensat(AT_FDCWD, sub.c_str(), back, 0), 0);
    EXPECT_FALSE(PathExists(T("quiet\\LONG NAME ONE.TXT")));
    EXPECT_TRUE(std::filesystem::exists(sub / "file.txt"));
}

TEST_F(CaseLookupTest, ADirectoryTheProgramWritesIntoFindsEveryNameWithoutCase) {
    // The names of a directory made here are kept and grow with the files made in it; a
    // change from outside must still be seen at once.
    ASSERT_TRUE(CreateDirectory(T("Fresh")));
    for (const char* name : {"Alpha.txt", "beta.TXT", "Gamma"}) {
        // Asking first means the name has been looked up and not found before it is made, so a
        // kept "not there" would spoil the later lookups.
        ASSERT_FALSE(PathExists(T(std::string("fresh\\") + name)));
        File f;
        ASSERT_TRUE(f.Open(T(std::string("FRESH\\") + name), File::Mode::CreateNew)) << name;
    }
    EXPECT_EQ(ToHostPath(T("fresh\\ALPHA.TXT")).value_or(""), dir.str() + "/Fresh/Alpha.txt");
    EXPECT_EQ(ToHostPath(T("fresh\\Beta.txt")).value_or(""), dir.str() + "/Fresh/beta.TXT");

    dir.write("Fresh/Outside.txt", "o");  // not made through the program
    EXPECT_EQ(ReadWholeFile(T("fresh\\OUTSIDE.TXT")).value_or(""), "o");
    {
        // The program's own create comes between two outside ones: taking in delta must not make
        // the kept names look complete and hide Epsilon, which is written next.
        File f;
        ASSERT_TRUE(f.Open(T("fresh\\delta"), File::Mode::CreateNew));
    }
    dir.write("Fresh/Epsilon", "e");
    EXPECT_EQ(ReadWholeFile(T("fresh\\OUTSIDE.TXT")).value_or(""), "o");
    EXPECT_EQ(ReadWholeFile(T("fresh\\EPSILON")).value_or(""), "e");
    EXPECT_EQ(ToHostPath(T("fresh\\DELTA")).value_or(""), dir.str() + "/Fresh/delta");
    // A case twin made outside makes the spelling ambiguous again.
    dir.write("Fresh/ALPHA.txt", "twin");
    // The spelling alpha.txt is exactly neither Alpha.txt nor ALPHA.txt, so there is no exact
    // match to settle it.
    EXPECT_FALSE(DeleteFile(T("fresh\\alpha.txt")));
}

TEST_F(CaseLookupTest, ManyDirectoriesMadeBeforeTheirFilesFindEveryNameWithoutCase) {
    // As a tree copy works: every directory first, then the files of each in turn. The names
    // of each are kept apart, and an outside change of any of them is still seen.
    constexpr int kDirectories = 40;
    const auto name = [](int d) { return "Dir" + std::to_string(d); };
    for (int d = 0; d < kDirectories; ++d) ASSERT_TRUE(CreateDirectory(T(name(d)))) << d;
    for (int d = 0; d < kDirectories; ++d) {
        for (const char* file : {"One.txt", "two.TXT"}) {
            const std::string path = T("DIR" + std::to_string(d) + "\\" + file);
            ASSERT_FALSE(PathExists(path)) << path;
            File f;
            ASSERT_TRUE(f.Open(path, File::Mode::CreateNew)) << path;
        }
    }
    // Runs after the files of the last directory are made, so the names of early directories must
    // still be right after many others have been visited.
    for (int d = 0; d < kDirectories; ++d) {
        EXPECT_EQ(ToHostPath(T("dir" + std::to_string(d) + "\\ONE.TXT")).value_or(""),
                  dir.str() + "/" + name(d) + "/One.txt");
        EXPECT_EQ(ToHostPath(T("dir" + std::to_string(d) + "\\Two.txt")).value_or(""),
                  dir.str() + "/" + name(d) + "/two.TXT");
        EXPECT_FALSE(PathExists(T("dir" + std::to_string(d) + "\\three.txt")));
    }
    dir.write(name(0) + "/Outside.txt", "o");
    // The last directory now holds One.txt and ONE.TXT, so one.txt is ambiguous there, while Dir1
    // is untouched from outside and its single match can be deleted.
    dir.write(name(kDirectories - 1) + "/ONE.TXT", "twin");
    EXPECT_EQ(ReadWholeFile(T("dir0\\OUTSIDE.TXT")).value_or(""), "o");
    EXPECT_FALSE(DeleteFile(T("dir" + std::to_string(kDirectories - 1) + "\\one.txt")));  // one of two now
    EXPECT_TRUE(DeleteFile(T("dir1\\one.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / name(1) / "One.txt"));
    EXPECT_FALSE(PathExists(T("dir1\\ONE.TXT")));
}

TEST_F(CaseLookupTest, FindsComponentsByShortName) {
    dir.write("Program Files/app.txt", "p");
    // The short name drops the space and keeps the first six letters, PROGRA, followed by ~1.
    EXPECT_EQ(ReadWholeFile(T("PROGRA~1\\APP.TXT")).value_or(""), "p");
}

}  // namespace
}  // namespace zarvik::platform

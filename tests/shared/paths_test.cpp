/*
 * Pins down the path helpers: joining, parents, last components, slash conversion, drive roots,
 * and splitting at a star or after a registry root. Most tests run a table of inputs and expected
 * results, with the input in the failure message. SplitAtStar and StripKeyPrefix change their
 * arguments in place, so their tests also check what stays untouched when nothing matches.
 */
#include "shared/paths.h"

#include <gtest/gtest.h>

namespace zarvik {
namespace {

TEST(JoinPath, ExactlyOneBackslash) {
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    };
    // An absolute name replaces the directory altogether. An empty directory adds no backslash,
    // but an empty name still leaves one after the directory.
    const Case cases[] = {
        {"C:\\", "file.txt", "C:\\file.txt"},
        {"C:\\dir", "file.txt", "C:\\dir\\file.txt"},
        {"C:\\dir\\", "sub\\x", "C:\\dir\\sub\\x"},
        {"", "file.txt", "file.txt"},
        {"C:\\dir", "D:\\other", "D:\\other"},
        {"C:\\dir", "\\\\srv\\share", "\\\\srv\\share"},
        {"\\\\srv\\share", "a", "\\\\srv\\share\\a"},
        {"C:\\dir", "", "C:\\dir\\"},
        {"rel", "x", "rel\\x"},
        {"C:\\dir", "\\rooted", "C:\\dir\\\\rooted"},  // only "\\" and ":\" count as absolute
    };
    for (const auto& c : cases) EXPECT_EQ(JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

TEST(ParentPath, DrivesNetworkAndRelative) {
    struct Case {
        const char* path;
        const char* parent;
    };
    // A path with nothing above it comes back as it is, except that a bare "C:" gains its
    // backslash. Code that climbs by calling ParentPath repeatedly must therefore stop when the
    // result no longer changes.
    const Case cases[] = {
        {"C:\\a\\b", "C:\\a"},
        {"C:\\a", "C:\\"},
        {"C:\\a\\", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:", "C:\\"},
        {"\\\\srv\\share\\dir", "\\\\srv\\share"},
        {"\\\\srv\\share", "\\\\srv"},
        {"\\\\srv", "\\\\srv"},
        {"\\\\srv\\", "\\\\srv\\"},  // the final character is never a separator
        {"a\\b", "a"},
        {"name", "name"},
        {"", ""},
        {"x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ParentPath(c.path), c.parent) << c.path;
}

TEST(PathPieces, LastComponentSlashesAndCuts) {
    EXPECT_EQ(FileNamePart("C:\\dir\\file.txt"), "file.txt");
    EXPECT_EQ(FileNamePart("file.txt"), "file.txt");
    EXPECT_EQ(FileNamePart("C:\\dir\\"), "");
    EXPECT_EQ(SlashToBackslash("a/b/c\\d"), "a\\b\\c\\d");
    EXPECT_EQ(BackslashToSlash("a\\b/c"), "a/b/c");
    EXPECT_EQ(TextBefore("server\\share", "\\"), "server");
    // Without the separator the whole text is returned, not an empty one.
    EXPECT_EQ(TextBefore("server", "\\"), "server");
    EXPECT_EQ(TextBefore("a*!*b*!*c", "*!*"), "a");
}

// A drive row's root is a drive's own "X:\" (a user's folder row is kept apart from it); a
// path names a drive alone with or without its backslash, never with a folder after it.
TEST(DriveRoots, RowRootsAndDrivesAlone) {
    struct Case {
        const char* path;
        bool rowRoot, alone;
    };
    // "C:/" names a drive alone but is no row root, which needs the backslash. The last case
    // starts with a two-byte UTF-8 letter, which does not count as a drive letter.
    const Case cases[] = {{"C:\\", true, true},  {"C:", false, true},       {"C:\\x", false, false},
                          {"\\\\s\\", false, false}, {"C:/", false, true}, {"", false, false},
                          {"\xC3\x89:\\", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsDriveRowRoot(c.path), c.rowRoot) << c.path;
        EXPECT_EQ(IsDriveAlone(c.path), c.alone) << c.path;
    }
}

TEST(SplitAtStar, FirstStarOrNothing) {
    // Filled beforehand to show that a text without a star leaves both outputs alone, whereas a
    // lone "*" empties them.
    std::string before = "old1", after = "old2";
    SplitAtStar("nostar", before, after);
    EXPECT_EQ(before, "old1");
    EXPECT_EQ(after, "old2");
    SplitAtStar("a*b*c", before, after);
    EXPECT_EQ(before, "a");
    EXPECT_EQ(after, "b*c");
    SplitAtStar("*", before, after);
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "");
}

TEST(StripKeyPrefix, RootNameAndOneSeparator) {
    struct Case {
        const char* key;
        int16_t result;
        const char* rest;
    };
    // The root matches in any letter case and either slash may follow it. The separator is what
    // makes it a prefix: with it the result is -1 even if nothing remains, without it the key
    // stays whole.
    const Case cases[] = {
        {"HKEY_LOCAL_MACHINE\\Software\\X", -1, "Software\\X"},
        {"hkey_local_machine/Software", -1, "Software"},
        {"HKEY_LOCAL_MACHINE", 0, "HKEY_LOCAL_MACHINE"},  // a root without a subkey
        {"HKEY_LOCAL_MACHINE\\", -1, ""},
        {"HKEY_USERS\\x", 0, "HKEY_USERS\\x"},
    };
    for (const auto& c : cases) {
        std::string key = c.key;
        EXPECT_EQ(StripKeyPrefix("HKEY_LOCAL_MACHINE", key), c.result) << c.key;
        EXPECT_EQ(key, c.rest) << c.key;
    }
}

}  // namespace
}  // namespace zarvik

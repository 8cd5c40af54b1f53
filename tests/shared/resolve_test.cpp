// Placeholder paths, file tests and registry values on a drive mapped to a temporary
// directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/paths.h"
#include "shared/strings.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// Fixture that maps T: onto a temporary directory and fills the drive list with three named rows.
// The drive map, the program directory and the environment outlive a test, so TearDown resets the
// map and the variables; a variable a new test sets has to be added to kVars or it leaks into the
// next one.
class Placeholders : public ::testing::Test {
protected:
    void SetUp() override {
        tmp_.mkdir("dir/sub");
        tmp_.mkdir("prog");
        tmp_.write("dir/notes.txt", "x");
        // From here on T:\dir stands for the dir folder inside tmp_, and C: for the host's root.
        platform::SetDriveMap("C=/;T=" + tmp_.str());
        platform::SetProgramDirectory("T:\\prog");
        AddRow("T:\\", "[TEMPVOL]");
        AddRow("E:\\", "[BACKUP]");
        AddRow("T:\\dir", "Work");
    }
    void TearDown() override {
        platform::SetDriveMap("");
        // setenv changes the whole process, not just this fixture, hence the removal by name.
        for (const char* name : kVars) unsetenv(name);
    }
    void AddRow(std::string root, std::string name) {
        // The row goes into the slot at the old count, and the increment makes it part of the
        // list. RowsPastTheCountAreScratch fills the same slot without raising the count to show
        // the difference.
        app_.Opt.DriveList[app_.Opt.DriveListCount++] = {std::move(root), std::move(name)};
    }
    static constexpr const char* kVars[] = {"ZRV_DIR", "ZRV_MISSING", "ZRV_LOOP", "ZRV_HOST"};

    test::TempDir tmp_;
    test::TestApp app_;
};

TEST_F(Placeholders, ResolvePathTable) {
    setenv("ZRV_DIR", "T:\\dir", 1);
    setenv("ZRV_MISSING", "T:\\nothing-here", 1);
    // The value is a placeholder for the same variable, so expanding it again and again would
    // never finish. The expected answer is the input as it stood.
    setenv("ZRV_LOOP", "*ENV_ZRV_LOOP:\\", 1);
    setenv("ZRV_HOST", (tmp_.str() + "/dir").c_str(), 1);
    struct Case {
        const char* path;
        const char* resolved;
    };
    // A placeholder that leads nowhere comes back exactly as written, while a resolved one loses a
    // trailing backslash unless it is a drive root. Labels match without regard to case and with
    // or without brackets: "work:\sub" finds the row named Work at T:\dir and gives T:\dir\sub.
    // After ">" stands the name of a stored user path, which is cut off only when the path before
    // it can be reached.
    const Case cases[] = {
        {"", ""},
        {"C:\\", "C:\\"},
        {"T:\\dir\\", "T:\\dir"},
        {"*env_ZRV_DIR:\\sub\\file", "T:\\dir\\sub\\file"},
        {"*ENV_ZRV_DIR:\\", "T:\\dir"},
        {"*ENV_ZRV_HOST:\\sub", "T:\\dir\\sub"},               // a host path in the variable
        {"*ENV_ZRV_MISSING:\\sub", "*ENV_ZRV_MISSING:\\sub"},  // not reachable: unchanged
        {"*ENV_ZRV_UNSET:\\sub", "*ENV_ZRV_UNSET:\\sub"},
        {"*ENV_:\\sub", "*ENV_:\\sub"},                        // names no variable
        {"*ENV_ZRV_LOOP:\\x", "*ENV_ZRV_LOOP:\\x"},            // names itself
        {"zarvik:\\tool.exe", "T:\\prog\\tool.exe"},
        {"ZARVIK", "T:\\prog"},
        {"backup:\\x", "E:\\x"},
        {"[Backup]:\\x", "E:\\x"},
        {"TEMPVOL:\\dir", "T:\\dir"},
        {"work:\\sub", "T:\\dir\\sub"},
        {"unknown:\\x", "unknown:\\x"},
        {"T:\\dir>Work", "T:\\dir"},                           // stored user path
        {"T:\\gone>Old", "T:\\gone>Old"},
        {">x", ">x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolvePath(app_, c.path), c.resolved) << c.path;
}

TEST_F(Placeholders, DriveLetterNamedByLabel) {
    // A volume labelled with a single letter takes over that letter.
    AddRow("T:\\", "[D]");
    EXPECT_EQ(ResolvePath(app_, "D:\\dir"), "T:\\dir");
    // No row carries the label F, so the path stays as it is.
    EXPECT_EQ(ResolvePath(app_, "F:\\dir"), "F:\\dir");
}

TEST_F(Placeholders, RowsPastTheCountAreScratch) {
    app_.Opt.DriveList[app_.Opt.DriveListCount] = {"T:\\dir", "[SCRATCH]"};
    EXPECT_EQ(ResolvePath(app_, "scratch:\\x"), "scratch:\\x");
}

TEST_F(Placeholders, FileExistsTable) {
    struct Case {
        const char* path;
        // Found is -1 and not found is 0. Folders and a bare root count as not found, even though
        // they exist.
        int16_t exists;
    };
    const Case cases[] = {
        {"T:\\dir\\notes.txt", -1}, {"t:\\DIR\\NOTES.TXT", -1}, {"T:\\dir\\*.txt", -1}, {"T:\\dir\\n?tes.*", -1},
        {"work:\\notes.txt", -1},   {"T:\\dir", 0},             {"T:\\dir\\sub", 0},    {"T:\\dir\\*.doc", 0},
        {"T:\\dir\\missing", 0},    {"", 0},                    {"T:\\", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FileExists(app_, c.path), c.exists) << c.path;
}

TEST_F(Placeholders, ChangeDirectoryFallsBackToRoot) {
    ChangeDirectory("T:\\dir\\sub");
    EXPECT_TRUE(EqualsNoCase(platform::GetCurrentDirectory(), "T:\\dir\\sub"));
    ChangeDirectory("T:\\missing");
    EXPECT_TRUE(EqualsNoCase(platform::GetCurrentDirectory(), "T:\\"));
    ChangeDirectory("");  // nothing happens
    EXPECT_TRUE(EqualsNoCase(platform::GetCurrentDirectory(), "T:\\"));
}

// Adds a registry read from a text file in the temporary directory. The base set-up runs first and
// the base tear-down last, so the registry file is let go before the rest of the fixture.
class Registry : public Placeholders {
protected:
    void SetUp() override {
        Placeholders::SetUp();
        // Backslashes are doubled inside the quoted values of the file as well as in C++, so four
        // here are two in the file and one in the value read. The "@" line is the key's default
        // value, reached with an empty value name.
        auto file = tmp_.write("registry.txt",
                               "[HKEY_CURRENT_USER\\Software\\Zrv]\n"
                               "\"Dir\"=\"T:\\\\dir\"\n"
                               "\"Two\"=\"AB\"\n"
                               "\"Eight\"=\"ABCDEFGH\"\n"
                               "@=\"default text\"\n");
        platform::SetRegistryFile(file.string());
    }
    void TearDown() override {
        platform::SetRegistryFile("");
        Placeholders::TearDown();
    }
};

TEST_F(Registry, ReadRegistryValueByTextualKey) {
    EXPECT_EQ(ReadRegistryValue("HKEY_CURRENT_USER\\Software\\Zrv", "Dir"), "T:\\dir");
    EXPECT_EQ(ReadRegistryValue("hkey_current_user\\Software\\Zrv", "dir"), "T:\\dir");
    EXPECT_EQ(ReadRegistryValue("HKEY_CURRENT_USER\\Software\\Zrv", ""), "default text");
    EXPECT_EQ(ReadRegistryValue("HKEY_CURRENT_USER", "Dir"), "");  // root without subkey
    EXPECT_EQ(ReadRegistryValue("HKEY_NOWHERE\\Software\\Zrv", "Dir"), "");
    EXPECT_EQ(ReadRegistryValue("HKEY_CURRENT_USER\\Software\\Zrv", "Missing"), "");
}

TEST_F(Registry, PlaceholderModes) {
    struct Case {
        const char* mode;
        const char* key;
        std::string answer;
        const char* keyAfter;
    };
    // Mode "R" gives the text, mode "r" its bytes as a little-endian number: "AB" is 0x41 and
    // 0x42, so 0x4241 = 16961, with a blank in the place of the sign. A trailing "_" on the key
    // asks for the end mark after the answer.
    const Case cases[] = {
        {"R", "HKEY_CURRENT_USER\\Software\\Zrv|Two", "AB", "HKEY_CURRENT_USER\\Software\\Zrv|Two"},
        {"r", "HKEY_CURRENT_USER\\Software\\Zrv|Two", " 16961", "HKEY_CURRENT_USER\\Software\\Zrv|Two"},
        // Eight bytes need all 64 bits.
        {"r", "HKEY_CURRENT_USER\\Software\\Zrv|Eight", " 5208208757389214273", "HKEY_CURRENT_USER\\Software\\Zrv|Eight"},
        {"R", "HKEY_CURRENT_USER\\Software\\Zrv", "default text", "HKEY_CURRENT_USER\\Software\\Zrv"},
        {"R", "HKEY_CURRENT_USER\\Software\\Zrv|Missing", "<not available>", "HKEY_CURRENT_USER\\Software\\Zrv|Missing"},
        {"R", "HKEY_CURRENT_USER\\Software\\Zrv|Missing_", "<not available>" + std::string(kRegistryEndMark),
         "HKEY_CURRENT_USER\\Software\\Zrv|Missing"},
        {"R", "HKEY_CURRENT_USER\\Software\\Zrv|Two_", "AB" + std::string(kRegistryEndMark),
         "HKEY_CURRENT_USER\\Software\\Zrv|Two"},
        {"R", "NOROOT\\x|y", "<not available>", "NOROOT\\x|y"},
    };
    for (const auto& c : cases) {
        // RegistryPlaceholder takes the key by reference and removes a trailing "_" from it, so
        // each case works on its own copy.
        std::string key = c.key;
        EXPECT_EQ(RegistryPlaceholder(c.mode, key), c.answer) << c.mode << " " << c.key;
        EXPECT_EQ(key, c.keyAfter);
    }
}

TEST_F(Registry, ResolvesRegistryPlaceholder) {
    // Dir holds a path that can be reached and is put in place. Two holds "AB", so the second
    // placeholder is left as typed.
    EXPECT_EQ(ResolvePath(app_, "*reg_HKEY_CURRENT_USER\\Software\\Zrv|Dir:\\sub"), "T:\\dir\\sub");
    EXPECT_EQ(ResolvePath(app_, "*REG_HKEY_CURRENT_USER\\Software\\Zrv|Two:\\sub"),
              "*REG_HKEY_CURRENT_USER\\Software\\Zrv|Two:\\sub");
}

}  // namespace
}  // namespace zarvik

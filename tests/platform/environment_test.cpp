/*
 * Tests what the program learns from the system around it: environment variables, program and
 * current directories, the time zone, registry-style values, and memory and CPU figures. Much of
 * this state belongs to the whole process, so ScopedEnv and explicit resets put changes back.
 * Registry values are checked in two steps, first by RegistryLookup on text held in memory, then
 * by RegistryRead through a file chosen with SetRegistryFile.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/registry_store.h"
#include "platform_fixture.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;

// Sets or clears a variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is copied before the change, since setenv
    // can invalidate the pointer getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    // Empty means the variable was not set, which differs from being set to an empty text: the
    // first is removed again, the second put back.
    std::optional<std::string> old_;
};

class EnvironmentTest : public MappedTempDir {};

// The zone named at start-up is the one /etc/localtime gives: local times come out the same,
// summer and winter. A zone the user set is kept.
TEST_F(EnvironmentTest, SettlingTheTimeZoneKeepsTheZone) {
    // The tzset call rereads TZ, which localtime_r is not required to do by itself.
    const auto local = [](time_t t) {
        ::tzset();
        struct tm out {};
        ::localtime_r(&t, &out);
        return std::make_pair(out.tm_hour, out.tm_gmtoff);
    };
    const time_t winter = 1704110400, summer = 1719835200;  // 2024-01-01 and 2024-07-01, 12:00 UTC
    {
        ScopedEnv unset("TZ", nullptr);
        // Taken while TZ is unset, so these are the system zone's own results. Two dates half a
        // year apart catch a zone replaced by a fixed offset.
        const auto before = std::make_pair(local(winter), local(summer));
        SettleTimeZone();
        ASSERT_NE(std::getenv("TZ"), nullptr);
        EXPECT_EQ(std::make_pair(local(winter), local(summer)), before);
    }
    ScopedEnv set("TZ", "Asia/Tokyo");
    SettleTimeZone();
    EXPECT_STREQ(std::getenv("TZ"), "Asia/Tokyo");
}

TEST_F(EnvironmentTest, NamesWithoutCase) {
    ScopedEnv v("ZarvikTestVar", "value");
    EXPECT_EQ(GetEnv("ZARVIKTESTVAR").value_or(""), "value");
    EXPECT_EQ(GetEnv("zarviktestvar").value_or(""), "value");
    SetEnv("ZARVIKTESTVAR", "changed");  // the existing variable, not a second one
    EXPECT_STREQ(std::getenv("ZarvikTestVar"), "changed");
    EXPECT_EQ(std::getenv("ZARVIKTESTVAR"), nullptr);
    EXPECT_FALSE(GetEnv("ZarvikNoSuchVariable"));
    EXPECT_FALSE(GetEnv(""));
}

TEST_F(EnvironmentTest, TempInWindowsForm) {
    // Both are cleared so that the answers in the first two blocks come from TMPDIR or its
    // fallback.
    ScopedEnv t1("TEMP", nullptr), t2("TMP", nullptr);
    {
        ScopedEnv d("TMPDIR", dir.str().c_str());
        EXPECT_EQ(GetEnv("temp").value_or(""), "T:\\");
        EXPECT_EQ(GetEnv("TMP").value_or(""), "T:\\");
    }
    {
        ScopedEnv d("TMPDIR", "/nonexistent-zarvik");
        // Only C is mapped here, so the fallback has to come out as a path on that drive.
        SetDriveMap("C=/");
        EXPECT_EQ(GetEnv("temp").value_or(""), "C:\\tmp");  // falls back to /tmp
    }
    {
        ScopedEnv d("TEMP", "T:\\");  // already a program path
        SetDriveMap("C=/;T=" + dir.str());
        EXPECT_EQ(GetEnv("Temp").value_or(""), "T:\\");
    }
}

TEST_F(EnvironmentTest, ComspecDefaultsToShell) {
    {
        ScopedEnv c("COMSPEC", nullptr);
        EXPECT_EQ(GetEnv("comspec").value_or(""), "/bin/sh");
    }
    ScopedEnv c("COMSPEC", "/bin/bash");
    EXPECT_EQ(GetEnv("ComSpec").value_or(""), "/bin/bash");
}

TEST_F(EnvironmentTest, ProgramAndCurrentDirectory) {
    const std::string real = ProgramDirectory();
    EXPECT_FALSE(real.empty());
    EXPECT_TRUE(IsDirectory(real));
    SetProgramDirectory("T:\\prog");
    EXPECT_EQ(ProgramDirectory(), "T:\\prog");
    // An empty path ends the override, and the directory reported at first is back.
    SetProgramDirectory("");
    EXPECT_EQ(ProgramDirectory(), real);

    const std::string before = GetCurrentDirectory();
    dir.mkdir("Work");
    ASSERT_TRUE(SetCurrentDirectory(T("WORK")));
    // The folder's own spelling is reported, not the one passed in.
    EXPECT_EQ(GetCurrentDirectory(), "T:\\Work");
    dir.write("Work/rel.txt", "r");
    EXPECT_EQ(ReadWholeFile("rel.txt").value_or(""), "r");       // relative to the current directory
    EXPECT_EQ(ReadWholeFile("..\\Work\\rel.txt").value_or(""), "r");
    EXPECT_FALSE(SetCurrentDirectory(T("missing")));
    // The current directory belongs to the whole process, so it is put back for later tests.
    ASSERT_TRUE(SetCurrentDirectory(before));
}

TEST(RegistryTest, StoreFormat) {
    // The text mixes forms the reader must accept: CRLF and LF endings, escaped quotes, @ for the
    // default value, and a key with a closing backslash. In the unquoted Plain line backslashes
    // are ordinary characters. A dword is hexadecimal and comes back as decimal text, 0x1f as
    // "31". Lines under the unknown root must be dropped, or x of the section before could turn
    // into "never".
    const std::string store =
        "; comment\n"
        "# another\n"
        "[HKEY_CURRENT_USER\\Software\\Example]\r\n"
        "\"Value Name\"=\"text with \\\"quotes\\\" and \\\\ one backslash\"\r\n"
        "@=\"default\"\n"
        "Plain = C:\\raw\\path\n"
        "\"Count\"=dword:0000001f\n"
        "\n"
        "[HKLM\\SOFTWARE\\Other\\]\n"
        "\"x\"=\"machine\"\n"
        "[NOT_A_ROOT\\Software\\Example]\n"
        "\"x\"=\"never\"\n";
    struct Case {
        uint32_t root;
        const char* key;
        const char* value;
        const char* expect;  // nullptr: not found
    };
    const Case cases[] = {
        {kHKeyCurrentUser, "Software\\Example", "Value Name", "text with \"quotes\" and \\ one backslash"},
        {kHKeyCurrentUser, "SOFTWARE\\EXAMPLE", "value name", "text with \"quotes\" and \\ one backslash"},
        {kHKeyCurrentUser, "Software\\Example\\", "", "default"},
        {kHKeyCurrentUser, "Software\\Example", "plain", "C:\\raw\\path"},
        {kHKeyCurrentUser, "Software\\Example", "Count", "31"},
        {kHKeyCurrentUser, "Software\\Example", "missing", nullptr},
        {kHKeyLocalMachine, "Software\\Example", "Value Name", nullptr},
        {kHKeyLocalMachine, "software\\other", "x", "machine"},
        {kHKeyUsers, "Software\\Example", "x", nullptr},
    };
    for (const auto& c : cases) {
        const auto v = RegistryLookup(store, c.root, c.key, c.value);
        if (c.expect) {
            ASSERT_TRUE(v) << c.key << " | " << c.value;
            EXPECT_EQ(*v, c.expect);
        } else {
            EXPECT_FALSE(v) << c.key << " | " << c.value;
        }
    }
    EXPECT_EQ(RegistryRootFromName("hkcu"), kHKeyCurrentUser);
    EXPECT_EQ(RegistryRootFromName("HKEY_DYN_DATA"), kHKeyDynData);
    EXPECT_FALSE(RegistryRootFromName("HKEY_NOWHERE"));
}

TEST(RegistryTest, ReadsTheUserFileAndSystemValues) {
    test::TempDir dir;
    const auto file = dir.write("registry.txt", "[HKCU\\Software\\Zarvik]\n\"Key\"=\"from file\"\n");
    SetRegistryFile(file.string());
    EXPECT_EQ(RegistryRead(kHKeyCurrentUser, "Software\\Zarvik", "Key").value_or(""), "from file");
    EXPECT_FALSE(RegistryRead(kHKeyCurrentUser, "Software\\Zarvik", "Other"));
    SetProgramDirectory("C:\\opt\\zarvik");
    const char* appPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Zarvik.exe";
    // The answer follows the program directory set above; the registry file holds no such key.
    EXPECT_EQ(RegistryRead(kHKeyLocalMachine, appPaths, "Path").value_or(""), "C:\\opt\\zarvik");
    EXPECT_EQ(RegistryRead(kHKeyLocalMachine, appPaths, "").value_or(""), "C:\\opt\\zarvik\\zarvik");
    SetProgramDirectory("");
    // With no file at the new path, the value read earlier must not be served again.
    SetRegistryFile(dir.str() + "/missing.txt");
    EXPECT_FALSE(RegistryRead(kHKeyCurrentUser, "Software\\Zarvik", "Key"));
    SetRegistryFile("");
}

TEST(SystemFiguresTest, MemoryAndCpu) {
    const auto m = GetMemoryStatus();
    EXPECT_GT(m.TotalPhys, 0u);
    EXPECT_LE(m.AvailPhys, m.TotalPhys);
    EXPECT_GE(m.TotalPageFile, m.TotalPhys);
    EXPECT_LE(m.AvailPageFile, m.TotalPageFile);
    EXPECT_LE(m.AvailVirtual, m.TotalVirtual);
    GetCpuUsage();
    // The volatile keeps the compiler from removing the loop, so there is real work between the
    // two calls.
    volatile uint64_t spin = 0;
    for (int i = 0; i < 20000000; ++i) spin = spin + static_cast<uint64_t>(i);
    const int cpu = GetCpuUsage();
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
}

}  // namespace
}  // namespace zarvik::platform

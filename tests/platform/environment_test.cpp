#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <vector>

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
    std::optional<std::string> old_;
};

class EnvironmentTest : public MappedTempDir {};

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

// Local times convert the same while the zone file is read once, and TZ is as it was after.
TEST_F(EnvironmentTest, TheZoneReadOnceConvertsLocalTimesAlike) {
    const auto convert = [] {
        std::vector<time_t> out;
        for (const int month : {0, 6}) {
            std::tm t{};
            t.tm_year = 2001 - 1900;
            t.tm_mon = month;
            t.tm_mday = 15;
            t.tm_hour = 12;
            t.tm_isdst = -1;
            out.push_back(std::mktime(&t));
        }
        return out;
    };
    for (const char* zone : {static_cast<const char*>(nullptr), "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        SCOPED_TRACE(zone != nullptr ? zone : "none");
        ScopedEnv tz("TZ", zone);
        ::tzset();
        const std::vector<time_t> before = convert();
        {
            const LocalZoneReadOnce once;
            EXPECT_EQ(convert(), before);
        }
        if (zone == nullptr) EXPECT_EQ(std::getenv("TZ"), nullptr);
        else EXPECT_STREQ(std::getenv("TZ"), zone);
    }
    ::tzset();
}

TEST_F(EnvironmentTest, TempInWindowsForm) {
    ScopedEnv t1("TEMP", nullptr), t2("TMP", nullptr);
    {
        ScopedEnv d("TMPDIR", dir.str().c_str());
        EXPECT_EQ(GetEnv("temp").value_or(""), "T:\\");
        EXPECT_EQ(GetEnv("TMP").value_or(""), "T:\\");
    }
    {
        ScopedEnv d("TMPDIR", "/nonexistent-zarvik");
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
    SetProgramDirectory("");
    EXPECT_EQ(ProgramDirectory(), real);

    const std::string before = GetCurrentDirectory();
    dir.mkdir("Work");
    ASSERT_TRUE(SetCurrentDirectory(T("WORK")));
    EXPECT_EQ(GetCurrentDirectory(), "T:\\Work");
    dir.write("Work/rel.txt", "r");
    EXPECT_EQ(ReadWholeFile("rel.txt").value_or(""), "r");       // relative to the current directory
    EXPECT_EQ(ReadWholeFile("..\\Work\\rel.txt").value_or(""), "r");
    EXPECT_FALSE(SetCurrentDirectory(T("missing")));
    ASSERT_TRUE(SetCurrentDirectory(before));
}

TEST(RegistryTest, StoreFormat) {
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
    EXPECT_EQ(RegistryRead(kHKeyLocalMachine, appPaths, "Path").value_or(""), "C:\\opt\\zarvik");
    EXPECT_EQ(RegistryRead(kHKeyLocalMachine, appPaths, "").value_or(""), "C:\\opt\\zarvik\\zarvik");
    SetProgramDirectory("");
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
    volatile uint64_t spin = 0;
    for (int i = 0; i < 20000000; ++i) spin = spin + static_cast<uint64_t>(i);
    const int cpu = GetCpuUsage();
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
}

}  // namespace
}  // namespace zarvik::platform

// The ROM-set verification against a stand-in emulator: a script (with a blank in its path)
// that lists its sets and answers each verification with a canned text, and logs how it was
// called. What the output list and the results file show over several runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "program_fixture.h"
#include "support/scoped_env.h"

namespace zarvik {
namespace {

constexpr int16_t kVerifyMameRoms = 117;

std::string Good(const std::string& padded) { return std::string(30, ' ') + padded + " is OK !"; }

class MameVerify : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        dir.mkdir("temp");
        app.Opt.TempDir = "T:\\temp";
        // The stand-in emulator of the README, under names with blanks.
        const std::filesystem::path mame = dir.path() / "mame dir";
        std::filesystem::copy(std::filesystem::path(ZARVIK_TEST_DATA_DIR) / "mame", mame,
                              std::filesystem::copy_options::recursive);
        std::filesystem::rename(mame / "fake-mame", mame / "fake mame");
    }
    // A command runs only while the output list is closed.
    void Run(const std::string& argument) {
        app.Main->HideOutputList();
        ExecuteCommandWithArgument(app, kVerifyMameRoms, argument);
    }
    void Set(const std::string& name, const std::string& output) { dir.write("mame dir/sets/" + name, output); }
    std::vector<std::string> Verified() {
        std::vector<std::string> sets;
        std::istringstream calls(test::ReadHostFile(dir.path() / "mame dir" / "calls.log"));
        for (std::string line; std::getline(calls, line);)
            if (line.starts_with("-verifyroms ")) sets.push_back(line.substr(12));
        std::filesystem::remove(dir.path() / "mame dir" / "calls.log");
        return sets;
    }
    std::string Results() { return test::ReadHostFile(dir.path() / "temp" / "Zarvik_MameAlreadyVerified.txt"); }
    std::vector<std::string> List() const { return app.Main->OutputListLines(); }
};

TEST_F(MameVerify, VerifiesEachSetOnceAndSkipsWhatWasFoundBefore) {
    Run("T:\\mame dir\\fake mame");
    EXPECT_EQ(Verified(),
              (std::vector<std::string>{"1942", "alpha", "beta", "delta", "epsilon", "gamma", "longername12"}));
    const std::vector<std::string> first = {
        std::string(23, ' ') + "romset 1942 is best available",
        Good("alpha     "),
        std::string(23, ' ') + "romset beta [alpha] is best available",
        "romset \"delta\" not found!",
        "romset epsilon has no rom files",
        "romset gamma is bad",
        Good("longername12"),
    };
    EXPECT_EQ(List(), first);
    EXPECT_TRUE(app.Main->OutputListVisible());
    EXPECT_EQ(form.List.ListIndex(), static_cast<int>(first.size()) - 1) << "the newest line stays in view";
    std::string expected;
    for (const std::string& line : first) expected += line + "\r\n";
    expected += "\r\n"
                " 2 just tested OK, 0 already tested\r\n"
                " 2 just tested best available, 0 already tested\r\n"
                " 1 bad, 2 missing\r\n"
                "\r\n"
                " 7 Romsets tested, 4 were ok.\r\n";
    EXPECT_EQ(Results(), expected);

    // Good sets, whatever the length of their names, are not verified again; a set found best
    // available is, unless QUICK is asked for.
    Run("T:\\mame dir\\fake mame");
    EXPECT_EQ(Verified(), (std::vector<std::string>{"1942", "beta", "delta", "epsilon", "gamma"}));
    EXPECT_EQ(List()[1], std::string(30, ' ') + "alpha      is OK ! (already tested)");
    EXPECT_EQ(List().back(), std::string(30, ' ') + "longername12 is OK ! (already tested)");
    EXPECT_NE(Results().find(" 0 just tested OK, 2 already tested\r\n"), std::string::npos);

    Run("T:\\mame dir\\fake mame quick");
    EXPECT_EQ(Verified(), (std::vector<std::string>{"delta", "epsilon", "gamma"}));
    EXPECT_EQ(List()[0], std::string(23, ' ') + "romset 1942 is best available (already tested)");
    EXPECT_EQ(List()[2], std::string(23, ' ') + "romset beta is best available (already tested)");
    EXPECT_NE(Results().find(" 0 just tested best available, 2 already tested\r\n"), std::string::npos);
    EXPECT_NE(Results().find(" 7 Romsets tested, 4 were ok.\r\n"), std::string::npos);

    // Once repaired, a bad set is verified good; a set cached best available stays that kind,
    // also with a name without letters.
    Set("gamma", "romset gamma is good\n1 romsets found, 1 were OK.\n");
    Run("T:\\mame dir\\fake mame QUICK");
    EXPECT_EQ(Verified(), (std::vector<std::string>{"delta", "epsilon", "gamma"}));
    EXPECT_EQ(List()[0], std::string(23, ' ') + "romset 1942 is best available (already tested)");
    EXPECT_EQ(List()[5], Good("gamma     "));
}

TEST_F(MameVerify, OnlyTheLastTwoLinesDecide) {
    struct Case {
        const char* output;
        const char* line;  // "" for a good set
    };
    const Case cases[] = {
        {"romset alpha is good\n1 romsets found, 1 were OK.\n", ""},
        {"noise\nromset alpha is best available\n1 romsets found, 1 were OK.\n",
         "                       romset alpha is best available"},
        {"romset alpha is bad\r\n1 romsets found, 0 were OK.\r\n", "romset alpha is bad"},
        {"romset alpha is BAD\nwhatever else\n", "whatever else"},
        {"romset alpha is bad\n1 romsets found, 0 were ok.", "romset alpha is bad"},
    };
    dir.write("mame dir/list.txt", "alpha     \"Alpha\"\n");
    for (const Case& c : cases) {
        Set("alpha", c.output);
        std::filesystem::remove(dir.path() / "temp" / "Zarvik_MameAlreadyVerified.txt");
        Run("T:\\mame dir\\fake mame");
        EXPECT_EQ(List(), (std::vector<std::string>{*c.line ? c.line : Good("alpha     ")})) << c.output;
    }
    // A set the emulator says nothing about adds no line.
    Set("alpha", "");
    std::filesystem::remove(dir.path() / "temp" / "Zarvik_MameAlreadyVerified.txt");
    Run("T:\\mame dir\\fake mame");
    EXPECT_TRUE(List().empty());
    EXPECT_NE(Results().find(" 0 Romsets tested, 0 were ok."), std::string::npos);
}

TEST_F(MameVerify, AMissingOrSilentEmulatorIsReportedAndKeepsTheResults) {
    dir.write("temp/Zarvik_MameAlreadyVerified.txt", "kept\r\n");
    ExecuteCommand(app, kVerifyMameRoms, 0);
    ASSERT_EQ(ws.MessageBoxes().size(), 1u);
    EXPECT_EQ(ws.MessageBoxes()[0].Prompt, "You did not state the path to MAME !");

    Run("T:\\mame dir\\no such mame");
    ASSERT_EQ(ws.MessageBoxes().size(), 2u);
    EXPECT_EQ(ws.MessageBoxes()[1].Prompt, "Could not start MAME: T:\\mame dir\\no such mame");

    dir.write("mame dir/list.txt", "Name:     Description:\n");
    Run("T:\\mame dir\\fake mame");
    ASSERT_EQ(ws.MessageBoxes().size(), 3u);
    EXPECT_EQ(ws.MessageBoxes()[2].Prompt, "MAME listed no romsets: T:\\mame dir\\fake mame");
    EXPECT_EQ(Results(), "kept\r\n");
    EXPECT_TRUE(Verified().empty());
}

}  // namespace
}  // namespace zarvik

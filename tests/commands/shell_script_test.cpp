#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/placeholders.h"
#include "commands/shell_script.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/process.h"
#include "support/temp_dir.h"
#include "support/scoped_env.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

// Names that hold shell syntax of every kind; each would run "touch PWNED" if any of its
// bytes were parsed as code.
const std::vector<std::string> kHostileNames = {
    "a;touch PWNED",
    "p | touch PWNED",
    "b & touch PWNED",
    "c > PWNED",
    "$(touch PWNED)",
    "`touch PWNED`",
    "x' ; touch PWNED ; '",
    "q\" ; touch PWNED ; \"",
    "it's \"both\"",
    "n\ntouch PWNED",
    "r\r\ntouch PWNED #",
    "-n",
    "*",
    "a blank",
    "\xff\xfe;touch PWNED",
    "d\\$(touch PWNED)",
    "$HOME;touch PWNED",
    "e\nEOF\ntouch PWNED",
};

// One place a value can stand in a button's lines. "V" marks the value; each case writes
// what the value became into the file "out".
struct Place {
    std::string What;
    std::vector<std::string> Lines;
    std::string Expected;  // "V" stands for the value as it must arrive
};

const std::vector<Place> kPlaces = {
    {"a word of its own", {"printf '<%s>' V >> out"}, "<V>"},
    {"inside double quotes", {"printf '<%s>' \"a V b\" >> out"}, "<a V b>"},
    {"inside single quotes", {"printf '<%s>' 'a V b' >> out"}, "<a V b>"},
    {"in a substitution", {": $(printf '<%s>' V >> out)"}, "<V>"},
    {"in a quoted substitution", {": \"$(printf '<%s>' V >> out)\""}, "<V>"},
    {"quoted in a quoted substitution", {": \"$(printf '<%s>' \"V\" >> out)\""}, "<V>"},
    {"single-quoted in a quoted substitution", {": \"$(printf '<%s>' 'V' >> out)\""}, "<V>"},
    {"what a quoted substitution gives", {"printf '<%s>' \"$(printf '%s.' V)\" >> out"}, "<V.>"},
    {"in backquotes", {": `printf '<%s>' V >> out`"}, "<V>"},
    {"in quoted backquotes", {": \"`printf '<%s>' V >> out`\""}, "<V>"},
    {"in nested substitutions", {": \"$(: $(printf '<%s>' \"x V\" >> out))\""}, "<x V>"},
    {"in arithmetic beside", {"printf '<%s%s>' $((1+1)) V >> out"}, "<2V>"},
    {"after a backslash", {"printf '<%s>' \\V >> out"}, "<\\V>"},
    {"after a backslash in quotes", {"printf '<%s>' \"\\V\" >> out"}, "<\\V>"},
    {"between escaped quotes", {"printf '<%s>' \\\"V\\\" >> out"}, "<\"V\">"},
    {"going on as a path", {"printf '<%s>' V\\sub\\x.txt >> out"}, "<V/sub/x.txt>"},
    {"in an assignment", {"x=V; printf '<%s>' \"$x\" >> out"}, "<V>"},
    {"in a case", {"case V in *) printf '<%s>' V >> out;; esac"}, "<V>"},
    {"in a group", {"{ printf '<%s>' V; } >> out"}, "<V>"},
    {"after a comment sign", {"printf '<c>' >> out # V"}, "<c>"},
    {"after a comment sign in a substitution", {": $(printf '<c>' >> out # V", ")"}, "<c>"},
    {"in a double-quoted string over two lines", {"printf '<%s>' \"a", "V\" >> out"}, "<a\nV>"},
    {"after a line continuation", {"printf '<%s>' \"a \\", "V\" >> out"}, "<a V>"},
    {"in a here-document", {"cat <<EOF >> out", "<V> $((1+1))", "EOF"}, "<V> 2\n"},
    {"in a quoted here-document", {"cat <<'EOF' >> out", "<V> $HOME `x` \\", "EOF"}, "<V> $HOME `x` \\\n"},
    {"in a here-document with tabs", {"cat <<-\"END\" >> out", "\t<V>", "\tEND"}, "<V>\n"},
    {"in two here-documents", {"cat - /dev/fd/3 <<A 3<<'B' >> out", "1V", "A", "2V$x", "B"}, "1V\n2V$x\n"},
    {"in a here-document in a substitution", {"x=$(cat <<EOF", "<V>", "EOF", "); printf '%s' \"$x\" >> out"},
     "<V>"},
};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The shells a batch may run in: /bin/sh, and bash where it is installed (COMSPEC may name it).
std::vector<std::string> Shells() {
    std::vector<std::string> shells = {"/bin/sh"};
    if (const auto bash = platform::FindProgram("bash")) shells.push_back(*bash);
    return shells;
}

class ShellScript : public ::testing::Test {
protected:
    TempDir Tmp;
    std::string Directory = *platform::FromHostPath(Tmp.str());

    // Runs the lines after a change into the test's directory.
    void Run(const std::string& shell, const std::vector<std::string>& lines) {
        std::vector<std::string> batch = {"echo off", "C:", "CD " + MarkArgument(Directory)};
        batch.insert(batch.end(), lines.begin(), lines.end());
        const fs::path script = Tmp.path() / "ZRV1.bat";
        std::ofstream(script, std::ios::binary) << BatchScriptOf(batch);
        platform::RunAndCapture({shell, script.string()});
    }
    bool Canary() const { return fs::exists(Tmp.path() / "PWNED"); }
};

// Each place is tried with every name in one script, each name writing a file of its own.
TEST_F(ShellScript, NoByteOfAValueRunsAndEachArrivesAsItIsWhereverItStands) {
    for (const std::string& shell : Shells()) {
        for (const Place& place : kPlaces) {
            std::vector<std::string> lines;
            for (size_t n = 0; n < kHostileNames.size(); ++n) {
                const std::string value = MarkArgument(platform::HostNameToProgram(kHostileNames[n]));
                for (const std::string& line : place.Lines)
                    lines.push_back(Replace(Replace(line, "V", value), ">> out", ">> out" + std::to_string(n)));
            }
            Run(shell, lines);
            for (size_t n = 0; n < kHostileNames.size(); ++n) {
                const std::string& host = kHostileNames[n];
                const std::string arrives = host.starts_with('-') ? "./" + host : host;
                const fs::path out = Tmp.path() / ("out" + std::to_string(n));
                EXPECT_EQ(test::ReadHostFile(out), Replace(place.Expected, "V", arrives)) << shell << ", " << place.What << ": " << host;
                fs::remove(out);
            }
            ASSERT_FALSE(Canary()) << shell << ", " << place.What;
        }
    }
}

TEST_F(ShellScript, AValueEntersTheScriptOnceAsASingleQuotedAssignment) {
    const std::string value = MarkArgument("a;b");
    const std::string script = BatchScriptOf({"echo " + value, "echo \"" + value + "\"", "echo '" + value + "'"});
    EXPECT_NE(script.find("\nzarvik_1='a;b'\n"), std::string::npos) << script;
    EXPECT_EQ(script.find("zarvik_2"), std::string::npos) << script;
    EXPECT_NE(script.find("\necho \"${zarvik_1}\"\necho \"${zarvik_1}\"\necho ''\"${zarvik_1}\"''\n"),
              std::string::npos)
        << script;
}

// A long name list broken into several lines closes on each line what that line opened, as
// the command interpreter ends every line.
TEST_F(ShellScript, ABrokenLineClosesWhatItOpened) {
    const std::string v = MarkArgument("x;touch PWNED");
    const std::vector<std::string> lines = {
        "printf '<%s>' \"" + v + " " + v + " " + std::string(1, kLineBroken),
        "printf '<%s>' \"" + v + " \" >> out",
        "printf '<%s>' '$(" + v + " " + std::string(1, kLineBroken),
        "printf '<%s>' '$(" + v + " ' >> out",
    };
    for (const std::string& shell : Shells()) {
        const std::string script = BatchScriptOf(lines);
        const fs::path path = Tmp.path() / "broken.sh";
        std::ofstream(path, std::ios::binary) << "cd '" << Tmp.str() << "'\n" << script;
        const auto printed = platform::RunAndCapture({shell, path.string()});
        ASSERT_TRUE(printed.has_value());
        EXPECT_EQ(*printed, "<x;touch PWNED x;touch PWNED ><$(x;touch PWNED >") << shell;
        EXPECT_EQ(test::ReadHostFile(Tmp.path() / "out"), "<x;touch PWNED ><$(x;touch PWNED >") << shell;
        fs::remove(Tmp.path() / "out");
        EXPECT_FALSE(Canary());
    }
}

TEST_F(ShellScript, TheProgramsOwnLinesBecomeShellAndTheUsersPassUnchanged) {
    Tmp.mkdir("it's here");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        // The header vanishes but for the change of directory, which takes a typed path too.
        {{"echo off", "@ECHO OFF", "D:", "CD " + Directory + "\\it's here", "pwd"}, (Tmp.path() / "it's here").string() + "\n"},
        {{"cd \"" + Directory + "\\it's here\"", "pwd"}, (Tmp.path() / "it's here").string() + "\n"},
        {{"ls -d 'it'\\''s here' | wc -l", "echo $((2+3))"}, "1\n5\n"},
        // After a "--" of its own command a name needs no "./"; a new command, a quoted "--" or
        // one inside a substitution ends no options.
        {{"printf '<%s>' -- " + MarkArgument("-n") + "; printf '<%s>' " + MarkArgument("-n"),
          "printf '<%s>' \"--\" " + MarkArgument("-n"),
          "printf '<%s>' -- $(printf '%s' " + MarkArgument("-n") + ")", "printf '<%s>' -- `: --` " + MarkArgument("-n")},
         "<--><-n><./-n><--><./-n><--><./-n><--><./-n>"},
        {{"PAUSE"}, "Press Enter to continue . . . "},
    };
    for (const auto& [lines, printed] : cases) {
        std::vector<std::string> batch = {"CD " + MarkArgument(Directory)};
        batch.insert(batch.end(), lines.begin(), lines.end());
        const fs::path path = Tmp.path() / "own.sh";
        std::ofstream(path, std::ios::binary) << BatchScriptOf(batch);
        EXPECT_EQ(platform::RunAndCapture({"/bin/sh", path.string()}), printed) << lines.back();
    }
}

// The marker is un-hidden however the script ends: at its last line, after a syntax error
// that stops the shell before it, or at a signal.
TEST_F(ShellScript, TheMarkerShowsHoweverTheScriptEnds) {
    const std::vector<std::vector<std::string>> bodies = {
        {"true"},
        {"echo \"unbalanced"},
        {"exit 3"},
        {"kill -TERM $$; sleep 5"},
        {"if then fi"},
    };
    for (const std::vector<std::string>& body : bodies) {
        const fs::path marker = Tmp.path() / "ZRV7.ind";
        std::ofstream(marker).close();
        const std::string markerLine = "attrib -h " + MarkArgument(*platform::FromHostPath(marker.string()));
        std::vector<std::string> lines = body;
        lines.push_back(markerLine);
        const fs::path path = Tmp.path() / "ZRV7.bat";
        std::ofstream(path, std::ios::binary) << BatchScriptOf(lines);
        ASSERT_TRUE(platform::SetFileAttributes(*platform::FromHostPath(marker.string()), platform::kAttrHidden));
        platform::RunAndCapture({"/bin/sh", path.string()});
        const auto attributes = platform::GetFileAttributes(*platform::FromHostPath(marker.string()));
        EXPECT_TRUE(!attributes || (*attributes & platform::kAttrHidden) == 0) << body.front();
    }
}

}  // namespace
}  // namespace zarvik::test

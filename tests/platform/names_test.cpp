#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform_fixture.h"

namespace zarvik::platform {
namespace {

using test::MappedTempDir;

TEST(PatternTest, WindowsFindPatterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything.txt", true},     {"*.*", "noext", true},         {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},   {"a?c", "abc", true},           {"a?c", "ac", false},
        {"*.", "noext", true},           {"*.", "has.ext", false},       {"readme.*", "README", true},
        {"readme.*", "readme.md", true}, {"*a*b*", "xxaxxbxx", true},    {"*a*b", "xxaxxbxxc", false},
        {"ÄBC*", "äbcdef", true},        {"?", "é", true},               {"????", "abc", false},
        {"*.JPG", "photo.jpeg", false},  {"x*y", "xy", true},            {"", "x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(ShortNameTest, WhichNamesAreShortAlready) {
    struct Case {
        const char* name;
        bool isShort;
    };
    const Case cases[] = {
        {"README.TXT", true}, {"readme.txt", true},  {"ReadMe.txt", false}, {"README.txt", true},
        {"ABCDEFGH.TXT", true}, {"ABCDEFGHI", false}, {"A.HTML", false},    {"a b.txt", false},
        {".profile", false},  {"a.b.c", false},      {"name.", false},      {"ÄRGER.TXT", false},
        {"A+B.TXT", false},   {"X~1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsShortNameForm(c.name), c.isShort) << c.name;
}

TEST(ShortNameTest, CollisionsAndHashForm) {
    std::vector<std::string> names = {"Program Files (x86)", "Program Files", "Long Document.html",
                                      "longdoc2.html", ".bashrc", "a.b.c.txt", "ÄÖÜ.txt", "PROGRA~1"};
    for (int i = 0; i < 6; ++i) names.push_back("Collision number " + std::to_string(i) + ".text");
    std::vector<std::string> shorts(names.size());
    std::vector<ShortNameJob> jobs;
    std::vector<std::string> taken;
    for (size_t i = 0; i < names.size(); ++i) {
        if (IsShortNameForm(names[i])) {
            taken.push_back(names[i]);
        } else {
            jobs.push_back({names[i], &shorts[i]});
        }
    }
    AssignShortNames(jobs, taken);
    std::map<std::string, std::string> by;
    for (size_t i = 0; i < names.size(); ++i) by[names[i]] = shorts[i];
    // PROGRA~1 is a real name of the directory, so the generated ones step past it.
    EXPECT_EQ(by["Program Files"], "PROGRA~2");
    EXPECT_EQ(by["Program Files (x86)"], "PROGRA~3");
    EXPECT_EQ(by["Long Document.html"], "LONGDO~1.HTM");
    EXPECT_EQ(by["longdoc2.html"], "LONGDO~2.HTM");
    EXPECT_EQ(by[".bashrc"], "BASHRC~1");
    EXPECT_EQ(by["a.b.c.txt"], "ABC~1.TXT");
    EXPECT_EQ(by["ÄÖÜ.txt"], "___~1.TXT");
    EXPECT_EQ(by["Collision number 0.text"], "COLLIS~1.TEX");
    EXPECT_EQ(by["Collision number 3.text"], "COLLIS~4.TEX");
    // From the fifth name of a stem on: two characters, four hex digits of a hash.
    for (const char* n : {"Collision number 4.text", "Collision number 5.text"}) {
        const std::string& s = by[n];
        ASSERT_EQ(s.size(), 12u) << s;
        EXPECT_EQ(s.substr(0, 2), "CO");
        EXPECT_EQ(s.substr(6), "~1.TEX");
    }
    std::vector<std::string> all(shorts.begin(), shorts.end());
    std::erase(all, std::string{});
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "short names must be unique";
}

class ShortNameDirTest : public MappedTempDir {};

TEST_F(ShortNameDirTest, StableAcrossReadsAndPatterns) {
    for (const char* n : {"My Document One.docx", "My Document Two.docx", "My Document Three.docx", "SHORT.TXT"}) {
        dir.write(n, "x");
    }
    std::vector<FindData> first, second, filtered;
    ASSERT_TRUE(FindFiles(T(""), "*", first));
    ASSERT_TRUE(FindFiles(T(""), "*", second));
    ASSERT_TRUE(FindFiles(T(""), "*two*", filtered));
    auto shortOf = [](const std::vector<FindData>& v, const std::string& n) {
        for (const auto& f : v) {
            if (f.Name == n) return f.ShortName;
        }
        return std::string("?");
    };
    EXPECT_EQ(shortOf(first, "My Document One.docx"), "MYDOCU~1.DOC");
    EXPECT_EQ(shortOf(first, "My Document Three.docx"), "MYDOCU~2.DOC");
    EXPECT_EQ(shortOf(first, "My Document Two.docx"), "MYDOCU~3.DOC");
    EXPECT_EQ(shortOf(first, "SHORT.TXT"), "");
    for (const auto& f : first) EXPECT_EQ(shortOf(second, f.Name), f.ShortName);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].ShortName, "MYDOCU~3.DOC");  // the pattern does not shift the numbers
    EXPECT_EQ(GetFileInfo(T("My Document Two.docx"))->ShortName, "MYDOCU~3.DOC");
}

class HostNameTest : public MappedTempDir {};

TEST_F(HostNameTest, ForbiddenCharactersRoundTrip) {
    const std::string hostName = "what?<a|b>:\"c\"*\\.txt";
    dir.write(hostName, "content");
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(T(""), "*", list));
    ASSERT_EQ(list.size(), 1u);
    const std::string shown = list[0].Name;
    for (char c : std::string("?<|>:\"*\\")) EXPECT_EQ(shown.find(c), std::string::npos) << c;
    EXPECT_EQ(ProgramNameToHost(shown), hostName);
    EXPECT_EQ(ReadWholeFile(T(shown)).value_or(""), "content");
    EXPECT_EQ(FromHostPath(dir.str() + "/" + hostName).value_or(""), T(shown));
    ASSERT_TRUE(WriteWholeFile(T(shown), "changed"));
    EXPECT_EQ(ReadWholeFile(T(shown)).value_or(""), "changed");
}

TEST_F(HostNameTest, NamesThatAreNotUtf8StayReachable) {
    const std::string hostName = "caf\xE9-\xFF.txt";  // Latin-1 bytes
    dir.write(hostName, "bytes");
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(T(""), "*.txt", list));
    ASSERT_EQ(list.size(), 1u);
    const std::string& shown = list[0].Name;
    size_t pos = 0;
    while (pos < shown.size()) ASSERT_NE(DecodeUtf8(shown, pos), 0xFFFFFFFFu) << "shown names are valid UTF-8";
    EXPECT_EQ(ProgramNameToHost(shown), hostName);
    EXPECT_EQ(ReadWholeFile(T(shown)).value_or(""), "bytes");
    EXPECT_FALSE(list[0].ShortName.empty());
}

TEST(HostNameTest2, EveryHostNameHasItsOwnShownName) {
    // Host names that already hold the private-use characters the shown form uses.
    const std::string hostNames[] = {
        "p:q",
        "p\xEF\x80\xBAq",          // U+F03A, the shown form of ":"
        "p\xE9q",                    // a stray byte
        "p\xEF\x9F\xA9q",          // U+F7E9, the shown form of that byte
        "p\xEF\x9F\xA9\xE9:q",
        "\xEF\x80\xBA\xEF\x80",  // a private-use character, then a cut-off one
        "\xEF\x80\x80",            // U+F000 itself stands for no forbidden character
        "plain.txt",
    };
    std::set<std::string> shown;
    for (const std::string& host : hostNames) {
        const std::string name = HostNameToProgram(host);
        EXPECT_EQ(ProgramNameToHost(name), host) << name;
        EXPECT_TRUE(shown.insert(name).second) << "two host names shown as " << name;
    }
}

TEST_F(HostNameTest, LiteralPrivateUseNameIsAnotherFile) {
    const std::string colon = "p:q";
    const std::string literal = "p\xEF\x80\xBAq";
    dir.write(colon, "colon");
    dir.write(literal, "literal");
    std::vector<FindData> list;
    ASSERT_TRUE(FindFiles(T(""), "*", list));
    ASSERT_EQ(list.size(), 2u);
    ASSERT_NE(list[0].Name, list[1].Name);
    for (const auto& f : list) {
        const auto host = ToHostPath(T(f.Name));
        ASSERT_TRUE(host);
        const std::string content = host->ends_with(colon) ? "colon" : "literal";
        EXPECT_EQ(ReadWholeFile(T(f.Name)).value_or(""), content) << f.Name;
        EXPECT_EQ(FromHostPath(*host).value_or(""), T(f.Name));
    }
    const std::string literalShown = HostNameToProgram(literal);
    ASSERT_TRUE(DeleteFile(T(literalShown)));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / colon));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / literal));
}

// A shown name is drawn with a visible look-alike for each stand-in, a different one for each
// forbidden character; the name keeps its stand-ins and so its way back to the host file.
TEST(HostNameTest2, StandInsAreDrawnAsVisibleLookAlikes) {
    const std::string host = "say \"hi\" a:b*c?d<e>f|g\\h";
    const std::string shown = HostNameToProgram(host);
    const std::string drawn = WithLookAlikes(shown);
    EXPECT_EQ(drawn, "say \u02BAhi\u02BA a\uA789b\u2217c\u0294d\u02C2e\u02C3f\u01C0g\u2572h");
    EXPECT_EQ(ProgramNameToHost(shown), host);
    std::set<std::string> lookAlikes;
    for (char c : std::string("\\:*?\"<>|")) lookAlikes.insert(WithLookAlikes(HostNameToProgram(std::string(1, c))));
    EXPECT_EQ(lookAlikes.size(), 8u);
    // Other names, stray bytes among them, are drawn as they are shown.
    for (const std::string& other : {std::string("plain.txt"), std::string("caf\xC3\xA9"), HostNameToProgram("bad\xFF")})
        EXPECT_EQ(WithLookAlikes(other), other);
}

// A drawn name the user edited comes back with its stand-ins where the edit left them and a
// look-alike typed as the character typed: every shown name is reached again, and one that
// holds the look-alike itself stays another name.
TEST(HostNameTest2, AnEditedDrawnNameComesBackToItsStandIns) {
    const std::string slash = HostNameToProgram("\\");  // U+F05C
    const std::string look = "\u2572";
    const std::string shown = "T:\\b.tar\\c" + slash + "d";
    const struct {
        std::string Shown, Edited, Back;
    } cases[] = {
        {shown, WithLookAlikes(shown), shown},
        {shown, WithLookAlikes(shown) + "x", shown + "x"},
        {shown, "T:\\b.tar\\cd", "T:\\b.tar\\cd"},
        {shown, "T:\\b.tar\\c" + look + look + "d", "T:\\b.tar\\c" + slash + look + "d"},
        {"a" + slash + "b" + slash, "a" + look + "bc" + look, "a" + slash + "bc" + slash},
        {"caf\xC3\xA9" + slash, "x", "x"},
        // A name that holds the look-alike itself has nothing drawn otherwise.
        {"c" + look + "d", "c" + look + "dd", "c" + look + "dd"},
        {"bad\xFF" + slash, "bad\xFF" + look + "!", "bad\xFF" + slash + "!"},
    };
    for (const auto& c : cases) EXPECT_EQ(FromLookAlikes(c.Edited, c.Shown), c.Back) << c.Edited;
}

TEST(HostNameTest2, ValidUtf8IsKept) {
    EXPECT_EQ(HostNameToProgram("Grüße ✓.txt"), "Grüße ✓.txt");
    EXPECT_EQ(UpperName("grüße ñ"), "GRÜßE Ñ");
    EXPECT_TRUE(NamesEqualNoCase("ÉCOLE.txt", "école.TXT"));
    EXPECT_FALSE(NamesEqualNoCase("abc", "abcd"));
}

// Names alike without case hash alike, whether their letters are ASCII or not; the neighbours
// of the ASCII letters are no letters' other case.
TEST(HostNameTest2, NamesAlikeWithoutCaseHashAlike) {
    const std::pair<std::string, std::string> alike[] = {
        {"C:\\Tmp\\f5050.TXT", "c:\\tmp\\F5050.txt"},
        {"caf\xC3\xA9 \xC3\x89t\xC3\xA9", "CAF\xC3\x89 \xC3\xA9T\xC3\x89"},
        {"\xD0\xBF\xD1\x80\xD0\xB8.doc", "\xD0\x9F\xD0\xA0\xD0\x98.DOC"},  // Cyrillic
        {"ab\xFF", "AB\xFF"},
    };
    for (const auto& [a, b] : alike) {
        EXPECT_TRUE(NamesEqualNoCase(a, b)) << a;
        EXPECT_EQ(HashNameNoCase(a), HashNameNoCase(b)) << a;
    }
    const std::pair<std::string, std::string> unlike[] = {{"@[", "`{"}, {"a", "a "}, {"ab\xFF", "ab\xFE"}, {"z", "\xC3\xBA"}};
    for (const auto& [a, b] : unlike) EXPECT_FALSE(NamesEqualNoCase(a, b)) << a;
}

TEST(HostNameTest2, UpperNameFoldsLettersOnly) {
    struct Case {
        std::string name;
        std::string upper;
    };
    const Case cases[] = {
        {"", ""},
        {"f5050", "F5050"},
        {"az AZ @[`{ 09~_-.txt", "AZ AZ @[`{ 09~_-.TXT"},  // the neighbours of the letters stay
        {"a\x7F b", "A\x7F B"},
        {"ab\xC3\xA9", "AB\xC3\x89"},  // é after plain letters
        {"ab\xFF", "AB\xFF"},            // a stray byte stays as it is
    };
    for (const auto& c : cases) EXPECT_EQ(UpperName(c.name), c.upper) << c.name;
}

}  // namespace
}  // namespace zarvik::platform

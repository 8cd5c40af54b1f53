#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archives/archive_bytes.h"
#include "commands/file_types.h"
#include "program_fixture.h"

namespace zarvik::test {
namespace {

struct TypeRow {
    std::string Pattern;
    std::string Action;  // for every click kind but those the case leaves empty
    int Kind = 0;        // the click kind that has the action
};

class FileTypes : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        Tmp.write("left/pk.bin", std::string("PK\x03\x04", 4) + std::string(60, '\0'));
        Tmp.write("left/one", "P");
    }

    void SetTypes(const std::vector<TypeRow>& rows) {
        app.Opt.FileTypes.assign(rows.size() + 1, FileTypeDef{});
        for (size_t i = 0; i < rows.size(); ++i) {
            FileTypeDef& t = app.Opt.FileTypes[i];
            t.Pattern = rows[i].Pattern;
            t.Caption = rows[i].Pattern + ": test";
            t.Actions[static_cast<size_t>(rows[i].Kind)] = rows[i].Action;
        }
        app.Opt.FileTypeCount = static_cast<int32_t>(rows.size());
    }

    // Opens the row with the click kind, as the directory rows do.
    void Open(int16_t entry, int16_t kind = 0) {
        app.OpenedEntry = entry;
        app.FileTypeAction = kind;
        OpenByFileType(app);
    }
};

TEST_F(FileTypes, NamesMatchByTheirEndingAndSignaturesByTheFilesBytes) {
    struct Case {
        std::string Pattern;
        std::string Name;
        int16_t NoContentCheck;
        int16_t DirType;
        bool Matches;
    };
    const std::vector<Case> cases = {
        {".bat", "RUN.BAT", 0, kDirTypeDirectory, true},
        {".TAR.GZ", "a.tar.gz", 0, kDirTypeDirectory, true},
        {".TAR.GZ", "a.gz", 0, kDirTypeDirectory, false},
        {"", "anything", 0, kDirTypeDirectory, true},
        {"#0-50,1-4B,", "pk.bin", 0, kDirTypeDirectory, true},
        {"#0-50, 1-4b,3-04,", "pk.bin", 0, kDirTypeDirectory, true},
        {"#0-50,1-4C,", "pk.bin", 0, kDirTypeDirectory, false},
        {"#0-50,1-4C", "pk.bin", 0, kDirTypeDirectory, true},  // the unclosed pair is not tested
        {"#", "pk.bin", 0, kDirTypeDirectory, true},
        {"#", "missing.bin", 0, kDirTypeDirectory, false},
        {"#0-50,1-4B,", "one", 0, kDirTypeDirectory, false},  // offset 1 lies past the end
        // Offsets far past the end, up to one that 64 bits cannot hold, are no match.
        {"#FFFFFFFFFFFFFFFF-50,", "pk.bin", 0, kDirTypeDirectory, false},
        {"#7FFFFFFFFFFFFFFF-0,", "pk.bin", 0, kDirTypeDirectory, false},
        {"#10000000000000000-50,", "pk.bin", 0, kDirTypeDirectory, false},
        {"#0000000000000001-4B,", "pk.bin", 0, kDirTypeDirectory, true},
        {"#0-50,", "pk.bin", -1, kDirTypeDirectory, false},
        {"#0-50,", "pk.bin", 0, kDirTypeArchive, false},
        {".BIN", "pk.bin", 0, kDirTypeArchive, true},
    };
    for (const Case& c : cases) {
        SetTypes({{c.Pattern, "x"}});
        app.Sides[0].DirType = c.DirType;
        EXPECT_EQ(FileTypeMatches(app, 0, c.Name, TempPath + "\\left", c.NoContentCheck), c.Matches)
            << c.Pattern << " " << c.Name;
    }
    EXPECT_FALSE(FileTypeMatches(app, 1, "a", TempPath, 0));  // no such type
}

// A ZIP as Debian's zip writes it: found by the signature pattern of its first two bytes, and
// under a name no type knows by the content test.
TEST_F(FileTypes, AZipMadeByZipIsFoundByItsSignatureAndByItsContents) {
    Tmp.write("in/a.txt", "hello");
    if (std::system(("cd '" + HostOf("in") + "' && zip -q '" + HostOf("left/backup.dat") + "' a.txt >/dev/null 2>&1")
                        .c_str()) != 0)
        GTEST_SKIP() << "zip is not installed";
    SetTypes({{"#0-50,1-4B,", "x"}});
    EXPECT_TRUE(FileTypeMatches(app, 0, "backup.dat", TempPath + "\\left", 0));
    SetTypes({{"#0-50,1-4B,2-05,", "x"}});
    EXPECT_FALSE(FileTypeMatches(app, 0, "backup.dat", TempPath + "\\left", 0));

    Rows.Set(8, RecordRow("zip"));
    Rows.Set(13, RecordRow("any file"));
    SetTypes({{".ZIP", "*!Delete"}, {"*!F", "*!NewFile"}});
    SetListing(0, {{"backup.dat"}});
    app.Opt.ArchiveAutoCheck = 1;
    Open(0);
    app.Opt.ArchiveAutoCheck = 0;
    Open(0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"zip", "any file"}));
}

// Codes 3, 8, 10 and 13 stand for the actions; the value is the code that ran, 0 none.
TEST_F(FileTypes, TheOpenedEntryTakesTheTypeItsPassesFind) {
    for (int16_t code : {3, 8, 10, 13})
        Rows.Set(code, [this, code](App&, int16_t) { Calls.push_back(std::to_string(code)); });
    struct Case {
        std::string What;
        std::vector<TypeRow> Types;
        Row Entry;
        int16_t Kind;
        std::string Ran;
    };
    const std::vector<Case> cases = {
        {"the later of two name types", {{".GZ", "*!MakeDir"}, {".TAR.GZ", "*!Delete"}}, {"a.tar.gz"}, 0, "8"},
        {"the later of two, reversed", {{".TAR.GZ", "*!Delete"}, {".GZ", "*!MakeDir"}}, {"a.tar.gz"}, 0, "3"},
        {"a signature before a name", {{"#0-50,", "*!Attributes"}, {".BIN", "*!MakeDir"}}, {"pk.bin"}, 0, "10"},
        {"an empty action is passed over",
         {{"*!f", "*!NewFile"}, {".BIN", "*!MakeDir", 1}}, {"pk.bin"}, 0, "13"},
        {"the contents name a ZIP", {{".ZIP", "*!Delete"}, {"*!F", "*!NewFile"}}, {"pk.bin"}, 0, "8"},
        {"the first type of the contents' name", {{".ZIP", "*!Delete"}, {"ZIP", "*!MakeDir"}}, {"pk.bin"}, 0, "8"},
        {"a directory uses the directory type",
         {{"", "*!MakeDir", 1}, {"*!D", "*!Delete", 1}}, {"sub", false, true}, 1, "8"},
        {"a directory without one", {{"", "*!MakeDir", 1}, {"*!F", "*!Delete", 1}}, {"sub", false, true}, 1, ""},
    };
    for (const Case& c : cases) {
        Calls.clear();
        SetTypes(c.Types);
        SetListing(0, {c.Entry});
        Open(0, c.Kind);
        EXPECT_EQ(Calls, c.Ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Ran}) << c.What;
        EXPECT_EQ(app.MatchedFileType, -1) << c.What;
    }
    app.Opt.ArchiveAutoCheck = 0;  // without the content test the ZIP type is not found
    Calls.clear();
    SetTypes({{".ZIP", "*!Delete"}, {"*!F", "*!NewFile"}});
    SetListing(0, {{"pk.bin"}});
    Open(0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"13"}));

    // A JAR found by its contents takes the type of ".J".
    struct SeesJar : companion::Companion {
        int16_t testArchive(std::string_view) const override { return 6; }
    };
    app.Companion = std::make_shared<SeesJar>();
    app.Opt.ArchiveAutoCheck = 1;
    Calls.clear();
    SetTypes({{".JAR", "*!MakeDir"}, {".J", "*!Delete"}});
    Open(0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"8"}));
}

TEST_F(FileTypes, AButtonActionRunsWithOnlyTheOpenedEntrySelectedAndTheSelectionComesBack) {
    app.Opt.Buttons.resize(13);
    app.Opt.Buttons[12][1].Command = 8;
    std::vector<std::string> seen;
    int16_t button = -1;
    Rows.Set(8, [&](App& a, int16_t index) {
        button = index;
        for (const DirEntry& e : a.Sides[0].DirEntries)
            if (IsSet(e.Selected)) seen.push_back(e.Name);
    });
    SetTypes({{".TXT", "#12.5"}});
    SetListing(0, {{"a.txt", true}, {"b.txt"}, {"c.txt", true}});
    Open(1);
    EXPECT_EQ(button, 12);
    EXPECT_EQ(app.ExecBank, 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kTrue);
    EXPECT_EQ(app.Sides[0].DirEntries[1].Selected, kFalse);
    EXPECT_EQ(app.Sides[0].DirEntries[2].Selected, kTrue);

    // A command that went elsewhere gets no selection back.
    Rows.Set(8, [this](App& a, int16_t) {
        a.Sides[0].CurrentPath = TempPath + "\\right";
        Calls.push_back("moved");
    });
    SetListing(0, {{"a.txt", true}, {"b.txt"}});
    Open(1);
    EXPECT_EQ(Calls, (std::vector<std::string>{"moved"}));
    EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kFalse);
}

TEST_F(FileTypes, AProgramActionGetsTheFilesHostPathAndAMissingOneIsReported) {
    const std::string viewer = RecordingScript("viewer.sh", "args.txt");
    Tmp.write("left/my notes.txt", "x");
    SetTypes({{".TXT", *platform::FromHostPath(viewer)}});
    SetListing(0, {{"my notes.txt"}});
    Open(0);
    ASSERT_TRUE(AppearsSoon(HostOf("args.txt")));
    EXPECT_EQ(Read(HostOf("args.txt")), HostOf("left/my notes.txt") + "\n");
    EXPECT_TRUE(Host.Messages.empty());

    SetTypes({{".TXT", "no-such-program-here"}});
    Open(0);
    EXPECT_EQ(Host.Messages, (std::vector<std::string>{app.Language.Text(6)}));
}

// The command lines that programs are started with, with a short form of the name that
// differs from the long one.
TEST_F(FileTypes, AProgramGetsTheShortNameUpToFourCharactersAndStartsAsItsOptionSays) {
    RecordingScript("viewer.sh", "args.txt");
    Tmp.write("doc.txt", "a document, not a program");
    Tmp.write("left/my notes.txt", "x");
    auto& runner = Install<ScriptedExternalCommands>(app.ExternalCommands, app);
    // A short form the test tells apart: the host finds a file by its 8.3 name as well.
    runner.On.ShortPath = [](std::string_view path) {
        std::string p(path);
        if (const size_t at = p.find("\\left\\"); at != std::string::npos) p.replace(at, 6, "\\short\\");
        return p;
    };
    std::vector<std::string> ran;
    runner.On.RunProgram = [&ran](std::string_view command, int16_t) {
        ran.emplace_back(command);
        return int16_t{0};
    };
    const std::string longName = "'" + HostOf("left/my notes.txt") + "'";
    const std::string shortName = "'" + HostOf("short/my notes.txt") + "'";
    struct Case {
        std::string Action;
        int16_t UseOptions;
        std::string Ran;  // "" when nothing can start
    };
    const std::vector<Case> cases = {
        {"view", 1, "view " + shortName},
        {"views", 1, "views " + longName},
        {"myview -x", 1, "myview -x " + longName},  // a command line keeps its options
        {"myview -x", 0, ""},                       // the shell opens one file of that name
        {"sh", 0, "'sh' " + shortName},             // a program on the search path
        {Program("viewer.sh"), 0, "'" + HostOf("viewer.sh") + "' " + longName},
        {Program("doc.txt"), 0, "xdg-open '" + HostOf("doc.txt") + "'"},  // a document, without arguments
        {Program("missing.exe"), 0, ""},
    };
    for (const Case& c : cases) {
        ran.clear();
        Host.Messages.clear();
        SetTypes({{".TXT", c.Action}});
        app.Opt.FileTypes[0].UseOptions[0] = c.UseOptions;
        SetListing(0, {{"my notes.txt"}});
        Open(0);
        EXPECT_EQ(ran, c.Ran.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Ran}) << c.Action;
        EXPECT_EQ(Host.Messages, c.Ran.empty() ? std::vector<std::string>{app.Language.Text(6)}
                                               : std::vector<std::string>{})
            << c.Action;
    }
}

// In an archive view the program gets the extracted copy of the member. Without
// "Keep extracted files" the command waits for the program, as the copy goes when it ends;
// with it the program runs on by itself and the copy stays.
TEST_F(FileTypes, AProgramOnAnArchiveMemberIsWaitedForUnlessTheCopiesAreKept) {
    const std::string record = HostOf("record.txt");
    const auto program = Tmp.write("look.sh", "#!/bin/sh\n"
                                              "i=0; while [ ! -e '" + HostOf("go") + "' ] && [ $i -lt 100 ]; do "
                                              "sleep 0.1; i=$((i+1)); done\n"
                                              "sleep 0.2; cat \"$1\" > '" + record + ".part'; mv '" + record +
                                              ".part' '" + record + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    Install<ScriptedButtonBank>(app.Bank, app);  // the provider of the file types' command
    std::string folder;
    Archives().OnExtractSelected = [this, &folder](const std::string& base) {
        folder = base;
        SideState& side = app.Sides[0];
        app.SavedPath = side.CurrentPath;
        side.CurrentPath = base + "\\docs";
        platform::CreateDirectory(side.CurrentPath);
        platform::WriteWholeFile(side.CurrentPath + "\\notes.txt", "member");
    };
    SetTypes({{".TXT", Program("look.sh")}});
    for (const int16_t keep : {0, 1}) {
        std::filesystem::remove(record);
        std::filesystem::remove(HostOf("go"));
        if (keep == 0) Tmp.write("go", "");
        app.Opt.KeepExtracted = keep;
        app.Sides[0].DirType = kDirTypeArchive;
        app.ArchiveListings[0].ArchiveType = "ZIP";
        app.ArchiveListings[0].ArchiveFile = TempPath + "\\left\\pack.zip";
        app.ArchiveListings[0].ArchivePath = "docs";
        SetListing(0, {{"a.txt", true}, {"notes.txt"}});
        Open(1);
        EXPECT_EQ(app.Sides[0].CurrentPath, TempPath + "\\left") << keep;
        if (keep == 0) {
            // The program read the copy before the command ended and took the copy away.
            EXPECT_TRUE(std::filesystem::exists(record));
            EXPECT_EQ(Read(record), "member");
            EXPECT_FALSE(platform::PathExists(folder));
            EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kTrue);
        } else {
            EXPECT_FALSE(std::filesystem::exists(record));  // still waiting for its go
            Tmp.write("go", "");
            ASSERT_TRUE(AppearsSoon(record));
            EXPECT_EQ(Read(record), "member");
            EXPECT_TRUE(platform::PathExists(folder + "\\docs\\notes.txt"));
        }
    }
}

TEST_F(FileTypes, TheStartTypesRunABatchWithTheArgumentsAskedFor) {
    ScriptedRequester answers;
    answers.Answers = {"", "one 'two three'"};
    app.StandardRequester = &answers;
    Tmp.write("left/run me.bat", "printf '%s\\n' \"$@\" > '" + HostOf("out.txt") + "'\n");
    SetListing(0, {{"run me.bat"}});
    Open(0);  // cancelled: nothing runs
    Open(0);
    EXPECT_EQ(answers.Types, (std::vector<int16_t>{10, 10}));
    ASSERT_TRUE(AppearsSoon(HostOf("out.txt")));
    EXPECT_EQ(Read(HostOf("out.txt")), "one\ntwo three\n");
    EXPECT_TRUE(Host.Messages.empty());
}

TEST_F(FileTypes, ArchiveMarkersOpenTheFileAsAnArchiveView) {
    Tmp.write("left/t.tar", TarMember("docs/readme.txt", 10) + TarMember("top.txt", 1) + TarEnd());
    Tmp.write("left/bad.cab", "not an archive at all");
    SetTypes({{".TAR", "<Generic Archive>"}});
    SetListing(0, {{"bad.cab"}, {"t.tar"}});
    Open(1);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"docs", "top.txt"}));
    EXPECT_EQ(app.ArchiveListings[0].ArchiveFile, TempPath + "\\left\\t.tar");

    // Inside an archive the image markers and running a file are refused.
    for (const char* marker : {"<Executable>", "<ISO9660 IMAGE>"}) {
        Host.Messages.clear();
        SetTypes({{".TXT", marker}});
        app.Sides[0].DirEntries[1].Selected = kTrue;
        Open(1);
        EXPECT_EQ(Host.Messages, (std::vector<std::string>{app.Language.Text(73)})) << marker;
        EXPECT_EQ(app.Sides[0].DirEntries[1].Selected, kFalse) << marker;
    }

    // A packed TAR with a long name: its members, its type, and its long name in the caption.
    app.Sides[0].DirType = kDirTypeDirectory;
    ASSERT_EQ(std::system(("cd '" + Tmp.str() + "/left' && tar -czf 'packed archive.tar.gz' t.tar").c_str()), 0);
    SetTypes({{".GZ", "<Generic Archive>"}});
    SetListing(0, {{"bad.cab"}, {"packed archive.tar.gz", false, false, "PACKED~1.GZ"}});
    Open(1);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"t.tar"}));
    EXPECT_EQ(app.ArchiveListings[0].ArchiveType, "TAR.GZ");
    EXPECT_EQ(app.ArchiveListings[0].ArchiveFile, TempPath + "\\left\\packed archive.tar.gz");

    app.Sides[0].DirType = kDirTypeDirectory;
    app.ArchiveListings[0].ArchiveType.clear();
    SetTypes({{".CAB", "<Generic Archive>"}});
    app.Opt.EnterInvalidArchives = 0;
    SetListing(0, {{"bad.cab"}, {"t.tar"}});
    Open(0);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);  // the directory is shown again
    const std::vector<std::string> shown = Shown(0);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "bad.cab"), shown.end());
}

// "Enter invalid archives" enters an archive that was read and holds nothing; a file nothing
// could be read from is never entered, whatever the setting says: "Hard Error" names it and
// its folder is shown again, with the file still there to take.
TEST_F(FileTypes, OnlyAnArchiveThatWasReadIsEnteredEmpty) {
    Tmp.write("left/bad.cab", "not an archive at all");
    Tmp.write("left/empty.tar", std::string(1024, '\0'));
    SetTypes({{".CAB", "<Generic Archive>"}, {".TAR", "<Generic Archive>"}});
    for (const int16_t enter : {int16_t{0}, int16_t{1}}) {
        SCOPED_TRACE(enter);
        app.Opt.EnterInvalidArchives = enter;
        app.Sides[0].DirType = kDirTypeDirectory;
        Host.Messages.clear();
        SetListing(0, {{"bad.cab"}, {"empty.tar"}});
        Open(0);
        EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
        ASSERT_EQ(Host.Messages.size(), 1u);
        EXPECT_TRUE(Host.Messages[0].starts_with(app.Language.Text(189))) << Host.Messages[0];
        const std::vector<std::string> shown = Shown(0);
        EXPECT_NE(std::find(shown.begin(), shown.end(), "bad.cab"), shown.end());

    }
    SetListing(0, {{"bad.cab"}, {"empty.tar"}});
    Open(1);
    EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
}

// An inner archive opened from an archive view goes on the nesting stack with the path of its
// copy in the temporary directory; a member whose name leads out of the archive's folders
// is not opened at all, as its copy would lie elsewhere.
TEST_F(FileTypes, AnInnerArchiveIsNestedOnlyWhenItsCopyStaysInTheTemporaryDirectory) {
    struct Case {
        std::string ArchivePath;
        std::string Name;
        std::string Pushed;  // "" when the member is refused
    };
    const std::vector<Case> cases = {
        {"docs", "inner.zip", TempPath + "\\temp\\docs\\inner.zip"},
        {"", "inner.zip", TempPath + "\\temp\\inner.zip"},
        {"..", "inner.zip", ""},
        {"docs/../..", "inner.zip", ""},
        {"docs", "../../inner.zip", ""},
        {"", "/inner.zip", ""},
        {"", "C:inner.zip", ""},
    };
    SetTypes({{".ZIP", "<Direct Archive>"}});
    // What the opening pushes is the point here, not the member's copy that the file type's
    // own command would extract and open.
    Rows.Unbuilt(kFileTypeActionCode);
    for (const Case& c : cases) {
        app.NestedArchives[0].clear();
        Host.Status.clear();
        app.Sides[0].DirType = kDirTypeArchive;
        app.ArchiveListings[0].ArchiveType = "ZIP";
        app.ArchiveListings[0].ArchiveFile = TempPath + "\\left\\outer.zip";
        app.ArchiveListings[0].ArchivePath = c.ArchivePath;
        SetListing(0, {{c.Name, true}});
        Open(0);
        if (c.Pushed.empty()) {
            EXPECT_TRUE(app.NestedArchives[0].empty()) << c.ArchivePath << " " << c.Name;
            EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kFalse) << c.Name;
            ASSERT_FALSE(Host.Status.empty());
            EXPECT_NE(Host.Status.back().find("is not opened"), std::string::npos) << Host.Status.back();
            continue;
        }
        ASSERT_EQ(app.NestedArchives[0].size(), 1u) << c.ArchivePath << " " << c.Name;
        const ArchiveNestingLevel& level = app.NestedArchives[0].back();
        EXPECT_EQ(level.ExtractedPath, c.Pushed);
        EXPECT_EQ(level.ArchiveFile, TempPath + "\\left\\outer.zip");
        EXPECT_EQ(level.PathInside, c.ArchivePath);
    }
    // Opened from a plain directory the archive starts a new stack.
    app.Sides[0].DirType = kDirTypeDirectory;
    Tmp.write("left/inner.zip", "not really");
    app.NestedArchives[0].push_back({TempPath + "\\left\\outer.zip", "", TempPath + "\\temp\\gone.zip"});
    SetListing(0, {{"inner.zip"}});
    Open(0);
    EXPECT_TRUE(app.NestedArchives[0].empty());
}

}  // namespace
}  // namespace zarvik::test

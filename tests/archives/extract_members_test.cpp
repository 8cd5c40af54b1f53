// Extracting selected members: the member names made safe, hostile archives that write
// nothing outside the folder, live extraction through the library and through Debian's
// programs, the batch lines of the archiver road and the error report.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "archives/archive_view.h"
#include "archives/archiver_lines.h"
#include "archives/extract_members.h"
#include "archives/readers/archive_listing_fixture.h"
#include "commands/shell_script.h"
#include "dirwindows/listing_access.h"
#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "shared/marked_arguments.h"
#include "ui/headless.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;

// Every regular file below the folder, relative, with its bytes.
std::map<std::string, std::string> FilesBelow(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file(/*follows*/) && !fs::is_symlink(e.symlink_status()))
            out[fs::relative(e.path(), root).string()] = ReadHost(e.path());
    return out;
}

TEST(SafeMemberPath, NamesLoseWhatWouldLeaveTheFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"docs/readme.txt", "docs/readme.txt"},
        {"docs\\sub\\a.txt", "docs/sub/a.txt"},
        {"../x", "x"},
        {"a/../../b", "a/b"},
        {"/abs/path", "abs/path"},
        {"C:\\x\\y", "x/y"},
        {"c:y", "y"},
        {"\\\\server\\share\\dir\\f", "dir/f"},
        {"./a/./b", "a/b"},
        {"tab\there\x01", "tab#here#"},
        {"..", ""},
        {"/", ""},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(companion::SafeMemberPath(name), safe) << name;
}

// An archive written by libarchive with exactly the names and links a test asks for.
struct Member {
    std::string Name;
    std::string Data;
    std::string LinkTo;  // a symbolic link when not empty
};

void WriteArchive(const fs::path& file, bool zip, const std::vector<Member>& members) {
    struct archive* a = archive_write_new();
    if (zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
    for (const Member& m : members) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.Name.c_str());
        if (!m.LinkTo.empty()) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.LinkTo.c_str());
            archive_entry_set_perm(e, 0777);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_size(e, static_cast<la_int64_t>(m.Data.size()));
        }
        archive_write_header(a, e);
        if (m.LinkTo.empty()) archive_write_data(a, m.Data.data(), m.Data.size());
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
}

class HostileArchives : public ::testing::Test {
protected:
    HostileArchives() {
        platform::SetDriveMap("T=" + dir.str());
        dir.mkdir("box/into");
        dir.mkdir("box/outside");
    }
    ~HostileArchives() override { platform::SetDriveMap(""); }

    int32_t ExtractAll(const std::string& archive, int16_t code) {
        companion::MemberExtraction r;
        r.Archive = "T:\\" + archive;
        r.Code = code;
        r.Base = "T:\\box\\into";
        r.Items.push_back({0, "*.*", "T:\\box\\into\\"});
        return companion::ExtractArchiveMembers(r);
    }

    TempDir dir;
};

// Climbing names, absolute names, drive letters and a link to outside followed by a file
// through it: everything lands inside the folder or nowhere, and the outside stays empty.
TEST_F(HostileArchives, NothingIsWrittenOutsideTheFolder) {
    const fs::path outside = dir.path() / "box" / "outside";
    const std::vector<Member> members = {
        {"../outside/climb.txt", "climb", ""},
        {(outside / "abs.txt").string(), "abs", ""},
        {"C:\\outside\\drive.txt", "drive", ""},
        {"l", "", outside.string()},
        {"l/through.txt", "through", ""},
        {"ok/plain.txt", "plain", ""},
    };
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip" : "tar");
        fs::remove_all(dir.path() / "box" / "into");
        fs::create_directories(dir.path() / "box" / "into");
        const std::string name = zip ? "hostile.zip" : "hostile.tar";
        WriteArchive(dir.path() / name, zip, members);
        const int32_t result = ExtractAll(name, zip ? static_cast<int16_t>(companion::kArchiveZip) : companion::kArchiveCompressedTar);

        EXPECT_TRUE(fs::is_empty(outside));
        const fs::path into = dir.path() / "box" / "into";
        const auto files = FilesBelow(into);
        EXPECT_EQ(files.at("outside/climb.txt"), "climb");
        EXPECT_EQ(files.at("outside/drive.txt"), "drive");
        EXPECT_EQ(files.at((outside / "abs.txt").relative_path().string()), "abs");
        EXPECT_EQ(files.at("ok/plain.txt"), "plain");
        // Links are made last: "l/through.txt" made "l" a folder of the extraction, and the
        // link that wanted its place is reported, not made.
        EXPECT_EQ(files.at("l/through.txt"), "through");
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(into / "l")));
        EXPECT_EQ(result, companion::kExtractWriteFailed);
    }
}

// A link that lay in the folder before the extraction is replaced, never written through.
TEST_F(HostileArchives, AnExistingLinkIsReplacedNotFollowed) {
    const fs::path into = dir.path() / "box" / "into";
    const fs::path victim = dir.path() / "box" / "outside" / "victim.txt";
    { std::ofstream(victim) << "keep"; }
    fs::create_symlink(victim, into / "a.txt");
    WriteArchive(dir.path() / "one.tar", false, {{"a.txt", "new", ""}});
    EXPECT_EQ(ExtractAll("one.tar", companion::kArchiveCompressedTar), 0);
    EXPECT_EQ(ReadHost(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(into / "a.txt")));
    EXPECT_EQ(ReadHost(into / "a.txt"), "new");
}

// Without overwriting, a file that lies at a member's place is asked about (and only a
// file): the answers keep it or replace it, All and None answer the rest; a link there is
// replaced without a question, a folder there stays and the member fails.
TEST_F(HostileArchives, AFileAtAMembersPlaceIsAskedAbout) {
    struct Case {
        const char* What;
        std::vector<int> Answers;
        std::vector<std::string> Asked;
        std::map<std::string, std::string> Files;
    };
    const std::vector<Case> cases = {
        {"yes, no", {companion::kReplaceYes, companion::kReplaceNo}, {"a", "b"}, {{"a", "new a"}, {"b", "old b"}}},
        {"all", {companion::kReplaceAll}, {"a"}, {{"a", "new a"}, {"b", "new b"}}},
        {"none", {companion::kReplaceNone}, {"a"}, {{"a", "old a"}, {"b", "old b"}}},
    };
    WriteArchive(dir.path() / "four.zip", true,
                 {{"a", "new a", ""}, {"b", "new b", ""}, {"c", "new c", ""}, {"fresh", "fresh", ""}, {"folder", "x", ""}});
    const fs::path into = dir.path() / "box" / "into";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(into);
        fs::create_directories(into / "folder");
        std::ofstream(into / "a") << "old a";
        std::ofstream(into / "b") << "old b";
        fs::create_symlink(dir.path() / "box" / "outside" / "victim", into / "c");
        std::ofstream(dir.path() / "box" / "outside" / "victim") << "keep";
        companion::MemberExtraction r;
        r.Archive = "T:\\four.zip";
        r.Code = companion::kArchiveZip;
        r.Base = "T:\\box\\into";
        r.Items.push_back({0, "*.*", "T:\\box\\into\\"});
        r.Overwrite = false;
        std::vector<std::string> asked;
        size_t next = 0;
        r.Replace = [&](const std::string& destination) {
            asked.push_back(destination.substr(destination.rfind('\\') + 1));
            return next < c.Answers.size() ? c.Answers[next++] : companion::kReplaceNo;
        };
        EXPECT_EQ(companion::ExtractArchiveMembers(r), companion::kExtractWriteFailed) << "the folder stays";
        EXPECT_EQ(asked, c.Asked);
        std::map<std::string, std::string> expected = c.Files;
        expected["c"] = "new c";
        expected["fresh"] = "fresh";
        EXPECT_EQ(FilesBelow(into), expected);
        EXPECT_EQ(ReadHost(dir.path() / "box" / "outside" / "victim"), "keep");
    }
}

// The side shows an archive read from the fixture's tree; rows are selected by name.
class MemberExtraction : public ArchiveListingTest {
protected:
    MemberExtraction() {
        dir.write("src/top.txt", "top\n");
        dir.write("src/d/sub/deep.txt", "deep\n");
        dir.write("src/d with blank.txt", "blank\n");
        dir.write("src/d/sub/b.bin", "bin\n");
        dir.mkdir("base");
        app.Windows = &windows;
        app.Companion->InitArchiverDLLs(app.ArchiverDllState, "");
    }

    void Show(const std::string& file, const std::string& folder = "") {
        std::string name = file;
        ReadArchive(app, name);
        SetArchiveFile(app, 0, "T:\\" + file);
        SetArchivePath(app, 0, folder);
        DisplayArchiveInWindow(app, folder);
    }
    void Select(std::initializer_list<std::string_view> names) {
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            for (std::string_view n : names)
                if (s.DirEntries[static_cast<size_t>(i)].Name == n) SetEntrySelected(app, 0, i, kTrue);
    }
    // The archiver's own extraction of the whole archive, for comparison.
    std::map<std::string, std::string> ExtractedBy(const std::string& command) {
        const fs::path out = dir.path() / "reference";
        fs::remove_all(out);
        fs::create_directories(out);
        EXPECT_TRUE(Shell("cd '" + out.string() + "' && " + command + " >/dev/null 2>&1"));
        return FilesBelow(out);
    }

    ui::HeadlessWindowSystem windows;
};

TEST_F(MemberExtraction, ZipMembersComeOutThroughTheLibraryWithTheirFolders) {
    if (!platform::FindProgram("zip") || !platform::FindProgram("unzip")) GTEST_SKIP() << "zip is not installed";
    ASSERT_TRUE(Make("zip -r ../pack.zip top.txt d"));
    Show("pack.zip");
    ASSERT_EQ(app.ArchiveListings[0].ArchiveType, "ZIP");
    Select({"top.txt", "d"});
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(FilesBelow(dir.path() / "base"), ExtractedBy("unzip '" + (dir.path() / "pack.zip").string() + "'"));
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\base");
}

TEST_F(MemberExtraction, MembersOfAFolderGoBelowThatFolder) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    ASSERT_TRUE(Make("tar -cf ../pack.tar top.txt d"));
    Show("pack.tar", "d/");
    Select({"sub", "a.txt"});
    ExtractSelectedFromArchive(app, "T:\\base", false);
    const auto files = FilesBelow(dir.path() / "base");
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"d/a.txt", "hello\n"}, {"d/sub/b.bin", "bin\n"},
                                                           {"d/sub/deep.txt", "deep\n"}}));
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\base\\d");
}

// A row whose name leads out of its folder ("..", made by a member "../escape.txt") is left
// out: the command that follows must not take it for a path either.
TEST_F(MemberExtraction, RowsThatLeadOutOfTheirFolderAreLeftOut) {
    WriteArchive(dir.path() / "hostile.tar", false, {{"../escape.txt", "escape", ""}, {"fine.txt", "fine", ""}});
    Show("hostile.tar");
    Select({"..", "fine.txt"});
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(FilesBelow(dir.path() / "base"), (std::map<std::string, std::string>{{"fine.txt", "fine"}}));
    const SideState& s = app.Sides[0];
    for (int32_t i = 0; i <= s.LastEntry; ++i)
        EXPECT_EQ(IsSet(s.DirEntries[static_cast<size_t>(i)].Selected), s.DirEntries[static_cast<size_t>(i)].Name == "fine.txt")
            << s.DirEntries[static_cast<size_t>(i)].Name;
    EXPECT_TRUE(std::any_of(status.begin(), status.end(),
                            [](const std::string& t) { return t.find("1 member(s) whose names lead out") != std::string::npos; }));

    // Nothing else selected: nothing to work on.
    for (int32_t i = 0; i <= s.LastEntry; ++i) SetEntrySelected(app, 0, i, s.DirEntries[static_cast<size_t>(i)].Name == ".." ? kTrue : kFalse);
    const std::string before = app.Sides[0].CurrentPath;
    EXPECT_FALSE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(app.Sides[0].CurrentPath, before);
}

TEST_F(MemberExtraction, ArjMembersComeOutThroughDebiansArj) {
    if (!platform::FindProgram("arj")) GTEST_SKIP() << "arj is not installed";
    ASSERT_TRUE(Make("arj a -r ../pack.arj '*'"));
    Show("pack.arj");
    ASSERT_EQ(app.ArchiveListings[0].ArchiveType, "ARJ");
    Select({"top.txt", "d with blank.txt", "d"});
    ExtractSelectedFromArchive(app, "T:\\base", false);
    // Debian's arj takes "d\*.*" with -p1 as the files directly in d.
    const auto files = FilesBelow(dir.path() / "base");
    EXPECT_EQ(files, (std::map<std::string, std::string>{
                         {"top.txt", "top\n"}, {"d with blank.txt", "blank\n"}, {"d/a.txt", "hello\n"}}));
}

TEST_F(MemberExtraction, SevenZipMembersComeOutThroughDebians7z) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    ASSERT_TRUE(Make("7z a -r ../pack.7z top.txt d"));
    Show("pack.7z");
    Select({"top.txt", "d"});
    ExtractSelectedFromArchive(app, "T:\\base", false);
    EXPECT_EQ(FilesBelow(dir.path() / "base"), ExtractedBy("7z x '" + (dir.path() / "pack.7z").string() + "'"));
}

// The lines of the archiver road as the user would read them, and the script they become.
class ArchiverLines : public ArchiveListingTest {
protected:
    void Rows(const std::string& type, const std::vector<std::string>& names, const std::string& folder = "") {
        ArchiveListing& v = app.ArchiveListings[0];
        v.ArchiveType = type;
        v.ArchiveFile = "T:\\arc\\pack." + type;
        v.ArchivePath = folder;
        SideState& s = app.Sides[0];
        s.DirEntries.assign(names.size(), DirEntry{});
        for (size_t i = 0; i < names.size(); ++i) {
            s.DirEntries[i].Name = names[i];
            s.DirEntries[i].Selected = kTrue;
        }
        s.LastEntry = static_cast<int32_t>(names.size()) - 1;
    }
    std::vector<std::string> Visible(const std::string& type) {
        std::vector<std::string> out;
        for (const std::string& l : ArchiverBatchLines(app, type, "T:\\out")) out.push_back(UnmarkedText(l));
        return out;
    }
};

TEST_F(ArchiverLines, AdfMembersGetALineEachWithTheirFolder) {
    Rows("ADF", {"a", "b", "c"}, "s/dir");
    const std::string p = ProgramWord("UNADF");
    EXPECT_EQ(Visible("ADF"), (std::vector<std::string>{"echo off", "T:", "cd T:\\out",
                                                        p + " T:\\arc\\pack.ADF s/dir/a -d T:\\out",
                                                        p + " T:\\arc\\pack.ADF s/dir/b -d T:\\out",
                                                        p + " T:\\arc\\pack.ADF s/dir/c -d T:\\out"}));
}

TEST_F(ArchiverLines, ALongSelectionIsSplitAndEachLineRepeatsTheHead) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) names.push_back("member-with-a-long-name-" + std::to_string(i) + ".txt");
    Rows("7Z", names);
    const std::vector<std::string> lines = Visible("7Z");
    const std::string head = ProgramWord("7Z") + " x -r -y T:\\arc\\pack.7Z ";
    ASSERT_GT(lines.size(), 4u);
    std::string all;
    for (size_t i = 3; i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].starts_with(head)) << lines[i];
        EXPECT_LT(lines[i].size(), 126u + 32u);  // the last name may pass the limit
        all += lines[i].substr(head.size());
    }
    std::string expected;
    for (const std::string& n : names) expected += n + " ";
    EXPECT_EQ(all, expected);
}

// A blank and a command substitution in names reach the archiver as they are: the script
// holds them only inside single-quoted assignments.
TEST_F(ArchiverLines, NamesAreValuesOfTheirOwnForTheShell) {
    Rows("ARJ", {"with blank.txt", "$(touch pwned).txt"});
    const std::vector<std::string> lines = ArchiverBatchLines(app, "ARJ", "T:\\out");
    const std::string script = BatchScriptOf(lines);
    for (const std::string_view name : {"with blank.txt", "$(touch pwned).txt"}) {
        const size_t at = script.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        const size_t lineStart = script.rfind('\n', at) + 1;
        EXPECT_TRUE(script.compare(lineStart, 7, "zarvik_") == 0) << script.substr(lineStart, 60);
        EXPECT_EQ(script[at - 1], '\'') << name;
    }
    EXPECT_EQ(UnmarkedText(lines.back()),
              ProgramWord("ARJ") + " -a1 -r -y -p1 x T:\\arc\\pack.ARJ with blank.txt $(touch pwned).txt ");
}

// Error reports: "No" keeps quiet until the next command, "Cancel" stops the command.
TEST_F(ArchiverLines, ReportsAskUntilTheyAreToldNotTo) {
    ui::HeadlessWindowSystem windows;
    app.Windows = &windows;
    std::vector<std::string> asked;
    int answer = ui::mb::Yes;
    windows.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        asked.push_back(r.Prompt);
        return answer;
    });
    app.ArchiveListings[0].ArchiveType = "RAR";
    app.ArchiveListings[0].ArchiveFile = "T:\\x.rar";
    ReportArchiverError(app, 0);
    EXPECT_TRUE(asked.empty());
    ReportArchiverError(app, 12);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].starts_with("CRC Error while extracting from T:\\x.rar\r")) << asked[0];
    answer = ui::mb::No;
    ReportArchiverError(app, 3);
    EXPECT_NE(asked[1].find("Error code was:  3\r"), std::string::npos) << asked[1];
    ReportArchiverError(app, 12);
    EXPECT_EQ(asked.size(), 2u);
    ForgetArchiverErrorAnswer(app);
    answer = ui::mb::Cancel;
    ReportArchiverError(app, 5);
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(IsSet(app.UserAbort));
}

}  // namespace
}  // namespace zarvik::test

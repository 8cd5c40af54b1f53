// Extracting selected members: the member names made safe, hostile archives that write
// nothing outside the folder, live extraction through the library and through Debian's
// programs, the batch lines of the archiver road and the error report.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "archives/archive_bytes.h"
#include "archives/archive_view.h"
#include "archives/archiver_lines.h"
#include "archives/extract_members.h"
#include "archives/readers/archive_listing_fixture.h"
#include "commands/shell_script.h"
#include "platform/environment.h"
#include "dirwindows/listing_access.h"
#include "shared/companion/archive_extract.h"
#include "shared/companion/archive_listing.h"
#include "shared/form_multi.h"
#include "shared/marked_arguments.h"
#include "shared/paths.h"
#include "support/scoped_env.h"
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
            out[fs::relative(e.path(), root).string()] = ReadHostFile(e.path());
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
        // A control character, a newline and blanks at either end are names the host holds.
        {"tab\there\x01", "tab\there\x01"},
        {"d/ lead\n/trail ", "d/ lead\n/trail "},
        {"..", ""},
        {"/", ""},
        // Names with a "./" in front, as `tar -cf x.tar .` writes them, and names one step
        // away from needing no change.
        {"./d/member.txt", "d/member.txt"},
        {"././a", "a"},
        {"./", ""},
        {"./..", ""},
        {"./c:x", "c:x"},
        {".//server/share/x", "server/share/x"},
        {"a//b/", "a/b"},
        {"a/./b", "a/b"},
        {"./a\\b", "a/b"},
        {"./a\x7f", "a\x7f"},
        {"gr\xc3\xbc\xc3\x9f/what?.txt", "gr\xc3\xbc\xc3\x9f/what?.txt"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(companion::SafeMemberPath(name), safe) << name;
}

// Whether a stored name is written as it stands, at the path it reads as (told), or elsewhere
// (told, and never over another member): the "./" in front of `tar -cf x.tar .`'s members and a
// folder's closing "/" change nothing; a "\" is a step in a ZIP and a character in a TAR or 7z.
TEST(SafeMemberPath, HowANameChangesIsDecidedOnce) {
    using companion::NameChange;
    const struct {
        const char* Stored;
        bool BackslashInName;
        NameChange Change;
    } cases[] = {
        {"d1/x.txt", false, NameChange::None},     {"./d1/x.txt", true, NameChange::None},
        {"d1/sub/", true, NameChange::None},       {"d1\\x.txt", false, NameChange::None},
        {"d1//z.txt", true, NameChange::Spelling}, {"d1/./w.txt", false, NameChange::Spelling},
        {"d1\\.\\w.txt", false, NameChange::Spelling}, {"d1\\v.txt", true, NameChange::Place},
        {"d1/../x.txt", false, NameChange::Place}, {"/abs.txt", false, NameChange::Place},
        {"c:d.txt", true, NameChange::Place},      {"\\\\srv\\share\\f", false, NameChange::Place},
        {"a/.//.", true, NameChange::Spelling},    {".//./", true, NameChange::Place},
    };
    for (const auto& c : cases)
        EXPECT_EQ(companion::HowNameChanges(c.Stored, c.BackslashInName), c.Change) << c.Stored << " " << c.BackslashInName;
}

// An archive written by libarchive with exactly the names and links a test asks for.
struct Member {
    std::string Name;
    std::string Data;
    std::string LinkTo;  // a symbolic link when not empty
    int Mode = 0;        // 0: 0644 for a file
    bool Folder = false;
    int64_t Modified = 0;
    std::string HardTo = {};  // a hard link to the member of that name when not empty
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
        if (m.Modified != 0) archive_entry_set_mtime(e, static_cast<time_t>(m.Modified), 0);
        if (!m.HardTo.empty()) {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            archive_entry_set_hardlink(e, m.HardTo.c_str());
        } else if (!m.LinkTo.empty()) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, m.LinkTo.c_str());
            archive_entry_set_perm(e, 0777);
        } else if (m.Folder) {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, static_cast<mode_t>(m.Mode));
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, static_cast<mode_t>(m.Mode != 0 ? m.Mode : 0644));
            archive_entry_set_size(e, static_cast<la_int64_t>(m.Data.size()));
        }
        archive_write_header(a, e);
        if (m.LinkTo.empty() && m.HardTo.empty() && !m.Folder) archive_write_data(a, m.Data.data(), m.Data.size());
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

    // Every member into box/into.
    static companion::MemberExtraction AllOf(const std::string& archive, int16_t code) {
        companion::MemberExtraction r;
        r.Archive = "T:\\" + archive;
        r.Code = code;
        r.Base = "T:\\box\\into";
        r.Items.push_back({0, "*.*", "T:\\box\\into\\"});
        return r;
    }
    int32_t ExtractAll(const std::string& archive, int16_t code) {
        return companion::ExtractArchiveMembers(AllOf(archive, code));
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

// A hard link is made only to a file the extraction itself wrote, and its target is read as
// any member's name: a climbing target names the place inside the folder (where a file the
// user had there is copied, never given a second name), an absolute one or a member the
// archive lacks is named as not written, the file outside keeps its one name, and a climbing
// link name lands inside.
TEST_F(HostileArchives, HardLinksNeverReachOutOfTheFolder) {
    const fs::path outside = dir.path() / "box" / "outside";
    dir.write("box/outside/secret.txt", "secret");
    dir.write("box/into/outside/secret.txt", "the user's");
    const fs::path into = dir.path() / "box" / "into";
    WriteArchive(dir.path() / "links.tar", false,
                 {{"f.txt", "data", ""},
                  {"../up/h.txt", "", "", 0, false, 0, "f.txt"},
                  {"climb", "", "", 0, false, 0, "../outside/secret.txt"},
                  {"absolute", "", "", 0, false, 0, (outside / "secret.txt").string()},
                  {"missing", "", "", 0, false, 0, "not-there.txt"}});
    companion::MemberExtraction request = AllOf("links.tar", companion::kArchiveCompressedTar);
    const companion::ExtractionResult result = companion::ExtractMembers(request);
    EXPECT_EQ(ReadHostFile(outside / "secret.txt"), "secret");
    struct stat secret {}, f {}, h {}, kept {};
    ASSERT_EQ(::stat((outside / "secret.txt").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_nlink, 1u);
    ASSERT_EQ(::stat((into / "f.txt").c_str(), &f), 0);
    ASSERT_EQ(::stat((into / "up" / "h.txt").c_str(), &h), 0);
    EXPECT_EQ(h.st_ino, f.st_ino);
    EXPECT_EQ(f.st_nlink, 2u);
    // "climb" names the user's file that lay in the folder before: a copy of it, never a
    // second name, which a file linked in from outside would share.
    ASSERT_EQ(::stat((into / "outside" / "secret.txt").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_nlink, 1u);
    EXPECT_EQ(ReadHostFile(into / "climb"), "the user's");
    EXPECT_FALSE(fs::exists(into / "absolute"));
    EXPECT_FALSE(fs::exists(into / "missing"));
    EXPECT_EQ(std::set<std::string>(result.Failed.begin(), result.Failed.end()),
              (std::set<std::string>{"absolute", "missing"}));
}

// A hard link's target swapped, between its write and the link, for a second name of a file
// outside the folder (at the question about a later member, the event the extraction waits
// at) is not linked to, nor copied: the outside file keeps its two names and its bytes stay
// outside, and the link is named. Unswapped, the link is made as ever.
TEST_F(HostileArchives, AHardLinkReachesOnlyTheFileTheExtractionWrote) {
    const fs::path into = dir.path() / "box" / "into";
    const fs::path secret = dir.path() / "box" / "outside" / "secret.txt";
    dir.write("box/outside/secret.txt", "secret");
    WriteArchive(dir.path() / "swap.tar", false,
                 {{"t.txt", "mine", ""}, {"dup.txt", "one", ""}, {"dup.txt", "two", ""}, {"h.txt", "", "", 0, false, 0, "t.txt"}});
    std::vector<std::string> archives = {"swap.tar"};
    if (platform::FindProgram("gzip") && Shell("cd '" + dir.str() + "' && gzip -c swap.tar > swap.tar.gz"))
        archives.push_back("swap.tar.gz");
    for (const std::string& archive : archives) {
        for (const bool swap : {true, false}) {
            SCOPED_TRACE(archive + (swap ? ", swapped" : ""));
            fs::remove_all(into);
            fs::create_directories(into);
            companion::MemberExtraction r = AllOf(archive, companion::kArchiveCompressedTar);
            r.Replace = [&](const std::string&) {
                if (swap) {
                    fs::remove(into / "t.txt");
                    fs::create_hard_link(secret, into / "t.txt");
                }
                return companion::kReplaceYes;
            };
            const companion::ExtractionResult result = companion::ExtractMembers(r);
            EXPECT_EQ(fs::hard_link_count(secret), swap ? 2u : 1u);
            EXPECT_EQ(ReadHostFile(into / "dup.txt"), "two");
            if (swap) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(into / "h.txt")));
                EXPECT_EQ(result.Failed, std::vector<std::string>{"h.txt"});
                EXPECT_EQ(result.Code, companion::kExtractWriteFailed);
            } else {
                EXPECT_TRUE(fs::equivalent(into / "h.txt", into / "t.txt"));
                EXPECT_EQ(ReadHostFile(into / "h.txt"), "mine");
                EXPECT_EQ(result.Failed, std::vector<std::string>{});
            }
            fs::remove(into / "t.txt");
        }
    }
}

// Names beyond ASCII come out as they are stored, from a TAR (pax names) and a ZIP (names
// flagged as UTF-8), beside plain names and one holding "?", which the library also puts for
// a character it cannot convert.
TEST_F(HostileArchives, NamesBeyondAsciiComeOutAsTheyAreStored) {
    const std::map<std::string, std::string> expected = {{"plain/a.txt", "a"},
                                                         {"gr\xc3\xbc\xc3\x9f\x65/\xc3\xbc.txt", "u"},
                                                         {"\xe6\x97\xa5\xe6\x9c\xac/n.txt", "j"},
                                                         {"what?.txt", "q"}};
    std::vector<Member> members;
    for (const auto& [name, data] : expected) members.push_back({name, data, ""});
    for (const bool zip : {false, true}) {
        SCOPED_TRACE(zip ? "zip" : "tar");
        const fs::path into = dir.path() / "box" / "into";
        fs::remove_all(into);
        fs::create_directories(into);
        const std::string name = zip ? "names.zip" : "names.tar";
        {
            const companion::Utf8Names utf8;  // written as UTF-8, whatever the test's locale
            WriteArchive(dir.path() / name, zip, members);
        }
        EXPECT_EQ(ExtractAll(name, zip ? static_cast<int16_t>(companion::kArchiveZip) : companion::kArchiveCompressedTar), 0);
        EXPECT_EQ(FilesBelow(into), expected);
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
    EXPECT_EQ(ReadHostFile(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(into / "a.txt")));
    EXPECT_EQ(ReadHostFile(into / "a.txt"), "new");
}

// A name the archive holds more than once (archives joined one after another) meets what the
// earlier member of the name made: a link repeated, a link given a new target, a link followed
// by a file of its name. The later member takes the place only as the question is answered;
// where nobody can be asked, it is named and the earlier one stays.
TEST_F(HostileArchives, ANameGivenTwiceTakesThePlaceOnlyAsAnswered) {
    const fs::path into = dir.path() / "box" / "into";
    WriteArchive(dir.path() / "twice.tar", false,
                 {{"a", "a", ""}, {"b", "b", ""}, {"d/same", "", "../a"}, {"d/moved", "", "../a"}, {"d/file", "", "../a"},
                  {"d/same", "", "../a"}, {"d/moved", "", "../b"}, {"d/file", "plain", ""}});
    const std::vector<std::string> places = {"d/same", "d/moved", "d/file"};
    for (const std::optional<int> answer : {std::optional<int>(companion::kReplaceYes), std::optional<int>(companion::kReplaceNo),
                                            std::optional<int>()}) {
        SCOPED_TRACE(answer ? std::to_string(*answer) : "nobody to ask");
        fs::remove_all(into);
        fs::create_directories(into);
        std::vector<std::string> asked;
        companion::MemberExtraction r = AllOf("twice.tar", companion::kArchiveCompressedTar);
        if (answer)
            r.Replace = [&](const std::string& shown) {
                asked.push_back(shown);
                return *answer;
            };
        const companion::ExtractionResult result = companion::ExtractMembers(r);
        const bool later = answer == companion::kReplaceYes;
        EXPECT_EQ(fs::read_symlink(into / "d" / "same"), "../a");
        EXPECT_EQ(fs::read_symlink(into / "d" / "moved"), fs::path(later ? "../b" : "../a"));
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(into / "d" / "file")), !later);
        EXPECT_EQ(ReadHostFile(into / "d" / "file"), later ? "plain" : "a");
        std::vector<std::string> shown;
        for (const std::string& place : places) shown.push_back("T:\\box\\into\\" + SlashToBackslash(place));
        EXPECT_EQ(asked, answer ? shown : std::vector<std::string>{});
        EXPECT_EQ(result.Failed, answer ? std::vector<std::string>{} : places);
        EXPECT_EQ(result.Code, answer ? 0 : companion::kExtractWriteFailed);
        EXPECT_EQ(result.Written + result.Skipped + result.Failed.size(), 8U) << "every member written, kept out or named";
    }
}

// A name the extraction must change to write it inside the folder is told with the name it
// got, and never reaches a file another member of the run wrote or writes later, asked or not:
// the member under its own name keeps the place, the changed one is named as not written.
// `c\x03.txt` beside `c#.txt` are two names, both written.
TEST_F(HostileArchives, AChangedNameNeverTakesAnotherMembersPlace) {
    const fs::path into = dir.path() / "box" / "into";
    const std::vector<Member> members = {
        {"x/abs.txt", "own x", ""},        {"/x/abs.txt", "changed x", ""}, {"d/../c.txt", "changed d", ""},  
        {"d/c.txt", "own d", ""},          {"../solo.txt", "solo", ""},     {"c\x03.txt", "control", ""},
        {"c#.txt", "hash", ""},
    };
    for (const bool zip : {false, true}) {
        for (const bool asking : {false, true}) {
            SCOPED_TRACE(testing::Message() << (zip ? "zip" : "tar") << (asking ? ", asking" : ""));
            fs::remove_all(into);
            fs::create_directories(into);
            const std::string name = zip ? "changed.zip" : "changed.tar";
            WriteArchive(dir.path() / name, zip, members);
            companion::MemberExtraction r =
                AllOf(name, zip ? static_cast<int16_t>(companion::kArchiveZip) : companion::kArchiveCompressedTar);
            std::vector<std::string> asked;
            if (asking)
                r.Replace = [&asked](const std::string& shown) {
                    asked.push_back(shown);
                    return companion::kReplaceYes;
                };
            const companion::ExtractionResult result = companion::ExtractMembers(r);
            EXPECT_EQ(FilesBelow(into), (std::map<std::string, std::string>{{"x/abs.txt", "own x"},
                                                                            {"d/c.txt", "own d"},
                                                                            {"solo.txt", "solo"},
                                                                            {"c\x03.txt", "control"},
                                                                            {"c#.txt", "hash"}}));
            EXPECT_EQ(std::set<std::string>(result.Failed.begin(), result.Failed.end()),
                      (std::set<std::string>{"/x/abs.txt", "d/../c.txt"}));
            ASSERT_EQ(result.RenamedFiles.size(), 1u);
            EXPECT_EQ(result.RenamedFiles[0].Stored, "../solo.txt");
            EXPECT_EQ(result.RenamedFiles[0].Written, "solo.txt");
            EXPECT_EQ(result.Code, companion::kExtractWriteFailed);
            EXPECT_TRUE(asked.empty()) << asked.front();
            EXPECT_EQ(result.Written + result.Skipped + result.Failed.size(), members.size());
        }
    }
}

// Two names that read alike, one stored in the Windows code page and one in UTF-8, meet in one
// file: the second member replaces the first only as answered, and where nobody can be asked
// it is named; the first member's bytes are never lost in silence. The same for a file that
// was there before, with and without overwriting: only the earlier member of the run is asked
// about where the request overwrites.
TEST_F(HostileArchives, NamesThatMeetInOneFileAreAskedAboutOrNamed) {
    const std::string cafe = "caf\xc3\xa9.txt";
    dir.write("meet.tar", UstarArchive({{"caf\xe9.txt", "windows"}, {cafe, "utf-8"}}));
    const fs::path into = dir.path() / "box" / "into";
    const std::string shown = "T:\\box\\into\\" + cafe;
    const struct {
        std::optional<int> Answer;
        bool Overwrite;
        bool ThereBefore;
        std::vector<std::string> Asked;
        std::string Kept;
        bool Named;
    } cases[] = {
        {companion::kReplaceNo, true, false, {shown}, "windows", false},
        {companion::kReplaceYes, true, false, {shown}, "utf-8", false},
        {std::nullopt, true, false, {}, "windows", true},
        {companion::kReplaceNo, true, true, {shown}, "windows", false},
        {companion::kReplaceYes, false, true, {shown, shown}, "utf-8", false},
        {companion::kReplaceAll, false, true, {shown}, "utf-8", false},
        {companion::kReplaceNone, false, true, {shown}, "old", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.Answer ? *c.Answer : 0) << (c.Overwrite ? " overwriting" : "")
                                        << (c.ThereBefore ? ", a file there before" : ""));
        fs::remove_all(into);
        fs::create_directories(into);
        if (c.ThereBefore) dir.write("box/into/" + cafe, "old");
        std::vector<std::string> asked;
        companion::MemberExtraction r = AllOf("meet.tar", companion::kArchiveCompressedTar);
        r.Overwrite = c.Overwrite;
        if (c.Answer)
            r.Replace = [&](const std::string& question) {
                asked.push_back(question);
                return *c.Answer;
            };
        const companion::ExtractionResult result = companion::ExtractMembers(r);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(FilesBelow(into), (std::map<std::string, std::string>{{cafe, c.Kept}}));
        EXPECT_EQ(result.Failed, c.Named ? std::vector<std::string>{cafe} : std::vector<std::string>{});
        EXPECT_EQ(result.Written + result.Skipped + result.Failed.size(), 2U);
    }
}

// Of the chosen folders that hold a member, the one given first says where it goes; a member
// of no chosen folder stays in the archive.
TEST_F(HostileArchives, TheFirstChosenFolderHoldingAMemberDecidesWhereItGoes) {
    WriteArchive(dir.path() / "nest.tar", false,
                 {{"d/a.txt", "a", ""}, {"d/sub/b.txt", "b", ""}, {"e/c.txt", "c", ""}, {"top.txt", "top", ""}});
    const fs::path into = dir.path() / "box" / "into";
    for (const bool subFirst : {true, false}) {
        SCOPED_TRACE(subFirst ? "d\\sub first" : "d first");
        fs::remove_all(into);
        fs::create_directories(into);
        companion::MemberExtraction r = AllOf("nest.tar", companion::kArchiveCompressedTar);
        r.Items = {{0, "d\\*.*", "T:\\box\\into\\two\\"}, {0, "top.txt", "T:\\box\\into\\three\\top.txt"}};
        r.Items.insert(subFirst ? r.Items.begin() : r.Items.end(), {0, "d\\sub\\*.*", "T:\\box\\into\\one\\"});
        EXPECT_EQ(companion::ExtractArchiveMembers(r), 0);
        const std::map<std::string, std::string> expected =
            subFirst ? std::map<std::string, std::string>{{"one/b.txt", "b"}, {"two/a.txt", "a"}, {"three/top.txt", "top"}}
                     : std::map<std::string, std::string>{{"two/sub/b.txt", "b"}, {"two/a.txt", "a"}, {"three/top.txt", "top"}};
        EXPECT_EQ(FilesBelow(into), expected);
    }
}

// Without overwriting, each file that lies at a member's place is asked about, and the
// answer keeps or replaces it (all or none of the rest too); a link there is replaced without
// a question and its target kept, a new member is written without one.
TEST_F(HostileArchives, FilesInTheWayAreAskedAboutAndLinksReplaced) {
    struct Case {
        std::vector<int> Answers;
        std::vector<std::string> Asked;
        std::string Replaced;  // the files of a, b, c that end up new
    };
    const Case cases[] = {
        {{companion::kReplaceNo, companion::kReplaceYes, companion::kReplaceNo}, {"a", "b", "c"}, "b"},
        {{companion::kReplaceAll}, {"a"}, "abc"},
        {{companion::kReplaceNone}, {"a"}, ""},
        {{companion::kReplaceYes, companion::kReplaceNone}, {"a", "b"}, "a"},
    };
    const fs::path into = dir.path() / "box" / "into";
    const fs::path victim = dir.path() / "box" / "outside" / "victim.txt";
    WriteArchive(dir.path() / "again.tar", false,
                 {{"a.txt", "new", ""}, {"b.txt", "new", ""}, {"l.txt", "new", ""}, {"c.txt", "new", ""}, {"n.txt", "new", ""}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Asked.size());
        fs::remove_all(into);
        for (const char* name : {"a", "b", "c"}) dir.write("box/into/" + std::string(name) + ".txt", "old");
        dir.write("box/outside/victim.txt", "keep");
        fs::create_symlink(victim, into / "l.txt");
        std::vector<std::string> asked;
        companion::MemberExtraction r = AllOf("again.tar", companion::kArchiveCompressedTar);
        r.Overwrite = false;
        r.Replace = [&](const std::string& shown) {
            asked.push_back(shown);
            return asked.size() <= c.Answers.size() ? c.Answers[asked.size() - 1] : companion::kReplaceNo;
        };
        EXPECT_EQ(companion::ExtractArchiveMembers(r), 0);
        std::vector<std::string> expected;
        for (const std::string& name : c.Asked) expected.push_back("T:\\box\\into\\" + name + ".txt");
        EXPECT_EQ(asked, expected);
        for (const char name : std::string("abc"))
            EXPECT_EQ(ReadHostFile(into / (std::string(1, name) + ".txt")), c.Replaced.find(name) != std::string::npos ? "new" : "old") << name;
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(into / "l.txt")));
        EXPECT_EQ(ReadHostFile(into / "l.txt"), "new");
        EXPECT_EQ(ReadHostFile(into / "n.txt"), "new");
        EXPECT_EQ(ReadHostFile(victim), "keep");
    }
}

// Members the library reads with a fault: none is kept under its name as if it were good,
// and the extraction says so. A sparse member whose end is a hole keeps its full length.
TEST_F(HostileArchives, DamagedAndShortMembersAreReportedAndSparseOnesKeepTheirLength) {
    struct Case {
        std::string Fixture;
        int16_t Code;
        int32_t Result;
        std::map<std::string, uintmax_t> Sizes;  // regular files left, with their lengths
    };
    const Case cases[] = {
        // file2's data does not match its CRC.
        {"test_read_format_zip.zip", companion::kArchiveZip, 1, {{"file1", 18}}},
        // The first of eight volumes: its one member goes on in the next ones.
        {"test_read_format_rar5_multiarchive.part01.rar", companion::kArchiveRar, companion::kExtractOpenFailed, {}},
        {"test_read_format_gtar_sparse_1_17_posix10.tar", companion::kArchiveCompressedTar, 0,
         {{"sparse", 3145728}, {"sparse2", 99000001}, {"non-sparse", 0}}},
    };
    const fs::path into = dir.path() / "box" / "into";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixture);
        fs::remove_all(into);
        fs::create_directories(into);
        fs::copy_file(fs::path(ZARVIK_TEST_DATA_DIR) / "archives" / c.Fixture, dir.path() / c.Fixture,
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(ExtractAll(c.Fixture, c.Code), c.Result);
        std::map<std::string, uintmax_t> sizes;
        for (const auto& e : fs::recursive_directory_iterator(into))
            if (e.is_regular_file()) sizes[fs::relative(e.path(), into).string()] = e.file_size();
        EXPECT_EQ(sizes, c.Sizes);
    }
}

// A member that goes on in the next volume is read on there when the volumes lie beside the
// first; without them exactly that member is reported, and every other one comes out whole.
TEST_F(HostileArchives, AMemberGoesOnInTheVolumesBesideTheFirst) {
    const std::string stem = "test_read_format_rar5_multiarchive_solid.part0";
    std::map<std::string, uintmax_t> whole = {{"cebula.txt", 814}, {"test.bin", 1200}};
    for (const char* n : {"1", "2", "3", "4", "5", "6"}) whole[std::string("test") + n + ".bin"] = 4096;
    const fs::path into = dir.path() / "box" / "into";
    for (const int volumes : {4, 1}) {
        SCOPED_TRACE(volumes);
        fs::remove_all(into);
        fs::create_directories(into);
        for (int part = 1; part <= 4; ++part) {
            const std::string name = stem + std::to_string(part) + ".rar";
            fs::remove(dir.path() / name);
            if (part <= volumes)
                fs::copy_file(fs::path(ZARVIK_TEST_DATA_DIR) / "archives" / name, dir.path() / name);
        }
        const companion::ExtractionResult result =
            companion::ExtractMembers(AllOf(stem + "1.rar", companion::kArchiveRar));
        std::map<std::string, uintmax_t> sizes;
        for (const auto& e : fs::recursive_directory_iterator(into))
            if (e.is_regular_file()) sizes[fs::relative(e.path(), into).string()] = e.file_size();
        std::map<std::string, uintmax_t> expected = whole;
        if (volumes == 4) expected["elf-Linux-ARMv7-ls"] = 90808;
        EXPECT_EQ(sizes, expected);
        EXPECT_EQ(result.Code, volumes == 4 ? 0 : companion::kExtractOpenFailed);
        EXPECT_EQ(result.Failed, volumes == 4 ? std::vector<std::string>{} : std::vector<std::string>{"elf-Linux-ARMv7-ls"});
    }
}

// Folders and files keep the archive's modes through the umask, never wider, and folders and
// links keep their times although members were written into them afterwards.
TEST_F(HostileArchives, ModesAndTimesAreTheArchivesThroughTheUmask) {
    const mode_t before = ::umask(022);
    constexpr int64_t kFolderTime = 1200000000;
    constexpr int64_t kLinkTime = 1300000000;
    constexpr int64_t kBefore1970 = -2146608000;  // a time before 1970 is kept as any other
    WriteArchive(dir.path() / "modes.tar", false,
                 {{"private", "", "", 0700, true, kFolderTime},
                  {"group", "", "", 0750, true, kFolderTime},
                  {"locked", "", "", 0555, true, kFolderTime},
                  {"open", "", "", 0777, true, kFolderTime},
                  {"private/ro.txt", "ro", "", 0444},
                  {"group/x.sh", "x", "", 0775},
                  {"locked/in.txt", "in", "", 0600},
                  {"group/link", "", "x.sh", 0, false, kLinkTime},
                  {"before1970", "", "", 0755, true, kBefore1970},
                  {"before1970/old.txt", "old", "", 0644, false, kBefore1970}});
    const int32_t result = ExtractAll("modes.tar", companion::kArchiveCompressedTar);
    ::umask(before);
    EXPECT_EQ(result, 0);
    const fs::path into = dir.path() / "box" / "into";
    const std::pair<std::string, mode_t> modes[] = {{"private", 0700}, {"group", 0750},   {"locked", 0555},
                                                    {"open", 0755},    {"private/ro.txt", 0444}, {"group/x.sh", 0755},
                                                    {"locked/in.txt", 0600}};
    for (const auto& [name, mode] : modes) {
        struct stat st {};
        ASSERT_EQ(::lstat((into / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 07777, mode) << name;
        if (S_ISDIR(st.st_mode)) {
            EXPECT_EQ(st.st_mtime, kFolderTime) << name;
        }
    }
    for (const char* name : {"before1970", "before1970/old.txt"}) {
        struct stat st {};
        ASSERT_EQ(::lstat((into / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mtime, kBefore1970) << name;
    }
    struct stat link {};
    ASSERT_EQ(::lstat((into / "group" / "link").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(link.st_mtime, kLinkTime);
    fs::permissions(into / "locked", fs::perms::owner_all);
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
    // The archiver programs' window is made with this fixture's window system, which goes
    // before the base's program: the window goes first.
    ~MemberExtraction() override { app.ExternalCommands.reset(); }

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
    windows.AnswerMessageBoxes(ui::mb::OK);
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(FilesBelow(dir.path() / "base"), (std::map<std::string, std::string>{{"fine.txt", "fine"}}));
    const SideState& s = app.Sides[0];
    for (int32_t i = 0; i <= s.LastEntry; ++i)
        EXPECT_EQ(IsSet(s.DirEntries[static_cast<size_t>(i)].Selected), s.DirEntries[static_cast<size_t>(i)].Name == "fine.txt")
            << s.DirEntries[static_cast<size_t>(i)].Name;
    ASSERT_EQ(windows.MessageTexts().size(), 1u);
    EXPECT_EQ(windows.MessageTexts()[0], "1 member(s) whose names lead out of their folder left out:\r  T:\\hostile.tar\\..");

    // Nothing else selected: nothing to work on.
    for (int32_t i = 0; i <= s.LastEntry; ++i) SetEntrySelected(app, 0, i, s.DirEntries[static_cast<size_t>(i)].Name == ".." ? kTrue : kFalse);
    const std::string before = app.Sides[0].CurrentPath;
    EXPECT_FALSE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(app.Sides[0].CurrentPath, before);
}

// Members of a chosen folder whose names lead out of it are written inside it, each under
// the name it got, and one box tells both names, by their places in the archive.
TEST_F(MemberExtraction, NamesChangedBelowAFolderAreTold) {
    WriteArchive(dir.path() / "renamed.tar", false, {{"d/a.txt", "a", ""}, {"d/../../up.txt", "up", ""}});
    Show("renamed.tar");
    Select({"d"});
    windows.AnswerMessageBoxes(ui::mb::Yes);
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(FilesBelow(dir.path() / "base"), (std::map<std::string, std::string>{{"d/a.txt", "a"}, {"d/up.txt", "up"}}));
    ASSERT_EQ(windows.MessageTexts().size(), 1u);
    EXPECT_EQ(windows.MessageTexts()[0], "1 member(s) written under another name:\r  T:\\renamed.tar\\d\\..\\..\\up.txt"
                                         " contained special chars ! Name will be T:\\renamed.tar\\d\\up.txt");
}

TEST_F(MemberExtraction, ArjMembersComeOutThroughDebiansArj) {
    if (!platform::FindProgram("arj")) GTEST_SKIP() << "arj is not installed";
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    ASSERT_TRUE(Make("arj a -r ../pack.arj '*'"));
    Show("pack.arj");
    ASSERT_EQ(app.ArchiveListings[0].ArchiveType, "ARJ");
    Select({"top.txt", "d with blank.txt", "d"});
    windows.AnswerMessageBoxes(ui::mb::Yes);
    ExtractSelectedFromArchive(app, "T:\\base", false);
    // Debian's arj takes "d\*.*" with -p1 as the files directly in d: those below its
    // folders are named, by their places in the archive.
    const auto files = FilesBelow(dir.path() / "base");
    EXPECT_EQ(files, (std::map<std::string, std::string>{
                         {"top.txt", "top\n"}, {"d with blank.txt", "blank\n"}, {"d/a.txt", "hello\n"}}));
    ASSERT_EQ(windows.MessageTexts().size(), 1u);
    const std::string report = windows.MessageTexts()[0];
    for (const char* named : {"\r  T:\\pack.arj\\d\\sub\\b.bin\r", "\r  T:\\pack.arj\\d\\sub\\deep.txt\r"})
        EXPECT_NE(report.find(named), std::string::npos) << report;
    for (const char* written : {"top.txt", "d with blank.txt", "d\\a.txt"})
        EXPECT_EQ(report.find("\r  T:\\pack.arj\\" + std::string(written)), std::string::npos) << report;
}

TEST_F(MemberExtraction, SevenZipMembersComeOutThroughDebians7z) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    dir.write("src/d/sub/no-dot", "plain\n");
    ASSERT_TRUE(Make("7z a -r ../pack.7z top.txt d"));
    Show("pack.7z");
    Select({"top.txt", "d"});
    ExtractSelectedFromArchive(app, "T:\\base", false);
    EXPECT_EQ(FilesBelow(dir.path() / "base"), ExtractedBy("7z x '" + (dir.path() / "pack.7z").string() + "'"));
}

// A member whose name begins with "-" comes out as itself: the archiver reads it as no switch
// and takes it as the name it has in the archive.
TEST_F(MemberExtraction, SevenZipMembersNamedLikeSwitchesComeOut) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    dir.write("src/-n", "dash\n");
    dir.write("src/-r", "switch\n");
    ASSERT_TRUE(Make("7z a ../dash.7z -- -n -r top.txt"));
    Show("dash.7z");
    Select({"-n", "top.txt"});
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
    EXPECT_EQ(FilesBelow(dir.path() / "base"),
              (std::map<std::string, std::string>{{"-n", "dash\n"}, {"top.txt", "top\n"}}));
}

// Through Debian's 7z each selected row brings itself and, for a folder, all below it, an
// empty folder too, with the archive's times; a name chosen at the top never brings a member
// of that name from below.
TEST_F(MemberExtraction, SevenZipRowsBringThemselvesOnly) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    dir.write("src/d/top.txt", "not chosen\n");
    dir.mkdir("src/empty");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(dir.path() / "src" / "d", old);
    ASSERT_TRUE(Make("7z a -r ../pack.7z top.txt d empty"));
    struct Case {
        std::initializer_list<std::string_view> Rows;
        std::set<std::string> Made;  // folders and files below the destination
    };
    const Case cases[] = {
        {{"top.txt", "empty"}, {"top.txt", "empty"}},
        {{"d"}, {"d", "d/a.txt", "d/top.txt", "d/sub", "d/sub/deep.txt", "d/sub/b.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.Rows.begin());
        fs::remove_all(dir.path() / "base");
        dir.mkdir("base");
        SetCurrentPath(app, 0, "T:\\");
        Show("pack.7z");
        Select(c.Rows);
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        std::set<std::string> made;
        for (const auto& e : fs::recursive_directory_iterator(dir.path() / "base"))
            made.insert(fs::relative(e.path(), dir.path() / "base").string());
        EXPECT_EQ(made, c.Made);
        // A folder keeps the archive's time, not the time it was made.
        if (made.contains("d")) {
            EXPECT_LT(fs::last_write_time(dir.path() / "base" / "d"), old + std::chrono::seconds(2));
        }
    }
}

// Debian's 7z makes every folder 0755: the folders and files it extracts are held to the
// archive's modes through the umask, never wider, as the library road gives them. Extracted
// for a command to read back, one that keeps its owner out is open to him alone, its mode
// kept for the copy.
TEST_F(MemberExtraction, SevenZipMembersKeepTheArchivesModesThroughTheUmask) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    const std::pair<std::string, fs::perms> modes[] = {
        {"ro/f", fs::perms(0644)}, {"ro", fs::perms(0555)}, {"private/p", fs::perms(0600)},
        {"private", fs::perms(0700)}, {"private/locked", fs::perms(0444)}, {"wide", fs::perms(0777)}};
    dir.write("src/ro/f", "f");
    dir.write("src/private/p", "p");
    dir.write("src/private/locked", "l");
    dir.mkdir("src/wide");
    for (const auto& [name, mode] : modes) fs::permissions(dir.path() / "src" / name, mode);
    ASSERT_TRUE(Make("7z a -r ../modes.7z ro private wide"));
    const mode_t before = ::umask(022);
    Show("modes.7z");
    Select({"ro", "private", "wide"});
    const bool extracted = ExtractSelectedFromArchive(app, "T:\\base", false);
    ::umask(before);
    EXPECT_TRUE(extracted);
    for (const auto& [name, mode] : modes) {
        const auto expected = static_cast<uint32_t>(name == "wide" ? fs::perms(0755) : mode);
        struct stat st {};
        ASSERT_EQ(::lstat((dir.path() / "base" / name).c_str(), &st), 0) << name;
        const auto kept = app.ExtractedMemberModes.find({st.st_dev, st.st_ino});
        EXPECT_EQ(kept != app.ExtractedMemberModes.end() ? kept->second : st.st_mode & 07777, expected) << name;
        EXPECT_EQ(st.st_mode & 077, expected & 077) << name;
    }
    for (const char* folder : {"src/ro", "base/ro"}) fs::permissions(dir.path() / folder, fs::perms::owner_all);
}

// Members that Debian's 7z cannot write (encrypted ones meet a password question on a closed
// input; a 7z without a codec stops the same way) are named by their places in the archive,
// with 7z's exit status and its last lines, which no window showed; a member it wrote is never
// named. The rows of which nothing came out are no longer selected, so that the command that
// follows does not look for them.
TEST_F(MemberExtraction, MembersTheArchiverProgramLeftOutAreNamed) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    dir.write("src/dir1/file1", "one\n");
    dir.write("src/file2", "two\n");
    dir.write("src/plain.txt", "plain\n");
    dir.write("src/secret.txt", "secret\n");
    ASSERT_TRUE(Make("7z a -psecret ../enc.7z dir1 file2"));
    // One member in the clear, one encrypted, as libarchive's "encryption_partially" sample.
    ASSERT_TRUE(Make("7z a ../part.7z plain.txt >/dev/null && 7z a -psecret ../part.7z secret.txt"));
    struct Case {
        const char* Archive;
        std::initializer_list<std::string_view> Rows;
        std::map<std::string, std::string> Written;
        std::vector<std::string> Named;
        std::set<std::string> StillSelected;
    };
    const Case cases[] = {
        {"enc.7z", {"dir1", "file2"}, {}, {"T:\\enc.7z\\dir1\\file1", "T:\\enc.7z\\file2"}, {"dir1"}},
        {"part.7z", {"plain.txt", "secret.txt"}, {{"plain.txt", "plain\n"}}, {"T:\\part.7z\\secret.txt"}, {"plain.txt"}},
    };
    windows.AnswerMessageBoxes(ui::mb::Yes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Archive);
        fs::remove_all(dir.path() / "base");
        dir.mkdir("base");
        SetCurrentPath(app, 0, "T:\\");
        Show(c.Archive);
        Select(c.Rows);
        const size_t before = windows.MessageTexts().size();
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_EQ(FilesBelow(dir.path() / "base"), c.Written);
        ASSERT_EQ(windows.MessageTexts().size(), before + 1);
        const std::string report = windows.MessageTexts().back();
        EXPECT_TRUE(report.starts_with("There were errors when extracting files !\r")) << report;
        for (const std::string& named : c.Named) EXPECT_NE(report.find("\r  " + named + "\r"), std::string::npos) << report;
        EXPECT_EQ(report.find("\r  T:\\part.7z\\plain.txt"), std::string::npos) << report;
        EXPECT_NE(report.find("\r7z ended with exit status "), std::string::npos) << report;
        EXPECT_EQ(report.find("\r7z ended with exit status 0;"), std::string::npos) << report;
        EXPECT_NE(report.find("Its last lines, which no window showed:\r  "), std::string::npos) << report;
        std::set<std::string> selected;
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) selected.insert(s.DirEntries[static_cast<size_t>(i)].Name);
        EXPECT_EQ(selected, c.StillSelected);
    }
}

// What the user is told when a 7z or ARJ is opened and extracted through its program, where
// no terminal is installed: nothing of a batch, which the user did not run; the members left
// out, each with the reason and its control characters shown as pictures; and the program's exit
// status only where it is an error.
TEST_F(MemberExtraction, TheWordsOfAnExtractionThroughAProgramAreTrue) {
    const auto real7z = platform::FindProgram("7z");
    if (!real7z || !platform::FindProgram("arj")) GTEST_SKIP() << "7z or arj is not installed";
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    // A 7z that lists as the real one and extracts nothing, content with that.
    dir.write("bin/7z", "#!/bin/sh\n[ \"$1\" = l ] && exec '" + *real7z +
                            "' \"$@\"\necho 'No files to process'\nexit 0\n");
    fs::permissions(dir.path() / "bin" / "7z", fs::perms::owner_all);
    const std::string path = (dir.path() / "bin").string() + ":" + platform::GetEnv("PATH").value_or("/usr/bin:/bin");
    ASSERT_TRUE(Make("printf a > \"$(printf 'ctl\\003x.txt')\" && printf b > \"$(printf 'tab\\tx.txt')\" &&"
                     " 7z a ../ctl.7z top.txt ctl* tab* && 7z a ../pack.7z top.txt && arj a -r ../pack.arj '*'"));
    struct Row {
        const char* Archive;
        std::initializer_list<std::string_view> Rows;
        bool Fake7z;                          // the 7z above extracts
        std::vector<std::string> Said;        // in the boxes and the status line, in this order
        std::vector<std::string> NotSaid;
    };
    const Row rows[] = {
        {"pack.7z", {"top.txt"}, false, {}, {"No terminal program", "without a window"}},
        {"pack.7z", {"top.txt"}, true,
         {"There were errors when extracting files !\r7z wrote no file for these members:\r  T:\\pack.7z\\top.txt\r"
          "Its last lines, which no window showed:\r  No files to process\r"},
         {"exit status", "No terminal program"}},
        // Debian's arj takes "d\*.*" as the files directly in d: those below are left out.
        {"pack.arj", {"d"}, false,
         {"arj wrote no file for these members:\r  T:\\pack.arj\\d\\sub\\"},
         {"exit status", "No terminal program"}},
        // Names with control characters come out as any other; where one did not, the box
        // shows its bytes as pictures, which no separator or other name reads like.
        {"ctl.7z", {"top.txt", "ctl\x03x.txt", "tab\tx.txt"}, false, {}, {"left out", "wrote no file", "No terminal program"}},
        {"ctl.7z", {"ctl\x03x.txt", "tab\tx.txt"}, true,
         {"7z wrote no file for these members:\r  T:\\ctl.7z\\ctl\u2403x.txt\r  T:\\ctl.7z\\tab\u2409x.txt\r"},
         {"left out", "\x03", "\t", "\\x03"}},
    };
    windows.AnswerMessageBoxes(ui::mb::Yes);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.Archive) + (r.Fake7z ? " through a 7z that writes nothing" : ""));
        std::optional<ScopedEnv> fake;
        if (r.Fake7z) fake.emplace("PATH", path);
        fs::remove_all(dir.path() / "base");
        dir.mkdir("base");
        ForgetArchiverErrorAnswer(app);
        status.clear();
        const size_t before = windows.MessageTexts().size();
        SetCurrentPath(app, 0, "T:\\");
        Show(r.Archive);
        Select(r.Rows);
        ExtractSelectedFromArchive(app, "T:\\base", false);
        std::string said;
        for (size_t i = before; i < windows.MessageTexts().size(); ++i) said += windows.MessageTexts()[i] + "\n";
        for (const std::string& line : status) said += line + "\n";
        size_t from = 0;
        for (const std::string& text : r.Said) {
            const size_t at = said.find(text, from);
            EXPECT_NE(at, std::string::npos) << text << "\nin:\n" << said;
            if (at != std::string::npos) from = at + text.size();
        }
        for (const std::string& text : r.NotSaid) EXPECT_EQ(said.find(text), std::string::npos) << text << "\nin:\n" << said;
        for (std::string_view row : r.Rows) {
            if (row == "d") continue;
            EXPECT_EQ(FilesBelow(dir.path() / "base").contains(std::string(row)), !r.Fake7z) << row;
        }
    }
}

// Every chosen member that does not come out is named by its place in the archive, on the
// archiver program's road and the library's: a row whose name leads out of its folder (a 7z
// member "c:d.txt", which names a drive) is left out before anything runs, and members that
// cannot be written (encrypted ones, with no password to give) are reported after the run.
// A box names ten; where there are more, it says so and the output list names every one.
TEST_F(MemberExtraction, EveryMemberNotWrittenIsNamedByItsPlace) {
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = std::string("enc/f") + (i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        dir.write("src/" + name, "secret\n");
        twelve.push_back(name);
    }
    dir.write("src/c:d.txt", "colon\n");
    std::vector<std::string> list;
    auto& view = static_cast<ScriptedMainView&>(*app.Main);
    view.On.OutputListLines = [&list] { return list; };
    view.On.ShowOutputList = [&list](const std::vector<std::string>& lines) { list = lines; };
    const auto places = [](const std::string& archive, const std::vector<std::string>& members) {
        std::vector<std::string> out;
        for (const std::string& m : members) out.push_back("T:\\" + archive + "\\" + SlashToBackslash(m));
        return out;
    };
    struct Case {
        const char* Program;
        const char* Command;  // run in src, makes the archive
        const char* Archive;
        std::initializer_list<std::string_view> Rows;
        std::map<std::string, std::string> Written;
        const char* Said;                  // the box's first line
        std::vector<std::string> Named;    // below the archive
        bool Listed;                       // more than the box holds: all in the output list
    };
    const Case cases[] = {
        {"7z", "7z a ../colon.7z c:d.txt top.txt", "colon.7z", {"c:d.txt", "top.txt"}, {{"top.txt", "top\n"}},
         "1 member(s) whose names lead out of their folder left out:", {"c:d.txt"}, false},
        {"7z", "7z a -psecret ../enc.7z enc", "enc.7z", {"enc"}, {}, "There were errors when extracting files !", twelve, true},
        {"zip", "zip -q -r -P secret ../enc.zip enc && zip -q ../enc.zip top.txt", "enc.zip", {"enc", "top.txt"}, {{"top.txt", "top\n"}},
         "There were errors when extracting files !", twelve, true},
    };
    windows.AnswerMessageBoxes(ui::mb::Yes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Archive);
        if (!platform::FindProgram(c.Program)) {
            std::cout << c.Program << " is not installed: " << c.Archive << " not tested\n";
            continue;
        }
        ASSERT_TRUE(Make(c.Command));
        fs::remove_all(dir.path() / "base");
        dir.mkdir("base");
        list = {"an earlier line"};
        ForgetArchiverErrorAnswer(app);
        SetCurrentPath(app, 0, "T:\\");
        Show(c.Archive);
        Select(c.Rows);
        const size_t before = windows.MessageTexts().size();
        ExtractSelectedFromArchive(app, "T:\\base", false);
        EXPECT_EQ(FilesBelow(dir.path() / "base"), c.Written);
        ASSERT_EQ(windows.MessageTexts().size(), before + 1);
        const std::string box = windows.MessageTexts().back();
        EXPECT_TRUE(box.starts_with(std::string(c.Said) + "\r")) << box;
        const std::vector<std::string> named = places(c.Archive, c.Named);
        size_t inBox = 0;
        for (const std::string& place : named) inBox += box.find("\r  " + place + "\r") != std::string::npos ||
                                                         box.ends_with("\r  " + place);
        EXPECT_EQ(inBox, c.Listed ? 10u : named.size()) << box;
        // Nothing written is ever named.
        EXPECT_EQ(box.find("top.txt"), std::string::npos) << box;
        if (!c.Listed) {
            EXPECT_EQ(list, std::vector<std::string>{"an earlier line"});
            continue;
        }
        EXPECT_NE(box.find("\r  ... 2 more: the output list names all 12"), std::string::npos) << box;
        std::vector<std::string> expected = {"an earlier line", c.Said};
        for (const std::string& place : named) expected.push_back("  " + place);
        std::sort(list.begin() + 2, list.end());
        EXPECT_EQ(list, expected);
    }
}

// An archiver program that writes what nobody chose into its folder (a file of its own, a
// file inside a chosen folder that the archive does not hold) has only the chosen members
// carried to the destination; one that ends with a failing status is named with its last
// lines although every member came out.
TEST_F(MemberExtraction, OnlyWhatWasChosenComesFromAnArchiverProgram) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    const ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    ASSERT_TRUE(Make("7z a -r ../pack.7z top.txt d"));
    dir.write("cfg/zarvik.cfg", "");
    app.Opt.ConfigFile = "T:\\cfg\\zarvik.cfg";
    dir.write("cfg/archivers.txt", "7Z;sh " + (dir.path() / "fake7z.sh").string() + "\n");
    struct Case {
        const char* Script;  // what the archiver does in its folder
        std::initializer_list<std::string_view> Rows;
        std::map<std::string, std::string> Written;
        const char* Said;  // what the report says, "" none
    };
    const std::map<std::string, std::string> folder = {
        {"d/a.txt", "hello\n"}, {"d/sub/b.bin", "bin\n"}, {"d/sub/deep.txt", "deep\n"}};
    const Case cases[] = {
        {"stat -c %a . > ../../staged.mode && 7z \"$@\" >/dev/null && echo note > NOTES.TXT && echo extra > d/extra.txt && "
         "mkdir -p d/own && echo x > d/own/x",
         {"d"}, folder, ""},
        {"7z \"$@\" >/dev/null && echo top > top.txt && echo 'warning: something odd' && exit 2", {"d"}, folder,
         "ended with exit status 2; no window showed its last lines:\r  warning: something odd\r"},
    };
    windows.AnswerMessageBoxes(ui::mb::Yes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        dir.write("fake7z.sh", std::string(c.Script) + "\n");
        fs::remove_all(dir.path() / "base");
        dir.write("base/mine.txt", "the user's\n");
        ForgetArchiverErrorAnswer(app);
        SetCurrentPath(app, 0, "T:\\");
        Show("pack.7z");
        Select(c.Rows);
        const size_t before = windows.MessageTexts().size();
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        std::map<std::string, std::string> expected = c.Written;
        expected["mine.txt"] = "the user's\n";
        EXPECT_EQ(FilesBelow(dir.path() / "base"), expected);
        EXPECT_FALSE(fs::exists(dir.path() / "base" / "d" / "own"));
        if (std::string_view(c.Said).empty()) {
            EXPECT_EQ(windows.MessageTexts().size(), before);
        } else {
            ASSERT_EQ(windows.MessageTexts().size(), before + 1);
            const std::string report = windows.MessageTexts().back();
            EXPECT_TRUE(report.starts_with("There were errors when extracting files !\r")) << report;
            EXPECT_NE(report.find(c.Said), std::string::npos) << report;
            // Every member came out: none is named.
            EXPECT_EQ(report.find("T:\\pack.7z"), std::string::npos) << report;
        }
    }
    // The folder the program fills was open to its owner alone while it did.
    EXPECT_EQ(test::ReadHostFile(dir.path() / "staged.mode"), "700\n");
}

// A file of a type that no reader lists (a ".tbz", a Unix ".ar") is not entered where invalid
// archives are not: "Hard Error" says so. A listing of such a type is refused with a message naming the type when its row
// is extracted: the archive's own name is never run as the program, although it is
// executable.
TEST_F(MemberExtraction, ATypeWithoutAProgramIsRefusedNotRun) {
    ASSERT_TRUE(Make("tar -cjf ../pack.tbz top.txt && tar -cf ../pack.tar top.txt"));
    dir.write("pack.ar", "!<arch>\n"
                         "a.txt/          0           0     0     100644  4         `\n"
                         "top\n");
    const std::pair<std::string, std::string> cases[] = {{"pack.tbz", "TBZ"}, {"pack.ar", "AR"}};
    for (const auto& [file, type] : cases) {
        SCOPED_TRACE(file);
        fs::permissions(dir.path() / file, fs::perms::owner_exec, fs::perm_options::add);
        SetCurrentPath(app, 0, "T:\\");
        windows.AnswerMessageBoxes(ui::mb::OK);
        std::string name = file;
        app.Opt.EnterInvalidArchives = 0;
        ReadArchive(app, name);
        app.Opt.EnterInvalidArchives = 1;
        EXPECT_EQ(app.Sides[0].DirType, kDirTypeDirectory);
        ASSERT_FALSE(windows.MessageTexts().empty());
        EXPECT_NE(windows.MessageTexts().back().find("No reader was tried: the end of its name (\""),
                  std::string::npos)
            << windows.MessageTexts().back();
        // The members of a TAR shown as a listing of the type.
        Show("pack.tar");
        app.ArchiveListings[0].ArchiveType = type;
        SetArchiveFile(app, 0, "T:\\" + file);
        SetEntrySelected(app, 0, 0, kTrue);
        EXPECT_FALSE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_TRUE(fs::is_empty(dir.path() / "base"));
        ASSERT_FALSE(windows.MessageTexts().empty());
        EXPECT_NE(windows.MessageTexts().back().find("No program is known that extracts ." + type + " archives:"), std::string::npos)
            << windows.MessageTexts().back();
    }
}

// Debian's 7z makes the links an archive holds; those that point out of the destination are
// not left there, those that stay inside are.
TEST_F(MemberExtraction, TheProgramRoadLeavesNoLinkPointingOutOfTheDestination) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    const fs::path src = dir.path() / "src";
    fs::create_symlink("/etc", src / "absolute");
    fs::create_symlink("../../elsewhere", src / "d" / "climbing");
    fs::create_symlink("a.txt", src / "d" / "inside");
    ASSERT_TRUE(Make("7z a -snl ../links.7z top.txt absolute d"));
    Show("links.7z");
    Select({"top.txt", "absolute", "d"});
    windows.AnswerMessageBoxes(ui::mb::Yes);  // 7z may refuse the link that climbs out, and say so
    ExtractSelectedFromArchive(app, "T:\\base", false);
    const fs::path base = dir.path() / "base";
    EXPECT_EQ(ReadHostFile(base / "top.txt"), "top\n");
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(base / "absolute")));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(base / "d" / "climbing")));
    EXPECT_EQ(fs::read_symlink(base / "d" / "inside"), "a.txt");
}

// Names stored in a legacy code page (Japanese ones in a ZIP and a cabinet, a pax name that
// is no UTF-8 though its header says it is), a Unicode path field that holds for the central
// name but not for the local header's, folders an old DOS archiver marked by their attribute
// alone, a ZIP64 size 4 GiB larger than the data its CRC holds: every selected member comes
// out, whole, under the name and as the kind the listing shows, whatever the library makes
// of the stored bytes, and nothing is reported (the window system takes no report here) but
// the question where a name is stored twice (the pax archive holds one name in two headers).
TEST_F(MemberExtraction, MembersWithLegacyNamesComeOutUnderTheirListedNames) {
    app.Opt.ArchiveAutoCheck = 1;
    struct Case {
        std::string Fixture;  // below the archive fixtures
        std::map<std::string, std::string> Bytes;  // of some of the files written
        std::vector<std::string> Asked = {};  // the places the "File exists" question names
    };
    const Case cases[] = {
        {"test_read_format_zip_filename_cp932.zip",
         {{"\u8868\u3060\u3088/\u4e00\u89a7\u8868.txt", "Hello"}, {"\u8868\u3060\u3088/\u6f22\u5b57.txt", "kanji"}}},
        {"test_pax_filename_encoding.tar",
         {{"abc\u00cc\u0152mno\u00fcxyz", "Hello"}},
         {"T:\\test_pax_filename_encoding.tar\\abc\u00cc\u0152mno\u00fcxyz"}},
        {"test_read_format_cab_filename_cp932.cab", {}},
        {"test_read_format_zip_7075_utf8_paths.zip", {{"File 4 - \u00e5.txt", "Test file"}}},
        {"test_read_format_zip_msdos.zip", {}},
        {"size_field/test_read_format_zip_uncompressed_size_off_by_4gib.zip", {{"hello.txt", "hello"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fixture);
        const std::string fixture = fs::path(c.Fixture).filename().string();
        fs::remove_all(dir.path() / "base");
        fs::create_directories(dir.path() / "base");
        fs::copy_file(fs::path(ZARVIK_TEST_DATA_DIR) / "archives" / c.Fixture, dir.path() / fixture,
                      fs::copy_options::overwrite_existing);
        SetCurrentPath(app, 0, "T:\\");
        Show(fixture);
        const ArchiveListing& v = app.ArchiveListings[0];
        std::set<std::string> listed, listedFolders;
        for (int32_t i = 0; i <= v.ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
            if (e.IsDir != 0)
                listedFolders.insert(e.Name.substr(0, e.Name.find_last_not_of('/') + 1));
            else
                listed.insert(e.Name);
        }
        ASSERT_FALSE(listed.empty());
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name != "..") SetEntrySelected(app, 0, i, kTrue);
        std::vector<std::string> asked;
        windows.OnModal("FormMulti", [&asked](ui::Form& f) {
            auto& multi = static_cast<FormMulti&>(f);
            const std::string& text = multi.LabelMultiDescr.Caption();
            asked.push_back(text.substr(text.find(": ") + 2, text.find('\r') - text.find(": ") - 2));
            multi.CommandMulti[kButtonNo].UserClick();
        });
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_EQ(asked, c.Asked);
        std::set<std::string> written;
        const auto files = FilesBelow(dir.path() / "base");
        for (const auto& [name, bytes] : files) written.insert(name);
        EXPECT_EQ(written, listed);
        for (const auto& [name, bytes] : c.Bytes) EXPECT_EQ(files.contains(name) ? files.at(name) : "(none)", bytes) << name;
        for (const std::string& folder : listedFolders) EXPECT_TRUE(fs::is_directory(dir.path() / "base" / folder)) << folder;
    }
}

// Names an old system stored in its own code page (Latin-1 here), in GNU and pax headers, in
// a plain TAR and a packed one: the listing reads them as Windows-1252, and they come out
// under those names, beside the plain ones.
TEST_F(MemberExtraction, TarNamesInNoUtf8ComeOutUnderTheirListedNames) {
    if (!platform::FindProgram("tar") || !platform::FindProgram("gzip")) GTEST_SKIP() << "tar or gzip is not installed";
    ASSERT_TRUE(Make("mkdir latin && cd latin && printf 'plain\\n' > plain.txt && printf 'cafe\\n' > \"caf$(printf '\\351').txt\""
                     " && mkdir \"d$(printf '\\351')j$(printf '\\340')\" && printf 'inner\\n' > \"d$(printf '\\351')j$(printf '\\340')/inner.txt\""
                     " && tar --format=gnu -cf ../../gnu.tar * && tar --format=posix -cf ../../pax.tar * && gzip -kn ../../gnu.tar"));
    const std::map<std::string, std::string> expected = {
        {"plain.txt", "plain\n"}, {"caf\u00e9.txt", "cafe\n"}, {"d\u00e9j\u00e0/inner.txt", "inner\n"}};
    app.Opt.ArchiveAutoCheck = 1;
    for (const std::string archive : {"gnu.tar", "pax.tar", "gnu.tar.gz"}) {
        SCOPED_TRACE(archive);
        fs::remove_all(dir.path() / "base");
        fs::create_directories(dir.path() / "base");
        SetCurrentPath(app, 0, "T:\\");
        Show(archive);
        Select({"plain.txt", "caf\u00e9.txt", "d\u00e9j\u00e0"});
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_EQ(FilesBelow(dir.path() / "base"), expected);
    }
}

// Member paths with "." steps in the middle, as `tar --transform 's,^,pk/,' -C src .` names
// them ("pk/./docs/blob.bin"): no "." folder row, and a member chosen in its folder comes out
// at the path its name reads as, told.
TEST_F(MemberExtraction, DotStepsInMemberPathsNameNoFolder) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    ASSERT_TRUE(Make("mkdir docs && printf blob > docs/blob.bin && tar -cf ../pack.tar --transform 's,^,pk/,' . &&"
                     " tar -czf ../pack.tar.gz --transform 's,^,pk/,' ."));
    for (const std::string archive : {"pack.tar", "pack.tar.gz"}) {
        SCOPED_TRACE(archive);
        fs::remove_all(dir.path() / "base");
        fs::create_directories(dir.path() / "base");
        SetCurrentPath(app, 0, "T:\\");
        Show(archive, "pk/");
        const SideState& s = app.Sides[0];
        std::set<std::string> rows;
        for (int32_t i = 0; i <= s.LastEntry; ++i) rows.insert(s.DirEntries[static_cast<size_t>(i)].Name);
        EXPECT_FALSE(rows.contains(".")) << archive;
        EXPECT_TRUE(rows.contains("docs")) << archive;
        Show(archive, "pk/docs/");
        Select({"blob.bin"});
        windows.AnswerMessageBoxes(ui::mb::OK);
        const size_t before = windows.MessageBoxes().size();
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_EQ(FilesBelow(dir.path() / "base"), (std::map<std::string, std::string>{{"pk/docs/blob.bin", "blob"}}));
        ASSERT_EQ(windows.MessageBoxes().size(), before + 1);
        EXPECT_NE(windows.MessageBoxes().back().Prompt.find("\\" + archive + "\\pk\\.\\docs\\blob.bin contained special chars"),
                  std::string::npos)
            << windows.MessageBoxes().back().Prompt;
    }
}

// Every chosen member comes out or is named in the report: a pipe (never made), a hard link
// whose data lies with a member not chosen, and the members after a damaged header, which the
// listing shows but the extraction never reaches.
TEST_F(MemberExtraction, EveryChosenMemberComesOutOrIsNamed) {
    if (!platform::FindProgram("tar")) GTEST_SKIP() << "tar is not installed";
    ASSERT_TRUE(Make("mkdir m && printf a > m/a.txt && mkfifo m/pipe && ln m/a.txt m/hard && printf z > m/z.txt &&"
                     " tar --format=gnu -cf ../pack.tar m/a.txt m/pipe m/hard m/z.txt"));
    std::string bytes = ReadHostFile(dir.path() / "pack.tar");
    const size_t z = bytes.find("m/z.txt");
    ASSERT_NE(z, std::string::npos);
    bytes[z + 110] ^= 0x01;  // a byte of z.txt's mode: its header's checksum no longer holds
    dir.write("damaged.tar", bytes);
    struct Case {
        std::string Archive;
        std::vector<std::string_view> Rows;  // chosen in the folder m
        std::map<std::string, std::string> Written;
        std::vector<std::string> Named;
    };
    const Case cases[] = {
        {"pack.tar", {"a.txt", "pipe", "hard", "z.txt"}, {{"m/a.txt", "a"}, {"m/hard", "a"}, {"m/z.txt", "z"}}, {"m\\pipe"}},
        {"pack.tar", {"hard"}, {}, {"m\\hard"}},
        {"damaged.tar", {"a.txt", "z.txt"}, {{"m/a.txt", "a"}}, {"m\\z.txt"}},
    };
    windows.AnswerMessageBoxes(ui::mb::Yes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Archive + " " + std::string(c.Rows.front()));
        fs::remove_all(dir.path() / "base");
        fs::create_directories(dir.path() / "base");
        ForgetArchiverErrorAnswer(app);
        const size_t reportsBefore = windows.MessageTexts().size();
        SetCurrentPath(app, 0, "T:\\");
        Show(c.Archive, "m/");
        for (const std::string_view row : c.Rows) Select({row});
        ExtractSelectedFromArchive(app, "T:\\base", false);
        EXPECT_EQ(FilesBelow(dir.path() / "base"), c.Written);
        ASSERT_EQ(windows.MessageTexts().size(), reportsBefore + 1);
        const std::string report = windows.MessageTexts().back();
        for (const std::string& named : c.Named)
            EXPECT_NE(report.find("\r  T:\\" + c.Archive + "\\" + named), std::string::npos) << report;
    }
}

// A file and a second name of it, packed by tar, come out as one file with two names, as
// `tar -x` and `bsdtar -x` make them: through this program's own TAR reader (plain and pax
// headers) and through the archive library (a packed TAR).
TEST_F(MemberExtraction, HardLinksComeOutAsLinksOnEveryRoad) {
    if (!platform::FindProgram("tar") || !platform::FindProgram("gzip")) GTEST_SKIP() << "tar or gzip is not installed";
    ASSERT_TRUE(Make("mkdir hl && printf same > hl/f.txt && ln hl/f.txt hl/h.txt && tar -cf ../hardlink.tar hl &&"
                     " tar --format=pax -cf ../hardlink-pax.tar hl && tar -czf ../hardlink.tar.gz hl"));
    for (const std::string archive : {"hardlink.tar", "hardlink-pax.tar", "hardlink.tar.gz"}) {
        SCOPED_TRACE(archive);
        fs::remove_all(dir.path() / "base");
        dir.mkdir("base");
        const size_t boxes = windows.MessageTexts().size();
        SetCurrentPath(app, 0, "T:\\");
        Show(archive);
        Select({"hl"});
        EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_EQ(windows.MessageTexts().size(), boxes);
        EXPECT_EQ(FilesBelow(dir.path() / "base"), (std::map<std::string, std::string>{{"hl/f.txt", "same"}, {"hl/h.txt", "same"}}));
        struct stat f {}, h {};
        ASSERT_EQ(::stat((dir.path() / "base" / "hl" / "f.txt").c_str(), &f), 0);
        ASSERT_EQ(::stat((dir.path() / "base" / "hl" / "h.txt").c_str(), &h), 0);
        EXPECT_EQ(h.st_ino, f.st_ino);
        EXPECT_EQ(f.st_nlink, 2u);
    }
}

// Cabinets whose data blocks would make the archive library write past its buffer or read a
// block that is not there: nothing is extracted, the user is told, and the program goes on.
TEST_F(MemberExtraction, ADamagedCabinetIsRefusedBeforeTheLibraryReadsIt) {
    for (const std::string fixture : {"test_read_format_cab_lzx_oob.cab", "test_read_format_cab_skip_malformed.cab"}) {
        SCOPED_TRACE(fixture);
        fs::copy_file(fs::path(ZARVIK_TEST_DATA_DIR) / "archives" / "damaged" / fixture, dir.path() / fixture,
                      fs::copy_options::overwrite_existing);
        SetCurrentPath(app, 0, "T:\\");
        Show(fixture);
        ASSERT_EQ(app.ArchiveListings[0].ArchiveType, "CAB");
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name != "..") SetEntrySelected(app, 0, i, kTrue);
        windows.AnswerMessageBoxes(ui::mb::OK);
        EXPECT_FALSE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_TRUE(fs::is_empty(dir.path() / "base"));
        ASSERT_FALSE(windows.MessageTexts().empty());
        EXPECT_NE(windows.MessageTexts().back().find("The archive is damaged"), std::string::npos);
    }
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
    // "-r" is left out for 7z; the members follow the end of the switches.
    const std::string head = ProgramWord("7Z") + " x -y -- T:\\arc\\pack.7Z ";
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

// The empty view of a file that is no archive of its type (shown with "Enter invalid
// archives") and of an archive without members has one blank row; extracting it says that
// the archive has no members, names it, and extracts nothing, whatever the type.
TEST_F(MemberExtraction, TheEmptyViewSaysTheArchiveHasNoMembers) {
    ASSERT_TRUE(Make("tar -cf ../empty.tar --files-from /dev/null"));
    dir.write("noise.zip", "no zip at all");
    dir.write("plain.doc", "text");
    app.Opt.EnterInvalidArchives = 1;
    windows.AnswerMessageBoxes(ui::mb::OK);
    for (const char* file : {"empty.tar", "noise.zip", "plain.doc"}) {
        SCOPED_TRACE(file);
        SetCurrentPath(app, 0, "T:\\");
        Show(file);
        const SideState& s = app.Sides[0];
        ASSERT_EQ(s.DirType, kDirTypeArchive);
        ASSERT_EQ(s.LastEntry, 0);
        EXPECT_EQ(s.DirEntries[0].Name, "");
        SetEntrySelected(app, 0, 0, kTrue);
        const size_t said = windows.MessageTexts().size();
        EXPECT_FALSE(ExtractSelectedFromArchive(app, "T:\\base", false));
        EXPECT_TRUE(fs::is_empty(dir.path() / "base"));
        EXPECT_EQ(s.CurrentPath, "T:\\");
        ASSERT_EQ(windows.MessageTexts().size(), said + 1);
        EXPECT_EQ(windows.MessageTexts().back(), "The archive has no members: there is nothing to extract from it:\rT:\\" +
                                                     std::string(file));
    }
}

}  // namespace
}  // namespace zarvik::test

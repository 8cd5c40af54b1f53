// Members copied out of an opened archive or disk as a user does ("*!Copy" from the listing on
// the left to the folder on the right), onto files that are there already: the question names
// the member by its archive, and a disk's program is written under its own name, never
// through a link of the destination.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_bytes.h"
#include "archives/archive_view.h"
#include "archives/extract_members.h"
#include "archives/open_listing.h"
#include "archives/image_bytes.h"
#include "archives/named_members.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/form_multi.h"
#include "shared/language.h"
#include "support/extracted_tree.h"
#include "support/fake_ports.h"
#include "support/ordinary_user.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kCopyCode = 6;

class CopyOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("data/src/docs");
        dir.mkdir("dst");
        dir.mkdir("temp");
        platform::SetDriveMap("T=" + dir.str());
        test::ReadyForArchives(app, "T:\\temp");
        ws.AnswerMessageBoxes(ui::mb::Yes);
        ws.OnModal("FormCopy", [](ui::Form&) {});
        // "File exists" is answered Yes, after its text is kept.
        ws.OnModal("FormMulti", [this](ui::Form& f) {
            auto& multi = static_cast<FormMulti&>(f);
            questions.push_back(multi.LabelMultiDescr.Caption());
            multi.CommandMulti[kButtonYes].UserClick();
        });
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // The archive opened on the left at the folder, the named rows selected and copied to the
    // right.
    void CopyOut(const std::string& archive, const std::string& folder, const std::vector<std::string>& rows) {
        test::ReadBothSides(app, "T:\\data", "T:\\dst");
        std::string file = archive;
        app.Archives->ReadArchive(file);
        ASSERT_EQ(app.Sides[0].DirType, kDirTypeArchive);
        SetArchiveFile(app, 0, "T:\\data\\" + archive);
        SetArchivePath(app, 0, folder);
        app.Archives->DisplayArchiveInWindow(folder);
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            for (const std::string& row : rows)
                if (s.DirEntries[static_cast<size_t>(i)].Name == row) SetEntrySelected(app, 0, i, kTrue);
        MarkSelectionChanged(app);
        ExecuteCommand(app, kCopyCode, 0);
    }

    // The rows of the archive's top folder copied out (`copy`) or extracted as a command does
    // before it works on them, straight into the destination or below the temporary folder,
    // into folders emptied first; the folder the members were written to.
    fs::path CopyOrExtract(const std::string& archive, const std::vector<std::string>& rows, bool copy, int16_t direct) {
        fs::remove_all(dir.path() / "dst");
        fs::remove_all(dir.path() / "temp" / "out");
        dir.mkdir("dst");
        dir.mkdir("temp/out");
        said.clear();
        questions.clear();
        app.Opt.DirectExtract = direct;
        if (copy) {
            CopyOut(archive, "", rows);
            return dir.path() / "dst";
        }
        test::ReadBothSides(app, "T:\\data", "T:\\dst");
        std::string file = archive;
        app.Archives->ReadArchive(file);
        SetArchiveFile(app, 0, "T:\\data\\" + archive);
        SetArchivePath(app, 0, "");
        app.Archives->DisplayArchiveInWindow("");
        for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i)
            for (const std::string& row : rows)
                if (app.Sides[0].DirEntries[static_cast<size_t>(i)].Name == row) SetEntrySelected(app, 0, i, kTrue);
        EXPECT_TRUE(ExtractSelectedFromArchive(app, direct != 0 ? "T:\\dst" : "T:\\temp\\out", direct != 0));
        return direct != 0 ? dir.path() / "dst" : dir.path() / "temp" / "out";
    }

    // The archiver programs run without a window, and every box's text is kept, answered Yes.
    void KeepBoxesWithoutTerminal() {
        noTerminal_.emplace("ZARVIK_TERMINAL", "");
        app.Opt.DOSDelay = 20;
        ws.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            said.push_back(r.Prompt);
            return ui::mb::Yes;
        });
    }
    // The regular files below the folder, by relative path, with their bytes.
    static std::map<std::string, std::string> FilesIn(const fs::path& root) {
        std::map<std::string, std::string> files;
        for (const auto& [name, node] : test::TreeBelow(root, 0))
            if (node.Kind == 'f') files[name] = node.Data;
        return files;
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    test::FakeMainView& view = test::Install<test::FakeMainView>(app, app.Main);
    std::vector<std::string> questions;
    std::vector<std::string> said;
    std::optional<test::ScopedEnv> noTerminal_;
};

// Whether the members come out through the archiver program (7z) or the library (ZIP), the
// question about the file in the way names the member in its archive.
TEST_F(CopyOutTest, FileExistsNamesTheMemberInItsArchive) {
    dir.write("data/src/docs/blob.bin", "the member's bytes");
    struct Case {
        const char* program;
        const char* command;
        const char* archive;
    };
    for (const Case& c : {Case{"7z", "7z a -bd ../pack.7z docs", "pack.7z"}, Case{"zip", "zip -qr ../pack.zip docs", "pack.zip"}}) {
        SCOPED_TRACE(c.archive);
        if (!platform::FindProgram(c.program) ||
            !test::Shell("cd '" + dir.str() + "/data/src' && " + c.command + " >/dev/null 2>&1")) {
            std::cout << c.program << " is not installed: " << c.archive << " not tried\n";
            continue;
        }
        dir.write("dst/blob.bin", "older");
        questions.clear();
        CopyOut(c.archive, "docs", {"blob.bin"});
        ASSERT_EQ(questions.size(), 1u);
        const std::string member = "T:\\data\\" + std::string(c.archive) + "\\docs\\blob.bin";
        EXPECT_NE(questions[0].find("will be replaced with :  " + member + "\r"), std::string::npos) << questions[0];
        EXPECT_EQ(questions[0].find("T:\\temp"), std::string::npos) << questions[0];
        EXPECT_EQ(test::ReadHostFile(dir.path() / "dst/blob.bin"), "the member's bytes");
    }
}

// The question about a file in the way shows a control character of the names as its
// picture: no "\\x03" that would read as a folder, no raw byte that breaks the line.
TEST_F(CopyOutTest, FileExistsShowsControlCharactersAsPictures) {
    dir.write("data/ctl.tar", test::UstarArchive({{"d/c\x03in.txt", "member"}}));
    dir.write("dst/c\x03in.txt", "older");
    app.Opt.DirectExtract = 0;
    CopyOut("ctl.tar", "d", {"c\x03in.txt"});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].find("\rT:\\dst\\c\u2403in.txt\r"), std::string::npos) << questions[0];
    EXPECT_NE(questions[0].find("T:\\data\\ctl.tar\\d\\c\u2403in.txt\r"), std::string::npos) << questions[0];
    EXPECT_EQ(questions[0].find('\x03'), std::string::npos) << questions[0];
    EXPECT_EQ(test::ReadHostFile(dir.path() / "dst/c\x03in.txt"), "member");
}

// A disk's program whose name two links of the destination have, but for their case, comes
// out under its own name, in place of its own link, whether copied through the temporary
// directory or extracted straight into the destination: the other link and what both point
// at stay as they were.
TEST_F(CopyOutTest, ADiskProgramIsWrittenUnderItsOwnNameBesideItsCaseTwin) {
    dir.write("data/disk.d64", test::OneProgramDisk("F.TXT", "from the disk"));
    dir.write("elsewhere/one", "one");
    dir.write("elsewhere/two", "two");
    for (const int16_t direct : {0, 1}) {
        SCOPED_TRACE(direct);
        app.Opt.DirectExtract = direct;
        for (const char* name : {"F.TXT", "f.txt"}) fs::remove(dir.path() / "dst" / name);
        fs::create_symlink(dir.path() / "elsewhere/one", dir.path() / "dst/F.TXT");
        fs::create_symlink(dir.path() / "elsewhere/two", dir.path() / "dst/f.txt");
        CopyOut("disk.d64", "", {"F.TXT"});
        EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / "dst/F.TXT")));
        EXPECT_EQ(test::ReadHostFile(dir.path() / "dst/F.TXT"), "from the disk");
        EXPECT_EQ(fs::read_symlink(dir.path() / "dst/f.txt"), dir.path() / "elsewhere/two");
        EXPECT_EQ(test::ReadHostFile(dir.path() / "elsewhere/one"), "one");
        EXPECT_EQ(test::ReadHostFile(dir.path() / "elsewhere/two"), "two");
    }
}

// Two members whose names meet in one file, copied out as a user does, straight into the
// destination or through the temporary directory: a TAR holding a name in the Windows code
// page and the same name in UTF-8, and a disk holding a program's name twice. The later member
// meets the "File exists" question (answered No here) or is named in a report; the first one's
// bytes are never written over in silence.
TEST_F(CopyOutTest, MembersWhoseNamesMeetAreAskedAboutOrNamed) {
    const std::string cafe = "caf\xc3\xa9.txt";
    dir.write("data/meet.tar", test::UstarArchive({{"caf\xe9.txt", "windows"}, {cafe, "utf-8"}}));
    dir.write("data/twice.d64", test::TwoProgramDisk("GAME", "first", "GAME", "second"));
    ws.OnModal("FormMulti", [this](ui::Form& f) {
        auto& multi = static_cast<FormMulti&>(f);
        questions.push_back(multi.LabelMultiDescr.Caption());
        multi.CommandMulti[kButtonNo].UserClick();
    });
    const struct {
        const char* Archive;
        std::string Name;
        std::string First;
    } cases[] = {{"meet.tar", cafe, "windows"}, {"twice.d64", "GAME", "first"}};
    for (const auto& c : cases) {
        for (const int16_t direct : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.Archive << (direct != 0 ? ", straight into the destination" : ""));
            app.Opt.DirectExtract = direct;
            fs::remove(dir.path() / "dst" / c.Name);
            questions.clear();
            const size_t before = ws.MessageBoxes().size();
            CopyOut(c.Archive, "", {c.Name});
            EXPECT_EQ(test::ReadHostFile(dir.path() / "dst" / c.Name), c.First);
            std::string reports;
            for (const std::string& q : questions) reports += "asked: " + q + "\n";
            for (size_t i = before; i < ws.MessageBoxes().size(); ++i) reports += "said: " + ws.MessageBoxes()[i].Prompt + "\n";
            EXPECT_NE(reports.find(c.Name), std::string::npos) << reports;
        }
    }
}

// Members that the archiver program could not write (encrypted ones, on a closed input) are
// named once, by their places in the archive, in the extraction's report; the copy that
// follows takes what came out and never looks for the others under the temporary folder, nor
// takes the member whose name differs only in case (README.TXT) for one left out (Readme.txt).
TEST_F(CopyOutTest, MembersTheArchiverLeftOutAreNamedByTheirPlacesInTheArchive) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    KeepBoxesWithoutTerminal();
    dir.write("data/src/plain.txt", "plain");
    dir.write("data/src/README.TXT", "upper");
    dir.write("data/src/Readme.txt", "mixed");
    dir.write("data/src/dir1/file1", "one");
    dir.write("data/src/file2", "two");
    ASSERT_TRUE(test::Shell("cd '" + dir.str() + "/data/src' && 7z a -bd ../pack.7z plain.txt README.TXT >/dev/null 2>&1 && "
                            "7z a -bd -psecret ../pack.7z dir1 file2 Readme.txt >/dev/null 2>&1"));
    CopyOut("pack.7z", "", {"plain.txt", "dir1", "file2", "README.TXT", "Readme.txt"});
    EXPECT_EQ(test::ReadHostFile(dir.path() / "dst/plain.txt"), "plain");
    EXPECT_EQ(test::ReadHostFile(dir.path() / "dst/README.TXT"), "upper");
    EXPECT_FALSE(fs::exists(dir.path() / "dst/Readme.txt"));
    EXPECT_FALSE(fs::exists(dir.path() / "dst/file2"));
    EXPECT_FALSE(fs::exists(dir.path() / "dst/dir1/file1"));
    ASSERT_EQ(said.size(), 1u) << (said.empty() ? "" : said.back());
    for (const char* member : {"\r  T:\\data\\pack.7z\\dir1\\file1\r", "\r  T:\\data\\pack.7z\\file2\r",
                               "\r  T:\\data\\pack.7z\\Readme.txt\r"})
        EXPECT_NE(said[0].find(member), std::string::npos) << said[0];
    for (const char* member : {"\r  T:\\data\\pack.7z\\plain.txt", "\r  T:\\data\\pack.7z\\README.TXT"})
        EXPECT_EQ(said[0].find(member), std::string::npos) << said[0];
    for (const std::string& line : view.OutputList) {
        EXPECT_EQ(line.find("Sourcefile not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("T:\\temp"), std::string::npos) << line;
    }
}

// An archive made on this system holding Dir/a.txt beside DIR/b.txt and Readme.txt beside
// README.TXT lists four rows, each folder showing its own member, and every member comes out
// under its own name, whether the rows are extracted straight into the destination or copied
// there through the temporary folder, by the program's own TAR reader, the archive library
// (ZIP, packed TAR) or the 7z program, or copied out of a Joliet disc image; a folder row
// chosen alone brings its own member only.
// Nothing is asked or reported, as nothing is left out.
TEST_F(CopyOutTest, MembersWhoseNamesDifferOnlyInCaseComeOutEachAsItself) {
    const std::map<std::string, std::string> members = {
        {"Dir/a.txt", "a"}, {"DIR/b.txt", "b"}, {"Readme.txt", "mixed"}, {"README.TXT", "upper"}};
    for (const auto& [name, data] : members) dir.write("data/case/" + name, data);
    KeepBoxesWithoutTerminal();
    const struct {
        const char* Program;
        const char* Command;
        const char* Archive;
        bool Image = false;  // a disc image: copied out of the image itself, its folders shown one at a time
    } archives[] = {{"zip", "zip -qr ../case.zip Dir DIR Readme.txt README.TXT", "case.zip"},
                    {"tar", "tar cf ../case.tar Dir DIR Readme.txt README.TXT", "case.tar"},
                    {"tar", "tar czf ../case.tar.gz Dir DIR Readme.txt README.TXT", "case.tar.gz"},
                    {"7z", "7z a -bd ../case.7z Dir DIR Readme.txt README.TXT", "case.7z"},
                    {"genisoimage", "genisoimage -quiet -J -o ../case.iso .", "case.iso", true}};
    const std::vector<std::string> allRows = {"DIR", "Dir", "README.TXT", "Readme.txt"};
    for (const auto& a : archives) {
        if (!platform::FindProgram(a.Program) ||
            !test::Shell("cd '" + dir.str() + "/data/case' && " + a.Command + " >/dev/null 2>&1")) {
            std::cout << a.Program << " is not installed: " << a.Archive << " not tried\n";
            continue;
        }
        const std::string archive = a.Archive;
        for (const std::string folder : {"", "Dir", "DIR"}) {
            if (a.Image && !folder.empty()) continue;
            test::ReadBothSides(app, "T:\\data", "T:\\dst");
            std::string file = archive;
            app.Archives->ReadArchive(file);
            SetArchiveFile(app, 0, "T:\\data\\" + archive);
            SetArchivePath(app, 0, folder);
            app.Archives->DisplayArchiveInWindow(folder);
            std::vector<std::string> rows;
            for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i) rows.push_back(app.Sides[0].DirEntries[static_cast<size_t>(i)].Name);
            std::sort(rows.begin(), rows.end());
            const std::vector<std::string> expected =
                folder.empty() ? allRows : std::vector<std::string>{folder == "Dir" ? "a.txt" : "b.txt"};
            EXPECT_EQ(rows, expected) << archive << " at \"" << folder << "\"";
        }
        const struct {
            int16_t Direct;
            std::vector<std::string> Rows;
        } runs[] = {{0, allRows}, {1, allRows}, {0, {"Dir"}}};
        for (const auto& run : runs) {
            if (a.Image && run.Direct != 0) continue;
            SCOPED_TRACE(testing::Message() << archive << (run.Direct != 0 ? ", straight into the destination" : "")
                                            << ", rows " << testing::PrintToString(run.Rows));
            app.Opt.DirectExtract = run.Direct;
            fs::remove_all(dir.path() / "dst");
            dir.mkdir("dst");
            said.clear();
            questions.clear();
            view.OutputList.clear();
            CopyOut(archive, "", run.Rows);
            const std::map<std::string, std::string> written = FilesIn(dir.path() / "dst");
            std::map<std::string, std::string> chosen;
            for (const auto& [name, data] : members)
                if (std::find(run.Rows.begin(), run.Rows.end(), name.substr(0, name.find('/'))) != run.Rows.end())
                    chosen[name] = data;
            EXPECT_EQ(written, chosen);
            EXPECT_TRUE(said.empty()) << said.front();
            EXPECT_TRUE(questions.empty()) << questions.front();
            // The statistics line of the copy, and no entry that failed.
            EXPECT_LE(view.OutputList.size(), 1u) << view.OutputList.back();
        }
    }
}

// Names that hold a control character, a blank at either end or a newline are names this host
// holds: each member comes out under its own name, at the top and two folders down, straight
// into the destination or copied through the temporary folder, as bsdtar (TAR, ZIP) or 7z (7z,
// the Joliet names of a disc image) writes it. `c\x03.txt` and `c#.txt` are two files with
// their own bytes, a folder `sp ` is one folder, and nothing is asked or reported, as nothing
// is changed or left out.
TEST_F(CopyOutTest, MembersComeOutUnderTheNamesTheyAreStoredWith) {
    // plain.txt shows where the road puts a folder's members (7z straight into the destination
    // keeps the folders above them).
    const std::vector<std::string> names = {"c\x03in.txt", "c\x03.txt", "c#.txt", " lead.txt", "trail.txt ", "n\nl.txt",
                                            "t\tab.txt", "plain.txt"};
    for (const std::string folder : {"", "d1/d2/"})
        for (const std::string& name : names) dir.write("data/names/" + folder + name, folder + name + " bytes");
    // A folder whose name ends in a blank is one folder, its member below it.
    dir.write("data/names/sp /in.txt", "in sp");
    KeepBoxesWithoutTerminal();
    const struct {
        const char* Program;
        const char* Command;    // run in the members' folder, makes the archive
        const char* Archive;
        const char* Reference;  // writes the archive's members in the current folder
        bool Image = false;     // copied out of the image itself, its folders shown one at a time
    } archives[] = {{"zip", "zip -qr ../names.zip .", "names.zip", "bsdtar -xf"},
                    {"tar", "tar cf ../names.tar .", "names.tar", "bsdtar -xf"},
                    {"tar", "tar czf ../names.tar.gz .", "names.tar.gz", "bsdtar -xf"},
                    {"7z", "7z a -bd ../names.7z .", "names.7z", "7z x -bd"},
                    {"genisoimage", "genisoimage -quiet -J -o ../names.iso .", "names.iso", "7z x -bd", true}};
    for (const auto& a : archives) {
        const std::string reader = std::string(a.Reference).substr(0, std::string(a.Reference).find(' '));
        if (!platform::FindProgram(a.Program) || !platform::FindProgram(reader) ||
            !test::Shell("cd '" + dir.str() + "/data/names' && " + a.Command + " >/dev/null 2>&1")) {
            std::cout << a.Program << " or " << reader << " is not installed: " << a.Archive << " not tried\n";
            continue;
        }
        fs::remove_all(dir.path() / "reference");
        dir.mkdir("reference");
        ASSERT_TRUE(test::Shell("cd '" + dir.str() + "/reference' && " + a.Reference + " '" + dir.str() + "/data/" +
                                a.Archive + "' >/dev/null 2>&1"));
        const std::map<std::string, std::string> reference = FilesIn(dir.path() / "reference");
        // The reference holds every member, the pair as two files.
        ASSERT_EQ(reference.size(), 2 * names.size() + 1) << a.Archive;
        for (const std::string folder : {"", "d1/d2"}) {
            if (a.Image && !folder.empty()) continue;
            for (const int16_t direct : {0, 1}) {
                if (a.Image && direct != 0) continue;
                SCOPED_TRACE(testing::Message() << a.Archive << " at \"" << folder << "\""
                                                << (direct != 0 ? ", straight into the destination" : ", copied"));
                app.Opt.DirectExtract = direct;
                fs::remove_all(dir.path() / "dst");
                dir.mkdir("dst");
                said.clear();
                questions.clear();
                view.OutputList.clear();
                test::ReadBothSides(app, "T:\\data", "T:\\dst");
                std::string file = a.Archive;
                app.Archives->ReadArchive(file);
                SetArchiveFile(app, 0, "T:\\data\\" + std::string(a.Archive));
                SetArchivePath(app, 0, folder);
                app.Archives->DisplayArchiveInWindow(folder);
                std::vector<std::string> rows;
                for (int32_t i = 0; i <= app.Sides[0].LastEntry; ++i)
                    if (const std::string& row = app.Sides[0].DirEntries[static_cast<size_t>(i)].Name; row != "..")
                        rows.push_back(row);
                // One row per member of the folder: no folder twice, no name trimmed.
                EXPECT_EQ(rows.size(), folder.empty() ? names.size() + 2 : names.size()) << testing::PrintToString(rows);
                CopyOut(a.Archive, folder, rows);
                const std::map<std::string, std::string> written = FilesIn(dir.path() / "dst");
                const std::string below = folder.empty() || written.contains("plain.txt") ? "" : folder + "/";
                std::map<std::string, std::string> expected;
                for (const auto& [name, data] : reference)
                    if (folder.empty() || name.starts_with(folder + "/"))
                        expected[below + (folder.empty() ? name : name.substr(folder.size() + 1))] = data;
                EXPECT_EQ(written, expected);
                EXPECT_TRUE(said.empty()) << said.front();
                EXPECT_TRUE(questions.empty()) << questions.front();
                EXPECT_LE(view.OutputList.size(), 1u) << view.OutputList.back();
            }
        }
    }
}

// A destination that holds a.txt and Dir takes A.TXT and DIR out of an archive beside them,
// as tar and bsdtar write them: extracted straight into it or copied through the temporary
// folder, by the program's own TAR reader, the archive library (ZIP, packed TAR), the 7z
// program, out of a disc image and out of a disk. Nothing is asked, replaced or merged.
TEST_F(CopyOutTest, MembersComeOutBesideNamesThatDifferFromThemOnlyInCase) {
    const std::map<std::string, std::string> members = {{"A.TXT", "UPPER"}, {"DIR/x", "upper x"}};
    for (const auto& [name, data] : members) dir.write("data/twins/" + name, data);
    dir.write("data/twins.d64", test::OneProgramDisk("A.TXT", "UPPER"));
    KeepBoxesWithoutTerminal();
    const struct {
        const char* Program;  // nullptr: made here
        const char* Command;
        const char* Archive;
        bool Image = false;  // copied out of the image itself, never extracted first
    } archives[] = {{"zip", "zip -qr ../twins.zip A.TXT DIR", "twins.zip"},
                    {"tar", "tar cf ../twins.tar A.TXT DIR", "twins.tar"},
                    {"tar", "tar czf ../twins.tar.gz A.TXT DIR", "twins.tar.gz"},
                    {"7z", "7z a -bd ../twins.7z A.TXT DIR", "twins.7z"},
                    {"genisoimage", "genisoimage -quiet -J -o ../twins.iso .", "twins.iso", true},
                    {nullptr, "", "twins.d64"}};
    for (const auto& a : archives) {
        if (a.Program != nullptr && (!platform::FindProgram(a.Program) ||
                                     !test::Shell("cd '" + dir.str() + "/data/twins' && " + a.Command + " >/dev/null 2>&1"))) {
            std::cout << a.Program << " is not installed: " << a.Archive << " not tried\n";
            continue;
        }
        const bool disk = a.Program == nullptr;
        for (const int16_t direct : {0, 1}) {
            if (a.Image && direct != 0) continue;
            SCOPED_TRACE(testing::Message() << a.Archive << (direct != 0 ? ", straight into the destination" : ""));
            app.Opt.DirectExtract = direct;
            fs::remove_all(dir.path() / "dst");
            dir.write("dst/a.txt", "lower");
            dir.write("dst/Dir/y", "mixed y");
            said.clear();
            questions.clear();
            view.OutputList.clear();
            CopyOut(a.Archive, "", disk ? std::vector<std::string>{"A.TXT"} : std::vector<std::string>{"A.TXT", "DIR"});
            const std::map<std::string, std::string> written = FilesIn(dir.path() / "dst");
            std::map<std::string, std::string> expected = {{"a.txt", "lower"}, {"Dir/y", "mixed y"}, {"A.TXT", "UPPER"}};
            if (!disk) expected["DIR/x"] = "upper x";
            EXPECT_EQ(written, expected);
            EXPECT_TRUE(said.empty()) << said.front();
            EXPECT_TRUE(questions.empty()) << questions.front();
            EXPECT_LE(view.OutputList.size(), 1u) << view.OutputList.back();
        }
    }
}

// A member copied out through the temporary folder that cannot be written (a folder of its name
// stands in the destination) is named in the operation's results by its place in the archive,
// never by the temporary folder's path it was copied from.
TEST_F(CopyOutTest, AMemberTheCopyCouldNotWriteIsNamedByItsPlaceInTheArchive) {
    dir.write("data/pack.tar", test::UstarArchive({{"docs/Readme.txt", "mixed"}, {"docs/other.txt", "other"}}));
    dir.mkdir("dst/Readme.txt");
    app.Opt.DirectExtract = 0;
    // "A directory of the target's name exists ... cancel?" No; the results are looked at.
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        said.push_back(r.Prompt);
        return r.Prompt.find("items !") != std::string::npos ? ui::mb::OK : ui::mb::No;
    });
    CopyOut("pack.tar", "docs", {"Readme.txt", "other.txt"});
    EXPECT_EQ(test::ReadHostFile(dir.path() / "dst/other.txt"), "other");
    EXPECT_TRUE(fs::is_directory(dir.path() / "dst/Readme.txt"));
    std::string listed;
    for (const std::string& line : view.OutputList) listed += line + "\n";
    EXPECT_NE(listed.find("\nT:\\data\\pack.tar\\docs\\Readme.txt"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("T:\\temp"), std::string::npos) << listed;
}

// The folders of the modes given, a file in each, as members: a tool would have to read such
// folders from the disk, which an ordinary user may not. A TAR is made byte by byte, a ZIP by
// libarchive.
struct FolderOfMode {
    std::string Name;
    unsigned Mode;
};
std::vector<FolderOfMode> FoldersOfModes(const std::vector<unsigned>& modes) {
    std::vector<FolderOfMode> folders;
    for (const unsigned mode : modes) {
        std::ostringstream name;
        name << 'd' << std::oct << mode;
        folders.push_back({name.str(), mode});
    }
    return folders;
}

void WriteFoldersOfModes(const fs::path& file, bool zip, const std::vector<unsigned>& modes) {
    if (!zip) {
        std::string tar;
        for (const FolderOfMode& f : FoldersOfModes(modes))
            tar += test::UstarHeader(f.Name + "/", 0, '5', f.Mode) + test::UstarArchive({{f.Name + "/f.txt", f.Name}}).substr(0, 1024);
        std::ofstream(file, std::ios::binary) << tar + test::TarEnd();
        return;
    }
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    ASSERT_EQ(archive_write_open_filename(a, file.c_str()), ARCHIVE_OK);
    for (const FolderOfMode& f : FoldersOfModes(modes)) {
        for (const bool folder : {true, false}) {
            struct archive_entry* e = archive_entry_new();
            archive_entry_set_pathname(e, (f.Name + (folder ? "/" : "/f.txt")).c_str());
            archive_entry_set_filetype(e, folder ? AE_IFDIR : AE_IFREG);
            archive_entry_set_perm(e, folder ? f.Mode : 0644);
            archive_entry_set_mtime(e, 1600000000, 0);
            archive_entry_set_size(e, folder ? 0 : static_cast<la_int64_t>(f.Name.size()));
            archive_write_header(a, e);
            if (!folder) archive_write_data(a, f.Name.data(), f.Name.size());
            archive_entry_free(e);
        }
    }
    archive_write_close(a);
    archive_write_free(a);
}

// An ordinary user's Copy out of a TAR or ZIP whose folders keep their owner from writing,
// searching or reading them writes what the extraction straight into the destination writes,
// under every umask, through the library and through the archiver program: every file, each
// folder with the member's mode through the umask, and nothing named. The copy reads the
// members back from the folder they were extracted to, which is the program's own while it
// reads them.
TEST_F(CopyOutTest, AnOrdinaryUsersCopyWritesWhatTheExtractionWrites) {
    const std::vector<unsigned> modes = {0555, 0444, 0000};
    const std::vector<std::string> rows = {"d0", "d444", "d555"};
    WriteFoldersOfModes(dir.path() / "data/modes.tar", false, modes);
    WriteFoldersOfModes(dir.path() / "data/modes.zip", true, modes);
    // 7z packs what it reads from the disk, which only root may read whole.
    const bool sevenZip = ::geteuid() == 0 && platform::FindProgram("7z");
    if (sevenZip) {
        for (const unsigned mode : modes) {
            const FolderOfMode f = FoldersOfModes({mode}).front();
            dir.write("data/tree/" + f.Name + "/f.txt", f.Name);
            ::chmod((dir.path() / "data/tree" / f.Name).c_str(), mode);
        }
        ASSERT_TRUE(test::Shell("cd '" + dir.str() + "/data/tree' && 7z a -bd ../modes.7z d0 d444 d555 >/dev/null 2>&1"));
        test::Unlock(dir.path() / "data/tree");
    } else {
        std::cout << "not root, or no 7z: a 7z of folders closed to their owner not tried\n";
    }
    std::vector<std::string> boxes;
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        boxes.push_back(r.Prompt);
        return ui::mb::Yes;
    });
    const test::ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    app.Opt.DOSDelay = 20;
    const time_t start = std::time(nullptr) - 1;
    const std::string libraries = app.ArchiverDllState;
    // Debian's unzip for ZIP where the library is taken away.
    dir.write("cfg/archivers.txt", "ZIP;unzip;zip; -o ; -r;name\n");
    app.Opt.ConfigFile = "T:\\cfg\\zarvik.cfg";
    const test::OrdinaryUserRun run = test::RunAsOrdinaryUser({dir.path()}, [&] {
        const struct {
            const char* Archive;
            bool ByProgram;  // the ZIP library taken away
            bool ModesKept;  // the extraction gives each folder the member's mode through the umask
        } roads[] = {{"modes.tar", false, true}, {"modes.zip", false, true}, {"modes.zip", true, false}, {"modes.7z", true, true}};
        for (const auto& road : roads) {
            const char* archive = road.Archive;
            if (std::string_view(archive) == "modes.7z" && !sevenZip) continue;
            if (road.ByProgram && !platform::FindProgram("unzip")) {
                std::cout << "unzip is not installed: the program road not tried\n";
                continue;
            }
            app.ArchiverDllState = libraries;
            if (road.ByProgram) app.ArchiverDllState[1] = 'A';
            for (const unsigned mask : test::kUmasks) {
                // The archiver program makes the folders it writes under the umask: under 0777
                // it cannot write into them, on either road.
                if (road.ByProgram && mask == 0777) continue;
                SCOPED_TRACE(testing::Message() << archive << (road.ByProgram ? " by its program" : "") << ", umask "
                                                << std::oct << mask);
                for (const char* folder : {"dst", "extracted"}) {
                    test::Unlock(dir.path() / folder);
                    fs::remove_all(dir.path() / folder);
                }
                // The extraction straight into the destination, then the copy through the
                // temporary folder, each under the umask.
                const auto underMask = [&](int16_t direct) {
                    dir.mkdir("dst");
                    boxes.clear();
                    view.OutputList.clear();
                    app.Opt.DirectExtract = direct;
                    const mode_t before = ::umask(mask);
                    CopyOut(archive, "", rows);
                    ::umask(before);
                };
                underMask(1);
                fs::rename(dir.path() / "dst", dir.path() / "extracted");
                underMask(0);
                const test::Tree extracted = test::TreeBelow(dir.path() / "extracted", start);
                const test::Tree copied = test::TreeBelow(dir.path() / "dst", start);
                for (const unsigned mode : modes) {
                    std::ostringstream name;
                    name << 'd' << std::oct << mode;
                    ASSERT_TRUE(extracted.contains(name.str() + "/f.txt")) << name.str();
                    // unzip leaves a folder 0755 whatever the archive says: only the copy is held
                    // against it there.
                    if (road.ModesKept) {
                        EXPECT_EQ(extracted.at(name.str()).Mode, mode & ~mask);
                    }
                }
                EXPECT_EQ(test::Differences(copied, extracted, "the extraction"), "");
                EXPECT_TRUE(boxes.empty()) << boxes.front();
                for (const std::string& line : view.OutputList) EXPECT_EQ(line.find("f.txt"), std::string::npos) << line;
            }
        }
        for (const char* folder : {"dst", "extracted", "temp"}) test::Unlock(dir.path() / folder);
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// Names the program must change to write them in their folder (".." parts, an empty or "."
// part, and in a TAR or 7z a "\" its paths show as a step between folders), beside the members
// whose places they would take, extracted straight into the destination or below the
// temporary folder, and copied out both ways: every member is written under its own name, as
// bsdtar and 7z write it, or named, with the name it got in the "written under another name"
// box, or as not written where that name is another member's. No member's bytes are lost or
// written over, and nothing is asked.
TEST_F(CopyOutTest, ChangedNamesAreToldAndNeverTakeAnotherMembersPlace) {
    const std::vector<std::pair<std::string, std::string>> members = {
        {"d1/x.txt", "own x"},      {"d1/y.txt", "own y"},  {"d1/../x.txt", "changed x"}, {"d1/../y.txt", "changed y"},
        {"d1\\v.txt", "backslash"}, {"d1/../../up2.txt", "up"}, {"c\\d", "c backslash d"},  {"c/d", "c slash d"},
        {"d1//u.txt", "doubled"},   {"d1/./w.txt", "dotted"}};
    const std::string v = "d1\xef\x81\x9cv.txt";  // "\" as the program shows it inside a name
    const struct {
        const char* Archive;
        int Format;
        const char* Reference;  // writes the archive's members in the current folder, the first of a name kept
        bool BackslashInName;   // "\" is a character of the names
    } archives[] = {{"changed.tar", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, "bsdtar -xf", true},
                    {"changed.zip", ARCHIVE_FORMAT_ZIP, "bsdtar -xf", false},
                    {"changed.7z", ARCHIVE_FORMAT_7ZIP, "7z x -bd -aos", true}};
    KeepBoxesWithoutTerminal();
    for (const auto& a : archives) {
        const std::string tool = std::string(a.Reference).substr(0, std::string(a.Reference).find(' '));
        if (!platform::FindProgram(tool)) {
            std::cout << tool << " is not installed: " << a.Archive << " not tried\n";
            continue;
        }
        // A ZIP's "\" is a step between folders, as Windows tools write it: no such member here.
        std::vector<std::pair<std::string, std::string>> stored;
        for (const auto& m : members)
            if (a.BackslashInName || m.first.find('\\') == std::string::npos) stored.push_back(m);
        test::WriteNamedMembers(dir.path() / "data" / a.Archive, a.Format, stored);
        fs::remove_all(dir.path() / "reference");
        dir.mkdir("reference");
        test::Shell("cd '" + dir.str() + "/reference' && " + a.Reference + " '" + dir.str() + "/data/" + a.Archive +
                    "' >/dev/null 2>&1");
        const std::map<std::string, std::string> reference = FilesIn(dir.path() / "reference");
        std::map<std::string, std::string> expected = {
            {"d1/x.txt", "own x"}, {"d1/y.txt", "own y"}, {"d1/up2.txt", "up"}, {"c/d", "c slash d"},
            {"d1/u.txt", "doubled"}, {"d1/w.txt", "dotted"}};
        if (a.BackslashInName) expected["d1/v.txt"] = "backslash";
        // Where the reference wrote a member under its own name, so did the program.
        for (const auto& [name, data] : reference) {
            if (name.find('\\') == std::string::npos) {
                EXPECT_EQ(expected.contains(name) ? expected.at(name) : "(not written)", data) << name;
            }
        }
        const std::string in = "T:\\data\\" + std::string(a.Archive) + "\\";
        std::vector<std::string> renamed = {in + "d1\\..\\..\\up2.txt contained special chars ! Name will be ",
                                            in + "d1\\\\u.txt contained special chars ! Name will be ",
                                            in + "d1\\.\\w.txt contained special chars ! Name will be "};
        std::vector<std::string> named = {in + "d1\\..\\x.txt", in + "d1\\..\\y.txt"};
        if (a.BackslashInName) {
            renamed.push_back(in + v + " contained special chars ! Name will be ");
            named.push_back(in + "c\xef\x81\x9c" "d");
            // The reference wrote each such member as one file of its stored name.
            EXPECT_EQ(reference.count("d1\\v.txt") + reference.count("c\\d"), 2u) << a.Archive;
        }
        const struct {
            bool Copy;
            int16_t Direct;
        } roads[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
        for (const auto& road : roads) {
            SCOPED_TRACE(testing::Message() << a.Archive << (road.Copy ? ", copied" : ", extracted")
                                            << (road.Direct != 0 ? " straight into the destination" : " through the temporary folder"));
            const fs::path written = CopyOrExtract(a.Archive, {"d1", "c"}, road.Copy, road.Direct);
            EXPECT_EQ(FilesIn(written), expected);
            std::string told;
            for (const std::string& text : said) told += text + "\r\n";
            for (const std::string& line : renamed) EXPECT_NE(told.find("\r  " + line), std::string::npos) << line << "\n" << told;
            for (const std::string& member : named) EXPECT_NE(told.find("\r  " + member + "\r"), std::string::npos) << member << "\n" << told;
            if (std::string_view(a.Reference).starts_with("7z")) {
                // 7z wrote them; this program left them out, and says so in its own words.
                EXPECT_EQ(told.find("wrote no file"), std::string::npos) << told;
                const size_t reason = told.find("\rLeft out, as the name each is left with is another member's, whose file "
                                                "it would replace:\r  " + named.front() + "\r");
                EXPECT_NE(reason, std::string::npos) << told;
            }
            EXPECT_EQ(told.find("T:\\temp"), std::string::npos) << told;
            EXPECT_TRUE(questions.empty()) << questions.front();
        }
    }
}

// Two members whose stored names read as one path ("d1//z.txt" and "d1/z.txt", "d1/./w.txt" and
// "d1/w.txt"), on every road: the later of the two to reach the place meets the "File exists"
// question (answered No here), where bsdtar and 7z write it over the first unasked; a "\" in a
// TAR or 7z name beside its twin is named as not written. Nothing is lost unsaid.
TEST_F(CopyOutTest, MembersThatNameOnePathAreAskedAbout) {
    const std::vector<std::pair<std::string, std::string>> members = {
        {"d1/z.txt", "plain z"}, {"d1//z.txt", "doubled z"}, {"d1/./w.txt", "dotted w"}, {"d1/w.txt", "plain w"},
        {"d1/v.txt", "plain v"}, {"d1\\v.txt", "backslash v"}};
    ws.OnModal("FormMulti", [this](ui::Form& f) {
        auto& multi = static_cast<FormMulti&>(f);
        questions.push_back(multi.LabelMultiDescr.Caption());
        multi.CommandMulti[kButtonNo].UserClick();
    });
    KeepBoxesWithoutTerminal();
    const struct {
        const char* Archive;
        int Format;
        bool BackslashInName;
    } archives[] = {{"twice.tar", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, true},
                    {"twice.zip", ARCHIVE_FORMAT_ZIP, false},
                    {"twice.7z", ARCHIVE_FORMAT_7ZIP, true}};
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    for (const auto& a : archives) {
        std::vector<std::pair<std::string, std::string>> stored;
        for (const auto& m : members)
            if (a.BackslashInName || m.first.find('\\') == std::string::npos) stored.push_back(m);
        test::WriteNamedMembers(dir.path() / "data" / a.Archive, a.Format, stored);
        for (const bool copy : {true, false}) {
            for (const int16_t direct : {0, 1}) {
                SCOPED_TRACE(testing::Message() << a.Archive << (copy ? ", copied" : ", extracted")
                                                << (direct != 0 ? " straight into the destination" : " through the temporary folder"));
                const std::map<std::string, std::string> files = FilesIn(CopyOrExtract(a.Archive, {"d1"}, copy, direct));
                ASSERT_EQ(files.size(), 3u) << ::testing::PrintToString(files);
                EXPECT_TRUE(files.at("d1/z.txt") == "plain z" || files.at("d1/z.txt") == "doubled z") << files.at("d1/z.txt");
                EXPECT_TRUE(files.at("d1/w.txt") == "plain w" || files.at("d1/w.txt") == "dotted w") << files.at("d1/w.txt");
                EXPECT_EQ(files.at("d1/v.txt"), "plain v");
                ASSERT_EQ(questions.size(), 2u) << ::testing::PrintToString(questions);
                std::string asked = questions[0] + "\n" + questions[1];
                EXPECT_NE(asked.find("d1\\z.txt"), std::string::npos) << asked;
                EXPECT_NE(asked.find("d1\\w.txt"), std::string::npos) << asked;
                std::string told;
                for (const std::string& text : said) told += text + "\r\n";
                if (a.BackslashInName) {
                    const std::string v = "T:\\data\\" + std::string(a.Archive) + "\\d1\xef\x81\x9cv.txt\r";
                    EXPECT_NE(told.find(v), std::string::npos) << told;
                }
            }
        }
    }
}

// What stands in the temporary folder after the extraction (put there at the box that tells
// of a changed name, before the copy) reaches the destination only where it is what the
// extraction wrote, on the library's road (TAR) and the archiver program's (7z): a file put
// at a member's place, a link put there, and a link put at a folder's place are named, never
// copied nor followed; the other members are copied on.
enum class Put { Nothing, File, Link, FolderLink };
struct PutCase {
    const char* Archive;
    Put What;
    const char* Place;  // below the extracted "d1"
};
class PutInTemporaryFolder : public CopyOutTest, public ::testing::WithParamInterface<PutCase> {};

TEST_P(PutInTemporaryFolder, IsNamedNotCopiedOn) {
    const PutCase& c = GetParam();
    if (std::string(c.Archive).ends_with(".7z") && !platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    test::WriteNamedMembers(dir.path() / "data" / c.Archive,
                      std::string(c.Archive).ends_with(".7z") ? ARCHIVE_FORMAT_7ZIP : ARCHIVE_FORMAT_TAR_PAX_RESTRICTED,
                      {{"d1/x.txt", "own x"}, {"d1/keep.txt", "kept"}, {"d1/sub/s.txt", "own s"}, {"d1/../../up.txt", "up"}});
    dir.write("elsewhere/x.txt", "secret x");
    dir.write("elsewhere/s.txt", "secret s");
    app.Opt.DirectExtract = 0;
    KeepBoxesWithoutTerminal();
    ws.OnMessageBox([&](const ui::MessageBoxRequest& r) {
        if (c.What != Put::Nothing && r.Prompt.find("written under another name") != std::string::npos) {
            std::optional<fs::path> found;
            for (const auto& e : fs::recursive_directory_iterator(dir.path() / "temp"))
                if (e.path().filename() == c.Place && e.path().parent_path().filename() == "d1") found = e.path();
            EXPECT_TRUE(found) << c.Place;
            if (found) {
                const fs::path other = found->parent_path() / "other";
                if (c.What == Put::File) std::ofstream(other) << "swapped";
                if (c.What == Put::Link) fs::create_symlink(dir.path() / "elsewhere" / "x.txt", other);
                if (c.What == Put::FolderLink) fs::create_directory_symlink(dir.path() / "elsewhere", other);
                fs::remove_all(*found);
                fs::rename(other, *found);
            }
        }
        // The results of the copy are looked at.
        return r.Prompt.find("items !") != std::string::npos ? ui::mb::OK : ui::mb::Yes;
    });
    CopyOut(c.Archive, "", {"d1"});
    std::map<std::string, std::string> expected = {
        {"d1/x.txt", "own x"}, {"d1/keep.txt", "kept"}, {"d1/sub/s.txt", "own s"}, {"d1/up.txt", "up"}};
    if (c.What == Put::File || c.What == Put::Link) expected.erase("d1/x.txt");
    if (c.What == Put::FolderLink) expected.erase("d1/sub/s.txt");
    EXPECT_EQ(FilesIn(dir.path() / "dst"), expected);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dir.path() / "dst/d1" / c.Place)));
    std::string listed;
    for (const std::string& line : view.OutputList) listed += line + "\n";
    const std::string named = "T:\\data\\" + std::string(c.Archive) + "\\d1\\" + c.Place;
    EXPECT_EQ(listed.find(named) != std::string::npos, c.What != Put::Nothing) << named << "\n" << listed;
}

std::string PutCaseName(const ::testing::TestParamInfo<PutCase>& named) {
    const char* what[] = {"Nothing", "File", "Link", "FolderLink"};
    return std::string(std::string(named.param.Archive).ends_with(".7z") ? "SevenZip" : "Tar") +
           what[static_cast<int>(named.param.What)];
}

INSTANTIATE_TEST_SUITE_P(
    CopyOutTest, PutInTemporaryFolder,
    ::testing::Values(PutCase{"swap.tar", Put::Nothing, "x.txt"}, PutCase{"swap.tar", Put::File, "x.txt"},
                      PutCase{"swap.tar", Put::Link, "x.txt"}, PutCase{"swap.tar", Put::FolderLink, "sub"},
                      PutCase{"swap.7z", Put::Nothing, "x.txt"}, PutCase{"swap.7z", Put::File, "x.txt"},
                      PutCase{"swap.7z", Put::Link, "x.txt"}, PutCase{"swap.7z", Put::FolderLink, "sub"}),
    PutCaseName);

}  // namespace
}  // namespace zarvik

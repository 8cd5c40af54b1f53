// The archive requester: its switch tables, its window, adding to archives with Debian's
// archivers (listed back by the same program), the archiver table file and the listing export.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "archives/added_members.h"
#include "archives/archive_view.h"
#include "archives/archiver_lines.h"
#include "archives/archives_provider.h"
#include "archives/export_listing.h"
#include "archives/form_archive.h"
#include "archives/named_members.h"
#include "archives/requester_extract.h"
#include "archives/readers/archive_listing_fixture.h"
#include "dirwindows/read_directory.h"
#include "fileops/file_operations_provider.h"
#include "shared/companion/archive_extract.h"
#include "shared/into_itself.h"
#include "shared/marked_arguments.h"
#include "shared/requester_api.h"
#include "support/extracted_tree.h"
#include "support/null_ports.h"
#include "support/scoped_env.h"
#include "ui/headless.h"

namespace zarvik::test {
namespace {

namespace fs = std::filesystem;


// The window's boxes as they open: 0, 2, 3, 5, 6 and 7 ticked.
ArchiveOptionBoxes Defaults() {
    ArchiveOptionBoxes b;
    b.Box = {1, 0, 1, 1, 0, 1, 1, 1, 0};
    return b;
}
ArchiveOptionBoxes With(std::initializer_list<std::pair<int, int16_t>> changes) {
    ArchiveOptionBoxes b = Defaults();
    for (const auto& [box, value] : changes) b.Box[static_cast<size_t>(box)] = value;
    return b;
}

struct OptionCase {
    std::string_view Type;
    int Action;  // 0 test, 1 view, 2 extract; -1 add, -2 add with NoPKZip
    ArchiveOptionBoxes Boxes;
    std::string_view Switches;
};

TEST(ArchiverSwitches, ExtractAndAddOptionsFollowTheBoxes) {
    ArchiveOptionBoxes free = With({{4, 1}});
    free.FreeOptions = "-x1";
    ArchiveOptionBoxes volume = With({{1, 1}});
    volume.VolumeSize = "720";
    const OptionCase cases[] = {
        {"ARJ", 2, Defaults(), " -a1 -y -r"},
        {"arj", 0, With({{1, 1}, {0, 0}}), " -a1 -v -r"},
        {"JAR", 1, Defaults(), " -y -r"},
        {"Z", 2, Defaults(), " -i -o -sh"},
        {"I5C", 2, Defaults(), " -r -d"},
        {"I6C", 0, With({{8, 1}}), " -r -d"},
        {"TAR", 2, Defaults(), ""},
        {"TAR", 2, With({{3, 0}}), " -k"},
        {"ACE", 2, Defaults(), " -y -o -r"},
        {"ACE", 2, With({{6, 0}}), " -y -o -r -ep"},
        {"ZIP", 0, Defaults(), " -d -o"},
        {"LZH", 2, Defaults(), " -x -r"},
        {"RAR", 0, Defaults(), " -y -o+"},
        {"RAR", 2, With({{1, 1}}), " -y -v -o+ -r"},
        {"UHA", 0, Defaults(), " -d2 -y+ -o+"},
        {"UHA", 1, Defaults(), " -d2 -y+ -o+ -r+"},
        {"7Z", 0, Defaults(), " -y"},
        {"7Z", 2, Defaults(), " -y -r"},
        {"XYZ", 2, Defaults(), ""},
        {"ARJ", 2, free, " -a1 -y -r -x1"},
        {"XYZ", 0, free, " -x1"},
        // Adding.
        {"ARJ", -1, Defaults(), " -a1 -y -jm -r"},
        {"ARJ", -1, volume, " -a1 -y -jm -v720 -r"},
        {"JAR", -1, Defaults(), " -y -m4 -r"},
        {"Z", -1, Defaults(), " -i -o -sh"},
        {"TAR", -1, Defaults(), ""},
        {"TAR", -1, free, " -x1"},
        {"ACE", -1, Defaults(), " -y -m5 -r"},
        {"ACE", -1, With({{6, 0}, {1, 1}}), " -y -v1440 -m5 -ep -r"},
        {"ZIP", -2, Defaults(), " -S -9 -r"},
        {"ZIP", -1, Defaults(), " -P -ex -r"},
        {"LHA", -1, Defaults(), " -d -x -r"},
        {"RAR", -1, Defaults(), " -y -m5 -mdE -o+ -r"},
        {"7Z", -1, Defaults(), " -y -m9=LZMA:d26 -r"},
        {"UHA", -1, Defaults(), " -d2 -pr -ed+ -y+ -o+ -m3 -md32768 -r+"},
        {"XYZ", -1, With({{5, 0}}), ""},
        {"XYZ", -1, Defaults(), " -r"},
    };
    for (const OptionCase& c : cases) {
        const std::string got = c.Action >= 0 ? BuildExtractOptions(c.Boxes, c.Type, c.Action)
                                              : BuildAddOptions(c.Boxes, c.Type, c.Action == -2);
        EXPECT_EQ(got, c.Switches) << c.Type << " " << c.Action;
    }
}

TEST(ArchiverSwitches, TheTableFileReplacesTheFieldsItFills) {
    const auto table = ArchiverTableWith("# Debian\nZIP;unzip;zip; -o ; -r;name\narj;;; -a1 -r -y -p x \nNEW;n;m\n");
    auto row = [&](std::string_view type) {
        return *std::find_if(table.begin(), table.end(), [&](const ArchiverRow& r) { return r.Type == type; });
    };
    EXPECT_EQ(row("ZIP").Unpack, "unzip");
    EXPECT_EQ(row("ZIP").Pack, "zip");
    EXPECT_EQ(row("ZIP").Switches, " -o ");
    EXPECT_EQ(row("ZIP").AddSwitches, " -r");
    EXPECT_TRUE(row("ZIP").FoldersByName);
    EXPECT_EQ(row("ARJ").Unpack, "ARJ");
    EXPECT_EQ(row("ARJ").Switches, " -a1 -r -y -p x ");
    EXPECT_EQ(row("NEW").Pack, "m");
    EXPECT_EQ(row("7Z").Switches, " x -r -y ");
}

// The table file is edited by hand, often on Windows: a byte-order mark in front of its first
// type, lines ended by a carriage return alone and program paths in the Windows code page
// read as they were meant.
TEST(ArchiverSwitches, TheTableFileIsReadInTheFormsAnEditorSavesIt) {
    for (const std::string text : {"\xEF\xBB\xBFZIP;unz\xC3\xADp;zip\r\nRAR;unrar\r\n", "ZIP;unz\xEDp;zip\rRAR;unrar\r"}) {
        SCOPED_TRACE(text);
        const auto table = ArchiverTableWith(text);
        const auto zip = std::find_if(table.begin(), table.end(), [](const ArchiverRow& r) { return r.Type == "ZIP"; });
        const auto rar = std::find_if(table.begin(), table.end(), [](const ArchiverRow& r) { return r.Type == "RAR"; });
        ASSERT_NE(zip, table.end());
        ASSERT_NE(rar, table.end());
        EXPECT_EQ(zip->Unpack, "unz\xC3\xADp");
        EXPECT_EQ(zip->Pack, "zip");
        EXPECT_EQ(rar->Unpack, "unrar");
        EXPECT_EQ(table.size(), ArchiverTableWith("").size());  // no type of a garbled name
    }
}

TEST(ArchiverSwitches, LinesAreGatheredBelow126Characters) {
    CommandLineBuilder line;
    line.Start("HEAD ");
    line.AppendCommandLine(std::string(60, 'a'));
    EXPECT_FALSE(line.BatchLineFull);
    line.AppendCommandLine(MarkArgument(std::string(59, 'b')));
    EXPECT_FALSE(line.BatchLineFull);  // 5 + 61 + 59 = 125
    EXPECT_EQ(UnmarkedText(line.BatchLine).size(), 126u);
    line.AppendCommandLine("c");
    EXPECT_TRUE(line.BatchLineFull);
    EXPECT_EQ(line.BatchLineNext, "HEAD c ");
}

TEST(ArchiveExport, OneLinePerMember) {
    auto entry = [](std::string name, int32_t packedLow, int32_t sizeLow, int32_t sizeHigh = 0) {
        ArchiveEntry e;
        e.Name = std::move(name);
        e.PackedLow = packedLow;
        e.SizeLow = sizeLow;
        e.SizeHigh = sizeHigh;
        return e;
    };
    EXPECT_EQ(ExportLine(entry("DOCS/README.TXT", 567, 1234)), "567;1234;TXT;DOCS/README.TXT");
    EXPECT_EQ(ExportLine(entry("README", 3, 5)), "3;5;README;README");
    EXPECT_EQ(ExportLine(entry("a.tar.gz", 1, 2)), "1;2;gz;a.tar.gz");
    EXPECT_EQ(ExportLine(entry("big;name.bin", -1, 5, 1)), "4294967295;4294967301;bin;big;name.bin");
}

// A member added is held when the listing has a file of its name (in any case, "/" or "\\"
// between folders) with its length; a length of -1 takes any.
TEST(AddedMembers, HeldByNameAndLength) {
    auto entry = [](std::string name, int32_t size, int16_t dir = 0) {
        ArchiveEntry e;
        e.Name = std::move(name);
        e.SizeLow = size;
        e.IsDir = dir;
        return e;
    };
    const std::vector<ArchiveEntry> listing = {entry("DOCS\\README.TXT", 10), entry("d/a.txt", 6),
                                               entry("link", 99), entry("folder", 0, 1), entry("late.txt", 1)};
    const std::vector<AddedMember> added = {{"docs/readme.txt", 10}, {"d/a.txt", 7}, {"link", -1},
                                            {"folder", 0}, {"missing.txt", 0}, {"late.txt", 1}};
    // The last entry lies past the listing's end.
    EXPECT_EQ(MembersNotHeld(listing, 3, added),
              (std::vector<std::string>{"d/a.txt", "folder", "missing.txt", "late.txt"}));
}

// The window system of the tests below, made before the listing fixture's App and gone after
// it: windows the App's providers open on it (the path log) end with the App.
struct RequesterWindows {
    ui::HeadlessWindowSystem windows;
};

class ArchiveRequester : protected RequesterWindows, public ArchiveListingTest {
protected:
    ArchiveRequester() {
        app.Windows = &windows;
        windows.AnswerMessageBoxes(ui::mb::OK);
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::make_unique<test::NullProgressWindow>(app));
        dir.mkdir("dest");
        app.Sides[0].CurrentPath = "T:\\src";
        app.Sides[1].CurrentPath = "T:\\dest";
        form = std::make_unique<FormArchive>(app, windows);
        form->LoadForm();
    }

    // Each message box shown from here on is answered with OK, its prompt kept in `shown`.
    void RecordMessages() {
        windows.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            shown.push_back(r.Prompt);
            return ui::mb::OK;
        });
    }
    // A settings file in T:\cfg, beside which archivers.txt is read; `table` its lines.
    void SettingsWithTable(const std::string& table) {
        dir.write("cfg/zarvik.cfg", "");
        app.Opt.ConfigFile = "T:\\cfg\\zarvik.cfg";
        dir.write("cfg/archivers.txt", table + "\n");
    }

    std::unique_ptr<FormArchive> form;
    std::vector<std::string> shown;
};

TEST_F(ArchiveRequester, TheWindowOpensWithItsBoxesAndArchivers) {
    // The controls' area, inside the frame.
    EXPECT_EQ(form->ScaleWidth(), 4845);
    EXPECT_EQ(form->ScaleHeight(), 3315);
    EXPECT_EQ(form->ComboArchiver.ListCount(), 10);
    EXPECT_EQ(form->ComboArchiver.List(9), "7Z");
    EXPECT_EQ(form->ChosenArchiver(), "ARJ");
    const ArchiveOptionBoxes b = form->Boxes();
    EXPECT_EQ(b.Box, Defaults().Box);
    EXPECT_EQ(b.VolumeSize, "1440");
    // ARJ: boxes 0, 1, 4, 5 and 7 mean something.
    const std::array<int32_t, 9> black = {1, 1, 0, 0, 1, 1, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(form->CheckArchive[i].ForeColor(), static_cast<ui::Color>(black[static_cast<size_t>(i)] ? Rgb(0, 0, 0) : Rgb(0, 111, 111))) << i;
    form->ComboArchiver.SetListIndex(7);  // TAR: box 3 and 4
    EXPECT_EQ(form->CheckArchive[3].ForeColor(), static_cast<ui::Color>(Rgb(0, 0, 0)));
    EXPECT_EQ(form->CheckArchive[0].ForeColor(), static_cast<ui::Color>(Rgb(0, 111, 111)));
    EXPECT_EQ(app.Opt.ArchiverChoice, "TAR");
}

TEST_F(ArchiveRequester, TypesAreResolvedByContentsVolumesAndTheList) {
    dir.write("src/NAME.RAR", "Rar!\x1a\x07\x00 not really");
    dir.write("src/NAME.R00", "");
    dir.write("src/x.001", "");
    dir.write("src/x.002", "");
    dir.write("src/plain.tar", "");
    app.Opt.ArchiveAutoCheck = 1;
    form->Jobs = {{"NAME.RAR", "RAR"}, {"x.001", "001"}, {"plain.tar", "tar"}};
    form->ResolveArchiveType(0);
    EXPECT_EQ(form->CheckArchive[1].Value(), 1);
    form->CheckArchive[1].SetValue(0);
    form->ResolveArchiveType(1);
    EXPECT_EQ(form->CheckArchive[1].Value(), 1);
    EXPECT_EQ(form->Jobs[1].Target, "ARJ");  // an unknown type runs with the archiver chosen
    form->ResolveArchiveType(2);
    EXPECT_EQ(form->Jobs[2].Target, "ARJ");
    app.Opt.UseWinRarForZip = 1;
    form->Jobs.push_back({"a.zip", "zip"});
    app.Opt.ArchiveAutoCheck = 0;
    form->ResolveArchiveType(3);
    EXPECT_EQ(form->Jobs[3].Target, "RAR");
}

// A further part beside the archive, ending in the format's volume letter and two digits,
// ticks the volume box; another format's letter does not.
TEST_F(ArchiveRequester, VolumePartsAreKnownByTheirFormatsLetter) {
    struct Case {
        const char* archive;
        const char* part;
        int32_t volumes;
    };
    const Case cases[] = {
        {"a.RAR", "a.R01", 1}, {"b.ARJ", "b.A00", 1}, {"c.ACE", "c.C01", 1},
        {"d.ARJ", "d.R00", 0}, {"e.ZIP", "e.Z01", 0}, {"f.LZH", "f.L00", 0},
    };
    app.Opt.ArchiveAutoCheck = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        dir.write(std::string("src/") + c.archive, "");
        dir.write(std::string("src/") + c.part, "");
        form->CheckArchive[1].SetValue(0);
        form->Jobs = {{c.archive, "ARJ"}};
        form->ResolveArchiveType(0);
        EXPECT_EQ(form->CheckArchive[1].Value(), c.volumes);
    }
}

// Debian's archivers add the selection (a file and a folder) to an archive on the other side,
// and list it back.
struct AddCase {
    const char* Program;
    const char* Type;
    const char* Archive;
    const char* Table;   // the archivers.txt line this archiver needs, or ""
    const char* Lister;  // lists the archive; its output must name every member
    bool Deep = true;    // the packer takes the folder's subfolders too
};

TEST_F(ArchiveRequester, AddingWithDebiansArchivers) {
    dir.write("cfg/zarvik.cfg", "");
    app.Opt.ConfigFile = "T:\\cfg\\zarvik.cfg";
    app.Opt.NoPKZip = 1;
    const AddCase cases[] = {
        {"zip", "ZIP", "added.zip", "ZIP;unzip;zip; -o ; -r;name", "unzip -l"},
        {"7z", "7Z", "added.7z", "", "7z l"},
        {"tar", "TAR", "added.TAR", "", "tar -tvf"},
        // Debian's arj takes the files of "d\*.*" but not those of its subfolders.
        {"arj", "ARJ", "added.arj", "", "arj v", false},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.Type);
        if (!platform::FindProgram(c.Program)) {
            std::cout << c.Program << " is not installed: adding to " << c.Type << " not tested\n";
            continue;
        }
        { std::ofstream(dir.path() / "cfg" / "archivers.txt") << c.Table << "\n"; }
        app.ArchiveListings[1].ArchiveType = c.Type;
        SetRequestText(app, std::string("T:\\dest\\") + c.Archive);
        form->Jobs = {{"top.txt", "txt"}, {"d", "DIR"}};
        dir.write("src/top.txt", "top\n");
        form->ArchiveAddMode = true;
        form->AddToArchive();
        form->ArchiveAddMode = false;
        EXPECT_EQ(app.RequestText, "Add");
        const fs::path archive = dir.path() / "dest" / c.Archive;
        ASSERT_TRUE(fs::exists(archive));
        const std::string listing = (dir.path() / "listing.txt").string();
        ASSERT_TRUE(Shell(std::string(c.Lister) + " '" + archive.string() + "' > '" + listing + "' 2>&1"));
        const std::string text = ReadHostFile(listing);
        for (const char* member : {"top.txt", "d/a.txt", "d/sub/b.bin"}) {
            if (!c.Deep && std::string_view(member) == "d/sub/b.bin") continue;
            EXPECT_NE(text.find(member), std::string::npos) << member << " in\n" << text;
        }
    }
}

// "Test" through the requester runs the archiver on the selected archive in its directory.
TEST_F(ArchiveRequester, TestingAnArchiveRunsTheArchiver) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    ASSERT_TRUE(Make("7z a ../src/packed.7z d >/dev/null"));
    dir.write("cfg/zarvik.cfg", "");
    app.Opt.ConfigFile = "T:\\cfg\\zarvik.cfg";
    // The test's output goes to a file, so that it can be read.
    { std::ofstream(dir.path() / "cfg" / "archivers.txt") << "7Z;sh " << (dir.path() / "record.sh").string() << "\n"; }
    dir.write("record.sh", "printf '%s\\n' \"$@\" > '" + (dir.path() / "args.txt").string() + "'\n7z \"$@\"\n");
    app.Opt.ArchiveAutoCheck = 1;
    form->Jobs = {{"packed.7z", "7z"}};
    form->ComboArchiver.SetListIndex(9);
    form->RunArchiveAction(0);
    EXPECT_EQ(app.RequestText, "Test");
    const std::string args = ReadHostFile(dir.path() / "args.txt");
    EXPECT_EQ(args, "t\n-y\n" + (dir.path() / "src" / "packed.7z").string() + "\n");
}

// Extract with the window's defaults ("Assume YES", overwrite) writes 7z archives whose stored
// names 7z would change, beside the members whose places they would take, into a folder that
// holds an older file of a member's name: every member comes out under its own name, or under
// a changed name that the box tells, or is named as not written where that name is another
// member's. No member's bytes are lost or merged in silence, what 7z and bsdtar write under a
// member's own name is written so here too, and the older file is replaced without a word.
TEST_F(ArchiveRequester, ExtractKeepsMembersApartAndTellsEveryChangedName) {
    if (!platform::FindProgram("7z")) GTEST_SKIP() << "7z is not installed";
    const test::ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    RecordMessages();
    const std::string v = "\xef\x81\x9c";  // "\" as the program shows it inside a name
    const struct {
        const char* Archive;
        std::vector<std::pair<std::string, std::string>> Members;
        std::map<std::string, std::string> Written;
        std::vector<std::string> Renamed;  // stored name, as shown, and where it went
        std::vector<std::string> Taken;
        std::set<std::string> Shared = {};  // places two members came out at as one file
    } cases[] = {
        {"apart.7z",
         {{"d1/x.txt", "own x"}, {"d1/../x.txt", "changed x"}, {"d1/../../up2.txt", "up"}, {"d1\\v.txt", "backslash"}},
         {{"d1/x.txt", "own x"}, {"d1/up2.txt", "up"}, {"d1/v.txt", "backslash"}},
         {"d1\\..\\..\\up2.txt contained special chars ! Name will be T:\\dest\\d1\\up2.txt",
          "d1" + v + "v.txt contained special chars ! Name will be T:\\dest\\d1\\v.txt"},
         {"d1\\..\\x.txt"}},
        {"twins.7z",
         {{"d1/z.txt", "plain z"}, {"d1//z.txt", "doubled z"}, {"d1/w.txt", "plain w"}, {"d1/./w.txt", "dot w"},
          {"d1/v.txt", "plain v"}, {"d1\\v.txt", "backslash v"}, {"c\\d", "c backslash d"}, {"c/d", "c slash d"}},
         {{"d1/z.txt", "plain z"}, {"d1/w.txt", "plain w"}, {"d1/v.txt", "plain v"}, {"c/d", "c slash d"}},
         {},
         // A name the archive holds with an empty or "." part comes out on its own, and its
         // plain twin's place is taken.
         {"d1\\\\z.txt", "d1\\.\\w.txt", "d1" + v + "v.txt", "c" + v + "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Archive);
        test::WriteNamedMembers(dir.path() / "src" / c.Archive, ARCHIVE_FORMAT_7ZIP, c.Members);
        fs::remove_all(dir.path() / "dest");
        dir.write("dest/d1/x.txt", "older");
        shown.clear();
        form->Jobs = {{c.Archive, "7z"}};
        form->RunArchiveAction(2);
        EXPECT_EQ(app.RequestText, "Extract");
        std::map<std::string, std::string> written;
        for (const auto& [name, node] : test::TreeBelow(dir.path() / "dest", 0))
            if (node.Kind != 'd') written[name] = node.Kind == 'f' ? node.Data : "(not a file)";
        // The program's own folders are gone.
        for (const auto& entry : fs::directory_iterator(dir.path() / "dest"))
            EXPECT_FALSE(entry.path().filename().string().starts_with("ZRVS")) << entry.path();
        std::map<std::string, std::string> expected = c.Written;
        expected.try_emplace("d1/x.txt", "older");
        EXPECT_EQ(written, expected);
        // Where 7z (the first of a name kept) or bsdtar wrote a member under its own name, so did
        // the program.
        for (const char* reference : {"7z x -bd -aos", "bsdtar -k -xf"}) {
            const std::string tool = std::string(reference).substr(0, std::string(reference).find(' '));
            if (!platform::FindProgram(tool)) continue;
            fs::remove_all(dir.path() / "reference");
            dir.mkdir("reference");
            Shell("cd '" + dir.str() + "/reference' && " + reference + " '" + dir.str() + "/src/" + c.Archive + "' >/dev/null 2>&1");
            for (const auto& [name, node] : test::TreeBelow(dir.path() / "reference", 0)) {
                if (node.Kind == 'f' && name.find('\\') == std::string::npos && !c.Shared.contains(name)) {
                    EXPECT_EQ(written.contains(name) ? written.at(name) : "(not written)", node.Data) << tool << ": " << name;
                }
            }
        }
        ASSERT_EQ(shown.size(), 1u);
        const std::string& box = shown.front() + "\r";
        const std::string in = "\r  T:\\src\\" + std::string(c.Archive) + "\\";
        for (const std::string& line : c.Renamed) EXPECT_NE(box.find(in + line + "\r"), std::string::npos) << line << "\n" << box;
        for (const std::string& member : c.Taken) EXPECT_NE(box.find(in + member + "\r"), std::string::npos) << member << "\n" << box;
        const size_t lines = static_cast<size_t>(std::count(box.begin(), box.end(), '\r'));
        // A line each, and the head of each list.
        EXPECT_EQ(lines, c.Renamed.size() + c.Taken.size() + (c.Renamed.empty() ? 1 : 2)) << box;
    }
}

// Extract of a ZIP by unzip and a TAR by tar, programs that cannot leave a member out of their
// run: each writes the whole archive into a folder of the program's own, and what came out is
// matched to the members by place and length. Every member comes out under its own name, is
// told under the name it got, or is named; the later of two members of one place stands, as
// the archiver left it. What bsdtar writes under a member's own name where only one member
// lands there is written so here too, and the older file in the destination is replaced as
// "Overwrite existing files" asks.
TEST_F(ArchiveRequester, ExtractOfAWholeArchiveTellsWhatCameOutOfEachMember) {
    const test::ScopedEnv noTerminal("ZARVIK_TERMINAL", "");
    RecordMessages();
    SettingsWithTable("ZIP;unzip");
    app.Opt.ArchiveAutoCheck = 0;
    const std::string v = "\xef\x81\x9c";  // "\" as the program shows it inside a name
    // Each length differs from that of every member that can land on its place.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"d1/x.txt", "own x"},      {"d1/../x.txt", "changed x"}, {"d1/../../up2.txt", "up"},
        {"d1\\v.txt", "backslash"}, {"d1/v.txt", "plain v"},      {"d1/z.txt", "plain z"},
        {"d1//z.txt", "doubled z"}, {"d1/w.txt", "plain w"},      {"d1/./w.txt", "dot w"},
        {"/abs.txt", "abs"},        {"dup.txt", "first"},         {"dup.txt", "second"},
    };
    const std::string renamedTo = " contained special chars ! Name will be T:\\dest\\";
    const struct {
        const char* Archive;
        const char* Program;
        int Format;
        int Archiver;  // the requester's list entry the type runs with
        std::map<std::string, std::string> Written;
        std::vector<std::string> Renamed;     // the member as shown, and where it went
        std::vector<std::string> Taken;       // another member's file stands at its place
        std::vector<std::string> NotWritten;  // the program wrote no file for it
    } cases[] = {
        // unzip drops ".." steps: the inner x.txt's bytes stand at d1/x.txt, and are told.
        {"whole.zip", "unzip", ARCHIVE_FORMAT_ZIP, 1,
         {{"d1/x.txt", "changed x"}, {"d1/up2.txt", "up"}, {"d1/v.txt", "plain v"}, {"d1/z.txt", "doubled z"},
          {"d1/w.txt", "dot w"}, {"abs.txt", "abs"}, {"dup.txt", "second"}},
         {"d1\\..\\x.txt" + renamedTo + "d1\\x.txt", "d1\\..\\..\\up2.txt" + renamedTo + "d1\\up2.txt",
          "d1\\\\z.txt" + renamedTo + "d1\\z.txt", "d1\\.\\w.txt" + renamedTo + "d1\\w.txt", "\\abs.txt" + renamedTo + "abs.txt"},
         {"d1\\x.txt", "d1" + v + "v.txt", "d1\\z.txt", "d1\\w.txt", "dup.txt"},
         {}},
        // tar refuses a ".." name.
        {"whole.tar", "tar", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, 7,
         {{"d1/x.txt", "own x"}, {"d1/v.txt", "plain v"}, {"d1/z.txt", "doubled z"}, {"d1/w.txt", "dot w"},
          {"abs.txt", "abs"}, {"dup.txt", "second"}},
         {"d1\\\\z.txt" + renamedTo + "d1\\z.txt", "d1\\.\\w.txt" + renamedTo + "d1\\w.txt", "\\abs.txt" + renamedTo + "abs.txt"},
         {"d1" + v + "v.txt", "d1\\z.txt", "d1\\w.txt", "dup.txt"},
         {"d1\\..\\x.txt", "d1\\..\\..\\up2.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Archive);
        if (!platform::FindProgram(c.Program)) {
            std::cout << c.Program << " is not installed: the checked Extract of " << c.Archive << " not tested\n";
            continue;
        }
        test::WriteNamedMembers(dir.path() / "src" / c.Archive, c.Format, members);
        fs::remove_all(dir.path() / "dest");
        dir.write("dest/d1/x.txt", "older");
        shown.clear();
        form->ComboArchiver.SetListIndex(c.Archiver);
        // unzip takes "-d" for the folder to write into: "Create Subdirs" is PKUNZIP's.
        form->CheckArchive[2].SetValue(0);
        form->Jobs = {{c.Archive, fs::path(c.Archive).extension().string().substr(1)}};
        form->RunArchiveAction(2);
        EXPECT_EQ(app.RequestText, "Extract");
        std::map<std::string, std::string> written;
        for (const auto& [name, node] : test::TreeBelow(dir.path() / "dest", 0))
            if (node.Kind != 'd') written[name] = node.Kind == 'f' ? node.Data : "(not a file)";
        EXPECT_EQ(written, c.Written);
        // Where bsdtar writes a member under its own name and no other member lands there, so
        // did the program.
        if (platform::FindProgram("bsdtar")) {
            fs::remove_all(dir.path() / "reference");
            dir.mkdir("reference");
            Shell("cd '" + dir.str() + "/reference' && bsdtar -xf '" + dir.str() + "/src/" + c.Archive + "' >/dev/null 2>&1");
            for (const auto& [name, node] : test::TreeBelow(dir.path() / "reference", 0)) {
                const auto alike = std::count_if(members.begin(), members.end(), [&](const auto& m) {
                    return companion::SafeMemberPath(m.first) == name;
                });
                if (node.Kind == 'f' && alike == 1) {
                    EXPECT_EQ(written.contains(name) ? written.at(name) : "(not written)", node.Data) << name;
                }
            }
        }
        ASSERT_EQ(shown.size(), 1u);
        const std::string box = shown.front() + "\r";
        const std::string in = "\r  T:\\src\\" + std::string(c.Archive) + "\\";
        for (const auto* list : {&c.Renamed, &c.Taken, &c.NotWritten})
            for (const std::string& line : *list) EXPECT_NE(box.find(in + line + "\r"), std::string::npos) << line << "\n" << box;
        // No member is named twice, nor one more than those above.
        size_t lines = 0;
        for (size_t at = box.find(in); at != std::string::npos; at = box.find(in, at + 1)) ++lines;
        EXPECT_EQ(lines, c.Renamed.size() + c.Taken.size() + c.NotWritten.size()) << box;
    }
}

// What the switches handed to 7-Zip do with a file of a member's name that lay there before.
TEST(ArchiverSwitches, ExistingFilesAreReplacedKeptOrAskedAboutAsTheSwitchesSay) {
    const std::pair<std::string_view, ExistingFiles> cases[] = {
        {" -y -r", ExistingFiles::Replace}, {" -r", ExistingFiles::Ask},        {" -y -aos", ExistingFiles::Keep},
        {" -aoa", ExistingFiles::Replace},  {" -y -aou", ExistingFiles::Ask},   {" -yes", ExistingFiles::Ask},
    };
    for (const auto& [switches, existing] : cases) EXPECT_EQ(ExistingFilesOf(switches), existing) << switches;
    // The other archivers, as the requester builds their switches.
    const std::tuple<std::string_view, std::string_view, ExistingFiles> others[] = {
        {"TAR", "", ExistingFiles::Replace},     {"tar", " -k", ExistingFiles::Keep},
        {"ZIP", " -d -o", ExistingFiles::Replace}, {"ZIP", " -d", ExistingFiles::Ask},
        {"ZIP", " -n", ExistingFiles::Keep},     {"RAR", " -y -o+", ExistingFiles::Replace},
        {"RAR", " -y -o-", ExistingFiles::Keep}, {"RAR", " -v", ExistingFiles::Ask},
        {"ARJ", " -a1 -y -r", ExistingFiles::Replace}, {"ARJ", " -a1 -r", ExistingFiles::Ask},
        {"LZH", " -x -r", ExistingFiles::Ask},   {"7Z", " -y", ExistingFiles::Replace},
    };
    for (const auto& [type, switches, existing] : others)
        EXPECT_EQ(ExistingFilesOf(type, switches), existing) << type << switches;
}

// Adding across sides goes to the archive file shown at its root. A folder of it is refused,
// and so is an archive opened from inside another: it is shown from a temporary copy, which
// goes when the view is left, and the outer archive would never get the files.
TEST_F(ArchiveRequester, AddingIntoAFolderOrAnInnerArchiveIsRefused) {
    RecordMessages();
    app.Sides[1].DirType = kDirTypeArchive;
    app.ArchiveListings[1].ArchiveType = "ZIP";
    app.ArchiveListings[1].ArchiveFile = "T:\\dest\\a.zip";
    app.ArchiveListings[1].ArchivePath = "docs/";
    ArchivesProvider provider(app);
    provider.AddToArchiveOnOtherSide();
    EXPECT_EQ(shown, std::vector<std::string>{"You can not add files to a subdirectory of an archive !"});

    ArchiveNestingStack(app, 1, kNestPush, "", "", "");
    ArchiveNestingStack(app, 1, kNestFill, "T:\\tmp\\inner.zip", "T:\\dest\\a.zip", "");
    SetArchiveFile(app, 1, "T:\\tmp\\inner.zip");
    provider.AddToArchiveOnOtherSide();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].starts_with("T:\\tmp\\inner.zip\r\nis a copy taken out of another archive")) << shown[1];
    EXPECT_TRUE(windows.ModalShows().empty());
}

// A selected folder packed into an archive inside itself is refused before the packer runs:
// the packer would read the archive while it writes it. The other selected entries are packed.
TEST_F(ArchiveRequester, AFolderIsNeverPackedIntoItself) {
    RecordMessages();
    // The packer records its arguments.
    SettingsWithTable("7Z;;sh " + (dir.path() / "record.sh").string());
    dir.write("record.sh", "printf '%s\\n' \"$@\" > '" + (dir.path() / "args.txt").string() + "'\n");
    dir.write("src/top.txt", "top\n");
    dir.write("src/d/a.txt", "a\n");
    dir.mkdir("src/d/sub");
    app.ArchiveListings[1].ArchiveType = "7Z";
    SetRequestText(app, "T:\\src\\d\\sub\\in.7z");
    form->Jobs = {{"top.txt", "txt"}, {"d", "DIR"}};
    form->ArchiveAddMode = true;
    form->AddToArchive();
    form->ArchiveAddMode = false;
    EXPECT_EQ(shown, std::vector<std::string>{std::string(kTextIntoItself)});
    const std::string args = ReadHostFile(dir.path() / "args.txt");
    EXPECT_NE(args.find("\ntop.txt\n"), std::string::npos) << args;
    EXPECT_EQ(args.find("\nd"), std::string::npos) << args;
}

// A search path of the test's own that holds only the programs named (linked to where the
// machine has them); the names the machine lacks are returned.
std::vector<std::string> OnlyThesePrograms(const fs::path& bin, std::initializer_list<const char*> programs) {
    fs::create_directories(bin);
    std::vector<std::string> missing;
    for (const char* name : programs) {
        if (const auto found = platform::FindProgram(name))
            fs::create_symlink(*found, bin / name);
        else
            missing.emplace_back(name);
    }
    return missing;
}

// A packer that is not there runs nothing: the message names it, the file in which another is
// named, and for ZIP the line and the option with which Debian's zip packs.
TEST_F(ArchiveRequester, AMissingPackerIsNamedWithWhereAnotherIsNamed) {
    RecordMessages();
    SettingsWithTable("");
    OnlyThesePrograms(dir.path() / "bin", {});
    test::ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    dir.write("src/top.txt", "top\n");
    struct Case {
        const char* Type;
        int16_t NoPKZip;
        const char* Archive;
        const char* Program;
        bool ZipLine;
    };
    const Case cases[] = {
        {"ZIP", 0, "pack.zip", "PKZIP", true},
        {"ZIP", 1, "pack.zip", "ZIP", true},
        {"7Z", 0, "pack.7z", "7Z", false},
        {"ARJ", 0, "pack.arj", "ARJ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Program);
        shown.clear();
        app.Opt.NoPKZip = c.NoPKZip;
        app.ArchiveListings[1].ArchiveType = c.Type;
        SetRequestText(app, std::string("T:\\dest\\") + c.Archive);
        form->Jobs = {{"top.txt", "txt"}};
        form->LastAdd.reset();
        form->ArchiveAddMode = true;
        form->AddToArchive();
        form->ArchiveAddMode = false;
        EXPECT_FALSE(form->LastAdd.has_value());
        ASSERT_EQ(shown.size(), 1u);
        const std::string& text = shown[0];
        EXPECT_NE(text.find(std::string("was not found: ") + c.Program + "\r"), std::string::npos) << text;
        EXPECT_NE(text.find("\rT:\\cfg\\archivers.txt"), std::string::npos) << text;
        EXPECT_EQ(text.find("\rZIP;unzip;zip; -o ; -r;name") != std::string::npos, c.ZipLine) << text;
        EXPECT_EQ(text.find("\"No PK\"") != std::string::npos, c.ZipLine) << text;
        EXPECT_FALSE(fs::exists(dir.path() / "dest" / c.Archive));
        // No batch was written.
        EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
    }
}

// Copying into a ZIP shown on the other side reads the archive back: what it does not hold as
// added is named and the selection stays for another try; when it holds everything, the
// selection goes. Debian's zip without "-S" support refuses the whole line; without the
// "name" field it takes the file and leaves "d\*.*" out, with a status of success.
TEST_F(ArchiveRequester, WhatTheArchiveDoesNotHoldAfterACopyIsNamed) {
    const std::vector<std::string> missing = OnlyThesePrograms(dir.path() / "bin", {"zip", "rm", "setfattr"});
    if (std::find(missing.begin(), missing.end(), "zip") != missing.end()) GTEST_SKIP() << "zip is not installed";
    // A packer that adds every file and ends with a failing status all the same.
    dir.write("bin/zip-warns", "#!/bin/sh\nzip \"$@\"\necho 'zip warning: name not matched: odd' >&2\nexit 2\n");
    fs::permissions(dir.path() / "bin" / "zip-warns", fs::perms::owner_all);
    test::ScopedEnv path{"PATH", (dir.path() / "bin").string()};
    RecordMessages();
    app.Opt.NoPKZip = 1;
    dir.write("src/top.txt", "top\n");
    ASSERT_TRUE(Shell("cd '" + dir.str() + "/dest' && echo old > old.txt && zip -q pack.zip old.txt && rm old.txt"));
    // The archive on the right, the folder with the selection on the left.
    app.ActiveSide = 1;
    std::string file = "pack.zip";
    ReadArchive(app, file);
    SetArchiveFile(app, 1, "T:\\dest\\pack.zip");
    DisplayArchiveInWindow(app, "");
    ASSERT_EQ(app.Sides[1].DirType, kDirTypeArchive);
    app.ActiveSide = 0;
    ReadDirectory(app, "T:\\src");
    auto selected = [&] {
        std::vector<std::string> names;
        const SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (IsSet(s.DirEntries[static_cast<size_t>(i)].Selected)) names.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    };
    const std::vector<std::string> chosen = {"d", "top.txt"};
    struct Case {
        const char* Table;
        std::vector<std::string> NotHeld;
        bool PackerFails;  // then one box says how it ended too, not a second box
    };
    const Case cases[] = {
        {"", {"d/a.txt", "d/sub/b.bin", "top.txt"}, true},
        {"ZIP;unzip;zip; -o ; -r", {"d/a.txt", "d/sub/b.bin"}, false},
        {"ZIP;unzip;zip; -o ; -r;name", {}, false},
        {"ZIP;unzip;zip-warns; -o ; -r;name", {}, true},
    };
    // The requester adds as it opens, and closes.
    windows.OnModal("FormArchive", [](ui::Form&) {});
    ArchivesProvider provider(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Table);
        shown.clear();
        SettingsWithTable(c.Table);
        SideState& s = app.Sides[0];
        for (int32_t i = 0; i <= s.LastEntry; ++i) {
            const std::string& name = s.DirEntries[static_cast<size_t>(i)].Name;
            s.DirEntries[static_cast<size_t>(i)].Selected = name == "d" || name == "top.txt" ? kTrue : kFalse;
        }
        provider.AddToArchiveOnOtherSide();
        if (c.NotHeld.empty()) {
            // Every file is there: the selection goes, and a failing packer is still named.
            EXPECT_TRUE(selected().empty());
            if (!c.PackerFails) {
                EXPECT_TRUE(shown.empty()) << shown.front();
            } else {
                ASSERT_EQ(shown.size(), 1u);
                EXPECT_TRUE(shown[0].starts_with("T:\\dest\\pack.zip\rThe archive holds every file as it was added, but:\r"
                                                 "zip-warns ended with exit status 2; no window showed its last lines:\r"))
                    << shown[0];
                EXPECT_TRUE(shown[0].ends_with("\r  zip warning: name not matched: odd")) << shown[0];
            }
        } else {
            ASSERT_EQ(shown.size(), 1u);
            std::string expected = "T:\\dest\\pack.zip\r" + app.Language.Text(655);
            for (const std::string& name : c.NotHeld) expected += "\r  " + name;
            if (c.PackerFails) {
                EXPECT_TRUE(shown[0].starts_with(expected + "\rzip ended with exit status ")) << shown[0];
                EXPECT_EQ(shown[0].find("exit status 0"), std::string::npos) << shown[0];
            } else {
                EXPECT_EQ(shown[0], expected);
            }
            EXPECT_EQ(selected(), chosen);
        }
        // The right side shows what the archive holds now.
        EXPECT_EQ(app.Sides[1].DirType, kDirTypeArchive);
        const std::vector<AddedMember> old = {{"old.txt", 4}};
        EXPECT_TRUE(MembersNotHeld(app.ArchiveEntries[1], app.ArchiveListings[1].ArchiveLast, old).empty());
    }
}

// Copy onto a listing of a kind no packer adds to says so, and names the kinds it adds to;
// the file is left as it was.
TEST_F(ArchiveRequester, CopyOntoAKindThatTakesNoFilesSaysSo) {
    RecordMessages();
    dir.write("dest/music.tar", "not changed");
    dir.write("src/top.txt", "top\n");
    app.Sides[1].DirType = kDirTypeArchive;
    app.ArchiveListings[1].ArchiveType = "TAR";
    app.ArchiveListings[1].ArchiveFile = "T:\\dest\\music.tar";
    app.ActiveSide = 0;
    ReadDirectory(app, "T:\\src");
    for (DirEntry& e : app.Sides[0].DirEntries) e.Selected = kTrue;
    ArchivesProvider provider(app);
    provider.AddToArchiveOnOtherSide();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].starts_with("T:\\dest\\music.tar (TAR)\r" + app.Language.Text(656) + "\r")) << shown[0];
    for (const char* kind : {"ZIP", "7Z", "ARJ", "RAR", "LHA"})
        EXPECT_NE(shown[0].find(kind), std::string::npos) << kind << " in " << shown[0];
    EXPECT_EQ(shown[0].find("TAR", shown[0].find('\r')), std::string::npos) << shown[0];
    EXPECT_TRUE(windows.ModalShows().empty());
    EXPECT_EQ(ReadHostFile(dir.path() / "dest" / "music.tar"), "not changed");
}

TEST_F(ArchiveRequester, ExportWritesTheListingWithTheFilter) {
    app.ArchiveListings[0].ArchiveLast = 2;
    app.ArchiveEntries[0].resize(3);
    const char* names[] = {"DOCS/README.TXT", "bin/tool", "notes.txt"};
    for (int i = 0; i < 3; ++i) {
        app.ArchiveEntries[0][static_cast<size_t>(i)].Name = names[i];
        app.ArchiveEntries[0][static_cast<size_t>(i)].SizeLow = 10 * (i + 1);
    }
    app.Switches.Filter = true;
    app.Opt.FilterPattern = "*.TXT";
    app.CommandArgument = "Archive.txt";
    app.CommandHasArgument = kTrue;
    ExportArchiveContents(app);
    const std::string text = ReadHostFile(dir.path() / "src" / "Archive.txt");
    EXPECT_EQ(text, "0;10;TXT;DOCS/README.TXT\r\n0;30;txt;notes.txt\r\n");
}

}  // namespace
}  // namespace zarvik::test

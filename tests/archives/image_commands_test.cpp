// The image commands in the program wired as it runs: members copied out of an image made
// by genisoimage (and of the same image in raw sectors) and held against the files it was made
// from, a file copied into the image and read back by isoinfo, members cleared, and the
// conversion starters with their name prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/extract_members.h"
#include "archives/image_bytes.h"
#include "archives/readers/member_listing.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "fileops/file_operations_provider.h"
#include "fileops/form_copy.h"
#include "fileops/start_operation.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "support/extracted_tree.h"
#include "support/fake_ports.h"
#include "support/faulty_file.h"
#include "support/ordinary_user.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

using test::ReadHostFile;
using test::Output;
using test::Shell;

constexpr int16_t kCopy = 6, kIso2Fcd = 53, kCopyToIso = 85, kNullify = 114, kIso2Nrg = 125;

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return s;
}

// Answers the name prompt with the names given, in order; Cancel after them.
class NameRequester final : public Requester {
public:
    std::vector<std::string> Names;
    void Show(App& app) override {
        if (Names.empty()) {
            app.RequestResult = kRequestCancel;
            return;
        }
        app.RequestResult = kRequestOk;
        app.RequestText = Names.front();
        Names.erase(Names.begin());
    }
    void ClearBoxes() override {}
};

class ImageCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platform::FindProgram("genisoimage")) GTEST_SKIP() << "genisoimage is not installed";
        dir.write("src/A.TXT", "alpha\n");
        dir.write("src/DOCS/B.BIN", Pattern(5000));
        dir.write("src/DOCS/DEEP/C.TXT", "c");
        dir.write("src/EMPTY.TXT", "");
        dir.mkdir("data");
        dir.mkdir("out");
        ASSERT_TRUE(Shell("genisoimage -quiet -V 'TEST DISC' -o '" + dir.str() + "/data/disc.iso' '" + dir.str() +
                          "/src' 2>/dev/null"));
        platform::SetDriveMap("T=" + dir.str());
        SetDefaultTexts(app);
        InitListings(app);
        app.StandardRequester = &names;
        ws.AnswerMessageBoxes(ui::mb::Yes);
        ws.OnModal("FormCopy", [](ui::Form&) {});
    }
    void TearDown() override {
        platform::SetDriveMap("");
    }

    void Show(int side, const std::string& path) {
        SetActiveSide(app, side);
        app.Sides[static_cast<size_t>(side)].CurrentPath = path;
        ReadDirectory(app, path);
    }
    // The image on the side, its root shown.
    void ShowImage(int side, const std::string& file) {
        Show(side, "T:\\data");
        std::string name = file;
        app.Archives->ReadArchive(name);
        SetArchiveFile(app, side, name);
        app.Archives->DisplayArchiveInWindow("");
    }
    int32_t Row(const std::string& name, int side = -1) const {
        const SideState& s = app.Sides[static_cast<size_t>(side < 0 ? app.ActiveSide : side)];
        for (int32_t i = 0; i <= s.LastEntry; ++i)
            if (s.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        return -1;
    }
    void Select(const std::vector<std::string>& rows) {
        for (const std::string& name : rows) {
            ASSERT_GE(Row(name), 0) << name;
            SetEntrySelected(app, app.ActiveSide, Row(name), kTrue);
        }
        MarkSelectionChanged(app);
    }
    std::vector<std::string> Shown() const {
        const SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
        std::vector<std::string> rows;
        for (int32_t i = 0; i <= s.LastEntry; ++i) rows.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        return rows;
    }
    std::string Host(const std::string& relative) const { return ReadHostFile(dir.path() / relative); }
    std::string Isoinfo(const std::string& image, const std::string& member) const {
        return Output("isoinfo -i '" + (dir.path() / image).string() + "' -x '" + member + ";1' 2>/dev/null");
    }
    std::vector<std::string> Messages() const { return ws.MessageTexts(); }
    // "*!!CopyToISO" of the active side's row.
    void CopyIntoImage(const std::string& row) {
        Select({row});
        ExecuteCommand(app, kCopyToIso, 0);
    }

    test::TempDir dir;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    test::FakeMainView& view = test::Install<test::FakeMainView>(app, app.Main);
    NameRequester names;
};

// The selection of an image listing becomes a work list of offsets into the image, a folder
// followed by everything below it; the listing shown stays the image's root, and the folder's
// row gets the bytes below it.
TEST_F(ImageCommandTest, TheSelectionBecomesAWorkListOfOffsets) {
    Show(1, "T:\\out");
    ShowImage(0, "disc.iso");
    const std::vector<std::string> before = Shown();
    Select({"DOCS", "A.TXT"});
    const std::optional<std::vector<CopyListEntry>> members = app.Archives->CollectImageSelection("T:\\out", false);
    ASSERT_TRUE(members.has_value());
    std::vector<std::pair<std::string, double>> list;
    for (const CopyListEntry& e : *members) {
        list.emplace_back(e.Target, e.Size);
        EXPECT_GT(NumberValue(e.Source.Path()), 0) << e.Target;
    }
    std::sort(list.begin(), list.end());
    EXPECT_EQ(list, (std::vector<std::pair<std::string, double>>{{"T:\\out\\A.TXT", 6},
                                                                {"T:\\out\\DOCS", -1},
                                                                {"T:\\out\\DOCS\\B.BIN", 5000},
                                                                {"T:\\out\\DOCS\\DEEP", -1},
                                                                {"T:\\out\\DOCS\\DEEP\\C.TXT", 1}}));
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(app.Sides[0].DirEntries[static_cast<size_t>(Row("DOCS"))].Size, 5001);
    EXPECT_EQ(app.Sides[0].SelectedBytes, 5007);
}

// A command that works on an image's members extracts them first; when the user cancels
// that copy there is nothing to work on, and the side keeps showing the image.
TEST_F(ImageCommandTest, ACancelledExtractionLeavesNothingToWorkOn) {
    dir.mkdir("extracted");
    ShowImage(0, "disc.iso");
    Select({"A.TXT", "DOCS"});
    const std::string before = app.Sides[0].CurrentPath;
    ws.OnDoEvents([this] { CancelRunningOperation(app); });
    EXPECT_FALSE(ExtractSelectedFromArchive(app, "T:\\extracted", false));
    ws.OnDoEvents(nullptr);
    EXPECT_EQ(app.Sides[0].CurrentPath, before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "extracted/DOCS/B.BIN"));

    app.SkipCurrent = kFalse;
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\extracted", false));
    EXPECT_EQ(app.Sides[0].CurrentPath, "T:\\extracted");
    EXPECT_EQ(Host("extracted/DOCS/B.BIN"), Host("src/DOCS/B.BIN"));
}

// "*!Copy" out of an image, plain and in raw 2352-byte sectors: the files equal the ones the
// image was made from.
TEST_F(ImageCommandTest, CopyOutOfAnImageGivesTheOriginalBytes) {
    const std::string plain = Host("data/disc.iso");
    dir.write("data/disc.bin", test::RawSectors(plain, 2352, 16));
    for (const std::string image : {"disc.iso", "disc.bin"}) {
        SCOPED_TRACE(image);
        std::filesystem::remove_all(dir.path() / "out");
        dir.mkdir("out");
        Show(1, "T:\\out");
        ShowImage(0, image);
        Select({"A.TXT", "DOCS", "EMPTY.TXT"});
        ExecuteCommand(app, kCopy, 0);
        EXPECT_EQ(Host("out/A.TXT"), "alpha\n");
        EXPECT_EQ(Host("out/DOCS/B.BIN"), Host("src/DOCS/B.BIN"));
        EXPECT_EQ(Host("out/DOCS/DEEP/C.TXT"), "c");
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "out/EMPTY.TXT"));
    }
}

// For an ordinary user, an image's folders are filled whatever the umask, and end with what
// the umask leaves of all bits (the image gives its folders no mode of their own).
TEST_F(ImageCommandTest, AnOrdinaryUserFillsEveryFolderOfTheImageUnderEveryUmask) {
    const test::OrdinaryUserRun run = test::RunAsOrdinaryUser({dir.path()}, [&] {
        for (const unsigned mask : test::kUmasks) {
            SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
            test::Unlock(dir.path() / "out");
            std::filesystem::remove_all(dir.path() / "out");
            dir.mkdir("out");
            Show(1, "T:\\out");
            ShowImage(0, "disc.iso");
            Select({"A.TXT", "DOCS"});
            const mode_t before = ::umask(mask);
            ExecuteCommand(app, kCopy, 0);
            ::umask(before);
            const test::Tree made = test::TreeBelow(dir.path() / "out", 0);
            for (const char* folder : {"DOCS", "DOCS/DEEP"}) {
                ASSERT_TRUE(made.contains(folder)) << folder;
                EXPECT_EQ(made.at(folder).Mode, 0777 & ~mask) << folder;
            }
            ASSERT_TRUE(made.contains("DOCS/DEEP/C.TXT"));
            EXPECT_EQ(made.at("DOCS/DEEP/C.TXT").Data, "c");
            EXPECT_EQ(made.at("DOCS/B.BIN").Data, Host("src/DOCS/B.BIN"));
            EXPECT_EQ(made.at("A.TXT").Data, "alpha\n");
        }
        test::Unlock(dir.path());
    });
    if (!run.Status) GTEST_SKIP() << run.Why;
    EXPECT_EQ(*run.Status, 0);
}

// A member copied out of an image keeps the date of its directory record, a folder too,
// although its contents were written into it after it was made.
TEST_F(ImageCommandTest, CopiedMembersKeepTheirRecordedDates) {
    const std::pair<std::string, int64_t> dated[] = {
        {"A.TXT", 981173106}, {"DOCS/B.BIN", 1000000000}, {"DOCS/DEEP", 1100000000}, {"DOCS", 1200000000}};
    for (const auto& [name, seconds] : dated) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / "src" / name).c_str(), times, 0), 0) << name;
    }
    ASSERT_TRUE(Shell("genisoimage -quiet -o '" + dir.str() + "/data/dated.iso' '" + dir.str() + "/src' 2>/dev/null"));
    Show(1, "T:\\out");
    ShowImage(0, "dated.iso");
    Select({"A.TXT", "DOCS"});
    ExecuteCommand(app, kCopy, 0);
    for (const auto& [name, seconds] : dated) {
        struct stat st {};
        ASSERT_EQ(::lstat((dir.path() / "out" / name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mtime, seconds) << name;
    }
}

// An image whose directory cannot be read says why, after the error's title, and lists
// nothing: cut short before its root directory, no image at all, or a root directory that
// holds no directory records.
TEST_F(ImageCommandTest, AnImageThatCannotBeReadSaysWhy) {
    const std::string whole = Host("data/disc.iso");
    const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(whole[at])); };
    constexpr size_t kRootExtent = 16 * 2048 + 156 + 2;
    const size_t root = (byte(kRootExtent) | byte(kRootExtent + 1) << 8 | byte(kRootExtent + 2) << 16) * 2048;
    ASSERT_LT(root + 2048, whole.size());
    std::string noRecords = whole;
    std::fill_n(noRecords.begin() + static_cast<std::ptrdiff_t>(root), 2048, '\xAB');
    const std::pair<std::string, std::string> cases[] = {
        {whole.substr(0, 18 * 2048), "lies outside the file"},
        {std::string(65536, '\0'), "lies outside the file"},
        {noRecords, "holds no directory records"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        dir.write("data/bad.iso", bytes);
        const size_t before = Messages().size();
        ShowImage(0, "bad.iso");
        ASSERT_EQ(Messages().size(), before + 1);
        EXPECT_TRUE(Messages().back().starts_with(app.Language.Text(189) + "\r")) << Messages().back();
        EXPECT_NE(Messages().back().find(reason), std::string::npos) << Messages().back();
        for (const std::string& row : Shown()) EXPECT_EQ(row, "");
    }
}

// Extracting out of an image into a folder that holds a link to elsewhere: what would go
// through the link is left out and named by its place in the image, the rest comes out.
TEST_F(ImageCommandTest, ExtractionNeverWritesThroughALinkInTheDestination) {
    dir.mkdir("extracted");
    dir.mkdir("elsewhere");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "extracted" / "DOCS");
    ShowImage(0, "disc.iso");
    Select({"A.TXT", "DOCS"});
    const size_t before = Messages().size();
    EXPECT_TRUE(ExtractSelectedFromArchive(app, "T:\\extracted", false));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
    EXPECT_EQ(Host("extracted/A.TXT"), "alpha\n");
    ASSERT_EQ(Messages().size(), before + 1);
    const std::string& image = app.ArchiveListings[0].ArchiveFile;
    const std::string report = Messages().back();
    EXPECT_TRUE(report.starts_with("There were errors when extracting files !\r")) << report;
    std::string named;
    for (const char* member : {"DOCS", "DOCS\\B.BIN", "DOCS\\DEEP", "DOCS\\DEEP\\C.TXT"}) named += "\r  " + image + "\\" + member;
    EXPECT_NE(report.find(named + "\r"), std::string::npos) << report;
    EXPECT_EQ(report.find("A.TXT"), std::string::npos) << report;
}

// Members whose place in the destination is a link are left out and named: the report of
// the copy counts them (the folder and the three entries below it), and what the link points
// at stays as it was.
TEST_F(ImageCommandTest, MembersLeftOutForALinkAreCountedInTheReport) {
    dir.mkdir("elsewhere");
    std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "out" / "DOCS");
    Show(1, "T:\\out");
    ShowImage(0, "disc.iso");
    Select({"A.TXT", "DOCS"});
    ExecuteCommand(app, kCopy, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "elsewhere"));
    EXPECT_EQ(Host("out/A.TXT"), "alpha\n");
    ASSERT_FALSE(Messages().empty());
    EXPECT_NE(Messages().back().find("(4 items !)"), std::string::npos) << Messages().back();
}

// Links named as the members but for their case are other entries: the members come out
// beside them under their own names, nothing is asked whatever the answer would be, and
// nothing is written through a link.
TEST_F(ImageCommandTest, ALinkNamedInAnotherCaseIsNotWrittenThrough) {
    for (const int answer : {ui::mb::No, ui::mb::Yes}) {
        SCOPED_TRACE(answer);
        std::filesystem::remove_all(dir.path() / "out");
        std::filesystem::remove_all(dir.path() / "elsewhere");
        dir.mkdir("out");
        dir.write("elsewhere/victim", "keep");
        std::filesystem::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "out" / "docs");
        std::filesystem::create_symlink(dir.path() / "elsewhere" / "victim", dir.path() / "out" / "a.txt");
        ws.AnswerMessageBoxes(answer);
        const size_t boxes = ws.MessageBoxes().size();
        Show(1, "T:\\out");
        ShowImage(0, "disc.iso");
        Select({"A.TXT", "DOCS"});
        ExecuteCommand(app, kCopy, 0);
        EXPECT_EQ(ws.MessageBoxes().size(), boxes);
        EXPECT_EQ(Host("elsewhere/victim"), "keep");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "elsewhere"),
                                std::filesystem::directory_iterator()), 1);
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir.path() / "out" / "docs")));
        EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir.path() / "out" / "a.txt")));
        EXPECT_EQ(Host("out/DOCS/B.BIN"), Host("src/DOCS/B.BIN"));
        EXPECT_EQ(Host("out/A.TXT"), Host("src/A.TXT"));
    }
}

// "*!!CopyToISO" writes a file over the member of the same name, after one question, and the
// member's new size stands in its record: isoinfo reads the new bytes. A file of no member's
// name leaves the image as it was.
TEST_F(ImageCommandTest, CopyIntoAnImageReplacesTheMembersBytesInPlace) {
    const std::string image = Host("data/disc.iso");
    dir.write("new/A.TXT", "a new text, longer than the old one\n");
    dir.write("new/NONE.TXT", "n");
    ShowImage(1, "disc.iso");
    Show(0, "T:\\new");
    CopyIntoImage("A.TXT");
    EXPECT_EQ(Isoinfo("data/disc.iso", "/A.TXT"), "a new text, longer than the old one\n");
    EXPECT_EQ(Host("data/disc.iso").size(), image.size());
    // The image's listing shows the new size.
    ASSERT_GE(Row("A.TXT", 1), 0);
    EXPECT_EQ(app.Sides[1].DirEntries[static_cast<size_t>(Row("A.TXT", 1))].Size, 36);
    EXPECT_EQ(app.ActiveSide, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{app.Language.Text(491) + "T:\\data\\disc.iso"});

    ShowImage(1, "disc.iso");
    SetActiveSide(app, 0);
    const std::string now = Host("data/disc.iso");
    CopyIntoImage("NONE.TXT");
    EXPECT_EQ(Messages().back(), app.Language.Text(494));
    EXPECT_EQ(Messages().end()[-2], app.Language.Text(493) + "NONE.TXT");
    EXPECT_EQ(Host("data/disc.iso"), now);
}

// An image with a Rock Ridge primary tree and a Joliet tree: the member's new size stands in
// both, so either reader reads the new bytes. A source that has become shorter than its row
// leaves the image untouched and is said.
TEST_F(ImageCommandTest, CopyIntoAnImageSetsTheSizeInEveryTree) {
    ASSERT_TRUE(Shell("genisoimage -quiet -R -J -o '" + dir.str() + "/data/both.iso' '" + dir.str() + "/src' 2>/dev/null"));
    const std::string text = "a new text, longer than the old one\n";
    dir.write("new/A.TXT", text);
    ShowImage(1, "both.iso");
    Show(0, "T:\\new");
    CopyIntoImage("A.TXT");
    for (const char* tree : {"-R", "-J"}) {
        SCOPED_TRACE(tree);
        EXPECT_EQ(Output("isoinfo " + std::string(tree) + " -i '" + (dir.path() / "data/both.iso").string() +
                         "' -x /A.TXT 2>/dev/null"),
                  text);
    }

    const std::string before = Host("data/both.iso");
    dir.write("new/A.TXT", "a newer text, longer again than the one before\n");
    ShowImage(1, "both.iso");
    Show(0, "T:\\new");
    dir.write("new/A.TXT", "short");
    CopyIntoImage("A.TXT");
    EXPECT_EQ(Host("data/both.iso"), before);
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "T:\\new\\A.TXT\r\nis shorter than listed: T:\\data\\both.iso was not changed"),
              messages.end());
}

// A write into an image that fails after the member's bytes and one of its records were
// written puts both back: either tree reads the old member, the image holds its old bytes,
// and the failure is shown with the member that kept them.
TEST_F(ImageCommandTest, AFailedWriteIntoAnImagePutsBackTheMemberAndItsRecords) {
    ASSERT_TRUE(Shell("genisoimage -quiet -R -J -o '" + dir.str() + "/data/both.iso' '" + dir.str() + "/src' 2>/dev/null"));
    const std::string before = Host("data/both.iso");
    auto window = std::make_unique<CopyFormWindow>(app);
    window->Form().OpenFile = test::FaultyOpener([](std::string_view path) {
        test::Faults f;
        if (path == "T:\\data\\both.iso") f.WriteThatFails = 2;  // after the member's bytes and its first record
        return f;
    });
    app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(window));
    ws.OnMessageBox([](const ui::MessageBoxRequest& box) {
        return (box.Flags & 7) == ui::mb::OKCancel ? ui::mb::OK : ui::mb::Yes;
    });
    app.ListWidthChars = 1000;
    dir.write("new/A.TXT", "a new text, longer than the old one\n");
    ShowImage(1, "both.iso");
    Show(0, "T:\\new");
    CopyIntoImage("A.TXT");
    EXPECT_TRUE(Host("data/both.iso") == before) << "the image was changed";
    for (const char* tree : {"-R", "-J"}) {
        SCOPED_TRACE(tree);
        EXPECT_EQ(Output("isoinfo " + std::string(tree) + " -i '" + (dir.path() / "data/both.iso").string() +
                         "' -x /A.TXT 2>/dev/null"),
                  "alpha\n");
    }
    const std::vector<std::string>& listed = view.OutputList;
    EXPECT_NE(std::find(listed.begin(), listed.end(),
                        "T:\\new\\A.TXT: Could not write to destination file T:\\data\\both.iso (A.TXT keeps its old bytes)"),
              listed.end())
        << ::testing::PrintToString(listed);
}

// With its size kept, a member written over by a shorter file would keep its old tail: the
// user is asked first, and No leaves the image as it was. With the new size set the member
// becomes the file, and nothing more is asked.
TEST_F(ImageCommandTest, AShorterFileIsAskedAboutWhenTheSizeStays) {
    const std::string image = Host("data/disc.iso");
    const std::string question = "A.TXT is shorter than the member: the member keeps its length, and its last 4 bytes "
                                 "stay as they are\rCopy it all the same ?";
    const std::string copyInto = app.Language.Text(491) + "T:\\data\\disc.iso";
    dir.write("new/A.TXT", "ab");
    app.Opt.DoNotSetNewSizeOnCopyToISO = 1;
    ShowImage(1, "disc.iso");
    Show(0, "T:\\new");
    ws.AnswerMessageBoxes(ui::mb::No);
    CopyIntoImage("A.TXT");
    EXPECT_EQ(Host("data/disc.iso"), image);
    EXPECT_EQ(Messages(), std::vector<std::string>{question});

    ws.AnswerMessageBoxes(ui::mb::Yes);
    CopyIntoImage("A.TXT");
    EXPECT_EQ(Isoinfo("data/disc.iso", "/A.TXT"), "abpha\n");
    app.Opt.DoNotSetNewSizeOnCopyToISO = 0;
    CopyIntoImage("A.TXT");
    EXPECT_EQ(Isoinfo("data/disc.iso", "/A.TXT"), "ab");
    EXPECT_EQ(Messages(), (std::vector<std::string>{question, question, copyInto, copyInto}));
}

// A file longer than the member takes the member's sectors where the new size is set, and
// no more than the member's length where the size stays: a longer one is refused with that
// length, and the image stays as it was. One that fits is written after the one question.
TEST_F(ImageCommandTest, CopyIntoAnImageRefusesAFileLongerThanTheMemberMayGrow) {
    struct Case {
        int16_t keepSize;  // DoNotSetNewSizeOnCopyToISO
        size_t length;
        std::string refusal;  // "" written
    };
    const std::vector<Case> cases = {
        {1, 6000, "B.BIN" + app.Language.Text(490) + " 5000"},
        {1, 5001, "B.BIN" + app.Language.Text(490) + " 5000"},
        {1, 5000, ""},
        {0, 6145, "B.BIN" + app.Language.Text(490) + " 6144"},  // B.BIN has three sectors
        {0, 6000, ""},
    };
    const std::string image = Host("data/disc.iso");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.keepSize) + " " + std::to_string(c.length));
        dir.write("data/disc.iso", image);
        const std::string bytes = Pattern(c.length + 7).substr(7);
        dir.write("new/B.BIN", bytes);
        app.Opt.DoNotSetNewSizeOnCopyToISO = c.keepSize;
        ShowImage(1, "disc.iso");
        app.Archives->ReadIsoDirectory(app.ArchiveListings[1].ArchiveFile, ImageFolderOffset(app, 1, "DOCS"));
        Show(0, "T:\\new");
        const size_t before = Messages().size();
        CopyIntoImage("B.BIN");
        std::vector<std::string> told = Messages();
        told.erase(told.begin(), told.begin() + static_cast<std::ptrdiff_t>(before));
        if (!c.refusal.empty()) {
            EXPECT_EQ(told, std::vector<std::string>{c.refusal});
            EXPECT_TRUE(Host("data/disc.iso") == image) << "the image was changed";
        } else {
            EXPECT_EQ(told, std::vector<std::string>{app.Language.Text(491) + "T:\\data\\disc.iso"});
            EXPECT_EQ(Isoinfo("data/disc.iso", "/DOCS/B.BIN"), bytes);
            ASSERT_GE(Row("B.BIN", 1), 0);
            EXPECT_EQ(app.Sides[1].DirEntries[static_cast<size_t>(Row("B.BIN", 1))].Size, c.length);
        }
    }
    app.Opt.DoNotSetNewSizeOnCopyToISO = 0;
}

// "*!NullifyFilesInISO": No changes nothing; Yes zeroes the members, the image keeps its
// length and its listing.
TEST_F(ImageCommandTest, ClearingAfterTheConfirmation) {
    const std::string image = Host("data/disc.iso");
    ShowImage(0, "disc.iso");
    const std::vector<std::string> before = Shown();
    Select({"DOCS"});
    ws.AnswerMessageBoxes(ui::mb::No);
    ExecuteCommand(app, kNullify, 0);
    EXPECT_EQ(Host("data/disc.iso"), image);
    EXPECT_EQ(Messages(), (std::vector<std::string>{app.Language.Text(538)}));

    ws.AnswerMessageBoxes(ui::mb::Yes);
    Select({"DOCS"});
    ExecuteCommand(app, kNullify, 0);
    EXPECT_EQ(Isoinfo("data/disc.iso", "/DOCS/B.BIN"), std::string(5000, '\0'));
    EXPECT_EQ(Isoinfo("data/disc.iso", "/A.TXT"), "alpha\n");
    EXPECT_EQ(Host("data/disc.iso").size(), image.size());
    EXPECT_EQ(Shown(), before);

    Show(0, "T:\\data");
    Select({"disc.iso"});
    ExecuteCommand(app, kNullify, 0);
    EXPECT_EQ(Messages().back(), "Not an ISO/FCD archive !");
}

// The starters ask for the new name; the extension is added unless the name ends in it.
TEST_F(ImageCommandTest, ConversionStartersAskForTheName) {
    Show(1, "T:\\out");
    Show(0, "T:\\data");
    names.Names = {"first", "Second.FCD", "third"};
    for (int16_t code : {kIso2Fcd, kIso2Fcd, kIso2Nrg}) {
        Select({"disc.iso"});
        ExecuteCommand(app, code, 0);
    }
    EXPECT_EQ(Host("out/first.fcd").substr(140, 8), "FCD V1.0");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out/Second.FCD"));
    EXPECT_EQ(Host("out/third.nrg").substr(307200, 32768 + 2048), Host("data/disc.iso").substr(0, 32768 + 2048));
    // Cancel at the prompt converts nothing.
    Select({"disc.iso"});
    ExecuteCommand(app, kIso2Fcd, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "out"), {}), 3);
}


// The statistics line of a copy out of an image counts what came out: a member that could
// not be written (its place taken by a folder) or read (the image cut short before the data)
// adds neither its bytes nor itself.
TEST_F(ImageCommandTest, TheStatisticsCountOnlyTheMembersCopied) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"a folder in the way", [this] { dir.mkdir("out/DOCS/B.BIN"); }, "7 Bytes,4 Files, "},
        {"the image cut before the data",
         [this] {
             double first = 0;
             for (int32_t i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
                 const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
                 if (!e.Name.ends_with('/') && Int64ToDouble(e.SizeLow, e.SizeHigh) > 0)
                     first = first == 0 ? Int64ToDouble(e.PackedLow, e.PackedHigh)
                                        : std::min(first, Int64ToDouble(e.PackedLow, e.PackedHigh));
             }
             std::filesystem::resize_file(dir.path() / "data/disc.iso", static_cast<uintmax_t>(first));
         },
         "0 Bytes,2 Files, "},
    };
    const std::string image = Host("data/disc.iso");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path() / "out");
        dir.mkdir("out");
        dir.write("data/disc.iso", image);
        Show(1, "T:\\out");
        ShowImage(0, "disc.iso");
        c.spoil();
        Select({"A.TXT", "DOCS"});
        ws.AnswerMessageBoxes(ui::mb::No);
        ExecuteCommand(app, kCopy, 0);
        ws.AnswerMessageBoxes(ui::mb::Yes);
        ASSERT_FALSE(Messages().empty());
        EXPECT_TRUE(Messages().back().starts_with(c.line)) << Messages().back();
    }
}

}  // namespace
}  // namespace zarvik

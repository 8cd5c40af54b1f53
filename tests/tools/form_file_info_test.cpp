// The information window of "*!FileInfo" in the running program, started headless through
// the wiring: what it shows of a file, of a directory and of the active directory itself,
// stepping through the selection with "&Next", the filter and the file-type table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "platform/filesystem.h"
#include "sides_fixture.h"
#include "tools/form_file_info.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kFileInfo = 40;

// What the window showed at one activation.
struct Shown {
    std::string Caption, Name, Path, Length, Version, Files, Dirs, Type, TypeProgram;
    std::vector<std::string> Times;
};

Shown Read(const FormFileInfo& f) {
    return {f.Caption(),
            f.LabelInfoName.Caption(),
            f.LabelInfoPath.Caption(),
            f.LabelInfoLength.Caption(),
            f.LabelVersion.Caption(),
            f.LabelInfoSubFiles.Caption(),
            f.LabelInfoSubDirs.Caption(),
            f.LabelFileType.Caption(),
            f.LabelFTProgram.Caption(),
            {f.LabelTime[0].Caption(), f.LabelTime[1].Caption(), f.LabelTime[2].Caption()}};
}

class FileInfoWindow : public SidesFixture {
protected:
    // Runs the command and presses "&Next" `nexts` times; every showing is read.
    std::vector<Shown> Run(int nexts = 0) {
        std::vector<Shown> shown;
        ws.OnModal("FormFileInfo", [&](ui::Form& f) {
            auto& info = static_cast<FormFileInfo&>(f);
            shown.push_back(Read(info));
            for (int i = 0; i < nexts; ++i) {
                info.Command1.UserClick();
                shown.push_back(Read(info));
            }
            if (info.Visible()) info.CommandInfoExit.UserClick();
        });
        ExecuteCommand(app, kFileInfo, 0);
        return shown;
    }
};

TEST_F(FileInfoWindow, NothingSelectedDescribesTheDirectory) {
    dir.write("data/a.txt", "12345");
    dir.write("data/sub/b.txt", std::string(1000, 'b'));
    dir.write("data/sub/deeper/c.txt", "c");
    dir.mkdir("data/sub/empty");
    ReadSides();
    const std::vector<Shown> shown = Run();
    ASSERT_EQ(shown.size(), 1u);
    const Shown& s = shown[0];
    EXPECT_EQ(s.Caption, "Info");
    EXPECT_EQ(s.Name, "");
    EXPECT_EQ(s.Path, "T:\\data");
    EXPECT_EQ(s.Length, "1,006 Bytes");
    EXPECT_EQ(s.Files, "3");
    EXPECT_EQ(s.Dirs, "3");
    EXPECT_EQ(s.Type, "<Directory>");
    EXPECT_EQ(s.Version, "<not available>");
    EXPECT_EQ(s.Times, std::vector<std::string>(3, "<not available>"));
}

TEST_F(FileInfoWindow, SparseFileOfFiveGigabytesShowsEveryByte) {
    const fs::path big = dir.path() / "data" / "big.img";
    { std::ofstream(big.string()); }
    std::error_code error;
    fs::resize_file(big, uint64_t{5} << 30, error);
    if (error) GTEST_SKIP() << "the file system takes no sparse file of 5 GiB";
    ReadSides();
    Select({"big.img"});
    const std::vector<Shown> shown = Run();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Name, "big.img");
    EXPECT_EQ(shown[0].Length, "5,368,709,120 Bytes");
    EXPECT_EQ(shown[0].Files, "none");
    EXPECT_EQ(shown[0].Dirs, "none");
    // The last write is there on every file system; the time is the local one of the file.
    EXPECT_NE(shown[0].Times[2], "<not available>");
    EXPECT_EQ(shown[0].Times[2].size(), 19u) << shown[0].Times[2];
    EXPECT_FALSE(Selected("big.img"));
}

TEST_F(FileInfoWindow, NextStepsThroughTheSelectionThenShowsTheDirectory) {
    for (const char* name : {"one.txt", "two.txt", "three.txt", "left.txt"}) dir.write(std::string("data/") + name, name);
    ReadSides();
    Select({"one.txt", "two.txt", "three.txt"});
    const std::vector<Shown> shown = Run(3);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].Name, "one.txt");
    EXPECT_EQ(shown[1].Name, "three.txt");
    EXPECT_EQ(shown[2].Name, "two.txt");
    EXPECT_EQ(shown[1].Length, "9 Bytes");
    EXPECT_EQ(shown[3].Name, "");
    EXPECT_EQ(shown[3].Type, "<Directory>");
    EXPECT_EQ(shown[3].Files, "4");
    for (const char* name : {"one.txt", "two.txt", "three.txt", "left.txt"}) EXPECT_FALSE(Selected(name)) << name;
}

// A name line is one line: a line break in the name had cut it there, and the rest was not to
// be seen. The file itself is still found and measured under its real name.
TEST_F(FileInfoWindow, ALineBreakInTheNameShowsAsItsPicture) {
    dir.write("data/new\nline.txt", "1234");
    ReadSides();
    Select({"new\nline.txt"});
    const std::vector<Shown> shown = Run();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Name, "new\u240Aline.txt");
    EXPECT_EQ(shown[0].Length, "4 Bytes");
}

TEST_F(FileInfoWindow, FilterShowsInTheCaptionAndLimitsTheCount) {
    dir.write("data/keep.txt", "1234");
    dir.write("data/sub/also.txt", "12");
    dir.write("data/sub/skip.bin", std::string(100, 'x'));
    ReadSides();
    app.Opt.FilterPattern = "*.txt";
    SetSwitch(app, MainSwitch::Filter, true);
    ReadSides();
    const std::vector<Shown> shown = Run();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Info - Filter: *.txt");
    EXPECT_EQ(shown[0].Length, "6 Bytes");
    EXPECT_EQ(shown[0].Files, "2");
    EXPECT_EQ(shown[0].Dirs, "1");
}

TEST_F(FileInfoWindow, FileTypeFromTheTableByEndingOrByBytes) {
    dir.write("data/song.mp3", "ID3 tag and sound");
    dir.write("data/pic.dat", std::string("\x89PNG\r\n", 6) + "rest");
    ReadSides();
    FileTypeDef byEnding;
    byEnding.Pattern = ".MP3";
    byEnding.Caption = ".MP3:Music";
    byEnding.Actions[0] = "player {f}";
    FileTypeDef bySignature;
    bySignature.Pattern = "#1-50,2-4E,3-47,";
    bySignature.Caption = "#1-50,2-4E,3-47,:Picture";
    bySignature.Actions[0] = "viewer {f}";
    const auto count = static_cast<size_t>(app.Opt.FileTypeCount);
    app.Opt.FileTypes.resize(std::max(app.Opt.FileTypes.size(), count + 3));
    app.Opt.FileTypes[count] = byEnding;
    app.Opt.FileTypes[count + 1] = bySignature;
    app.Opt.FileTypeCount += 2;
    Select({"song.mp3", "pic.dat"});
    const std::vector<Shown> shown = Run(1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Name, "pic.dat");
    EXPECT_EQ(shown[0].Type, "Picture <Byte>");
    EXPECT_EQ(shown[0].TypeProgram, "viewer {f}");
    EXPECT_EQ(shown[1].Type, ".MP3:Music");
    EXPECT_EQ(shown[1].TypeProgram, "player {f}");
}

}  // namespace
}  // namespace zarvik

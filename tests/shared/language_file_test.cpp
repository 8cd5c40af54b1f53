#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/language.h"
#include "support/temp_dir.h"

namespace zarvik {
namespace {

// The temporary directory as drive C:, with a fresh App on built-in texts.
class LanguageFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=" + dir_.str());
        SetDefaultTexts(app_);
    }
    void TearDown() override { platform::SetDriveMap(""); }

    void AddEntry(const std::string& name, bool isDir, bool selected) {
        SideState& side = app_.Sides[app_.ActiveSide];
        DirEntry e;
        e.Name = e.ShortName = name;
        e.IsDir = isDir ? -1 : 0;
        e.Selected = selected ? -1 : 0;
        side.DirEntries.push_back(e);
        side.LastEntry = static_cast<int32_t>(side.DirEntries.size()) - 1;
        side.SideEmpty = 0;
    }

    test::TempDir dir_;
    App app_;
};

TEST_F(LanguageFileOnDisk, LoadsAFileAndLeavesEverythingAloneForAMissingOne) {
    dir_.write("lang/german.zlf", "ZARVIK LANGUAGE FILE\r\n8:Fehler\r\n");
    LoadLanguageFile(app_, "C:\\lang\\german.zlf");
    EXPECT_EQ(app_.OperationFailed, kFalse);
    EXPECT_EQ(app_.Language.Text(8), "Fehler");

    app_.OperationFailed = kTrue;
    LoadLanguageFile(app_, "C:\\lang\\missing.zlf");
    LoadLanguageFile(app_, "C:\\lang");  // a directory is no file either
    EXPECT_EQ(app_.OperationFailed, kTrue);
    EXPECT_EQ(app_.Language.Text(8), "Fehler");
}

TEST_F(LanguageFileOnDisk, PlaceholdersAreResolvedBeforeTheFileIsLookedFor) {
    dir_.write("prog/french.zlf", "ZARVIK LANGUAGE FILE\r\n8:Erreur\r\n");
    const std::string programDir = platform::ProgramDirectory();
    platform::SetProgramDirectory("C:\\prog");
    LoadLanguageFile(app_, "ZARVIK:\\french.zlf");
    platform::SetProgramDirectory(programDir);
    EXPECT_EQ(app_.OperationFailed, kFalse);
    EXPECT_EQ(app_.Language.Text(8), "Erreur");
}

TEST_F(LanguageFileOnDisk, AFileTooLargeToReadRestoresTheBuiltInTexts) {
    LoadLanguageText(app_, "ZARVIK LANGUAGE FILE\r\n8:Fehler\r\n");
    // A valid start, then a sparse tail that makes the file far larger than any language file.
    const auto path = dir_.write("huge.zlf", "ZARVIK LANGUAGE FILE\r\n8:Huge\r\n");
    std::filesystem::resize_file(path, uintmax_t{64} << 20);
    LoadLanguageFile(app_, "C:\\huge.zlf");
    EXPECT_EQ(app_.OperationFailed, kTrue);
    EXPECT_EQ(app_.Language.Text(8), "Error");
}

TEST_F(LanguageFileOnDisk, CommandLoadsTheFirstSelectedFileOfTheActiveSide) {
    dir_.write("lang/bad.zlf", "NOT A LANGUAGE FILE\r\n8:x\r\n");
    dir_.write("lang/good.zlf", "ZARVIK LANGUAGE FILE\r\n8:Fehler\r\n");
    dir_.mkdir("lang/sub");
    app_.ActiveSide = 1;
    app_.Sides[1].CurrentPath = "C:\\lang";
    app_.Opt.LanguageFile = "before.zlf";

    // A directory first in the selection: nothing, though a file is selected further down.
    AddEntry("sub", true, true);
    AddEntry("good.zlf", false, true);
    LoadLanguageFileCommand(app_);
    EXPECT_EQ(app_.Language.Text(8), "Error");
    EXPECT_EQ(app_.Opt.LanguageFile, "before.zlf");

    // A rejected file is not remembered.
    app_.Sides[1].DirEntries.clear();
    AddEntry("sub", true, false);
    AddEntry("bad.zlf", false, true);
    AddEntry("good.zlf", false, true);
    LoadLanguageFileCommand(app_);
    EXPECT_EQ(app_.OperationFailed, kTrue);
    EXPECT_EQ(app_.Opt.LanguageFile, "before.zlf");
    EXPECT_EQ(app_.Language.LoadedLanguageFile, "");

    app_.Sides[1].DirEntries[1].Selected = 0;
    LoadLanguageFileCommand(app_);
    EXPECT_EQ(app_.OperationFailed, kFalse);
    EXPECT_EQ(app_.Language.Text(8), "Fehler");
    EXPECT_EQ(app_.Opt.LanguageFile, "C:\\lang\\good.zlf");
    EXPECT_EQ(app_.Language.LoadedLanguageFile, "C:\\lang\\good.zlf");
}

}  // namespace
}  // namespace zarvik

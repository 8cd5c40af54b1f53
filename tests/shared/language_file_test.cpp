#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/environment.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/language.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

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

    test::TempDir dir_;
    test::TestApp app_;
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

}  // namespace
}  // namespace zarvik

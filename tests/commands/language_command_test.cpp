/*
 * Checks that LoadLanguageFileCommand takes a language file from the active side's listing and
 * remembers its path only when the load succeeds. The test writes real files, lists them by hand
 * through AddEntry and runs the command three times on one App, so each step starts from the texts
 * and options the previous one left.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/dispatcher_commands.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/language.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

// The temporary directory as drive C:, with a fresh App on built-in texts.
class LanguageCommand : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDriveMap("C=" + dir_.str());
        SetDefaultTexts(app_);
    }
    void TearDown() override { platform::SetDriveMap(""); }

    void AddEntry(const std::string& name, bool isDir, bool selected) {
        SideState& side = app_.Sides[app_.ActiveSide];
        DirEntry e;
        e.Name = name;
        e.SetShortName(e.Name);
        e.IsDir = isDir ? -1 : 0;
        e.Selected = selected ? -1 : 0;
        side.DirEntries.push_back(e);
        // An index, not a count: the first entry gives 0, also after the test clears DirEntries.
        side.LastEntry = static_cast<int32_t>(side.DirEntries.size()) - 1;
        side.SideEmpty = 0;
    }

    test::TempDir dir_;
    test::TestApp app_;
};

TEST_F(LanguageCommand, LoadsTheFirstSelectedFileOfTheActiveSide) {
    dir_.write("lang/bad.zlf", "NOT A LANGUAGE FILE\r\n8:x\r\n");
    dir_.write("lang/good.zlf", "ZARVIK LANGUAGE FILE\r\n8:Fehler\r\n");
    dir_.mkdir("lang/sub");
    // Set before the first AddEntry, which appends to whichever side is active when it is called.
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
    // Not selected this time, so the command passes over it and reaches bad.zlf first.
    AddEntry("sub", true, false);
    AddEntry("bad.zlf", false, true);
    AddEntry("good.zlf", false, true);
    LoadLanguageFileCommand(app_);
    EXPECT_EQ(app_.OperationFailed, kTrue);
    EXPECT_EQ(app_.Opt.LanguageFile, "before.zlf");
    EXPECT_EQ(app_.Language.LoadedLanguageFile, "");

    // Index 1 is bad.zlf; without it, good.zlf at index 2 is the first selected entry.
    app_.Sides[1].DirEntries[1].Selected = 0;
    LoadLanguageFileCommand(app_);
    EXPECT_EQ(app_.OperationFailed, kFalse);
    EXPECT_EQ(app_.Language.Text(8), "Fehler");
    EXPECT_EQ(app_.Opt.LanguageFile, "C:\\lang\\good.zlf");
    EXPECT_EQ(app_.Language.LoadedLanguageFile, "C:\\lang\\good.zlf");
}

}  // namespace
}  // namespace zarvik

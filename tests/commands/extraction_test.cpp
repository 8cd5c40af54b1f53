#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <filesystem>

#include "command_fixture.h"
#include "archives/archives_provider.h"
#include "commands/extraction_folder.h"
#include "dirwindows/listing_access.h"
#include "shared/run_flags.h"
#include "support/scripted_ports.h"

namespace fs = std::filesystem;

namespace zarvik::test {
namespace {

// The left side shows the folder "docs" inside a ZIP archive with two selected members.
// The fake extraction writes the selected members below the base it is given, as the
// archive readers do, and points the side's path at them.
class Extraction : public CommandFixture {
protected:
    std::vector<std::string> Bases;
    std::string PathSeenByHandler;
    bool MembersSeenByHandler = false;

    void SetUp() override {
        CommandFixture::SetUp();
        SideState& s = app.Sides[0];
        ArchiveListing& v = app.ArchiveListings[0];
        s.DirType = kDirTypeArchive;
        v.ArchiveType = "ZIP";
        v.ArchiveFile = TempPath + "\\left\\pack.zip";
        v.ArchivePath = "docs";
        SetListing(0, {{"a.txt", true}, {"b.txt", false}, {"c.txt", true}});
        // What lies in the temporary directory already, including a folder named like the
        // archive's top folder: none of it may be touched.
        Tmp.write("temp/keep.txt", "k");
        Tmp.write("temp/docs/other.txt", "o");

        Archives().OnExtractSelected = [this](const std::string& base) {
            App& a = app;
            Bases.push_back(base);
            SideState& side = a.Sides[static_cast<size_t>(a.ActiveSide)];
            a.SavedPath = side.CurrentPath;
            side.CurrentPath = base + "\\docs";
            platform::CreateDirectory(side.CurrentPath);
            for (const auto& e : side.DirEntries) {
                if (!IsSet(e.Selected)) continue;
                platform::WriteWholeFile(side.CurrentPath + "\\" + e.Name, "member");
            }
            platform::SetFileAttributes(side.CurrentPath + "\\a.txt", platform::kAttrReadOnly);
        };
        FileOps().OnCopy = [this] {
            App& a = app;
            PathSeenByHandler = a.Sides[0].CurrentPath;
            MembersSeenByHandler = platform::PathExists(PathSeenByHandler + "\\a.txt") &&
                                   platform::PathExists(PathSeenByHandler + "\\c.txt");
            a.Sides[0].DirEntries[0].Selected = kFalse;  // the handler changes the selection
        };
    }

    int FoldersInTemp() const {
        int n = 0;
        for (const auto& e : fs::directory_iterator(Tmp.path() / "temp"))
            if (e.is_directory()) ++n;
        return n;
    }

    void ExpectOnlyOwnFilesRemain() const {
        EXPECT_TRUE(fs::exists(Tmp.path() / "temp" / "keep.txt"));
        EXPECT_TRUE(fs::exists(Tmp.path() / "temp" / "docs" / "other.txt"));
        EXPECT_TRUE(fs::exists(Tmp.path() / "temp"));
        EXPECT_EQ(FoldersInTemp(), 1);  // "docs" only
    }
};

TEST_F(Extraction, MembersAreExtractedIntoAFolderOfTheirOwnAndOnlyThatIsDeleted) {
    const std::string archivePath = app.Sides[0].CurrentPath;
    test::ChangeLog changes(app);
    app.Sides[0].TopLine = 1;
    ExecuteCommand(app, 6, 0);
    // The listing put back is announced, to be shown from its own top line.
    EXPECT_TRUE(changes.Has("Rows 0"));
    EXPECT_TRUE(changes.Starting("Rows 0 @").empty());
    EXPECT_EQ(app.Sides[0].TopLine, 1);

    ASSERT_EQ(Bases.size(), 1u);
    EXPECT_TRUE(PathWithinFolder(Bases[0], app.Opt.TempDir));
    EXPECT_NE(UpperCase(Bases[0]), UpperCase(app.Opt.TempDir));
    EXPECT_TRUE(MembersSeenByHandler);
    EXPECT_EQ(PathSeenByHandler, Bases[0] + "\\docs");
    EXPECT_FALSE(platform::PathExists(Bases[0]));
    ExpectOnlyOwnFilesRemain();

    // The listing as the handler left it, at its archive path again.
    EXPECT_EQ(app.Sides[0].CurrentPath, archivePath);
    EXPECT_EQ(app.Sides[0].PathShown, archivePath);
    EXPECT_TRUE(changes.Has("Path 0"));
    EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kFalse);
    EXPECT_EQ(app.Sides[0].DirEntries[2].Selected, kTrue);
    EXPECT_EQ(app.ArchiveMembersExtracted, kFalse);
}

// An extraction that gave a row the name its member was written as: the listing put back
// shows the member's own name again, whether or not the copies are kept.
TEST_F(Extraction, TheListingPutBackShowsTheMembersOwnNames) {
    const auto extract = Archives().OnExtractSelected;
    Archives().OnExtractSelected = [this, extract](const std::string& base) {
        extract(base);
        SetEntryName(app, 0, 2, "c_written.txt");
    };
    for (int16_t keep : {0, 1}) {
        SCOPED_TRACE(keep);
        app.Opt.KeepExtracted = keep;
        SetListing(0, {{"a.txt", true}, {"b.txt", false}, {"c.txt", true}});
        ExecuteCommand(app, 6, 0);
        EXPECT_EQ(app.Sides[0].DirEntries[2].Name, "c.txt");
    }
}

TEST_F(Extraction, AtTheArchiveRootTheTemporaryDirectoryIsLeftAsItWas) {
    app.ArchiveListings[0].ArchivePath.clear();
    Rows.Unbuilt(83);
    ExecuteCommand(app, 83, 0);  // a command not built yet: nothing runs, nothing is extracted
    EXPECT_TRUE(Bases.empty());
    Rows.Set(83, [](App&, int16_t) {});
    ExecuteCommand(app, 83, 0);
    ASSERT_EQ(Bases.size(), 1u);
    ExpectOnlyOwnFilesRemain();
}

TEST_F(Extraction, KeepExtractedLeavesTheCopies) {
    app.Opt.KeepExtracted = 1;
    ExecuteCommand(app, 6, 0);
    ASSERT_EQ(Bases.size(), 1u);
    EXPECT_TRUE(platform::PathExists(Bases[0] + "\\docs\\a.txt"));
    EXPECT_EQ(app.Sides[0].CurrentPath, TempPath + "\\left");
}

TEST_F(Extraction, CopiesShownOnTheOtherSideAreKept) {
    FileOps().OnCopy = [this] { app.Sides[1].CurrentPath = app.Sides[0].CurrentPath; };
    ExecuteCommand(app, 6, 0);
    ASSERT_EQ(Bases.size(), 1u);
    EXPECT_TRUE(platform::PathExists(Bases[0] + "\\docs\\c.txt"));
}

TEST_F(Extraction, DirectExtractGoesStraightToTheDestinationAndDeletesNothing) {
    app.Opt.DirectExtract = 1;
    ExecuteCommand(app, 6, 0);
    ASSERT_EQ(Bases.size(), 1u);
    EXPECT_EQ(Bases[0], TempPath + "\\right");
    EXPECT_TRUE(platform::PathExists(TempPath + "\\right\\docs\\a.txt"));
    EXPECT_TRUE(PathSeenByHandler.empty());  // "*!Copy" has nothing left to copy
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"docs"}));  // the destination was read again
    EXPECT_EQ(app.Sides[0].CurrentPath, TempPath + "\\left");
    EXPECT_EQ(app.ExtractToDestination, kTrue);
}

TEST_F(Extraction, OnlyCommandsThatNeedRealFilesExtract) {
    Rows.Set(34, RecordRow("hunt"));
    Rows.Set(8, RecordRow("delete"));
    Rows.Set(255, RecordRow("external"));
    ExecuteCommand(app, 34, 0);  // runs on the listing itself
    ExecuteCommand(app, 8, 0);   // refuses archive views
    app.Opt.Buttons.resize(10);
    app.ExecBank = 1;
    app.Opt.Buttons[4][1].Flags = 0x2000;  // "Delay extract"
    ExecuteCommand(app, 255, 4);
    EXPECT_TRUE(Bases.empty());
    app.ExecBank = 0;
    ExecuteCommand(app, 255, 4);
    EXPECT_EQ(Bases.size(), 1u);
    EXPECT_EQ(Calls, (std::vector<std::string>{"hunt", "external", "external"}));
    EXPECT_NEAR(Now - 36000, 0.5, 0.02);  // the pause while the batch may still hold the files
    ExpectOnlyOwnFilesRemain();
}

TEST_F(Extraction, ImageListingsCopyAndCompareFromTheImageItself) {
    app.ArchiveListings[0].ArchiveType = "ISO";
    std::vector<std::string> ops;
    Archives().OnCollectImageSelection = [&](const std::string& path, bool space) {
        ops.push_back("collect " + path + (space ? " space" : ""));
    };
    // The operation leaves a file in the destination, which is read again afterwards.
    FileOps().OnRunOperation = [&](const FileOperation& op) {
        ops.push_back(op.CopyCommand);
        Tmp.write("right/" + op.CopyCommand + ".txt", "x");
    };
    FileOps().OnShowOperationErrors = [&](OperationOutcome&) { ops.push_back("report"); };
    ExecuteCommand(app, 6, 0);
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"ISOCopy.txt"}));
    ExecuteCommand(app, 4, 0);
    EXPECT_EQ(Shown(1), (std::vector<std::string>{"ISOCompare.txt", "ISOCopy.txt"}));
    EXPECT_TRUE(Bases.empty());
    const std::string dest = TempPath + "\\right";
    EXPECT_EQ(ops, (std::vector<std::string>{"collect " + dest + " space", "ISOCopy", "report",
                                             "collect " + dest, "ISOCompare", "report"}));
    for (const auto& e : app.Sides[0].DirEntries) EXPECT_EQ(e.Selected, kFalse);
}

// An extraction that does not happen (still to come, or failed) runs no handler: a copy out
// of the archive creates nothing at the target and reports no finished operation.
TEST_F(Extraction, AnExtractionThatFailsRunsNoHandler) {
    struct Case {
        const char* what;
        std::function<void()> install;
        std::string status;
    };
    // Every archive type has its extraction now; a failing one stands for all that stop.
    const std::vector<Case> cases = {
        {"the extraction failed",
         [this] {
             Archives().OnExtractSelected = nullptr;
             Archives().ExtractionWorks = false;
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host.Status.clear();
        c.install();
        for (int16_t direct : {0, 1}) {
            app.Opt.DirectExtract = direct;
            ExecuteCommand(app, 6, 0);
            EXPECT_TRUE(PathSeenByHandler.empty());
            EXPECT_EQ(app.Sides[0].CurrentPath, TempPath + "\\left");
            EXPECT_EQ(app.ExtractToDestination, kFalse);
            EXPECT_TRUE(fs::is_empty(Tmp.path() / "right"));
            ExpectOnlyOwnFilesRemain();
        }
        if (!c.status.empty()) {
            ASSERT_FALSE(Host.Status.empty());
            EXPECT_EQ(Host.Status.back(), c.status);
        }
    }
}

TEST_F(Extraction, AnInnerCommandThatExtractsNothingLeavesTheOuterCopiesToTheOuterCommand) {
    bool membersThereAfterInner = false;
    Rows.Unbuilt(83);
    Rows.Set(255, [&](App& a, int16_t) {
        a.CommandBusy = kFalse;
        ExecuteInternalCommand(a, "*!ASCIIFileFilter");  // not built here: extracts nothing
        a.CommandBusy = kTrue;
        membersThereAfterInner = platform::PathExists(Bases.at(0) + "\\docs\\c.txt");
    });
    ExecuteCommand(app, 255, 0);
    ASSERT_EQ(Bases.size(), 1u);
    EXPECT_TRUE(membersThereAfterInner);
    EXPECT_FALSE(platform::PathExists(Bases[0]));
    EXPECT_EQ(app.Sides[0].CurrentPath, TempPath + "\\left");
    EXPECT_EQ(app.ArchiveMembersExtracted, kFalse);
    ExpectOnlyOwnFilesRemain();
}

TEST_F(Extraction, FileTypeActionWorksOnTheOpenedMemberAlone) {
    std::vector<std::string> selectedWhenRun;
    Rows.Set(666, [&](App& a, int16_t) {
        for (const auto& e : a.Sides[0].DirEntries)
            if (IsSet(e.Selected)) selectedWhenRun.push_back(e.Name);
        EXPECT_EQ(a.BatchMode, kFalse);
    });
    Selection().OnReselect = [this] {
        for (auto& e : app.Sides[0].DirEntries)
            for (const auto& n : app.ReselectNames)
                if (e.Name == n) e.Selected = kTrue;
    };
    app.OpenedEntry = 1;
    ExecuteCommand(app, 666, 0);
    EXPECT_EQ(selectedWhenRun, (std::vector<std::string>{"b.txt"}));
    ASSERT_EQ(Bases.size(), 1u);
    EXPECT_FALSE(platform::PathExists(Bases[0]));
    // The user's selection is back, without the opened member.
    EXPECT_EQ(app.Sides[0].DirEntries[0].Selected, kTrue);
    EXPECT_EQ(app.Sides[0].DirEntries[1].Selected, kFalse);
    EXPECT_EQ(app.Sides[0].DirEntries[2].Selected, kTrue);
    EXPECT_EQ(app.BatchMode, kFalse);
}

// A file-type action that opened an extracted member as an archive leaves its copy: the view
// reads its members from it. The nesting level it was opened on takes that copy as its own,
// and a copy no view uses any more goes with the next command.
TEST_F(Extraction, AnInnerArchiveOpenedFromTheListingKeepsItsCopyWhileShown) {
    Tmp.write("temp/docs/b.txt", "someone else's");
    app.NestedArchives[0].push_back({app.ArchiveListings[0].ArchiveFile, "docs", TempPath + "\\temp\\docs\\b.txt"});
    Rows.Set(666, [&](App& a, int16_t) {
        // As opening an archive does: the view of the copy, shown at the side's path.
        a.ArchiveListings[0].ArchiveFile = a.Sides[0].CurrentPath + "\\b.txt";
        a.Sides[0].CurrentPath = a.SavedPath;
        a.ArchiveMembersExtracted = kFalse;
    });
    // The nesting stack takes what the dispatcher hands it.
    Archives().OnNestingStack = [this](int side, int operation, const std::string& path) {
        if (operation == 2) app.NestedArchives[static_cast<size_t>(side)].back().ExtractedPath = path;
    };
    app.OpenedEntry = 1;
    ExecuteCommand(app, 666, 0);
    ASSERT_EQ(Bases.size(), 1u);
    const std::string copy = Bases[0] + "\\docs\\b.txt";
    EXPECT_TRUE(platform::PathExists(copy));
    EXPECT_EQ(app.NestedArchives[0].back().ExtractedPath, copy);

    // Still shown: a later command leaves it.
    Rows.Set(83, [](App&, int16_t) {});
    ExecuteCommand(app, 83, 0);
    EXPECT_TRUE(platform::PathExists(copy));

    // The view left (the nesting level gone with it): the next command takes the copy away,
    // and the temporary directory's own file of that name stays.
    app.NestedArchives[0].clear();
    app.Sides[0].DirType = kDirTypeDirectory;
    ExecuteCommand(app, 83, 0);
    EXPECT_FALSE(platform::PathExists(Bases[0]));
    EXPECT_TRUE(fs::exists(Tmp.path() / "temp" / "docs" / "b.txt"));
}

TEST(ExtractionFolder, FoldersAreNewAndDeletionStaysInside) {
    TempDir tmp;
    const std::string temp = *platform::FromHostPath(tmp.str());
    tmp.write("ZRVX1/old.txt", "someone else's");
    const std::string a = MakeExtractionFolder(temp);
    const std::string b = MakeExtractionFolder(temp);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(UpperCase(a), UpperCase(temp + "\\ZRVX1"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(MakeExtractionFolder("").empty());

    tmp.write(fs::path(*platform::ToHostPath(a)).filename().string() + "/sub/deep.txt", "x");
    EXPECT_TRUE(DeleteExtractionFolder(a + "\\"));
    EXPECT_FALSE(platform::PathExists(a));
    EXPECT_TRUE(platform::PathExists(b));
    EXPECT_TRUE(fs::exists(tmp.path() / "ZRVX1" / "old.txt"));
    EXPECT_FALSE(DeleteExtractionFolder(""));
    EXPECT_FALSE(DeleteExtractionFolder("C:\\"));
}

TEST(ExtractionFolder, LinksInsideAreRemovedWithoutTouchingTheirTargets) {
    TempDir tmp;
    const std::string temp = *platform::FromHostPath(tmp.str());
    tmp.write("outside/precious.txt", "p");
    const std::string folder = MakeExtractionFolder(temp);
    ASSERT_FALSE(folder.empty());
    const fs::path host = *platform::ToHostPath(folder);
    fs::create_directory_symlink(tmp.path() / "outside", host / "dirlink");
    fs::create_symlink(tmp.path() / "outside" / "precious.txt", host / "filelink");
    EXPECT_TRUE(DeleteExtractionFolder(folder));
    EXPECT_FALSE(fs::exists(host));
    EXPECT_TRUE(fs::exists(tmp.path() / "outside" / "precious.txt"));
}

TEST(ExtractionFolder, DeletionChangesNothingBehindALink) {
    TempDir tmp;
    const std::string temp = *platform::FromHostPath(tmp.str());
    const fs::path locked = tmp.write("outside/locked.txt", "keep");
    tmp.write("outside/dir/inner.txt", "inner");
    fs::permissions(locked, fs::perms(0444));
    const bool xattrs = ::setxattr(locked.c_str(), "user.DOSATTRIB", "0x21", 4, 0) == 0;
    const std::string folder = MakeExtractionFolder(temp);
    ASSERT_FALSE(folder.empty());
    const fs::path host = *platform::ToHostPath(folder);
    tmp.write(fs::path(host).filename().string() + "/own/readonly.txt", "x");
    fs::permissions(host / "own" / "readonly.txt", fs::perms(0444));
    fs::create_symlink(locked, host / "filelink");
    fs::create_symlink(locked, host / "own" / "deeplink");
    fs::create_directory_symlink(tmp.path() / "outside" / "dir", host / "dirlink");
    // Its write right goes last: only root may add a link to a folder without it.
    fs::permissions(host / "own", fs::perms(0555));

    EXPECT_TRUE(DeleteExtractionFolder(folder));
    EXPECT_FALSE(fs::exists(fs::symlink_status(host)));
    EXPECT_EQ(fs::status(locked).permissions(), fs::perms(0444));
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(locked.c_str(), "user.DOSATTRIB", value, sizeof value), 4);
        EXPECT_STREQ(value, "0x21");
    }
    EXPECT_EQ(platform::ReadWholeFile(*platform::FromHostPath(locked.string())).value_or(""), "keep");
    EXPECT_TRUE(fs::exists(tmp.path() / "outside" / "dir" / "inner.txt"));
}

TEST(ExtractionFolder, PathWithinFolder) {
    EXPECT_TRUE(PathWithinFolder("C:\\Temp\\X1", "C:\\temp\\x1"));
    EXPECT_TRUE(PathWithinFolder("C:\\Temp\\X1\\docs", "C:\\Temp\\X1\\"));
    EXPECT_FALSE(PathWithinFolder("C:\\Temp\\X10", "C:\\Temp\\X1"));
    EXPECT_FALSE(PathWithinFolder("C:\\Temp", "C:\\Temp\\X1"));
    EXPECT_FALSE(PathWithinFolder("C:\\Temp", ""));
}

// The viewer of a member looks at the extracted copy, which lasts until the viewer has
// ended; with the copies kept it is started without waiting.
TEST_F(Extraction, TheHexViewerOfAMemberIsWaitedForBeforeTheCopyGoes) {
    std::vector<std::string> runs;
    bool copyThereWhileViewed = false;
    auto& runner = Install<ScriptedExternalCommands>(app.ExternalCommands, app).On;
    runner.RunAndWait = [&](std::string& command, int16_t) {
        runs.push_back("wait " + command);
        copyThereWhileViewed = platform::PathExists(Bases.at(0) + "\\docs\\a.txt");
    };
    runner.RunProgram = [&](std::string_view command, int16_t) {
        runs.push_back("start " + std::string(command));
        return int16_t{0};
    };
    app.Opt.CommandPaths[3] = "hexviewer";
    ExecuteCommand(app, 14, 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], "wait hexviewer '" + *platform::ToHostPath(Bases.at(0) + "\\docs\\a.txt") + "'");
    EXPECT_TRUE(copyThereWhileViewed);
    EXPECT_FALSE(platform::PathExists(Bases[0]));

    app.Opt.KeepExtracted = 1;
    SetListing(0, {{"a.txt", true}});
    ExecuteCommand(app, 14, 0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[1].starts_with("start hexviewer '"));
}

}  // namespace
}  // namespace zarvik::test

#pragma once
// The side the listing tests read archives into: a drive over a temporary directory with a
// small tree for the archivers to pack, the status line's texts kept, and the external
// commands that run the lister programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "archives/read_archive.h"
#include "commands/batch_files.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/child_processes.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "support/scoped_env.h"

namespace zarvik::test {

using Listing = std::vector<std::pair<std::string, double>>;

// An archive that an archiver makes of the tree, and the members it lists.
struct ArchiverCase {
    const char* program;
    const char* command;
    const char* file;
    const char* type;
    Listing expected;
};

class ArchiveListingTest : public ::testing::Test {
protected:
    ArchiveListingTest() {
        platform::SetDriveMap("T=" + dir.str());
        SetDefaultTexts(app);
        app.Sides[0].CurrentPath = "T:\\";
        app.Opt.TempDir = "T:\\tmp";
        app.Opt.DOSDelay = 10;
        dir.mkdir("tmp");
        dir.mkdir("src/d/sub");
        dir.write("src/d/a.txt", "hello\n");
        dir.write("src/d/sub/b.bin", std::string(5000, 'b'));
        Install<ScriptedMainView>(app.Main, app).On.SetStatusText = [this](std::string_view t) {
            status.emplace_back(t);
        };
        app.ExternalCommands = std::make_unique<ExternalCommandsProvider>(app);
    }
    ~ArchiveListingTest() override { platform::SetDriveMap(""); }

    // Makes an archive in the directory with a command run in its src folder.
    bool Make(const std::string& command) { return Shell("cd '" + dir.str() + "/src' && " + command + " >/dev/null 2>&1"); }

    Listing Listed() const {
        Listing out;
        for (int i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
            out.emplace_back(e.Name, Int64ToDouble(e.SizeLow, e.SizeHigh));
        }
        return out;
    }

    // Each archive made by its archiver, where that archiver is installed, lists as expected
    // (in any order), with the signature check on.
    void ExpectArchiversListed(std::span<const ArchiverCase> cases) {
        app.Opt.ArchiveAutoCheck = 1;
        for (const ArchiverCase& c : cases) {
            SCOPED_TRACE(c.file);
            if (!platform::FindProgram(c.program) || !Make(c.command)) {
                std::cout << c.program << " is not installed: " << c.file << " not tested\n";
                continue;
            }
            std::string name = c.file;
            ReadArchive(app, name);
            EXPECT_EQ(app.ArchiveListings[0].ArchiveType, c.type);
            EXPECT_EQ(app.Sides[0].DirType, kDirTypeArchive);
            auto listed = Listed();
            std::sort(listed.begin(), listed.end());
            auto expected = c.expected;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected);
            // Batches, their markers and list files go when the listing is done.
            const std::filesystem::path temp = dir.path() / "tmp";
            WaitInFolder(temp, [&] { return std::filesystem::is_empty(temp); });
            for (const auto& left : std::filesystem::directory_iterator(temp)) ADD_FAILURE() << "left: " << left.path();
        }
    }

    TempDir dir;
    test::TestApp app;
    std::vector<std::string> status;
};

}  // namespace zarvik::test

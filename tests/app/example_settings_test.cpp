// The example settings file the README starts the program with (docs/screenshot/Zarvik.cfg),
// read in full by the program started headless: it loads without a complaint, both sides start
// in directories every machine has, each button runs a program that a machine set up by the
// README's commands has, and its "Pack ZIP" packs the source folder with names relative to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "archives/archive_view.h"
#include "archives/read_archive.h"
#include "commands/dispatcher.h"
#include "commands/program_commands.h"
#include "dirwindows/form_select.h"
#include "dirwindows/read_directory.h"
#include "mainwindow/form_main.h"
#include "platform/environment.h"
#include "platform/filesystem.h"
#include "platform/process.h"
#include "shared/button_def.h"
#include "shared/command_row.h"
#include "shared/form_multi.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik {
namespace {

namespace fs = std::filesystem;

const fs::path kRepository = fs::path(ZARVIK_SOURCE_DIR).parent_path();

// What a button may start, and the Debian package it comes from; "essential" for what every
// Debian system has. A program the example starts that is missing here fails the test: look up
// its package and make sure scripts/setup.sh installs it.
const std::map<std::string, std::string> kPackageOf = {
    {"zip", "zip"}, {"unzip", "unzip"}, {"7z", "p7zip-full"}, {"xdg-open", "xdg-utils"},
    {"x-terminal-emulator", "xterm"},
    {"tar", "essential"}, {"echo", "essential"}, {"cd", "essential"},
};

// Internal commands that start an outside program: the slot of the program paths they take it
// from; an empty slot opens the file with the desktop's opener.
const std::map<int16_t, int> kProgramSlotOf = {{11, 1}, {12, 0}, {13, 0}, {14, 3}, {15, 2}};
// Internal commands whose program no set-up of the README installs: a virus scanner, a
// terminal for the typed command line.
const std::set<int16_t> kNeedsMore = {17, 73};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The packages scripts/setup.sh installs when they are missing.
std::set<std::string> SetUpPackages() {
    const std::string script = ReadText(kRepository / "scripts" / "setup.sh");
    const auto start = script.find("PACKAGES=(");
    const auto end = script.find(')', start);
    std::set<std::string> packages;
    if (start == std::string::npos || end == std::string::npos) return packages;
    std::istringstream words(script.substr(start + 10, end - start - 10));
    for (std::string w; words >> w;) packages.insert(w);
    return packages;
}

// The names a ZIP file's central directory holds.
std::vector<std::string> ZipMemberNames(const std::string& zip) {
    std::vector<std::string> names;
    auto little = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(zip[at])) |
               static_cast<size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos && at + 46 <= zip.size();
         at = zip.find("PK\x01\x02", at + 4)) {
        const size_t length = little(at + 28);
        if (at + 46 + length <= zip.size()) names.push_back(zip.substr(at + 46, length));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ExampleSettings : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("prog");
        dir.mkdir("home");
        dir.mkdir("temp");
        dir.mkdir("start");
        // Started from a directory of the test's own, as the run command starts it from the
        // repository: the program goes into its own directory once started.
        std::error_code ignored;
        startedFrom = fs::current_path(ignored);
        fs::current_path(dir.path() / "start");
        platform::SetProgramDirectory(*platform::FromHostPath((dir.path() / "prog").string()));
        platform::SetDriveMap("");  // the built-in map: C: is /, H: is the home directory
        ws.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            messages.push_back(r.Prompt);
            return ui::mb::OK;
        });
        app.CommandLine = (kRepository / "docs" / "screenshot" / "Zarvik.cfg").string();
        app.Form.Show();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::current_path(startedFrom, ignored);
        platform::SetDriveMap("");
        platform::SetProgramDirectory("");
    }

    test::TempDir dir;
    fs::path startedFrom;
    test::ScopedEnv home{"HOME", dir.str() + "/home"};
    test::ScopedEnv registry{"ZARVIK_REGISTRY", dir.str() + "/no-registry.txt"};
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    std::vector<std::string> messages;
};

TEST_F(ExampleSettings, ItLoadsAndBothSidesStartInDirectoriesThatExist) {
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(app.Opt.ButtonCount, 12);
    // "CURRENT" is where the program was started (the repository, for the run command), the
    // right side the home directory.
    EXPECT_EQ(app.Sides[0].CurrentPath, *platform::FromHostPath((dir.path() / "start").string()));
    EXPECT_EQ(app.Sides[1].CurrentPath, "H:\\");
    for (const SideState& s : app.Sides) {
        EXPECT_EQ(s.DirType, kDirTypeDirectory);
        EXPECT_TRUE(platform::IsDirectory(s.CurrentPath)) << s.CurrentPath;
    }
}

TEST_F(ExampleSettings, EveryButtonRunsAProgramTheSetUpInstalls) {
    const std::set<std::string> packages = SetUpPackages();
    ASSERT_TRUE(packages.contains("xdg-utils"));
    auto check = [&](const std::string& program, const std::string& where) {
        const auto known = kPackageOf.find(program);
        if (known == kPackageOf.end()) {
            ADD_FAILURE() << where << " starts " << program << ", whose package is not known here";
            return;
        }
        EXPECT_TRUE(known->second == "essential" || packages.contains(known->second))
            << where << " starts " << program << " from " << known->second << ", which scripts/setup.sh leaves out";
    };
    const auto count = static_cast<size_t>(app.Opt.ButtonCount) + 1;
    for (size_t b = 0; b < std::min(count, app.Opt.Buttons.size()); ++b) {
        for (size_t layer = 0; layer < 2; ++layer) {
            const ButtonDef& button = app.Opt.Buttons[b][layer];
            const std::string where = "button " + std::to_string(b) + " \"" + button.Caption + "\"";
            EXPECT_FALSE(kNeedsMore.contains(button.Command)) << where;
            if (const auto slot = kProgramSlotOf.find(button.Command); slot != kProgramSlotOf.end()) {
                // As the command takes it: a configured program, else the desktop's opener.
                const std::string program = HostProgram(app, app.Opt.CommandPaths[static_cast<size_t>(slot->second)]);
                check(program.empty() ? "xdg-open" : program.substr(0, program.find(' ')), where);
            }
            if (button.Command != kExternalCommandCode) continue;
            for (const std::string& line : button.Lines) {
                if (line.empty() || line.starts_with("*!")) continue;
                check(line.substr(0, line.find(' ')), where);
            }
        }
    }
    // A file type's action that is a program, not an internal command, a button or a marker.
    for (int t = 0; t < app.Opt.FileTypeCount; ++t) {
        for (const std::string& action : app.Opt.FileTypes[static_cast<size_t>(t)].Actions) {
            if (action.empty() || action.starts_with("*!") || action.starts_with('#') || action.starts_with('<'))
                continue;
            check(action.substr(0, action.find(' ')), "file type " + app.Opt.FileTypes[static_cast<size_t>(t)].Caption);
        }
    }
}

// The "Select" button does what docs/EXAMPLE_SETTINGS.md says. Its left click shows six
// buttons, each clicked here: All, None and Toggle work on every entry; Select takes a line of
// patterns (names with "!" to leave some out, sizes against a number or the entry of the same
// name in the destination, "=" the destination's selection); Select missing selects what the
// destination lacks; Cancel changes nothing. Its right click selects every entry, folders
// included, and asks nothing.
TEST_F(ExampleSettings, SelectDoesWhatThePageSays) {
    size_t select = 0;
    for (size_t b = 0; b < app.Opt.Buttons.size(); ++b)
        if (app.Opt.Buttons[b][0].Caption == "Select") select = b;
    ASSERT_GT(select, 0u);
    dir.write("home/source/big.txt", std::string(2000, 'b'));
    dir.write("home/source/small.txt", "s");
    dir.write("home/source/old.txt", "o");
    dir.write("home/source/notes", "n");
    dir.mkdir("home/source/folder");
    dir.write("home/destination/small.txt", "");
    dir.write("home/destination/notes", "n");
    const std::vector<std::string> every = {"big.txt", "folder", "notes", "old.txt", "small.txt"};
    struct Case {
        int Layer;          // 0 the left mouse button, 1 the right
        std::string Click;  // the button of the window clicked
        std::string Pattern;
        std::vector<std::string> Before, After;  // selected in the source; in the destination, "notes"
    };
    const Case cases[] = {
        {0, "CommandAll", "", {}, every},
        {0, "CommandNone", "", every, {}},
        {0, "CommandToggle", "", {"big.txt", "folder"}, {"notes", "old.txt", "small.txt"}},
        {0, "CommandSelect", "*.txt !old*", {}, {"big.txt", "small.txt"}},
        {0, "CommandSelect", ">1000", {}, {"big.txt"}},
        {0, "CommandSelect", ">+0", {}, {"small.txt"}},
        {0, "CommandSelect", "=", {}, {"notes"}},
        {0, "CommandMissing", "", {}, {"big.txt", "folder", "old.txt"}},
        {0, "CommandCancel", "", {"old.txt"}, {"old.txt"}},
        {1, "", "", {}, every},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Click + " " + c.Pattern);
        std::vector<std::string> captions, asked;
        ws.OnModal("FormSelect", [&](ui::Form& f) {
            auto& window = static_cast<FormSelect&>(f);
            if (!window.Visible()) return;  // it did its work and closed
            for (ui::CommandButton* b : {&window.CommandAll, &window.CommandNone, &window.CommandToggle,
                                         &window.CommandSelect, &window.CommandMissing, &window.CommandCancel}) {
                captions.push_back(b->Caption());
                if (b->Name() == c.Click) b->UserClick();
            }
        });
        ws.OnModal("FormMulti", [&](ui::Form& f) {
            auto& multi = static_cast<FormMulti&>(f);
            asked.push_back(multi.Caption());
            multi.TextMulti.SetText(c.Pattern);
            multi.CommandMulti[kButtonOk].UserClick();
        });
        app.ActiveSide = 1;
        app.Sides[1].CurrentPath = app.Sides[1].PathShown = "H:\\destination";
        ReadDirectory(app, "H:\\destination");
        for (DirEntry& e : app.Sides[1].DirEntries) e.Selected = e.Name == "notes" ? kTrue : kFalse;
        app.ActiveSide = 0;
        app.Sides[0].CurrentPath = app.Sides[0].PathShown = "H:\\source";
        ReadDirectory(app, "H:\\source");
        for (DirEntry& e : app.Sides[0].DirEntries)
            e.Selected = std::find(c.Before.begin(), c.Before.end(), e.Name) != c.Before.end() ? kTrue : kFalse;
        ExecuteCommand(app, app.Opt.Buttons[select][static_cast<size_t>(c.Layer)].Command, static_cast<int16_t>(select));
        std::vector<std::string> selected;
        for (const DirEntry& e : app.Sides[0].DirEntries)
            if (IsSet(e.Selected)) selected.push_back(e.Name);
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.After);
        if (c.Layer == 1) {
            EXPECT_TRUE(captions.empty());
            EXPECT_TRUE(asked.empty());
        } else {
            EXPECT_EQ(captions,
                      (std::vector<std::string>{"&All", "&None", "&Toggle", "&Select", "Select &missing", "&Cancel"}));
            EXPECT_EQ(asked, c.Click == "CommandSelect" ? std::vector<std::string>{"Pattern selection"}
                                                        : std::vector<std::string>{});
        }
    }
}

// The source folder goes into the archive under names relative to it, not under the host path
// that leads to it.
TEST_F(ExampleSettings, PackZipKeepsTheNamesBelowThePackedFolder) {
    if (!platform::FindProgram("zip")) GTEST_SKIP() << "zip is not installed";
    size_t pack = 0;
    for (size_t b = 0; b < app.Opt.Buttons.size(); ++b)
        if (app.Opt.Buttons[b][0].Caption == "Pack ZIP") pack = b;
    ASSERT_GT(pack, 0u);
    dir.write("home/folder/a.txt", "a");
    dir.write("home/folder/sub/b.txt", "b");
    dir.mkdir("home/out");
    app.Opt.TempDir = *platform::FromHostPath(dir.str() + "/temp");
    app.Opt.DOSDelay = 20;
    app.Opt.WINDelay = 20;
    app.Sides[0].CurrentPath = app.Sides[0].PathShown = "H:\\folder";
    app.Sides[1].CurrentPath = app.Sides[1].PathShown = "H:\\out";
    app.ActiveSide = 0;
    ExecuteCommand(app, kExternalCommandCode, static_cast<int16_t>(pack));
    const std::string zip = ReadText(dir.path() / "home" / "out" / "pack.zip");
    ASSERT_FALSE(zip.empty()) << "no pack.zip";
    EXPECT_EQ(ZipMemberNames(zip), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
}

// A file copied onto a ZIP or a 7z archive shown on the other side goes into it, with the
// programs scripts/setup.sh installs and nothing else on the search path.
TEST_F(ExampleSettings, CopyAddsToAZipAndA7zShownOnTheOtherSide) {
    const std::set<std::string> packages = SetUpPackages();
    EXPECT_TRUE(packages.contains("zip"));
    EXPECT_TRUE(packages.contains("p7zip-full"));
    struct Case {
        const char* Program;
        const char* Archive;
        const char* Make;  // makes the archive with old.txt in it
        const char* List;  // lists it, with the program's own switches
    };
    const Case cases[] = {
        {"zip", "pack.zip", " -q pack.zip old.txt", " -sf"},
        {"7z", "pack.7z", " a -bd pack.7z old.txt", " l -ba"},
    };
    // Only these programs are found, linked from where the machine has them.
    std::map<std::string, std::string> found;
    dir.mkdir("bin");
    for (const char* program : {"zip", "7z", "rm", "setfattr"}) {
        if (const auto at = platform::FindProgram(program)) {
            found[program] = *at;
            fs::create_symlink(*at, dir.path() / "bin" / program);
        }
    }
    test::ScopedEnv path{"PATH", dir.str() + "/bin"};
    app.Opt.TempDir = *platform::FromHostPath(dir.str() + "/temp");
    app.Opt.DOSDelay = 20;
    app.Opt.WINDelay = 20;
    // The requester adds as it opens, and closes.
    ws.OnModal("FormArchive", [](ui::Form&) {});
    dir.write("home/folder/new.txt", "new\n");
    dir.write("home/out/old.txt", "old\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Archive);
        if (!found.contains(c.Program)) {
            std::cout << c.Program << " is not installed: copying into " << c.Archive << " not tested\n";
            continue;
        }
        const fs::path out = dir.path() / "home" / "out";
        ASSERT_TRUE(test::Shell("cd '" + out.string() + "' && '" + found[c.Program] + "'" + c.Make + " >/dev/null"));
        // The archive opened on the right, the file selected on the left.
        app.ActiveSide = 1;
        app.Sides[1].CurrentPath = "H:\\out";
        ReadDirectory(app, "H:\\out");
        std::string file = c.Archive;
        ReadArchive(app, file);
        SetArchiveFile(app, 1, std::string("H:\\out\\") + c.Archive);
        DisplayArchiveInWindow(app, "");
        ASSERT_EQ(app.Sides[1].DirType, kDirTypeArchive);
        app.ActiveSide = 0;
        ReadDirectory(app, "H:\\folder");
        for (DirEntry& e : app.Sides[0].DirEntries) e.Selected = e.Name == "new.txt" ? kTrue : kFalse;
        messages.clear();
        ExecuteCommand(app, 6, 0);  // "*!Copy"
        EXPECT_TRUE(messages.empty()) << messages.front();
        const fs::path listing = dir.path() / "listing.txt";
        ASSERT_TRUE(test::Shell("'" + found[c.Program] + "'" + c.List + " '" + (out / c.Archive).string() + "' > '" +
                                listing.string() + "' 2>&1"));
        const std::string listed = ReadText(listing);
        EXPECT_NE(listed.find("new.txt"), std::string::npos) << listed;
        EXPECT_NE(listed.find("old.txt"), std::string::npos) << listed;
    }
}

}  // namespace
}  // namespace zarvik

#pragma once
// A small directory tree on disk, an App with both sides reading it, and what the listings
// announced, what was shown in the output list and asked of other pieces recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dirwindows/buffer_ring.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/navigation.h"
#include "dirwindows/read_directory.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/debuglog.h"
#include "shared/language.h"
#include "shared/paths.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik::test {

class NavigationTest : public ::testing::Test {
protected:
    NavigationTest() {
        // root: a\ (a1.txt, a2.txt, b\ (b1.txt)), c\ (c1.txt), x.txt
        tree.write("root/a/a1.txt", "1");
        tree.write("root/a/a2.txt", "22");
        tree.write("root/a/b/b1.txt", "333");
        tree.write("root/c/c1.txt", "4444");
        tree.write("root/x.txt", "55555");
        tree.mkdir("log");
        root = Program(tree.path() / "root");

        SetDefaultTexts(app);
        InitListings(app);
        app.Opt.TempDir = Program(tree.path() / "log");
        app.Opt.TestMode = 1;
        ws.AnswerMessageBoxes(ui::mb::OK);
        app.ListWidthChars = 40;
        mainControls.OnSideCopy = [this] { ++sideCopies; };
        InitDirectoryBuffers(app);
    }

    static std::string Program(const std::filesystem::path& host) {
        auto p = platform::FromHostPath(host.string());
        EXPECT_TRUE(p.has_value()) << host;
        return p.value_or("");
    }
    std::string Path(const std::string& relative) const { return relative.empty() ? root : JoinPath(root, relative); }

    SideState& Side(int side = -1) { return app.Sides[static_cast<size_t>(side < 0 ? app.ActiveSide : side)]; }

    // Names the side shows, in listing order.
    std::vector<std::string> Shown(int side = -1) {
        const SideState& s = Side(side);
        std::vector<std::string> names;
        if (IsSet(s.SideEmpty)) return names;
        for (int32_t i = 0; i <= s.LastEntry; ++i) names.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    }

    // Opening a directory row: the listing is stored, then the directory read.
    void Enter(const std::string& name) {
        StoreDirBuffer(app);
        Side().CurrentPath = JoinPath(Side().CurrentPath, name);
        ReadDirectory(app, Side().CurrentPath);
    }

    int32_t IndexOf(const std::string& name, int side = -1) {
        const SideState& s = Side(side);
        for (int32_t i = 0; i <= s.LastEntry; ++i) {
            if (s.DirEntries[static_cast<size_t>(i)].Name == name) return i;
        }
        return -1;
    }

    // The lines of the debug log written since the last call.
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        const auto file = tree.path() / "log" / "Zarvik_Debug.log";
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        in.close();
        std::filesystem::remove(file);
        return lines;
    }

    // Whether the log since the last call shows the disk read, or the ring, for the path.
    bool ReadFromDisk() {
        for (const auto& line : TakeLog()) {
            if (line.starts_with("Reading Directory ")) return true;
        }
        return false;
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : ws.MessageBoxes()) texts.push_back(m.Prompt);
        return texts;
    }

    TempDir tree;
    std::string root;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    // Where a side was to be shown from, each time its rows were announced with a top line
    // ("Rows 0 @5", "TopLine 0 @5"): a new listing, rows changed in place, a kept position.
    std::vector<int32_t> ShownFrom() const {
        std::vector<int32_t> tops;
        for (const std::string& line : changes.Lines) {
            const size_t at = line.find(" @");
            if (at != std::string::npos && (line.starts_with("Rows") || line.starts_with("TopLine")))
                tops.push_back(std::stoi(line.substr(at + 2)));
        }
        return tops;
    }

    FakeMainView& view = Install<FakeMainView>(app.Main, app);
    FakeMainControls& mainControls = Install<FakeMainControls>(app, app.MainControls);
    bool& filterTicked = app.Switches.Filter;
    int sideCopies = 0;
    ChangeLog changes{app};
    std::vector<std::string>& outputList = view.OutputList;
};

}  // namespace zarvik::test

#pragma once
// A fresh App with the command rows and the English texts, a main window that records what
// it was asked to show, and both sides showing a small listing. Providers are stand-ins
// until a test asks for a fake one.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "commands/button_argument.h"
#include "commands/command_host.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "app/wiring.h"
#include "shared/language.h"
#include "shared/strings.h"
#include "support/command_rows.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"

namespace zarvik::test {

class FakeCommandHost : public CommandHost {
public:
    std::vector<std::string> Status;
    std::vector<std::string> Messages;
    bool ListVisible = false;
    std::array<std::string, 2> PathBox;
    std::array<ScrollBarState, 2> VScroll{}, HScroll{};
    std::vector<std::pair<int, int32_t>> VScrollSets, HScrollSets;
    MainWindowState State = MainWindowState::Normal;
    std::vector<MainWindowState> StateChanges;
    bool LogWindowVisible = false;
    int DriveWindowShown = 0;
    int KeptInBack = 0;
    std::vector<int> Pauses;

    void SetStatusText(const std::string& text) override { Status.push_back(text); }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    bool OutputListVisible() const override { return ListVisible; }
    void HideOutputList() override { ListVisible = false; }
    std::string PathBoxText(int side) const override { return PathBox[static_cast<size_t>(side)]; }
    void SetPathBoxText(int side, const std::string& text) override { PathBox[static_cast<size_t>(side)] = text; }
    ScrollBarState VerticalScroll(int side) const override { return VScroll[static_cast<size_t>(side)]; }
    void SetVerticalScrollValue(int side, int32_t value) override {
        VScroll[static_cast<size_t>(side)].Value = value;
        VScrollSets.emplace_back(side, value);
    }
    ScrollBarState HorizontalScroll(int side) const override { return HScroll[static_cast<size_t>(side)]; }
    void SetHorizontalScrollValue(int side, int32_t value) override {
        HScroll[static_cast<size_t>(side)].Value = value;
        HScrollSets.emplace_back(side, value);
    }
    MainWindowState WindowState() const override { return State; }
    void SetWindowState(MainWindowState state) override {
        State = state;
        StateChanges.push_back(state);
    }
    void KeepWindowInBack() override { ++KeptInBack; }
    bool PathLogWindowVisible() const override { return LogWindowVisible; }
    void ShowPathLogWindow(bool show) override { LogWindowVisible = show; }
    void ShowDriveWindow() override { ++DriveWindowShown; }
    void Pause(int milliseconds) override { Pauses.push_back(milliseconds); }
};

struct Row {
    std::string Name;
    bool Selected = false;
    bool IsDir = false;
    std::string ShortName = {};
};

class CommandFixture : public ::testing::Test {
protected:
    TempDir Tmp;
    App app;
    FakeCommandRows Rows{app};
    FakeCommandHost Host;
    std::vector<std::string> Calls;  // handlers run, in order

    void SetUp() override {
        ConnectCoreProviders(app);
        RegisterCommandRows(app);
        SetDefaultTexts(app);
        app.Host = &Host;
        app.Main = std::make_unique<StatusLineView>(app, Host.Status);
        TempPath = *platform::FromHostPath(Tmp.str());
        Tmp.mkdir("temp");
        Tmp.mkdir("left");
        Tmp.mkdir("right");
        app.Opt.TempDir = TempPath + "\\temp";
        SetPath(0, TempPath + "\\left");
        SetPath(1, TempPath + "\\right");
    }

    std::string TempPath;  // the test's directory as the program writes paths

    void SetPath(int side, const std::string& path) {
        app.Sides[static_cast<size_t>(side)].CurrentPath = path;
        Host.PathBox[static_cast<size_t>(side)] = path;
    }

    void SetListing(int side, std::initializer_list<Row> rows) {
        SideState& s = app.Sides[static_cast<size_t>(side)];
        s.DirEntries.clear();
        for (const Row& r : rows) {
            DirEntry e;
            e.Name = r.Name;
            e.ShortName = r.ShortName.empty() ? r.Name : r.ShortName;
            e.Selected = r.Selected ? kTrue : kFalse;
            e.IsDir = r.IsDir ? kTrue : kFalse;
            s.DirEntries.push_back(e);
        }
        s.LastEntry = static_cast<int32_t>(s.DirEntries.size()) - 1;
        s.SideEmpty = s.DirEntries.empty() ? kTrue : kFalse;
        if (s.DirEntries.empty()) s.LastEntry = 0;
    }

    // The names the side lists, in order.
    std::vector<std::string> Shown(int side) const {
        std::vector<std::string> names;
        const SideState& s = app.Sides[static_cast<size_t>(side)];
        for (int32_t i = 0; !IsSet(s.SideEmpty) && i <= s.LastEntry; ++i)
            names.push_back(s.DirEntries[static_cast<size_t>(i)].Name);
        return names;
    }

    // A handler that only records that it ran.
    std::function<void()> Record(const std::string& name) {
        return [this, name] { Calls.push_back(name); };
    }
    FakeCommandRows::Handler RecordRow(const std::string& name) {
        return [this, name](App&, int16_t) { Calls.push_back(name); };
    }

    // The providers, built: the first call puts the fake in place of the stand-in.
    FakeFileOps& FileOps() { return Fake(fileOps_, app.FileOps); }
    FakeArchives& Archives() { return Fake(archives_, app.Archives); }
    FakeSelection& Selection() { return Fake(selection_, app.Selection); }
    FakeRequesterDialogs& RequesterDialogs() { return Fake(requesterDialogs_, app.RequesterDialogs); }

private:
    template <class F, class PortType>
    F& Fake(F*& fake, std::unique_ptr<PortType>& slot) {
        if (fake == nullptr) fake = &Install<F>(app, slot);
        return *fake;
    }
    FakeFileOps* fileOps_ = nullptr;
    FakeArchives* archives_ = nullptr;
    FakeSelection* selection_ = nullptr;
    FakeRequesterDialogs* requesterDialogs_ = nullptr;
};

}  // namespace zarvik::test

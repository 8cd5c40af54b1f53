#pragma once
// A fresh App with the command rows and the English texts, a main window that records what
// it was asked to show, and both sides showing a small listing. The other providers are the
// real ones until a test asks for a fake one.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "commands/button_argument.h"
#include "support/scripted_ports.h"
#include "ui/headless.h"
#include "commands/command_table.h"
#include "commands/dispatcher.h"
#include "platform/filesystem.h"
#include "app/app.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "shared/strings.h"
#include "support/command_rows.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace zarvik::test {

// What commands reach of the main window, its window order and its other windows, as
// values a test reads.
struct FakeCommandHost {
    std::vector<std::string> Status;
    std::vector<std::string> Messages;
    bool ListVisible = false;
    std::array<std::string, 2> PathBox;  // texts put into the path boxes other than the sides' places
    MainWindowState State = MainWindowState::Normal;
    std::vector<MainWindowState> StateChanges;
    bool LogWindowVisible = false;
    int DriveWindowShown = 0;
    int KeptInBack = 0;
};

// The ports of those providers, writing into one FakeCommandHost.
inline void InstallCommandHost(App& app, FakeCommandHost& host) {
    auto& view = Install<ScriptedMainView>(app.Main, app).On;
    view.SetStatusText = [&host](std::string_view t) { host.Status.emplace_back(t); };
    view.OutputListVisible = [&host] { return host.ListVisible; };
    view.HideOutputList = [&host] { host.ListVisible = false; };
    view.SetPathBoxText = [&host](int side, std::string_view t) { host.PathBox[static_cast<size_t>(side)] = t; };
    view.WindowState = [&host] { return host.State; };
    view.SetWindowState = [&host](MainWindowState state) {
        host.State = state;
        host.StateChanges.push_back(state);
    };
    auto& windows = Install<ScriptedHistories>(app.Histories, app).On;
    windows.PathLogWindowVisible = [&host] { return host.LogWindowVisible; };
    windows.ShowPathLogWindow = [&host](bool show) { host.LogWindowVisible = show; };
    windows.ShowDriveWindow = [&host] { ++host.DriveWindowShown; };
    Install<ScriptedWindowOrder>(app.WindowOrder, app).On.KeepWindowInBack = [&host] { ++host.KeptInBack; };
}

// Answers each request with the next text of a script; an empty one cancels.
class ScriptedRequester : public Requester {
public:
    std::vector<std::string> Answers;
    std::vector<int16_t> Types;
    void Show(App& a) override {
        Types.push_back(a.RequestType);
        a.RequestText = Answers.at(Types.size() - 1);
        a.RequestResult = a.RequestText.empty() ? kRequestCancel : kRequestOk;
    }
    void ClearBoxes() override {}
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
    ui::HeadlessWindowSystem Windows;
    double Now = 36000;
    test::TestApp app{Windows};
    FakeCommandRows Rows{app};
    FakeCommandHost Host;
    std::vector<std::string> Calls;  // handlers run, in order

    void SetUp() override {
        SetDefaultTexts(app);
        InstallCommandHost(app, Host);
        Windows.OnMessageBox([this](const ui::MessageBoxRequest& r) {
            Host.Messages.push_back(r.Prompt);
            return ui::mb::OK;
        });
        // Waits let events run: each run moves the clock on by 10 ms.
        app.Clock = std::make_unique<VariableClock>(Now);
        Windows.OnDoEvents([this] { Now += 0.01; });
        TempPath = *platform::FromHostPath(Tmp.str());
        Tmp.mkdir("temp");
        Tmp.mkdir("left");
        Tmp.mkdir("right");
        app.Opt.TempDir = TempPath + "\\temp";
        SetPath(0, TempPath + "\\left");
        SetPath(1, TempPath + "\\right");
    }

    std::string TempPath;  // the test's directory as the program writes paths

    // The side lists the place and its path box shows it.
    void SetPath(int side, const std::string& path) {
        app.Sides[static_cast<size_t>(side)].CurrentPath = path;
        app.Sides[static_cast<size_t>(side)].PathShown = path;
    }

    void SetListing(int side, std::initializer_list<Row> rows) {
        SideState& s = app.Sides[static_cast<size_t>(side)];
        s.DirEntries.clear();
        for (const Row& r : rows) {
            DirEntry e;
            e.Name = r.Name;
            e.SetShortName(r.ShortName.empty() ? r.Name : r.ShortName);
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

    // Fakes of the providers: the first call puts the fake in place of the real one.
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

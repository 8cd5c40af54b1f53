#pragma once
// A source and a destination directory mapped as the drives S: and D:, both sides showing
// them, a main view whose filter box the test ticks, a standard requester that answers from
// a script and a progress window that records what it is given.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "dirwindows/listing_access.h"
#include "dirwindows/read_directory.h"
#include "fileops/file_operations_provider.h"
#include "fileops/form_copy.h"
#include "fileops/progress_window.h"
#include "platform/filesystem.h"
#include "shared/language.h"
#include "shared/requester_api.h"
#include "support/scripted_ports.h"
#include "support/temp_dir.h"
#include "support/test_app.h"
#include "ui/headless.h"

namespace zarvik::test {

class ScriptedRequester final : public Requester {
public:
    // Answers in order; OK and All give the text as the typed name. Past the end: Cancel.
    std::deque<std::pair<int16_t, std::string>> Answers;
    // What the upper box holds when OK is answered, in order, for the requests with two boxes.
    std::deque<std::string> UpperAnswers;
    std::vector<std::string> Asked;  // RequestText as each request was shown
    std::vector<int16_t> Types;
    // Runs as each request is shown, before it is answered.
    std::function<void()> OnShow;
    void Show(App& app) override {
        if (OnShow) OnShow();
        Asked.push_back(app.RequestText);
        Types.push_back(app.RequestType);
        if (Answers.empty()) {
            app.RequestResult = kRequestCancel;
            return;
        }
        auto [result, text] = Answers.front();
        Answers.pop_front();
        app.RequestResult = result;
        if (result == kRequestOk || result == kRequestAll) app.RequestText = text;
        if (result == kRequestOk && !UpperAnswers.empty()) {
            app.RequestText2 = UpperAnswers.front();
            UpperAnswers.pop_front();
        }
    }
    void ClearBoxes() override {}
};

class RecordingWindow final : public ProgressWindow {
public:
    std::vector<std::shared_ptr<FileOperation>> Shown;
    std::function<void(FileOperation&)> OnShow;
    OperationEnded Ended;  // what the starter of the last run gave for its end
    bool Built() const override { return true; }
    void Show(std::shared_ptr<FileOperation> operation, OperationEnded ended) override {
        Shown.push_back(operation);
        Ended = std::move(ended);
        if (OnShow) OnShow(*operation);
        KeepModalRun(Shown.back());
    }
    // A modal run has ended when the window returns, and its starter takes the entries out
    // of it: the test keeps a copy as the run left it. A modeless one goes on.
    static void KeepModalRun(std::shared_ptr<FileOperation>& run) {
        if (!IsSet(run->CopyMultitasking)) run = std::make_shared<FileOperation>(*run);
    }
};

// The program's progress window, keeping each operation it was given: what a run left in
// its entries stays readable after the command that ran it.
class KeptRunsWindow final : public ProgressWindow {
public:
    explicit KeptRunsWindow(std::unique_ptr<CopyFormWindow> window) : Window(std::move(window)) {}
    bool Built() const override { return true; }
    void Show(std::shared_ptr<FileOperation> operation, OperationEnded ended) override {
        Runs.push_back(operation);
        Window->Show(std::move(operation), std::move(ended));
        RecordingWindow::KeepModalRun(Runs.back());
    }
    std::unique_ptr<CopyFormWindow> Window;
    std::vector<std::shared_ptr<FileOperation>> Runs;
};

class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.mkdir("src");
        tree.mkdir("dst");
        platform::SetDriveMap("C=/;S=" + tree.str() + "/src;D=" + tree.str() + "/dst");
        InitListings(app);
        SetDefaultTexts(app);
        ws.AnswerMessageBoxes(ui::mb::OK);
        view = &Install<ScriptedMainView>(app.Main, app);
        view->On.SetTimerEnabled = [this](bool on) { return std::exchange(timerOn, on); };
        app.StandardRequester = &requester;
        auto w = std::make_unique<RecordingWindow>();
        window = w.get();
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(w));
    }
    void TearDown() override { platform::SetDriveMap(""); }

    // Reads the directory into the side; the left side ends active.
    void Show(int side, const std::string& path) {
        app.ActiveSide = static_cast<int16_t>(side);
        ReadDirectory(app, path);
        app.ActiveSide = kLeftSide;
    }
    void ShowBoth(const std::string& left = "S:\\", const std::string& right = "D:\\") {
        Show(kRightSide, right);
        Show(kLeftSide, left);
    }
    void Select(std::initializer_list<std::string> names) {
        SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
        for (const std::string& n : names) {
            bool found = false;
            for (int32_t i = 0; i <= s.LastEntry; ++i) {
                if (s.DirEntries[static_cast<size_t>(i)].Name == n) {
                    s.DirEntries[static_cast<size_t>(i)].Selected = kTrue;
                    found = true;
                }
            }
            ASSERT_TRUE(found) << n;
        }
    }
    // The program's progress window (a new one unless given) runs the operations from here on.
    CopyFormWindow& UseProgressWindow(std::unique_ptr<CopyFormWindow> w = nullptr) {
        if (w == nullptr) w = std::make_unique<CopyFormWindow>(app);
        auto kept = std::make_unique<KeptRunsWindow>(std::move(w));
        keptRuns = kept.get();
        CopyFormWindow& form = *kept->Window;
        app.FileOps = std::make_unique<FileOperationsProvider>(app, std::move(kept));
        return form;
    }
    // The operation the progress window ran last, with the states it left in its entries.
    const FileOperation& LastRun() const {
        static const FileOperation none;
        if (keptRuns == nullptr || keptRuns->Runs.empty()) {
            ADD_FAILURE() << "no operation ran";
            return none;
        }
        return *keptRuns->Runs.back();
    }
    // The state the last operation left in the entry of the source; -1 when it had none.
    int16_t StateOf(const std::string& source) const {
        const FileOperation& op = LastRun();
        for (int32_t i = 0; i <= op.RunningCopyListLast; ++i) {
            if (op.RunningCopyList[static_cast<size_t>(i)].Source == source) return op.RunningCopyList[static_cast<size_t>(i)].State;
        }
        ADD_FAILURE() << source << " is not in the work list";
        return -1;
    }

    // Sources and targets of the list, entries 0..CopyListLast.
    std::vector<std::pair<std::string, std::string>> Jobs() const {
        std::vector<std::pair<std::string, std::string>> jobs;
        for (int32_t i = 0; i <= app.CopyListLast; ++i)
            jobs.emplace_back(app.CopyList[static_cast<size_t>(i)].Source, app.CopyList[static_cast<size_t>(i)].Target);
        return jobs;
    }

    TempDir tree;
    ui::HeadlessWindowSystem ws;
    test::TestApp app{ws};
    ScriptedMainView* view = nullptr;
    ScriptedRequester requester;
    RecordingWindow* window = nullptr;
    KeptRunsWindow* keptRuns = nullptr;
    bool& filterOn = app.Switches.Filter;
    bool timerOn = true;
    bool& modeless = app.Switches.Modal;
};

}  // namespace zarvik::test

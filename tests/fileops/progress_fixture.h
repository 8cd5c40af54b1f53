#pragma once
// The progress window on the headless window system with a clock the test moves, and a
// routine that runs what the test gives it as the operation.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileops/form_copy.h"
#include "fileops_fixture.h"
#include "shared/clock.h"

namespace zarvik::test {

class ProgressTest : public FileOpsTest {
protected:
    void SetUp() override {
        FileOpsTest::SetUp();
        auto c = std::make_unique<ManualClock>(100);
        clock = c.get();
        app.Clock = std::move(c);
        ws.OnModal("FormCopy", [](ui::Form&) {});
        app.Opt.ShowBytesPerSec = 0;
        app.Opt.Chunk = 16;
        app.Sides[0].ClusterSize = 4;
        Body() = nullptr;
    }

    static std::function<void(FormCopy&)>& Body() {
        static std::function<void(FormCopy&)> body;
        return body;
    }
    static void Routine(FormCopy& w) {
        if (Body()) Body()(w);
    }

    // An operation over entries of the given sizes, named as the starters name it.
    std::shared_ptr<FileOperation> Operation(const std::string& name, const std::vector<double>& sizes) {
        auto op = std::make_shared<FileOperation>();
        op->CopyCommand = name;
        for (size_t i = 0; i < sizes.size(); ++i) {
            CopyListEntry entry;
            entry.Source = "S:\\f" + std::to_string(i);
            entry.Target = "D:\\f" + std::to_string(i);
            entry.Size = sizes[i];
            op->RunningCopyList.push_back(entry);
            op->CopyTotalBytes += sizes[i];
        }
        op->RunningCopyListLast = static_cast<int32_t>(sizes.size()) - 1;
        op->RunningCopyList.resize(sizes.size() + 5);
        return op;
    }

    // Runs body as the routine of the named operation.
    std::shared_ptr<FileOperation> Run(const std::string& name, const std::vector<double>& sizes,
                                       std::function<void(FormCopy&)> body) {
        Body() = std::move(body);
        window.Routines.Set(name, &Routine, &Routine);
        auto op = Operation(name, sizes);
        window.Show(op);
        app.CopyRunning = kFalse;  // as the starter does once a modal run is over
        return op;
    }

    std::string Caption() { return window.Form().Caption(); }

    ManualClock* clock = nullptr;
    CopyFormWindow window{app};
};

}  // namespace zarvik::test

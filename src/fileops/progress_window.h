#pragma once
// The progress window as the starters of file operations use it: it is handed one
// operation, with its own copy of the work list, and carries it out.
#include <memory>

#include "fileops/fileops_state.h"

namespace zarvik {

struct App;

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // False for the stand-in while there is no window.
    virtual bool Built() const = 0;
    // Carries out the operation. Modal (`CopyMultitasking` clear): returns when it has
    // ended and the window is hidden, the results in the operation's `RunningCopyList`.
    // Modeless: shows the window topmost and returns; the window keeps the operation,
    // reports its own failures and clears `CopyRunning` at the end.
    virtual void Show(std::shared_ptr<FileOperation> operation) = 0;
};

// A provider made without its window (a test): says that the window is not connected and runs nothing. `OperationFailed` tells the starter
// that no entry was done, so it reads the windows again instead of taking rows out.
class ProgressWindowStandIn final : public ProgressWindow {
public:
    explicit ProgressWindowStandIn(App& app) : app_(app) {}
    bool Built() const override { return false; }
    void Show(std::shared_ptr<FileOperation> operation) override;

private:
    App& app_;
};

}  // namespace zarvik

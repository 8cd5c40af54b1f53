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
    // False for a test's window that carries out nothing.
    virtual bool Built() const = 0;
    // Carries out the operation. Modal (`CopyMultitasking` clear): returns when it has
    // ended and the window is hidden, the results in the operation's `RunningCopyList`.
    // Modeless: shows the window topmost and returns; the window keeps the operation,
    // reports its own failures and clears `CopyRunning` at the end.
    virtual void Show(std::shared_ptr<FileOperation> operation) = 0;
};

}  // namespace zarvik

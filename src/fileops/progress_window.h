#pragma once
// The progress window as the starters of file operations use it: it is handed one
// operation, with its own copy of the work list, and carries it out.
#include <functional>
#include <memory>

#include "fileops/fileops_state.h"

namespace zarvik {

struct App;
class Port;

// What a modeless run's starter does with the finished operation when its window ends.
using OperationEnded = std::function<void(FileOperation&)>;

class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    // False for a test's window that carries out nothing.
    virtual bool Built() const = 0;
    // Carries out the operation, leaving its results in it. Modal (`CopyMultitasking`
    // clear): returns when it has ended and the window is hidden. Modeless: shows the window
    // topmost and returns; `ended` gets the operation when the run is over.
    virtual void Show(std::shared_ptr<FileOperation> operation, OperationEnded ended) = 0;
};

}  // namespace zarvik

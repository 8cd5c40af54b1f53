#pragma once
// The desktop's openers still at work. An opener may take many seconds to find that no
// program opens a file (a loaded machine took xdg-open ten), and one that is still looking
// has not found one: each is followed to its end by a timer of the window system, the
// windows staying free meanwhile, and what it did not do is said when it ends, however late.
#include <functional>
#include <vector>

#include "platform/process.h"
#include "ui/controls.h"

namespace zarvik {

// An opener's exit code that says it found no program: not 0, nor -1 (ended where its code
// could not be known).
inline bool OpenerFoundNoProgram(int code) { return code != 0 && code != -1; }

// A window never shown, whose timer looks at the followed openers while there are any.
class OpenerWatch : public ui::Form {
public:
    explicit OpenerWatch(ui::WindowSystem& ws);

    // Follows the opener until it ends; `failed` runs once it has ended with a failure.
    void Follow(platform::ChildProcess opener, std::function<void()> failed);
    // How many openers are still followed.
    size_t Following() const { return followed_.size(); }

    ui::Timer TimerOpener{*this, "TimerOpener"};

private:
    struct FollowedOpener {
        platform::ChildProcess Opener;
        std::function<void()> Failed;
    };
    void LookAtOpeners();
    std::vector<FollowedOpener> followed_;
};

}  // namespace zarvik

#include "platform/platform_state.h"

namespace zarvik::platform {

namespace {

// The innermost CurrentState of this thread; each links to the one made before it. A plain
// pointer, so that it is still there for a platform call made while the thread ends.
thread_local CurrentState* current = nullptr;

PlatformState& ProcessState() {
    static PlatformState state;
    return state;
}

}  // namespace

PlatformConfiguration PlatformState::Configuration() const {
    std::lock_guard lock(Mutex);
    return static_cast<const PlatformConfiguration&>(*this);
}

CurrentState::CurrentState(PlatformState& state) : state_(state), below_(current) { current = this; }

CurrentState::~CurrentState() {
    CurrentState** link = &current;
    while (*link != nullptr && *link != this) link = &(*link)->below_;
    if (*link != nullptr) *link = below_;
}

PlatformState& State() { return current != nullptr ? current->state_ : ProcessState(); }

}  // namespace zarvik::platform

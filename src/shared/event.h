#pragma once
// An event declared on the state that raises it: listeners subscribe, the owner of the state
// raises it for each change it makes. Listeners run at once, in the order they subscribed.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace zarvik {

template <class Change>
class Event {
public:
    using Listener = std::function<void(const Change&)>;
    // Returns what Unsubscribe takes.
    size_t Subscribe(Listener listener) {
        listeners_.push_back(std::move(listener));
        return listeners_.size() - 1;
    }
    void Unsubscribe(size_t id) {
        if (id < listeners_.size()) listeners_[id] = nullptr;
    }
    void Raise(const Change& change) const {
        // By index: a listener may subscribe another while it runs.
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i]) listeners_[i](change);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace zarvik

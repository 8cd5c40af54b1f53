#pragma once
// A text that most records never hold, kept out of the record: empty, it takes one pointer
// instead of a whole string. Reads see an empty string when nothing is held.
#include <memory>
#include <string>
#include <string_view>

namespace zarvik {

class OptionalText {
public:
    OptionalText() = default;
    OptionalText(const OptionalText& other) { *this = *other; }
    OptionalText(OptionalText&&) noexcept = default;
    OptionalText& operator=(const OptionalText& other) {
        if (this != &other) *this = *other;
        return *this;
    }
    OptionalText& operator=(OptionalText&&) noexcept = default;
    ~OptionalText() = default;

    OptionalText& operator=(std::string text) {
        if (text.empty()) {
            held_.reset();
        } else if (held_) {
            *held_ = std::move(text);
        } else {
            held_ = std::make_unique<std::string>(std::move(text));
        }
        return *this;
    }

    const std::string& operator*() const { return held_ ? *held_ : Empty(); }
    const std::string* operator->() const { return &**this; }
    operator const std::string&() const { return **this; }  // NOLINT: reads as the string it holds
    operator std::string_view() const { return **this; }     // NOLINT
    bool empty() const { return !held_ || held_->empty(); }
    void clear() { held_.reset(); }
    // The text to change in place; an empty one is made when nothing is held.
    std::string& Edit() {
        if (!held_) held_ = std::make_unique<std::string>();
        return *held_;
    }

    friend bool operator==(const OptionalText& a, std::string_view b) { return std::string_view(*a) == b; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::unique_ptr<std::string> held_;
};

}  // namespace zarvik

#pragma once
// A text held in 24 bytes: up to 23 bytes of it in the object itself, a longer one in a block
// of its own length. A large listing keeps one name per file; a std::string takes 32 bytes and
// holds no more than 15 of them itself, so most names took a block of the heap besides.
// Reads as a std::string_view; it is changed only by assigning a whole text.
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace zarvik {

class CompactText;
// What reads as a text besides a compact text itself.
template <class T>
concept Textual = std::convertible_to<const T&, std::string_view> && !std::same_as<T, CompactText>;

class CompactText {
public:
    static constexpr size_t kHeldInPlace = 23;

    CompactText() noexcept { SetInPlace(0); }
    // From anything that reads as a text: a std::string, a view, a literal.
    template <class T>
        requires Textual<T>
    CompactText(const T& text) {  // NOLINT: a text takes its place as it is
        Take(std::string_view(text));
    }
    CompactText(const CompactText& other) { Take(other.view()); }
    CompactText(CompactText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        other.SetInPlace(0);
    }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) Assign(other.view());
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            other.SetInPlace(0);
        }
        return *this;
    }
    template <class T>
        requires Textual<T>
    CompactText& operator=(const T& text) {
        Assign(std::string_view(text));
        return *this;
    }
    ~CompactText() { Release(); }

    std::string_view view() const noexcept { return {data(), size()}; }
    operator std::string_view() const noexcept { return view(); }  // NOLINT: reads as the text it holds
    // A copy as a std::string, for the callers that keep or change one.
    std::string str() const { return std::string(view()); }
    operator std::string() const { return str(); }  // NOLINT

    const char* data() const noexcept { return OnHeap() ? heap_.Text : bytes_; }
    // Ends in a NUL, as the text of a std::string does.
    const char* c_str() const noexcept { return data(); }
    size_t size() const noexcept {
        return OnHeap() ? heap_.Size : kHeldInPlace - static_cast<unsigned char>(bytes_[kHeldInPlace]);
    }
    size_t length() const noexcept { return size(); }
    bool empty() const noexcept { return size() == 0; }
    const char* begin() const noexcept { return data(); }
    const char* end() const noexcept { return data() + size(); }
    char operator[](size_t i) const noexcept { return data()[i]; }
    char front() const noexcept { return data()[0]; }
    char back() const noexcept { return data()[size() - 1]; }

    // As std::string's, for the reads the listing code makes of a name.
    std::string substr(size_t from = 0, size_t count = std::string::npos) const {
        return std::string(view().substr(from, count));
    }
    size_t find(std::string_view s, size_t from = 0) const noexcept { return view().find(s, from); }
    size_t find(char c, size_t from = 0) const noexcept { return view().find(c, from); }
    size_t rfind(std::string_view s, size_t from = std::string::npos) const noexcept { return view().rfind(s, from); }
    size_t rfind(char c, size_t from = std::string::npos) const noexcept { return view().rfind(c, from); }
    size_t find_first_of(std::string_view s, size_t from = 0) const noexcept { return view().find_first_of(s, from); }
    size_t find_last_of(std::string_view s, size_t from = std::string::npos) const noexcept {
        return view().find_last_of(s, from);
    }
    bool starts_with(std::string_view s) const noexcept { return view().starts_with(s); }
    bool starts_with(char c) const noexcept { return view().starts_with(c); }
    bool ends_with(std::string_view s) const noexcept { return view().ends_with(s); }
    bool ends_with(char c) const noexcept { return view().ends_with(c); }
    int compare(std::string_view s) const noexcept { return view().compare(s); }

    // With another compact text, and with anything else that reads as a text (a literal, a
    // std::string, a view), each taken as it is.
    friend bool operator==(const CompactText& a, const CompactText& b) noexcept { return a.view() == b.view(); }
    template <class T>
        requires Textual<T>
    friend bool operator==(const CompactText& a, const T& b) noexcept {
        return a.view() == std::string_view(b);
    }
    friend std::strong_ordering operator<=>(const CompactText& a, const CompactText& b) noexcept {
        return a.view() <=> b.view();
    }
    template <class T>
        requires Textual<T>
    friend std::strong_ordering operator<=>(const CompactText& a, const T& b) noexcept {
        return a.view() <=> std::string_view(b);
    }
    friend std::string operator+(const CompactText& a, const CompactText& b) { return Joined(a.view(), b.view()); }
    template <class T>
        requires Textual<T>
    friend std::string operator+(const CompactText& a, const T& b) {
        return Joined(a.view(), std::string_view(b));
    }
    template <class T>
        requires Textual<T>
    friend std::string operator+(const T& a, const CompactText& b) {
        return Joined(std::string_view(a), b.view());
    }
    friend std::string operator+(const CompactText& a, char b) { return Joined(a.view(), std::string_view(&b, 1)); }
    friend std::string operator+(char a, const CompactText& b) { return Joined(std::string_view(&a, 1), b.view()); }
    friend std::ostream& operator<<(std::ostream& out, const CompactText& t) { return out << t.view(); }

private:
    // A text of its own block: the last byte of the object marks it, above any count of bytes
    // held in place.
    static constexpr unsigned char kOnHeap = 0xFF;
    struct Heap {
        char* Text;
        size_t Size;
    };

    bool OnHeap() const noexcept { return static_cast<unsigned char>(bytes_[kHeldInPlace]) == kOnHeap; }
    // The count is kept as the room left, so that a full 23 bytes end in the NUL it makes.
    void SetInPlace(size_t size) noexcept {
        bytes_[size] = 0;
        bytes_[kHeldInPlace] = static_cast<char>(kHeldInPlace - size);
    }
    void Take(std::string_view text) {
        if (text.size() <= kHeldInPlace) {
            std::memcpy(bytes_, text.data(), text.size());
            SetInPlace(text.size());
            return;
        }
        char* block = new char[text.size() + 1];
        std::memcpy(block, text.data(), text.size());
        block[text.size()] = 0;
        heap_ = {block, text.size()};
        bytes_[kHeldInPlace] = static_cast<char>(kOnHeap);
    }
    void Assign(std::string_view text) {
        // The text may lie in this object's own block: it is taken before the block goes.
        CompactText fresh(text);
        *this = std::move(fresh);
    }
    void Release() noexcept {
        if (OnHeap()) delete[] heap_.Text;
    }
    static std::string Joined(std::string_view a, std::string_view b) {
        std::string out;
        out.reserve(a.size() + b.size());
        out.append(a).append(b);
        return out;
    }

    union {
        char bytes_[kHeldInPlace + 1];
        Heap heap_;
    };
};
static_assert(sizeof(CompactText) == 24);

}  // namespace zarvik

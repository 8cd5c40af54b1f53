#pragma once
// One button of the bank, for one mouse button. The bank keeps every button twice:
// layer 0 for the left and layer 1 for the right mouse button.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zarvik {

inline constexpr int kButtonLines = 51;  // command lines 0 to 50

// The command lines of one button. The bank keeps hundreds of buttons of which most have no
// lines, so the lines take room only once one is written; until then every read sees a shared
// set of empty lines. Reading through a non-const object counts as writing (it may hand out a
// line to change), so readers that only look take the lines as const.
class ButtonLines {
public:
    using Array = std::array<std::string, kButtonLines>;
    using value_type = std::string;
    using const_iterator = Array::const_iterator;

    ButtonLines() = default;
    ButtonLines(const ButtonLines& other) : lines_(other.lines_ ? std::make_unique<Array>(*other.lines_) : nullptr) {}
    ButtonLines(ButtonLines&&) noexcept = default;
    ButtonLines& operator=(const ButtonLines& other) {
        if (this != &other) lines_ = other.lines_ ? std::make_unique<Array>(*other.lines_) : nullptr;
        return *this;
    }
    ButtonLines& operator=(ButtonLines&&) noexcept = default;
    ~ButtonLines() = default;

    static constexpr size_t size() { return kButtonLines; }
    const std::string& operator[](size_t i) const { return Read()[i]; }
    std::string& operator[](size_t i) { return Edit()[i]; }
    const_iterator begin() const { return Read().begin(); }
    const_iterator end() const { return Read().end(); }
    // All lines to change in place (moving lines among each other).
    Array& Edit() {
        if (!lines_) lines_ = std::make_unique<Array>();
        return *lines_;
    }
    // Every line empty again, the room given back.
    void clear() { lines_.reset(); }

    // Lines never written equal lines written empty: only the text counts.
    bool operator==(const ButtonLines& other) const { return Read() == other.Read(); }

private:
    static const Array& NoLines() {
        static const Array empty;
        return empty;
    }
    const Array& Read() const { return lines_ ? *lines_ : NoLines(); }

    std::unique_ptr<Array> lines_;
};

// Bits of a button's flag word.
enum ButtonFlag : int32_t {
    kButtonShortNames = 0x1,          // DOS 8+3 names for the run
    kButtonWait = 0x2,                // wait until the batch has finished
    kButtonPause = 0x4,               // pause at the end of the batch
    kButtonReReadSource = 0x8,        // the active window is read again afterwards
    kButtonReReadDestination = 0x10,  // the other window is read again afterwards
    kButtonCdDestination = 0x20,      // the batch runs in the other side's directory
    kButtonDoAllFiles = 0x40,         // the passes repeat over every selected file
    kButtonQuoteNames = 0x80,         // file arguments in double quotes
    kButtonRecursiveDirs = 0x100,     // the name placeholders walk the files below the selection
    kButtonInvisible = 0x200,         // the batch runs without a window
    kButtonDirectCalls = 0x400,       // "*!WinStandard" lines start programs directly
    kButtonClearHiddenAtOnce = 0x800, // the batch clears its marker at its start
    kButtonAlwaysAsk = 0x1000,        // every "{a" placeholder asks anew
    kButtonDelayExtract = 0x2000,     // archive members are not extracted before the command
};

struct ButtonDef {
    std::string Caption;
    int16_t Command = 0;  // 1..135 internal command, 255 external command lines, 0 none
    ButtonLines Lines;
    int32_t Flags = 0;     // flag word
    std::string Shortcut;  // key name
    int32_t ForeColor = 0;
    int32_t BackColor = 0;
    int16_t FontSize = 0;
    std::string FontName;
    int16_t Italic = 0;  // -1 on
    int16_t Bold = 0;    // -1 on
    std::string Picture;  // picture file path

    bool operator==(const ButtonDef&) const = default;
};

// Buttons[button][layer]: the record of one button for both mouse buttons.
using ButtonPair = std::array<ButtonDef, 2>;

}  // namespace zarvik

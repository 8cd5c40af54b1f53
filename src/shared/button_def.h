#pragma once
// One button of the bank, for one mouse button. The bank keeps every button twice:
// layer 0 for the left and layer 1 for the right mouse button.
#include <array>
#include <cstdint>
#include <string>

namespace zarvik {

inline constexpr int kButtonLines = 51;  // command lines 0 to 50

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
    std::array<std::string, kButtonLines> Lines;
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

#pragma once
// The text forms of the user's pop-up menu on the Pop-Up page of the options window: the
// rows of its command and button lists, the entry strings made from them, and the key by
// which an entry finds the row it came from.
#include <string>
#include <string_view>

#include "shared/popup_entry.h"

namespace zarvik {

struct Options;

// The blanks between a row's caption and its number.
inline constexpr std::string_view kPopupRowGap = "          ";
// The separator's entry string: 20 dashes, an inert internal-command entry.
inline constexpr std::string_view kPopupSeparator = "--------------------;0;0";

// "caption;number;type", read from the right: type 1 is a button; a number with a fraction
// names the button's second layer. The caption keeps its blanks and any ";" of its own.
PopupEntry PopupEntryFromString(std::string_view s);

// Appends the entry the string describes.
void AddPopupEntry(Options& o, std::string_view s);

// The command list's row of internal command `code`.
std::string PopupCommandRow(std::string_view description, int code);
// The button list's row of one layer of a button: ".0" the first, ".5" the second.
std::string PopupButtonRow(std::string_view caption, int button, int layer);

// The end of the list row an entry was made from: ";" and the number, with ".0" or ".5" for
// a button.
std::string PopupRowKey(const PopupEntry& e);

}  // namespace zarvik

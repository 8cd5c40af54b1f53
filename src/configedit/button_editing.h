#pragma once
// What the button editor does to the bank in memory: rows, drops, the empty button, the
// argument kept in line 0, font sizes, shortcut clashes and the command-line list.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/button_def.h"
#include "shared/command_row.h"
#include "shared/option_changes.h"

namespace zarvik {

struct Options;

inline constexpr int kMaxEditorButtons = 20000;

// A code nothing writes; a button carrying it is opened without its lines.
inline constexpr int16_t kReducedOpenCode = 8888;
inline constexpr int kFlagBoxes = 14;
inline constexpr int kLastLine = kButtonLines - 1;

enum DropAction : int16_t { kDropCopy = 0, kDropMove = 1, kDropSwap = 2, kDropReplace = 3 };

// What Delete and the move action leave behind.
ButtonDef EmptyButton();

// The grid's scroll maximum: the rows past the first screen, a partial last row counted.
int EditorScrollMax(const Options& o);
// One row of buttons more (at most 20000 buttons) or less (at least one screen).
void AddButtonRow(Options& o);
void RemoveButtonRow(Options& o);

// Drops button s on button t in the layer, and in the other layer too when both is set.
// A drop on itself does nothing.
void DropButton(Options& o, int16_t action, int s, int t, int layer, bool both);

// The commands whose argument is edited together with the caption, as "caption:argument".
bool TakesArgument(int code);
// The caption box's text for the button.
std::string CaptionBoxText(const ButtonDef& b);
// Moves the argument of "caption:argument" into line 0 for such a command.
void SplitCaptionArgument(ButtonDef& b);

// The size box's text for a stored size: the whole number, at least two digits.
std::string SizeBoxText(int16_t size);
// The size stored from the size box: its leading number made whole; below 4 gives 8.
int16_t StoredFontSize(std::string_view text);

// Empties the shortcut of every button other than b, in both layers, that equals
// `shortcut` (blanks removed, any case); returns how many lost theirs. Blanks only clear
// nothing.
int ClearShortcutClashes(Options& o, int b, std::string_view shortcut);

// The flag word of the ticked boxes.
int32_t FlagWordOf(const std::array<bool, kFlagBoxes>& ticked);

// Line i moves down with every line below it, and line i becomes empty. Refused (false)
// when the last line holds a command, which would be lost.
bool InsertLine(ButtonLines& lines, int i);
// Line i goes; the lines below move up and the last line becomes empty.
void DeleteLine(ButtonLines& lines, int i);

}  // namespace zarvik

/*
 * Changes the button bank in memory for the button editor. A changed button is built as a copy and
 * goes back through SetButton, and a new number of buttons goes through SetButtonCount. Column and
 * row counts below 1 are taken as 1, so the row arithmetic cannot divide by zero. The text helpers
 * convert between what the editor's boxes show and what a button stores.
 */
#include "configedit/button_editing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "shared/option_changes.h"
#include "shared/options.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

constexpr int16_t kDefaultFontSize = 8;
constexpr int16_t kSmallestFontSize = 4;

int Columns(const Options& o) { return std::max<int>(1, o.ButtonColumns); }
int Rows(const Options& o) { return std::max<int>(1, o.ButtonRows); }

bool InBank(const Options& o, int button) {
    return button >= 0 && static_cast<size_t>(button) < o.Buttons.size();
}

// Both buttons are copied out before the first write, because that write replaces t and a swap
// still needs the old content of t for s.
void DropInLayer(Options& o, int16_t action, size_t s, size_t t, size_t layer) {
    ButtonDef source = o.Buttons[s][layer];
    ButtonDef target = o.Buttons[t][layer];
    SetButton(o, t, layer, std::move(source));
    switch (action) {
        case kDropCopy: break;
        case kDropMove: SetButton(o, s, layer, EmptyButton()); break;
        default: SetButton(o, s, layer, std::move(target)); break;  // swap, and a drag while Replace is chosen
    }
}

}  // namespace

ButtonDef EmptyButton() {
    ButtonDef b;
    b.BackColor = kDefaultButtonBack;
    b.FontSize = kDefaultFontSize;
    b.FontName = "Arial";
    return b;
}

int EditorScrollMax(const Options& o) {
    // With 45 buttons, 10 columns and 3 rows this is 4.5 - 3 = 1.5, made 2; a bank smaller than
    // one screen comes out negative and gives 0.
    const double rows = std::ceil(static_cast<double>(o.ButtonCount) / Columns(o) - Rows(o));
    return std::max(0, static_cast<int>(rows));
}

void AddButtonRow(Options& o) {
    SetButtonCount(o, static_cast<int16_t>(std::min(o.ButtonCount + Columns(o), kMaxEditorButtons)));
}

void RemoveButtonRow(Options& o) {
    // With 10 columns and 3 rows, 35 buttons become 30, not 25, and 30 stay 30.
    SetButtonCount(o, static_cast<int16_t>(std::max(o.ButtonCount - Columns(o), Columns(o) * Rows(o))));
}

void DropButton(Options& o, int16_t action, int s, int t, int layer, bool both) {
    if (s == t || !InBank(o, s) || !InBank(o, t) || (layer != 0 && layer != 1)) return;
    const auto source = static_cast<size_t>(s);
    const auto target = static_cast<size_t>(t);
    DropInLayer(o, action, source, target, static_cast<size_t>(layer));
    if (both) DropInLayer(o, action, source, target, static_cast<size_t>(1 - layer));
}

bool TakesArgument(int code) {
    switch (code) {
        case 45: case 46: case 55: case 67: case 78: case 83: case 86: return true;
        default: return false;
    }
}

std::string CaptionBoxText(const ButtonDef& b) {
    if (b.Lines[0].empty() || !TakesArgument(b.Command)) return b.Caption;
    return b.Caption + ":" + b.Lines[0];
}

void SplitCaptionArgument(ButtonDef& b) {
    if (!TakesArgument(b.Command)) return;
    const size_t colon = b.Caption.find(':');
    if (colon == std::string::npos) return;
    b.Lines[0] = b.Caption.substr(colon + 1);
    b.Caption.resize(colon);
}

std::string SizeBoxText(int16_t size) {
    std::string digits = std::to_string(size);
    if (size >= 0 && digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return digits;
}

int16_t StoredFontSize(std::string_view text) {
    const double size = std::nearbyint(NumberValue(text));
    // The negated comparison also sends a NaN to the default, and the upper bound keeps the cast
    // within int16_t.
    if (!(size >= kSmallestFontSize) || size > 32767) return kDefaultFontSize;
    return static_cast<int16_t>(size);
}

int ClearShortcutClashes(Options& o, int b, std::string_view shortcut) {
    const std::string wanted = UpperCase(RemoveSpaces(shortcut));
    if (wanted.empty()) return 0;
    int cleared = 0;
    // Indices 0 to ButtonCount are searched, the last one included, but no further than the bank
    // reaches.
    const size_t last = std::min(o.Buttons.size(), static_cast<size_t>(std::max<int>(0, o.ButtonCount)) + 1);
    for (size_t layer = 0; layer < 2; ++layer) {
        for (size_t j = 0; j < last; ++j) {
            if (static_cast<int>(j) == b) continue;
            if (UpperCase(RemoveSpaces(o.Buttons[j][layer].Shortcut)) != wanted) continue;
            ButtonDef other = o.Buttons[j][layer];
            other.Shortcut.clear();
            SetButton(o, j, layer, std::move(other));
            ++cleared;
        }
    }
    return cleared;
}

int32_t FlagWordOf(const std::array<bool, kFlagBoxes>& ticked) {
    int32_t word = 0;
    for (int i = 0; i < kFlagBoxes; ++i)
        if (ticked[static_cast<size_t>(i)]) word |= int32_t{1} << i;
    return word;
}

bool InsertLine(ButtonLines& lines, int i) {
    if (i < 0 || i > kLastLine || !std::as_const(lines)[kLastLine].empty()) return false;
    ButtonLines::Array& edit = lines.Edit();
    // The empty last line is rotated to place i: A, B, C, empty with i = 1 becomes A, empty, B, C.
    std::rotate(edit.begin() + i, edit.end() - 1, edit.end());
    edit[static_cast<size_t>(i)].clear();
    return true;
}

void DeleteLine(ButtonLines& lines, int i) {
    if (i < 0 || i > kLastLine) return;
    ButtonLines::Array& edit = lines.Edit();
    // Line i is rotated to the end, where it is emptied: A, B, C with i = 0 becomes B, C, empty.
    std::rotate(edit.begin() + i, edit.begin() + i + 1, edit.end());
    edit[kLastLine].clear();
}

}  // namespace zarvik

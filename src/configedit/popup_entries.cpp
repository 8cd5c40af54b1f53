/*
 * Converts between pop-up entries and their text forms. The row functions and PopupRowKey must
 * write numbers alike, since the page finds an entry's source row by comparing the row's end with
 * the key. PopupEntryFromString takes such a row with a type appended and splits it again.
 */
#include "configedit/popup_entries.h"

#include <cmath>
#include <limits>

#include "shared/option_changes.h"
#include "shared/flag.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// A number that does not fit the entry's 16-bit field names nothing.
int16_t WholePart(double n) {
    // The test is made on the double before the conversion, and its negated form turns a value
    // that is not a number into 0 too.
    if (!(n >= std::numeric_limits<int16_t>::min() && n <= std::numeric_limits<int16_t>::max())) return 0;
    return static_cast<int16_t>(n);
}

}  // namespace

PopupEntry PopupEntryFromString(std::string_view s) {
    PopupEntry e;
    // "Copy;3.5;1" is cut at the last ";" for type 1, then at the next for 3.5, which gives button
    // 3, second function, caption "Copy". Searching from the right leaves a ";" inside the caption
    // alone.
    const size_t p = s.rfind(';');
    const double type = p == std::string_view::npos ? 0 : NumberValue(s.substr(p + 1));
    s = s.substr(0, p == std::string_view::npos ? 0 : p);
    const size_t q = s.rfind(';');
    const double n = q == std::string_view::npos ? 0 : NumberValue(s.substr(q + 1));
    const double whole = std::floor(n);
    // With fewer than two ";" the caption is empty: "abc;1" yields type 1, number 0 and no
    // caption.
    e.Caption = std::string(s.substr(0, q == std::string_view::npos ? 0 : q));
    e.IsButton = type == 1 ? kTrue : kFalse;
    e.SecondFunction = n != whole ? kTrue : kFalse;
    e.Number = WholePart(whole);
    return e;
}

void AddPopupEntry(Options& o, std::string_view s) { AppendPopupEntry(o, PopupEntryFromString(s)); }

std::string PopupCommandRow(std::string_view description, int code) {
    return std::string(description) + std::string(kPopupRowGap) + ";" + std::to_string(code);
}

std::string PopupButtonRow(std::string_view caption, int button, int layer) {
    return std::string(caption) + std::string(kPopupRowGap) + ";" + std::to_string(button) + (layer == 1 ? ".5" : ".0");
}

std::string PopupRowKey(const PopupEntry& e) {
    std::string key = ";" + std::to_string(e.Number);
    // Only button rows carry a fraction; a command's key ends with its whole number.
    if (IsSet(e.IsButton)) key += IsSet(e.SecondFunction) ? ".5" : ".0";
    return key;
}

}  // namespace zarvik

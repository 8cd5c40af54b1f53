#pragma once
// The on/off list `ListOptions` of the options window's page "Misc 2": the 51 flag options
// under six section headers. Each option row carries its option's number, so that a language
// file that gives two options one caption still ticks and stores each option on its own.
#include <array>
#include <cstdint>

#include "shared/options.h"

namespace zarvik {

namespace ui {
class ListBox;
}
struct LanguageTable;

// One row: a section header (its `LanguageText` entry) or an option (its number).
struct OptionListRow {
    int Header = -1;
    int Option = -1;
};
inline constexpr int kOptionListRowCount = 57;
extern const std::array<OptionListRow, kOptionListRowCount> kOptionListRows;
// The last option number, `LastOption`.
inline constexpr int kLastOption = kFlagOptionCount - 1;

// The rows from the language table; an option row is ticked when its flag is exactly 1.
// The first row becomes the current one.
void FillOptionList(ui::ListBox& list, const LanguageTable& language, const Options& o);
// The flag of every option as its row shows it: 1 ticked, 0 not.
std::array<int16_t, kFlagOptionCount> OptionListFlags(const ui::ListBox& list);
// The flag the list shows for option i: option 24 is change notification as the
// configuration menu holds it.
int32_t ListedFlag(const Options& o, int i);

}  // namespace zarvik

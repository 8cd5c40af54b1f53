/*
 * Builds the list of on/off options from a fixed table of rows and reads the ticks back into an
 * array indexed by option number. FillOptionList puts each option's number into its row's item
 * data, and OptionListFlags relies on that number instead of the row's position or caption.
 */
#include "configedit/option_list.h"

#include "shared/flag.h"
#include "shared/language.h"
#include "ui/controls.h"

namespace zarvik {

namespace {

constexpr int kFirstCaption = 600;

constexpr OptionListRow H(int header) { return {.Header = header}; }
constexpr OptionListRow O(int option) { return {.Option = option}; }

}  // namespace

// Options 0 to 50 each stand here once. One left out would have no row, and OptionListFlags would
// report it as 0.
const std::array<OptionListRow, kOptionListRowCount> kOptionListRows = {{
    H(160), O(18), O(25), O(39), O(40), O(46), O(50),
    H(161), O(0), O(1), O(3), O(4), O(7), O(11), O(14), O(17), O(24), O(43), O(33), O(35),
    H(162), O(6), O(9), O(12), O(19), O(20), O(23), O(31), O(32), O(41), O(45), O(47), O(48), O(49),
    H(163), O(2), O(5), O(8), O(15), O(22), O(26), O(29), O(30), O(34), O(37), O(38), O(42),
    H(164), O(10), O(13), O(16), O(21), O(27), O(36), O(44),
    H(165), O(28),
}};

int32_t ListedFlag(const Options& o, int i) {
    // While the held flag is set, AutoNotification is shown for this option in place of what
    // GetFlagOption returns.
    if (i == kAutoNotificationOption && IsSet(o.ChangeNotificationHeld)) return o.AutoNotification;
    return GetFlagOption(o, i);
}

void FillOptionList(ui::ListBox& list, const LanguageTable& language, const Options& o) {
    list.Clear();
    for (const OptionListRow& row : kOptionListRows) {
        const bool header = row.Header >= 0;
        list.AddItem(language.Text(header ? row.Header : kFirstCaption + row.Option));
        // A header carries -1, which OptionListFlags skips when it collects the ticks.
        list.SetItemData(list.NewIndex(), header ? -1 : row.Option);
        if (!header) list.SetChecked(list.NewIndex(), ListedFlag(o, row.Option) == 1);
    }
    list.SetListIndex(0);
}

std::array<int16_t, kFlagOptionCount> OptionListFlags(const ui::ListBox& list) {
    // Starts with zeros, so an option without a row comes back as 0.
    std::array<int16_t, kFlagOptionCount> flags{};
    for (int r = 0; r < list.ListCount(); ++r) {
        const int32_t option = list.ItemData(r);
        if (option >= 0 && option < kFlagOptionCount) flags[static_cast<size_t>(option)] = list.Checked(r) ? 1 : 0;
    }
    return flags;
}

}  // namespace zarvik

/*
 * Adds a text to a bounded history without duplicates: equal entries are squeezed out, the text
 * goes on the end, and the oldest entry falls off past the limit.
 */
#include "shared/history_list.h"

#include <algorithm>

#include "shared/strings.h"

namespace zarvik {

void AddToHistoryList(HistoryList& history, std::string_view text) {
    auto& items = history.Items;
    for (int i = 0; i < history.Count;) {
        if (EqualsNoCase(items[static_cast<size_t>(i)], text)) {
            // The index stays where it is after a removal, since the next entry has moved into its
            // place.
            std::move(items.begin() + i + 1, items.begin() + history.Count, items.begin() + i);
            --history.Count;
            items[static_cast<size_t>(history.Count)].clear();
        } else {
            ++i;
        }
    }
    items[static_cast<size_t>(history.Count)] = std::string(text);
    ++history.Count;
    if (history.Count > kHistoryMaxCount) {
        std::move(items.begin() + 1, items.end(), items.begin());
        items.back().clear();
        history.Count = kHistoryMaxCount;
    }
}

}  // namespace zarvik

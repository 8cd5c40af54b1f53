/*
 * Keeps the command rows in one vector sorted by code, so that lookups can search by halves; a
 * batch is checked on a merged copy, which replaces the vector only once every row has passed.
 */
#include "shared/command_row.h"

#include <algorithm>

namespace zarvik {

namespace {

// Codes 121 and 122 are reserved: they never run anything.
bool ValidCode(int code) {
    return (code >= 1 && code <= kLastInternalCommand && code != 121 && code != 122) ||
           code == kExternalCommandCode || code == kFileTypeActionCode;
}

bool ByCode(const CommandRow& a, const CommandRow& b) { return a.Code < b.Code; }

}  // namespace

bool CommandRegistry::Register(std::span<const CommandRow> rows) {
    std::vector<CommandRow> merged = rows_;
    for (const CommandRow& row : rows) {
        if (!ValidCode(row.Code)) return false;
        merged.push_back(row);
    }
    std::sort(merged.begin(), merged.end(), ByCode);
    // Sorting has put equal codes side by side, so comparing neighbours finds clashes with older
    // rows and within the batch alike.
    const auto twice = std::adjacent_find(merged.begin(), merged.end(),
                                          [](const CommandRow& a, const CommandRow& b) { return a.Code == b.Code; });
    if (twice != merged.end()) return false;
    // Row pointers from Find and spans from Rows() go stale here.
    rows_ = std::move(merged);
    return true;
}

const CommandRow* CommandRegistry::Find(int code) const {
    if (!ValidCode(code)) return nullptr;
    CommandRow key;
    key.Code = static_cast<int16_t>(code);
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), key, ByCode);
    // With rows 5 and 9, a search for 7 lands on 9, which the comparison turns away.
    return it != rows_.end() && it->Code == code ? &*it : nullptr;
}

}  // namespace zarvik

#pragma once
// A path or filter history: oldest entry at index 0, newest at Count - 1.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zarvik {

inline constexpr int kHistoryItems = 51;    // room: indexes 0 to 50
inline constexpr int kHistoryMaxCount = 49;  // entries kept after any addition

struct HistoryList {
    int16_t Count = 0;
    std::array<std::string, kHistoryItems> Items;
    int16_t NoLog = 0;  // not 0: additions stay out of the path log window

    bool operator==(const HistoryList&) const = default;
};

// `text` becomes the newest entry: an equal one (any case) leaves its place, and past
// kHistoryMaxCount entries the oldest goes.
void AddToHistoryList(HistoryList& history, std::string_view text);

}  // namespace zarvik

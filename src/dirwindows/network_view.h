#pragma once
// The network view: the computers of the network neighbourhood, then the shares of one
// computer, listed from the list file that the companion library's scan writes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct App;

// The list file's name in the temporary directory.
inline constexpr std::string_view kNetworkListFile = "Zarvik_NetworkNH";

// The entry names a list file gives: below = 0 one per computer (a computer's repeats among
// the last four names dropped), below = -1 every line of the computer `computer`.
std::vector<std::string> NetworkListNames(const std::vector<std::string>& lines, int16_t below,
                                          std::string_view computer);

// Shows the network list in the active window: below = 0 the computers, below = -1 the
// shares of the computer in the side's `CurrentPath`. The list file is scanned anew only
// when it is missing, older than 21.6 minutes at the first view, or a re-read asked for it.
void ShowNetwork(App& app, int16_t below);

// The next network view scans the network anew instead of showing the stored list.
void RequestNetworkRescan(App& app);

}  // namespace zarvik

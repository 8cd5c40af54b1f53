#pragma once
// What the shared services need from the main window, the commands and the companion
// library. Their owners fill these in; an empty hook is a step that is skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik {

struct SharedHooks {
    // A message box with only an OK button.
    std::function<void(std::string_view text)> MessageBox;
    // Main window: the active side's path at the last double click or release on a row.
    std::function<std::string()> SavedPath;
    // Main window: the lines of the output list `List`.
    std::function<std::vector<std::string>()> OutputList;
    // Connects a network path with a user name and password, answering as the system's
    // network calls do; empty: AddNetworkConnection, which finds shares the system's own
    // tools mounted.
    std::function<uint32_t(std::string_view remote, std::string_view user, std::string_view password)>
        NetworkConnect;
    // Main window: gives the side's path box `TextCurDir` the keyboard focus.
    std::function<void(int side)> FocusPathBox;
    // Commands: the short (8.3) form of a path, without quotes.
    std::function<std::string(std::string_view path)> ShortPath;
};

}  // namespace zarvik

#pragma once
// "*!Set": changes one option while the program runs, from a text of a key, "=" and a value.
// It saves nothing; a changed option reaches the settings file when the settings are saved.
#include <cstdint>
#include <string_view>

namespace zarvik {

struct App;

// The handler of the command: the text is the command's argument, or command line 0 of
// the bank button that ran it (`SettingsHooks::GetButtonArgument`).
void SetOption(App& app, int16_t button);
// The same for a given text.
void SetOptionText(App& app, std::string_view text);

}  // namespace zarvik

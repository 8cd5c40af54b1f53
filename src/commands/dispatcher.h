#pragma once
// The one routine through which every command runs, whatever started it: a bank label, a
// shortcut, a command name, a file-type action, the menu line, a requester's button.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/command_row.h"

namespace zarvik {

struct App;

// Runs the handler of the code's registry row with the button index (the button whose
// lines or argument the handler may use; 0 when none): 1 to 135 the internal commands, 255
// a button's external command lines, 666 the action of the current file type. Refused
// silently while the system is occupied; may be entered again by a handler (a nested
// command). A code without a row runs nothing; a row without a handler says so in the
// status line.
void ExecuteCommand(App& app, int16_t code, int16_t index);

// Runs command `code` (as no button) with `argument` as its argument: the text is handed over
// as it stands, never spliced into a command text that is read again. No argument is left
// afterwards.
void ExecuteCommandWithArgument(App& app, int16_t code, std::string_view argument);
// What runs next has `argument` as its argument (a handler that calls another handler
// directly hands it one this way).
void SetCommandArgument(App& app, std::string_view argument);
// What runs next has no argument.
void ClearCommandArgument(App& app);

// Runs command `code` as button `index` of layer `layer` (0 left, 1 right) would; the layer
// of the button whose command ran before comes back afterwards.
void ExecuteCommandInLayer(App& app, int16_t code, int16_t index, int16_t layer);
// Runs bank button `button` as a click in layer `layer` does: the layer stays the running
// button's, and a button the bank does not hold runs code 0.
void ExecuteButton(App& app, int button, int layer);

// A click is about to run a command: the path to come back to is the active side's, and no
// dialog text or argument is left from before.
void StartClickedCommand(App& app);

// Whether the provider of a row's handler can run it: every provider is connected, and the
// operations need the progress window besides.
bool ProviderBuilt(const App& app, CommandProvider provider);

}  // namespace zarvik

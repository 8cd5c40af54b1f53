#pragma once
// The text a command takes as its input: the argument it was given, else the first line of
// the button that runs it.
#include <cstdint>
#include <string>

#include "shared/ports/commands.h"

namespace zarvik {

struct App;

// `CommandArgument` when it is not empty and `CommandHasArgument` is set, else line 0 of
// `Buttons`(button, `ExecBank`); "" for a button the bank does not hold.
std::string GetButtonArgument(const App& app, int16_t button);

// The commands as the shared services below them reach them.
class CommandsProvider final : public CommandsPort {
public:
    explicit CommandsProvider(App& app) : CommandsPort(app) {}
    std::string GetButtonArgument(int16_t button) const override;
    void ExecuteInternalCommand(std::string_view text) override;
    void ExecuteCommand(int16_t code, int16_t index) override;
    void ExecuteCommandInLayer(int16_t code, int16_t index, int16_t layer) override;
};


}  // namespace zarvik

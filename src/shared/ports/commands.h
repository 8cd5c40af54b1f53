#pragma once
// What the command subsystem offers the shared services below it.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/ports/port.h"

namespace zarvik {

class CommandsPort : public Port {
public:
    explicit CommandsPort(App& app) : Port("Commands"), app_(app) {}

    // The text a command works on when run from a bank button: its argument when one was
    // given and is not empty, else command line 0 of the button in the clicked layer.
    virtual std::string GetButtonArgument(int16_t button) const = 0;
    // Runs a command given as its name and argument ("*!gotodir C:\\Temp").
    virtual void ExecuteInternalCommand(std::string_view text) = 0;
    // Runs command `code` as bank button `index` would (255: the button's command lines).
    virtual void ExecuteCommand(int16_t code, int16_t index) = 0;
    // The same in layer `layer` of the bank; the layer of the running button comes back afterwards.
    virtual void ExecuteCommandInLayer(int16_t code, int16_t index, int16_t layer) = 0;

protected:
    App& app_;
};

}  // namespace zarvik

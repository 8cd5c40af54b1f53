#pragma once
// What the command subsystem offers the shared services below it.
#include <cstdint>
#include <string>

#include "shared/ports/port.h"

namespace zarvik {

class CommandsPort : public Port {
public:
    explicit CommandsPort(App& app, bool null = true) : Port("Commands", null), app_(app) {}

    // The text a command works on when run from a bank button: its argument when one was
    // given and is not empty, else command line 0 of the button in the clicked layer.
    virtual std::string GetButtonArgument(int16_t /*button*/) const { return {}; }

protected:
    App& app_;
};

}  // namespace zarvik

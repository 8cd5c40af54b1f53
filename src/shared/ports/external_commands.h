#pragma once
// The external command interpreter, brace placeholders, batch files and program runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class ExternalCommandsPort : public Port {
public:
    explicit ExternalCommandsPort(App& app, bool null = true) : Port("External commands", null), app_(app) {}
    // The short (8.3) form of a path, without quotes; the stand-in gives the path back.
    virtual std::string ShortPath(std::string_view path) {
        return std::string(path);
    }
    // Expands and runs the command lines of button `button` in layer `ExecBank`.
    virtual void ExecuteExternalCommand(int16_t /*button*/) {
        NotAvailable(app_, "External command");
    }
protected:
    App& app_;
};

}  // namespace zarvik

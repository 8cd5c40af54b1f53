#pragma once
// The small tools: the game, the converter window and the file tools.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class ToolsPort : public Port {
public:
    explicit ToolsPort(App& app, bool null = true) : Port("Tools", null), app_(app) {}
    // The game's key handler.
    virtual void TetrisKey(int /*keyCode*/) {}
    virtual void ToggleTetris() {
        NotAvailable(app_, "*!Tetris");
    }
    // The decimal and hexadecimal converter.
    virtual void HideConverterWindow() {}
    // The directory tree of a backup catalogue file.
    virtual void ShowCPBackupDirectory(const std::string& /*path*/) {
        NotAvailable(app_, "<CPBACKUP DIR>");
    }
protected:
    App& app_;
};

}  // namespace zarvik

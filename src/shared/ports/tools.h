#pragma once
// The small tools: the game, the converter window and the file tools.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"
#include "shared/stand_ins.h"

namespace zarvik {

// Until the tools provider is connected this class is its null object. With no game running
// and no converter window, their keys and hiding have nothing to do.
class ToolsPort : public Port {
public:
    explicit ToolsPort(App& app, bool null = true) : Port("Tools", null), app_(app) {}
    // The game's key handler.
    virtual void TetrisKey(int /*keyCode*/) {}
    virtual void ToggleTetris() { NotBuiltYet(app_, "*!Tetris"); }
    // The decimal and hexadecimal converter.
    virtual void HideConverterWindow() {}
    // The directory tree of a backup catalogue file.
    virtual void ShowCPBackupDirectory(const std::string& /*path*/) { NotBuiltYet(app_, "<CPBACKUP DIR>"); }
    // The byte-pattern window of "*!Search", shown modally on the main window. It leaves the
    // pattern in `SearchPattern`, the options in `RequestResult`, and "cancel" in
    // `RequestText` when it was cancelled.
    virtual void ShowSearchForm() { NotConnected(app_, "*!Search"); }
    // The text of the search window's hexadecimal (0) or text (1) field.
    virtual std::string SearchFieldText(int /*field*/) const { return {}; }
protected:
    App& app_;
};

}  // namespace zarvik

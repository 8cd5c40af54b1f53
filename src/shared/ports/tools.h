#pragma once
// The small tools: the game, the converter window, icon extraction, the About window, the
// search window and the file tools.
#include <string>

#include "shared/ports/port.h"

namespace zarvik {

class ToolsPort : public Port {
public:
    explicit ToolsPort(App& app) : Port("Tools"), app_(app) {}
    // "*!Tetris": starts the game, or stops it when it runs.
    virtual void ToggleTetris() = 0;
    // A key of the main window while the game runs.
    virtual void TetrisKey(int keyCode) = 0;
    // The game's timer `TetrisTimer` (a timer of the main window) ticked.
    virtual void TetrisTick() = 0;
    // "*!DezHexConversion": shows the decimal and hexadecimal converter.
    virtual void ShowDezHex() = 0;
    // The converter goes out of the way (the main window is minimised, its menu opens).
    virtual void HideConverterWindow() = 0;
    // "*!ExtractIcons": the icons of the first selected file as pictures on the other side.
    virtual void ExtractIcons() = 0;
    // The About window, modal, from the configuration menu.
    virtual void ShowAboutWindow() = 0;
    // The directory tree of a backup catalogue file.
    virtual void ShowCPBackupDirectory(const std::string& path) = 0;
    // The byte-pattern window of "*!Search", shown modally on the main window. It leaves the
    // pattern in `SearchPattern`, the options in `RequestResult`, and "cancel" in
    // `RequestText` when it was cancelled.
    virtual void ShowSearchForm() = 0;
    // The text of the search window's hexadecimal (0) or text (1) field.
    virtual std::string SearchFieldText(int field) const = 0;
    // "*!FileInfo": the information window on the active side's selection, modal.
    virtual void ShowFileInfo() = 0;

protected:
    App& app_;
};

}  // namespace zarvik

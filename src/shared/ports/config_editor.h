#pragma once
// The configuration menu, the options windows and the pop-up menu window `FormContext`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

#include "shared/window_place.h"

namespace zarvik {

// How the configuration menu's save command ended; NoMenu: no menu to ask, the
// caller writes the settings file as it stands.
enum class SaveOutcome { Saved, NotChosen, Failed, NoMenu };

// What the configuration menu leaves for the main window to act on once it has closed.
struct ConfigMenuOutcome {
    bool ConfigChosen = false;    // a settings file was chosen, to be loaded
    bool LayoutChanged = false;   // the options window was left: the window is laid out anew
    bool RowFontChanged = false;  // ... and it changed the row font
};

class ConfigEditorPort : public Port {
public:
    explicit ConfigEditorPort(App& app) : Port("Configuration editors"), app_(app) {}
    // The configuration menu `FormMenue`, modal and centred on the main window.
    virtual ConfigMenuOutcome ShowConfigMenu() = 0;
    // The configuration menu's save command.
    virtual SaveOutcome MenuSaveConfig() = 0;
    // `CheckAllowDLL`(box) of the options window.
    virtual void HideForbidDllBox(int box) = 0;
    // True when that box is ticked: the library of its archiver must not be used.
    virtual bool ForbidDllTicked(int box) = 0;
    // The labels `LabelContext` of the pop-up menu window.
    virtual void SetPopupLabels(const std::vector<PopupLabel>& labels) = 0;
    virtual void SizePopupWindow(float width, float height) = 0;
    // The user's pop-up menu for the pointer at (x, y) in screen twips, modal; its tag ("" no choice, a command number, or "+" and a button number with ".5" for the right-button layer).
    virtual std::string ShowPopupMenu(int32_t x, int32_t y) = 0;
protected:
    App& app_;
};

}  // namespace zarvik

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

// How the configuration menu's save command ended; NotAvailable: no menu to ask, the
// caller writes the settings file as it stands.
enum class SaveOutcome { Saved, NotChosen, Failed, NotAvailable };

class ConfigEditorPort : public Port {
public:
    explicit ConfigEditorPort(App& app, bool null = true) : Port("Configuration editors", null), app_(app) {}
    // The configuration menu `FormMenue`, modal and centred on the main window.
    virtual void ShowConfigMenu() {
        NotAvailable(app_, "The configuration menu");
    }
    // The configuration menu's save command.
    virtual SaveOutcome MenuSaveConfig() {
        return SaveOutcome::NotAvailable;
    }
    // `CheckAllowDLL`(box) of the options window.
    virtual void HideForbidDllBox(int /*box*/) {}
    // The labels `LabelContext` of the pop-up menu window.
    virtual void SetPopupLabels(const std::vector<PopupLabel>& /*labels*/) {}
    virtual void SizePopupWindow(float /*width*/, float /*height*/) {}
    // The user's pop-up menu for the pointer at (x, y) in screen twips, modal; its tag ("" no choice, a command number, or "+" and a button number with ".5" for the right-button layer).
    virtual std::string ShowPopupMenu(int32_t /*x*/, int32_t /*y*/) {
        NotAvailable(app_, "The pop-up menu");
        return {};
    }
protected:
    App& app_;
};

}  // namespace zarvik

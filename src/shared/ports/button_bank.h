#pragma once
// The button bank: what the buttons show and do, hotkeys and file types.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class ButtonBankPort : public Port {
public:
    explicit ButtonBankPort(App& app, bool null = true) : Port("Button bank", null), app_(app) {}
    // Fills the visible bank cells.
    virtual void SetButtons() {}
    // The first button whose shortcut names this key with this shift state runs.
    virtual void ExecuteHotkey(int /*shift*/, int /*keyCode*/) {}
    // The entry (name in directory) belongs to file type `type`.
    virtual bool FileTypeMatches(int /*type*/, std::string_view /*name*/, std::string_view /*directory*/, int16_t /*noContentCheck*/) {
        return false;
    }
    // Removes the border of a highlighted bank button, if any.
    virtual void ClearHoveredButton() {}
    // Opens `OpenedEntry` of the active side with the file-type action of `FileTypeAction`.
    virtual void OpenByFileType() {
        NotAvailable(app_, "Filetype");
    }
protected:
    App& app_;
};

}  // namespace zarvik

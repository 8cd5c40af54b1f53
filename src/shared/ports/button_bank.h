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
    explicit ButtonBankPort(App& app) : Port("Button bank"), app_(app) {}
    // Fills the visible bank cells.
    virtual void SetButtons() = 0;
    // The first button whose shortcut names this key with this shift state runs.
    virtual void ExecuteHotkey(int shift, int keyCode) = 0;
    // The entry (name in directory) belongs to file type `type`.
    virtual bool FileTypeMatches(int type, std::string_view name, std::string_view directory, int16_t noContentCheck) = 0;
    // Removes the border of a highlighted bank button, if any.
    virtual void ClearHoveredButton() = 0;
    // Opens `OpenedEntry` of the active side with the file-type action of `FileTypeAction`.
    virtual void OpenByFileType() = 0;
protected:
    App& app_;
};

}  // namespace zarvik

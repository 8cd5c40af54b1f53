#pragma once
// Window order and mouse confinement, the tray icon and the window hook.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/ports/port.h"

namespace zarvik {

class WindowOrderPort : public Port {
public:
    explicit WindowOrderPort(App& app, bool null = true) : Port("Window order and tray icon", null), app_(app) {}
    virtual void ApplyAlwaysOnTop() {}
    // Puts the main window at the bottom of the window order when "always in back" is ticked.
    virtual void KeepWindowInBack() {}
    virtual void ConfineMouse(int /*flag*/) {}
    // Mouse wheel and tray messages.
    virtual void HookWindow() {}
    virtual void UnhookWindow() {}
protected:
    App& app_;
};

}  // namespace zarvik

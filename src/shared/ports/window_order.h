#pragma once
// Window order and mouse confinement, the tray icon and the window hook.
#include "shared/ports/port.h"

namespace zarvik {

class WindowOrderPort : public Port {
public:
    explicit WindowOrderPort(App& app) : Port("Window order and tray icon"), app_(app) {}
    // The main window is topmost while "always on top" is ticked, else not.
    virtual void ApplyAlwaysOnTop() = 0;
    // Puts the main window at the bottom of the window order when "always in back" is ticked.
    virtual void KeepWindowInBack() = 0;
    // release non-zero: hold or release the mouse as the box says; zero: hold it again only
    // when the box is ticked.
    virtual void ConfineMouse(int release) = 0;
    // Mouse wheel and tray messages.
    virtual void HookWindow() = 0;
    virtual void UnhookWindow() = 0;

protected:
    App& app_;
};

}  // namespace zarvik

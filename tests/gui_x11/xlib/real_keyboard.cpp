/*
 * Sends key events over a connection held for the object's lifetime; where
 * ConnectWithTestExtension() gave null, Send() returns at once and no key goes out.
 */
#include "gui_x11/xlib/real_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace zarvik::test {

namespace {
Display* Connection(void* display) { return static_cast<Display*>(display); }
}  // namespace

void* ConnectWithTestExtension() {
    Display* d = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    // A display without the extension is closed here, so a caller gets null for both failures and
    // has nothing to close.
    if (d != nullptr && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
        XCloseDisplay(d);
        d = nullptr;
    }
    return d;
}

RealKeyboard::RealKeyboard() : display_(ConnectWithTestExtension()) {}

RealKeyboard::~RealKeyboard() {
    if (display_ != nullptr) XCloseDisplay(Connection(display_));
}

void RealKeyboard::Send(const std::string& key, bool down) {
    if (display_ == nullptr) return;
    Display* d = Connection(display_);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
}

}  // namespace zarvik::test

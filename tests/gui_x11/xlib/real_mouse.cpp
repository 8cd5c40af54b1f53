/*
 * Clicks through a connection held for the object's lifetime, obtained as the keyboard's is, while
 * WindowManagerRuns() opens and closes one for its single question.
 */
#include "gui_x11/xlib/real_mouse.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "gui_x11/xlib/real_keyboard.h"

namespace zarvik::test {

namespace {
Display* Pointer(void* display) { return static_cast<Display*>(display); }
}  // namespace

RealMouse::RealMouse() : display_(ConnectWithTestExtension()) {}

RealMouse::~RealMouse() {
    if (display_ != nullptr) XCloseDisplay(Pointer(display_));
}

void RealMouse::Click(int x, int y, int button) {
    if (display_ == nullptr) return;
    Display* d = Pointer(display_);
    // The motion comes first because a button event happens where the pointer is; -1 means the
    // screen the pointer is on.
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(d, static_cast<unsigned>(button), False, CurrentTime);
    XSync(d, False);
}

bool WindowManagerRuns() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Success alone proves nothing: a missing property, or one of another type, also returns
    // Success but with no items, so the count decides.
    const bool runs = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                         &items, &after, &data) == Success &&
                      items == 1;
    if (data != nullptr) XFree(data);
    XCloseDisplay(d);
    return runs;
}

}  // namespace zarvik::test

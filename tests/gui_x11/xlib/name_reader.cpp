/*
 * Holds a second client's connection to the X server, reads window names over it and counts the
 * title changes the server reports. Watch() has to come before the changes to be counted;
 * ReadNames() and TitleChanges() both drain the queued events into one running total, so a caller
 * subtracts an earlier total.
 */
#include "gui_x11/xlib/name_reader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include "gui_x11/xlib/window_names.h"

namespace zarvik::test {

namespace {
Display* DisplayOf(void* display) { return static_cast<Display*>(display); }
}  // namespace

NameReader::NameReader() {
    Display* d = XOpenDisplay(nullptr);
    display_ = d;
    if (d == nullptr) return;
    wmName_ = XA_WM_NAME;
    netWmName_ = XInternAtom(d, "_NET_WM_NAME", False);
    utf8_ = XInternAtom(d, "UTF8_STRING", False);
}

NameReader::~NameReader() {
    if (display_ != nullptr) XCloseDisplay(DisplayOf(display_));
}

void NameReader::Watch(unsigned long window) {
    XSelectInput(DisplayOf(display_), window, PropertyChangeMask);
    // Waits until the server has taken the selection, so that a change made right after the return
    // is reported.
    XSync(DisplayOf(display_), False);
}

void NameReader::ReadNames() {
    Display* d = DisplayOf(display_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) ReadWindowNames(d, children[i], netWmName_, utf8_);
    if (children != nullptr) XFree(children);
    TakeEvents();
}

int NameReader::TitleChanges() {
    XSync(DisplayOf(display_), False);
    TakeEvents();
    return titleChanges_;
}

void NameReader::TakeEvents() {
    Display* d = DisplayOf(display_);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != PropertyNotify) continue;
        // Qt writes both names at each change: one of them counts it.
        if (event.xproperty.atom == wmName_) ++titleChanges_;
    }
}

uint32_t NextRequestNumber(void* xcbConnection) {
    auto* connection = static_cast<xcb_connection_t*>(xcbConnection);
    // A real request is sent to learn its number: if it is 100 the result is 101, and after five
    // other requests the next probe is 106 and gives 107, so 107 - 101 - 1 = 5.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_discard_reply(connection, cookie.sequence);
    return cookie.sequence + 1;
}

}  // namespace zarvik::test

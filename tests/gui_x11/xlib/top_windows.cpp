/*
 * Every call opens a connection to the named display and closes it before returning, so no state
 * passes between calls. Listing, focusing and killing share one walk over the root's children,
 * VisitShownWindows(), whose callback acts on a window and decides by its return value whether the
 * walk goes on.
 */
#include "gui_x11/xlib/top_windows.h"

#include <X11/Xlib.h>

#include <functional>

namespace zarvik::test {

namespace {

// Calls `visit` with each shown child of the root and its name, until it returns true.
bool VisitShownWindows(Display* d, const std::function<bool(Window, const std::string&)>& visit) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // Unmapped windows are passed over, as are those without a WM_NAME below; the children
        // come in stacking order from the bottom, so of two windows with one name the lower is
        // visited first.
        if (XGetWindowAttributes(d, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) != 0 && name != nullptr) {
            found = visit(children[i], name);
            XFree(name);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

}  // namespace

bool ServerAnswers(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (d != nullptr) XCloseDisplay(d);
    return d != nullptr;
}

std::vector<std::string> ShownWindowNames(const std::string& display) {
    std::vector<std::string> names;
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return names;
    VisitShownWindows(d, [&](Window, const std::string& name) {
        names.push_back(name);
        return false;
    });
    XCloseDisplay(d);
    return names;
}

bool FocusWindow(const std::string& display, const std::string& name) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    const bool found = VisitShownWindows(d, [&](Window w, const std::string& shown) {
        if (!name.empty() && shown != name) return false;
        XRaiseWindow(d, w);
        // The server refuses the focus to a window that is not viewable; the walk hands over
        // viewable ones.
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        return true;
    });
    XSync(d, False);
    XCloseDisplay(d);
    return found;
}

bool KillClientOfWindow(const std::string& display, const std::string& name) {
    Display* d = XOpenDisplay(display.c_str());
    if (d == nullptr) return false;
    const bool found = VisitShownWindows(d, [&](Window w, const std::string& shown) {
        if (shown != name) return false;
        // This closes the owner's whole connection, not just this window, so the walk stops at the
        // first match.
        XKillClient(d, w);
        return true;
    });
    XSync(d, False);
    XCloseDisplay(d);
    return found;
}

}  // namespace zarvik::test

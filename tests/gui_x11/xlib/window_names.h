#pragma once
// One window's names read as a desktop's panel or window manager reads them (as
// `xdotool getwindowname` does): its old name and its _NET_WM_NAME, each a round trip to the
// X server. Shared by the test that watches the progress window and the bench that times an
// operation while such a client watches.
#include <X11/Xlib.h>

namespace zarvik::test {

inline void ReadWindowNames(Display* d, Window window, Atom netWmName, Atom utf8) {
    char* name = nullptr;
    if (XFetchName(d, window, &name) != 0 && name != nullptr) XFree(name);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, netWmName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data != nullptr) {
        XFree(data);
    }
}

}  // namespace zarvik::test

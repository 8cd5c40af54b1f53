#pragma once
// Keys pressed and let go through the X server's test extension, as a person's keyboard
// does: the server sends them to the window that has the focus, with the state of the keys
// held. Xlib's headers stay in this folder's files: their macros (KeyPress, None, Bool)
// would take names of Qt's.
#include <string>

namespace zarvik::test {

// A connection to the X server that DISPLAY names, when it has the test extension (an Xlib
// Display); null otherwise.
void* ConnectWithTestExtension();

class RealKeyboard {
public:
    // Connects to the X server that DISPLAY names.
    RealKeyboard();
    ~RealKeyboard();
    RealKeyboard(const RealKeyboard&) = delete;
    RealKeyboard& operator=(const RealKeyboard&) = delete;

    // False when there is no X server, or it has no test extension.
    bool Connected() const { return display_ != nullptr; }
    // X's names of keys: "Shift_L", "Escape". Each call reaches the server before it returns.
    void Press(const std::string& key) { Send(key, true); }
    void Release(const std::string& key) { Send(key, false); }

private:
    void Send(const std::string& key, bool down);
    void* display_ = nullptr;
};

}  // namespace zarvik::test

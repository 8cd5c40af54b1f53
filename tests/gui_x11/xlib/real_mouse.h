#pragma once
// The mouse of the X server, moved and clicked through its test extension as a person's mouse
// is: the server decides which window gets the click, after the window manager has had its say.
namespace zarvik::test {

class RealMouse {
public:
    // Connects to the X server that DISPLAY names.
    RealMouse();
    ~RealMouse();
    RealMouse(const RealMouse&) = delete;
    RealMouse& operator=(const RealMouse&) = delete;

    // False when there is no X server, or it has no test extension.
    bool Connected() const { return display_ != nullptr; }
    // Moves to the screen's pixel and clicks the button (1 left, 3 right); it reaches the
    // server before the call returns.
    void Click(int x, int y, int button = 1);

private:
    void* display_ = nullptr;
};

// Whether a window manager runs on the X server that DISPLAY names (it has said so on the root
// window, as the freedesktop.org window manager hints ask).
bool WindowManagerRuns();

}  // namespace zarvik::test

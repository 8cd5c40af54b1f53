#pragma once
// Another client of the X server that reads the names of the screen's windows, as a desktop's
// panel or window manager does (`xdotool search --name .` and `getwindowname` for each), and
// is told by the server of each change of a watched window's name.
#include <cstdint>

namespace zarvik::test {

class NameReader {
public:
    // Connects to the X server that DISPLAY names.
    NameReader();
    ~NameReader();
    NameReader(const NameReader&) = delete;
    NameReader& operator=(const NameReader&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // From now on the changes of this window's name (WM_NAME or _NET_WM_NAME) are counted.
    void Watch(unsigned long window);
    // One reading of the name of each top-level window.
    void ReadNames();
    // The changes of the watched window's name the server has told of so far.
    int TitleChanges();

private:
    void TakeEvents();
    void* display_ = nullptr;
    unsigned long wmName_ = 0, netWmName_ = 0, utf8_ = 0;
    int titleChanges_ = 0;
};

// The sequence number the next request on this XCB connection will have: the difference of
// two readings is the number of requests sent between them, plus the one of the first reading.
uint32_t NextRequestNumber(void* xcbConnection);

}  // namespace zarvik::test

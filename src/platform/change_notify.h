#pragma once
// Change notification on one directory, without its subdirectories: names, attributes and
// sizes. A notification that could not be made is never signalled.
#include <string_view>

namespace zarvik::platform {

class ChangeNotification {
public:
    ChangeNotification() = default;
    // Watches the directory (a program path with drive letter) from now on.
    explicit ChangeNotification(std::string_view windowsDir);
    ~ChangeNotification();
    ChangeNotification(ChangeNotification&& other) noexcept;
    ChangeNotification& operator=(ChangeNotification&& other) noexcept;
    ChangeNotification(const ChangeNotification&) = delete;
    ChangeNotification& operator=(const ChangeNotification&) = delete;

    bool Valid() const { return fd_ >= 0; }
    // Whether a change arrived since the notification was made; never waits. The events
    // read are consumed, so the next call reports only later changes.
    bool Signalled();
    void Close();

private:
    int fd_ = -1;
};

}  // namespace zarvik::platform

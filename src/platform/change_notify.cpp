/*
 * Watches one directory through an inotify descriptor and answers whether anything changed,
 * without ever blocking. The constructor leaves `fd_` at -1 on any failure, and that one value
 * makes Signalled answer false and Close do nothing. Other platforms get the same class with no
 * watch behind it. The descriptor has one owner: moves hand it over and the destructor closes it.
 */
#include "platform/change_notify.h"

#include <cerrno>
#include <utility>

#include "platform/filesystem.h"

#if defined(__linux__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace zarvik::platform {

#if defined(__linux__)

ChangeNotification::ChangeNotification(std::string_view windowsDir) {
    const auto host = ToHostPath(windowsDir);
    if (!host) return;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return;
    // Names (create, delete, move), attributes and sizes (written files) of the directory's
    // own entries; inotify never reports deeper levels.
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MODIFY |
                               IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(fd, host->c_str(), kMask) < 0) {
        ::close(fd);
        return;
    }
    // Stored only once the watch stands, so a valid object always has something to report.
    fd_ = fd;
}

bool ChangeNotification::Signalled() {
    if (fd_ < 0) return false;
    bool any = false;
    alignas(struct inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        // Reads on until the queue is empty; otherwise leftover events would signal the same burst
        // again on the next call.
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    return any;
}

void ChangeNotification::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

#else

ChangeNotification::ChangeNotification(std::string_view /*windowsDir*/) {}
bool ChangeNotification::Signalled() { return false; }
void ChangeNotification::Close() { fd_ = -1; }

#endif

ChangeNotification::~ChangeNotification() { Close(); }

ChangeNotification::ChangeNotification(ChangeNotification&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ChangeNotification& ChangeNotification::operator=(ChangeNotification&& other) noexcept {
    if (this != &other) {
        // Closes the descriptor held so far, which the next line would otherwise leak.
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace zarvik::platform

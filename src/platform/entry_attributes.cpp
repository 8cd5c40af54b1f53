// The attributes of an entry below a folder, changed through the folder's descriptor: the
// entry is opened once as a place (never through a link) and read and changed through that
// open place, so that a file swapped for a link between the look and the change cannot lead
// the change to what the link names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_attributes.h"
#include "platform/filesystem.h"

namespace zarvik::platform {

AttributeChange EntryBelow::ChangeAttributes(bool directory, const std::function<uint32_t(uint32_t shown)>& change) {
    const auto open = [&] { return parent_ < 0 ? -1 : ::openat(parent_, leaf_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC); };
    int fd = open();
    if (fd < 0 && Respelled()) fd = open();
    if (fd < 0) return AttributeChange::Failed;
    struct stat st;
    AttributeChange result = AttributeChange::Failed;
    if (::fstat(fd, &st) != 0) {
        // errno tells why
    } else if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
    } else if (S_ISDIR(st.st_mode) != directory) {
        errno = directory ? ENOTDIR : EISDIR;
    } else {
        // The descriptor's own name in /proc leads to the entry opened, whatever its name
        // leads to now; the calls by name that attributes need go through it.
        const std::string at = "/proc/self/fd/" + std::to_string(fd);
        const uint32_t shown = ComposeAttributes(S_ISDIR(st.st_mode), st.st_mode, leaf_, ReadDosAttribute(at.c_str()));
        result = ChangeHostAttributes(at.c_str(), st, leaf_, change(shown));
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

}  // namespace zarvik::platform

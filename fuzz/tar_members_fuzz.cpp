// libFuzzer target for the reading of a plain TAR's members at extraction: every member it
// hands over has a name, and its data comes in pieces that follow each other up to its size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <string>

#include "platform/filesystem.h"
#include "shared/companion/tar_members.h"
#include "shared/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("tar", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    // The reader takes a file the platform opened by a program path: the input's descriptor,
    // through a drive over this process's descriptors.
    static const bool mapped = (zarvik::platform::SetDriveMap("F=/proc/self/fd"), true);
    zarvik::platform::File file;
    if (!mapped || !file.Open("F:\\" + std::to_string(fd), zarvik::platform::File::Mode::Read)) {
        ::close(fd);
        return 0;
    }
    zarvik::companion::TarMembers tar(file);
    zarvik::companion::TarMember m;
    while (tar.Next(m) == zarvik::companion::TarMembers::Step::Member) {
        if (m.Path.empty() || !zarvik::IsValidUtf8(m.Path)) std::abort();
        int64_t expected = 0;
        const char* piece = nullptr;
        size_t length = 0;
        int64_t offset = 0;
        for (;;) {
            const auto read = tar.Read(piece, length, offset);
            if (offset != expected) std::abort();
            if (read != zarvik::companion::TarMembers::Piece::Data) break;
            expected += static_cast<int64_t>(length);
        }
        if (expected > m.Size) std::abort();
    }
    ::close(fd);
    return 0;
}

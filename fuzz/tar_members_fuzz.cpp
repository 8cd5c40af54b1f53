// libFuzzer target for the reading of a plain TAR's members at extraction: every member it
// hands over has a name, and its data comes in pieces that follow each other up to its size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/filesystem.h"
#include "shared/companion/tar_members.h"
#include "shared/textfile.h"

#include "fuzz_folder.h"
#include "fuzz_reached.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader takes a file the platform opened by its program path: the input is written
    // to a file of a drive of the target's own.
    static const std::string archive = [] {
        const std::string folder = FuzzFolder();
        zarvik::platform::SetDriveMap("F=" + folder);
        return folder + "/input.tar";
    }();
    std::FILE* out = std::fopen(archive.c_str(), "wb");
    if (out == nullptr) std::abort();
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) std::abort();
    zarvik::platform::File file;
    if (!file.Open("F:\\input.tar", zarvik::platform::File::Mode::Read)) std::abort();
    zarvik::companion::TarMembers tar(file);
    zarvik::companion::TarMember m;
    while (tar.Next(m) == zarvik::companion::TarMembers::Step::Member) {
        FuzzReached();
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
    return 0;
}

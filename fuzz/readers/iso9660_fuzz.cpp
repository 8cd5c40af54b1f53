// libFuzzer target for the CD image reader: the layout scan, the descriptor walk, the root
// directory and each folder it names, as entering them would read them.
#include <string>
#include <vector>

#include "archives/readers/iso9660.h"
#include "reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzArchiveReader(data, size, [](zarvik::ByteSource& src, const zarvik::MemberSink& sink) {
        using namespace zarvik;
        const ImageLayout layout = ScanImageLayout(src, 0);
        const IsoRoot root = FindIsoRoot(src, layout, 0);
        const IsoGeometry geometry{.SectorSize = layout.SectorSize,
                                   .HeaderOffset = layout.HeaderOffset,
                                   .ExtentBase = 0,
                                   .Joliet = root.Joliet};
        std::vector<int64_t> folders{root.Offset};
        for (size_t i = 0; i < folders.size() && i < 64; ++i) {
            ListIsoDirectory(src, geometry, folders[i], [&](ListedMember&& m) {
                if (m.Name.ends_with('/')) folders.push_back(static_cast<int64_t>(m.Packed));
                return sink(std::move(m));
            });
        }
    });
}
